#pragma once

#include "Tools/ReaderWriterGuard.h"

namespace Tessarin::Tools {

// Holds the write lock for one scope.
class WriterLock : public ReaderWriterGuard {
public:
    WriterLock(IReaderWriter* target, const char* who) : ReaderWriterGuard(target, who, true) {}
};

}  // namespace Tessarin::Tools
