#pragma once

#include "UI/IWindow.h"
#include "Workflow/IWorkflow.h"

namespace Tessarin::Workflow {

// The workflow that a developer monitor's dialog shows: each build of its layout embeds a fresh screen, which it
// owns, and the screen fills the dialog as the dialog is resized.
class MonitorHostWorkflow : public IWorkflow {
public:
    MonitorHostWorkflow();
    ~MonitorHostWorkflow() override;

    bool BuildLayout(UI::IWindow* host) override;
    void OnSetRectangle(const Tools::Box2D<int>& rectangle) override;
    // The host has no commands of its own.
    void OnCommand(const Type::CommandID& id) override;

    // Embeds the screen and builds its layout in the host, then lays this workflow out; true without a screen.
    virtual bool EmbedScreenLayout(UI::IWindow* host);

    IWorkflow* GetScreen() const { return m_screen; }
    UI::IWindow* GetHost() const { return m_host; }

protected:
    // A new screen for the monitored object.
    virtual IWorkflow* MakeScreen() = 0;
    // Deletes the screen now, for a subclass whose members the screen uses.
    void DeleteScreen();

private:
    UI::IWindow* m_host = nullptr;
    IWorkflow* m_screen = nullptr;
};

}  // namespace Tessarin::Workflow
