/*
 * Owns one screen made by MakeScreen and fits it into a host window. BuildLayout may run again:
 * the old screen is deleted before a new one is made and embedded. Later size changes are passed
 * on to the screen.
 */
#include "Monitors/MonitorHostWorkflow.h"

namespace Tessarin::Workflow {

MonitorHostWorkflow::MonitorHostWorkflow() = default;

MonitorHostWorkflow::~MonitorHostWorkflow()
{
    delete m_screen;
}

bool MonitorHostWorkflow::BuildLayout(UI::IWindow* host)
{
    m_host = host;
    DeleteScreen();
    m_screen = MakeScreen();
    const bool built = EmbedScreenLayout(host);
    MoveFocus(Pivra::IWidgetBase::kFirst);
    return built;
}

void MonitorHostWorkflow::DeleteScreen()
{
    // The screen's destructor takes it out of this workflow's children.
    delete m_screen;
    m_screen = nullptr;
}

bool MonitorHostWorkflow::EmbedScreenLayout(UI::IWindow* host)
{
    bool built = true;
    // Having no screen counts as built. A failed Embed skips UpdateLayout, while the steps below
    // still run.
    if (m_screen != nullptr)
        built = Embed(m_screen, 0).IsTrue() && m_screen->UpdateLayout(host);
    Finalize();
    SetActiveConfiguration(0);
    if (host != nullptr)
        SetRectangle(host->GetClientRectangle());
    AttachWindow(host);
    return built;
}

void MonitorHostWorkflow::OnSetRectangle(const Tools::Box2D<int>& rectangle)
{
    IWorkflow::OnSetRectangle(rectangle);
    if (m_screen != nullptr)
        m_screen->SetRectangle(rectangle);
}

void MonitorHostWorkflow::OnCommand(const Type::CommandID&) {}

}  // namespace Tessarin::Workflow
