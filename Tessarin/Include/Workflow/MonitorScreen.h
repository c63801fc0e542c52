#pragma once

#include "Type/BaseID.h"
#include "UI/IWindow.h"

namespace Tessarin::Workflow {

// What the screens of the developer monitors add alike to their generated layout: they remember the window they
// are built in, take no font-size or dialog keys, and their one command, always enabled, closes that window.
template <typename Layout>
class MonitorScreen : public Layout {
public:
    explicit MonitorScreen(const Type::CommandID& close) : m_close(close) {}

    bool BuildLayout(UI::IWindow* host) override
    {
        m_host = host;
        return Layout::BuildLayout(host);
    }
    int OnFontSizeCommand(int) override { return 0; }
    int GetCommandStateHook(const Type::CommandID& id) override
    {
        return id == m_close ? 1 : Layout::GetCommandStateHook(id);
    }
    // The window's close request, when the screen was built in one.
    void OnCommand(const Type::CommandID& id) override
    {
        if (!(id == m_close)) {
            Layout::OnCommand(id);
            return;
        }
        if (m_host != nullptr)
            m_host->Close();
    }

private:
    Type::CommandID m_close;
    UI::IWindow* m_host = nullptr;
};

}  // namespace Tessarin::Workflow
