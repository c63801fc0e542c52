#pragma once

#include "Tools/ReaderWriter.h"

namespace Tessarin::Tools {

// Shared data that is its own reader-writer lock (4 readers): callers take a ReaderLock or WriterLock on the
// object and then use it as a T. Copies and assignments move the value only, never lock state.
template <typename T>
class ProtectWithReaderWriter : public T, public ReaderWriter {
public:
    ProtectWithReaderWriter() : T(), ReaderWriter(4) {}
    ProtectWithReaderWriter(const ProtectWithReaderWriter& other) : T(other), ReaderWriter(other) {}

    ProtectWithReaderWriter& operator=(const ProtectWithReaderWriter& other)
    {
        T::operator=(other);
        return *this;
    }
    ProtectWithReaderWriter& operator=(const T& value)
    {
        T::operator=(value);
        return *this;
    }
};

}  // namespace Tessarin::Tools
