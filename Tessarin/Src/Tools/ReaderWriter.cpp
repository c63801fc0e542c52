#include "Tools/ReaderWriter.h"

#include "Tools/Mutex.h"
#include "Tools/Semaphore.h"

namespace Tessarin::Tools {

ISemaphore* ReaderWriter::CreateSemaphore(int maximumCount)
{
    return new Semaphore(maximumCount);
}

IMutex* ReaderWriter::CreateMutex()
{
    return new Mutex();
}

}  // namespace Tessarin::Tools
