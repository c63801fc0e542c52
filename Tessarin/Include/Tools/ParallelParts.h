#pragma once

#include "Tools/MachineInfo.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Tessarin::Tools {

// Work on fewer items than this stays on the calling thread; each further run of this many may take another
// thread, up to kPartThreads.
constexpr size_t kItemsPerPart = size_t(1) << 16;
constexpr size_t kPartThreads = 8;

// The runs count items are cut into, at least one.
inline size_t PartsOf(size_t count)
{
    return std::max<size_t>(1, count / kItemsPerPart);
}

// Where run part of count items cut into parts runs begins; run parts ends at count.
inline size_t PartBegin(size_t count, size_t part, size_t parts)
{
    return count * part / parts;
}

inline size_t PartBegin(size_t count, size_t part)
{
    return PartBegin(count, part, PartsOf(count));
}

// Runs task(part) for every part from 0 to parts - 1 on a few threads of the call's own, the calling thread
// among them: at most one thread per part and per processor, and at most maxThreads. The parts are handed out
// in order, one at a time, to whichever thread is free, so tasks must not depend on one another. One part, or
// threads that cannot be started, leave the work to the calling thread. The first exception a task throws ends
// the handing out and is thrown again here once every thread has stopped.
template <typename Task>
void ForEachPart(size_t parts, size_t maxThreads, Task&& task)
{
    const size_t processors = size_t(std::max(1, GetProcessorCount()));
    const size_t threads = std::min({parts, std::max<size_t>(1, maxThreads), processors});
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        for (size_t part = next.fetch_add(1); part < parts; part = next.fetch_add(1)) {
            try {
                task(part);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                next.store(parts);
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads > 0 ? threads - 1 : 0);
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // The threads that started share the work with this one.
    } catch (const std::bad_alloc&) {
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace Tessarin::Tools
