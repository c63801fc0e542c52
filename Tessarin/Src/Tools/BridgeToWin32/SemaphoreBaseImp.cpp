#include "SemaphoreBaseImp.h"

#include "Tools/Templates.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace Tessarin::Tools {

namespace {

std::atomic<uint64_t> g_nextUniqueID{1};

// A thread holds counts of few semaphores at once (one per nested lock), so the table is a short list searched
// from its end, where the newest holds are; a removed record frees nothing, so a lock taken again allocates nothing.
using HeldCountTable = std::vector<std::pair<uint64_t, int>>;

HeldCountTable::iterator FindHeldCount(HeldCountTable& counts, uint64_t id)
{
    auto found = std::find_if(counts.rbegin(), counts.rend(), [id](const auto& entry) { return entry.first == id; });
    return found == counts.rend() ? counts.end() : std::prev(found.base());
}

// One table per thread, deleted when the thread ends. The main thread's table goes before the static objects
// at exit, whose locks may still be taken afterwards: they then get a fresh table.
thread_local HeldCountTable* t_heldCounts = nullptr;

struct HeldCountCleanup {
    ~HeldCountCleanup()
    {
        delete t_heldCounts;
        t_heldCounts = nullptr;
    }
};

thread_local HeldCountCleanup t_heldCountCleanup;

HeldCountTable& HeldCounts()
{
    if (t_heldCounts == nullptr) {
        t_heldCounts = new HeldCountTable();
        [[maybe_unused]] HeldCountCleanup& cleanup = t_heldCountCleanup;
    }
    return *t_heldCounts;
}

}  // namespace

SemaphoreBaseImp::SemaphoreBaseImp(ISemaphore* owner, int maximumCount)
    : ISemaphore(owner), m_maximumCount(Max(1, maximumCount)), m_uniqueID(g_nextUniqueID++)
{
}

int SemaphoreBaseImp::GetCountHeldByThisThread()
{
    auto& counts = HeldCounts();
    auto found = FindHeldCount(counts, m_uniqueID);
    return found != counts.end() ? found->second : 0;
}

void SemaphoreBaseImp::AddToHeldCount(int delta)
{
    if (delta == 0)
        return;
    auto& counts = HeldCounts();
    auto found = FindHeldCount(counts, m_uniqueID);
    if (found == counts.end()) {
        if (delta <= 0)
            return;
        counts.emplace_back(m_uniqueID, delta);
        return;
    }
    found->second += delta;
    if (found->second <= 0)
        counts.erase(found);
}

void SemaphoreBaseImp::AddToHistory(const std::string& text)
{
    // The owner was handed over as the interface itself.
    auto* owner = Type::GetCheckedBridgeOf<ISemaphore>(this, "ISemaphore", __FILE__, __LINE__);
    if (owner != nullptr)
        owner->AddToHistory(text);
}

}  // namespace Tessarin::Tools
