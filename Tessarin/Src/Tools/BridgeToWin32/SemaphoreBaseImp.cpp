#include "SemaphoreBaseImp.h"

#include "Tools/Templates.h"

#include <atomic>
#include <unordered_map>

namespace Tessarin::Tools {

namespace {

std::atomic<uint64_t> g_nextUniqueID{1};

using HeldCountTable = std::unordered_map<uint64_t, int>;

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
    auto found = counts.find(m_uniqueID);
    return found != counts.end() ? found->second : 0;
}

void SemaphoreBaseImp::AddToHeldCount(int delta)
{
    if (delta == 0)
        return;
    auto& counts = HeldCounts();
    int& held = counts[m_uniqueID];
    held += delta;
    if (held <= 0)
        counts.erase(m_uniqueID);
}

void SemaphoreBaseImp::AddToHistory(const std::string& text)
{
    // The owner was handed over as the interface itself.
    auto* owner = static_cast<ISemaphore*>(Type::CheckBridge(this, "ISemaphore", __FILE__, __LINE__));
    if (owner != nullptr)
        owner->AddToHistory(text);
}

}  // namespace Tessarin::Tools
