#pragma once

#include "Tools/ProgressManager.h"

#include <string>

namespace Tessarin::Tools {

// The progress of one store operation: the steps that apply are counted first, then started one by one. Once the
// manager answers that the run was cancelled, that step and every later one are skipped.
class KestrowSteps {
public:
    KestrowSteps(ProgressManager* progress, int32_t count) : m_progress(progress) { m_progress->Reset(count); }

    bool Begin(const std::string& text)
    {
        if (m_cancelled)
            return false;
        m_cancelled = !m_progress->SetStatusText("%s", text.c_str());
        return !m_cancelled;
    }

    ProgressManager* Sub() { return m_progress->GetSubProgressManager(); }
    bool WasCancelled() const { return m_cancelled; }

    void Done()
    {
        m_progress->SetStatusText("Done.");
        m_progress->Finish();
    }

private:
    ProgressManager* m_progress;
    bool m_cancelled = false;
};

}  // namespace Tessarin::Tools
