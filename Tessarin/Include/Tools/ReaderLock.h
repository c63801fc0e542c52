#pragma once

#include "Tools/ReaderWriterGuard.h"

namespace Tessarin::Tools {

// Holds a read lock for one scope.
class ReaderLock : public ReaderWriterGuard {
public:
    ReaderLock(IReaderWriter* target, const char* who) : ReaderWriterGuard(target, who, false) {}
};

}  // namespace Tessarin::Tools
