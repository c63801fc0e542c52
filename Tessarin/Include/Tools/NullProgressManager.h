#pragma once

#include "Tools/ProgressManager.h"

namespace Tessarin::Tools {

// The manager that reports nothing, passed wherever no progress is wanted. One instance lives for the program and
// serves every thread at once, so it keeps no state of a run.
class NullProgressManager : public ProgressManager {
public:
    static NullProgressManager& GetInstance();

    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    void Reset(int32_t) override {}
    bool SetStatusText(const char*, ...) override { return true; }
    bool Increment() override { return true; }
    ProgressManager* GetSubProgressManager() override;
    void Cancel() override { m_ownCancelled = true; }
    void ResetCancel() override { m_ownCancelled = false; }
    bool IsCancelled() override { return false; }

private:
    NullProgressManager() : ProgressManager(2, false, 1000) {}

    std::atomic<bool> m_ownCancelled{false};
};

}  // namespace Tessarin::Tools
