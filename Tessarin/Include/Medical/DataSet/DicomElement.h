#pragma once

#include "Medical/DataSet/DicomTag.h"

#include <cstdint>
#include <memory>

namespace Tessarin::Medical {

// One data element as the parser read it. The value bytes are in machine byte order; sequences, items, empty
// values, pixel data and pixel fragments keep none.
struct DicomElement {
    int32_t index = 0;
    // The index of the enclosing sequence element; 0 at top level.
    int32_t parent = 0;
    DicomTag tag;
    char vr[3] = {'n', 'a', '\0'};
    std::unique_ptr<uint8_t[]> value;
    // As read, -1 for an undefined length; for pixel data the decoded or collected length.
    int64_t length = 0;
    // For encapsulated pixel data: the items met.
    int32_t itemCount = 0;
};

}  // namespace Tessarin::Medical
