#pragma once

#include <atomic>
#include <cstdint>

namespace Tessarin::Medical {

// Raises a busy count for one change of a section or scan; renderers read the count and leave the volume alone
// while it is above 0.
class BusyScope {
public:
    explicit BusyScope(std::atomic<int32_t>& count) : m_count(count) { ++m_count; }
    ~BusyScope() { --m_count; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<int32_t>& m_count;
};

}  // namespace Tessarin::Medical
