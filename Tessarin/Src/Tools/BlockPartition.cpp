#include "Tools/BlockPartition.h"

#include "Tools/ProgressManager.h"

#include <climits>

namespace Tessarin::Tools {

bool BlockPartition::Run(uint64_t count)
{
    if (count == 0)
        return true;
    if (count > static_cast<uint64_t>(INT_MAX))
        return false;
    if (progress != nullptr) {
        progress->Reset(static_cast<int32_t>(count));
        progress->Increment();
    }
    // The pool gets no progress manager: the workers report themselves, so that a cancellation still lets every
    // dealt block pass its turns and the pool waits for all of them.
    bool started = PartitionWork(0, 0, static_cast<int>(count - 1), nullptr, true).IsTrue();
    return started && !HasFailed();
}

bool BlockPartition::HasFailed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

bool BlockPartition::WaitForTurn(const int& turn, int chunk)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_turnChanged.wait(lock, [&] { return turn == chunk || m_failed; });
    return !m_failed;
}

bool BlockPartition::WaitUntilWithin(const int& turn, int chunk, int ahead)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_turnChanged.wait(lock, [&] { return chunk - turn < ahead || m_failed; });
    return !m_failed;
}

void BlockPartition::EndTurn(int& turn, bool ok, bool blockDone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++turn;
    if (!ok)
        m_failed = true;
    if (blockDone && progress != nullptr && !m_failed && !progress->Increment())
        m_failed = true;
    m_turnChanged.notify_all();
}

}  // namespace Tessarin::Tools
