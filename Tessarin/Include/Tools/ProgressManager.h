#pragma once

#include "Tools/CircularHistory.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Tools {

// The progress, status-text and cancellation protocol of every long operation. An operation calls Reset with
// its step count, SetStatusText or Increment at the start of every step and once after the last, hands
// GetSubProgressManager to nested work, and stops when a report answers false. Nested levels map their progress
// into the current step of their parent; the top level receives one position on its range and one status line
// per level.
class ProgressManager {
public:
    ProgressManager(int32_t depth, bool clearWhenFinished, int32_t range);
    ProgressManager(const ProgressManager&) = delete;
    ProgressManager& operator=(const ProgressManager&) = delete;
    // Destroys the chain of sub-managers.
    virtual ~ProgressManager();

    // Top level only: the non-empty status lines, top level first.
    virtual void OnStatusText(const std::vector<std::string>& lines) = 0;
    // Top level only: a position in [0, range]; false asks the reporter to stop.
    virtual bool SetPosition(int32_t position) = 0;
    virtual void Reset(int32_t total);
    virtual bool SetStatusText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual bool Increment();
    virtual void Finish();
    virtual bool IsInProgress();
    // Belongs to this manager and lives until its next step starts.
    virtual ProgressManager* GetSubProgressManager();
    virtual ProgressManager* GetThreadManager(int32_t depth, bool removeWhenFinished);
    virtual ProgressManager* GetThreadManager(int32_t depth);
    virtual void DoneWithThread() {}
    // May be called on any thread: the reporter sees it at its next report.
    virtual void Cancel();
    virtual void ResetCancel();
    virtual bool IsCancelled();

    // The mean of the recent estimates of the time left, in milliseconds; false while there is none.
    bool EstimateRemainingTime(uint32_t& milliseconds);

    int32_t GetRange() const { return m_range; }
    int32_t GetDepth() const { return m_depth; }

protected:
    // The body of SetStatusText once the text is formatted.
    bool StartStep(const std::string& text);

private:
    void DeliverLines(const std::vector<std::string>& lines);
    void OnSubText(const std::vector<std::string>& lines);
    bool OnSubPosition(int32_t position, int32_t childRange);
    bool DeliverPosition(int32_t position);
    void ReleaseChild();
    bool GetTimePerUnit(uint32_t& value);

    ProgressManager* m_parent = nullptr;
    // The child is replaced by the reporting thread and read by Cancel on any other thread.
    std::mutex m_childMutex;
    ProgressManager* m_child = nullptr;
    int32_t m_stepCount = 0;
    int32_t m_total = 0;
    int32_t m_range;
    int32_t m_depth;
    bool m_clearWhenFinished;
    std::atomic<bool> m_cancelled{false};
    int32_t m_lastPosition = 0;
    int32_t m_lastRange = 0;
    std::string m_statusText;
    std::vector<std::string> m_statusLines;
    CircularHistory<std::pair<int32_t, int32_t>> m_samples;
    CircularHistory<int32_t> m_estimates;

    friend class NullProgressManager;
};

}  // namespace Tessarin::Tools
