#pragma once

#include "Tools/WorkerThreadPartitioning.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace Tessarin::Tools {

class IFile;
class ProgressManager;

// What the workers of threaded block compression share: each chunk is one block, the zlib work runs in
// parallel, and the blocks pass the shared streams in ascending order by taking turns. A failed block, or a
// progress report that answers false, makes every later turn give way, so all workers finish and the call fails.
class BlockPartition : public WorkerThreadPartitioning<int> {
public:
    IFile* output = nullptr;
    uint64_t total = 0;
    uint64_t blockSize = 0;
    // Driven by the workers in turn: reset to the block count and stepped once before the first block.
    ProgressManager* progress = nullptr;

    // Runs every block and answers whether all of them succeeded; the workers are done when it returns.
    bool Run(uint64_t count);
    bool HasFailed();

protected:
    explicit BlockPartition(const std::string& name) : WorkerThreadPartitioning<int>(name) {}

    // Waits until the turn reaches chunk; false when the run has failed meanwhile.
    bool WaitForTurn(const int& turn, int chunk);
    // Waits until chunk is fewer than ahead past the turn; false when the run has failed meanwhile.
    bool WaitUntilWithin(const int& turn, int chunk, int ahead);
    // Passes the turn on and records a failure; a finished block also steps the progress.
    void EndTurn(int& turn, bool ok, bool blockDone);

    int m_readTurn = 0;
    int m_writeTurn = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_turnChanged;
    bool m_failed = false;
};

}  // namespace Tessarin::Tools
