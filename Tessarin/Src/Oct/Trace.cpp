/*
 * Writes trace lines to standard output, one caller at a time.
 */
#include "Oct/Trace.h"

#include <mutex>

namespace OctTrace {

void Write(const std::string& line)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::cout << line << std::flush;
}

}  // namespace OctTrace
