#pragma once

#include "Tools/IReaderWriter.h"

namespace Tessarin::Tools {

// The reader-writer lock of the library, on the library's semaphore and mutex. Nearly every lock has 4 readers.
class ReaderWriter : public IReaderWriter {
public:
    explicit ReaderWriter(int numberOfReaders = 4) : IReaderWriter(numberOfReaders) {}
    ReaderWriter(const ReaderWriter& other) : IReaderWriter(other) {}
    ReaderWriter& operator=(const ReaderWriter& other)
    {
        IReaderWriter::operator=(other);
        return *this;
    }

    ISemaphore* CreateSemaphore(int maximumCount) override;
    IMutex* CreateMutex() override;
};

}  // namespace Tessarin::Tools
