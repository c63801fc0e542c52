/*
 * Keeps one process-wide MonitorScreenMakers value behind a mutex and shows, hides and queries
 * modeless monitor dialogs, reusing a dialog that is still valid instead of creating a second one.
 */
#include "Workflow/MonitorWindow.h"

#include "App/IApp.h"
#include "Tools/StringUtilities.h"
#include "UI/Dialog.h"

#include <mutex>

namespace Tessarin::Workflow {

namespace {

std::mutex& MonitorScreenMakersMutex()
{
    static std::mutex mutex;
    return mutex;
}

MonitorScreenMakers& RegisteredMonitorScreenMakers()
{
    static MonitorScreenMakers makers;
    return makers;
}

}  // namespace

void SetMonitorScreenMakers(const MonitorScreenMakers& makers)
{
    std::lock_guard<std::mutex> lock(MonitorScreenMakersMutex());
    RegisteredMonitorScreenMakers() = makers;
}

MonitorScreenMakers GetMonitorScreenMakers()
{
    // The caller gets a copy made under the lock, so it can go on using it while another thread
    // sets new makers.
    std::lock_guard<std::mutex> lock(MonitorScreenMakersMutex());
    return RegisteredMonitorScreenMakers();
}

void ShowMonitorWindow(UI::Dialog& dialog, IWorkflow* workflow, const char* titleFormat, const std::string& className)
{
    // A dialog hidden earlier is still valid and is just shown again; workflow, titleFormat and
    // className are not used then.
    if (dialog.IsValid()) {
        dialog.Show(true);
        return;
    }
    dialog.ShowModeless(workflow, Tools::FormatToString(titleFormat, className.c_str()), App::GetMainWindow(),
                        UI::IWindow::Point(300, 400), UI::IWindow::Point(0, 0));
}

void HideMonitorWindow(UI::Dialog* dialog)
{
    if (dialog != nullptr && dialog->IsValid())
        dialog->Show(false);
}

bool IsMonitorWindowShown(UI::Dialog* dialog)
{
    return dialog != nullptr && dialog->IsValid() && dialog->IsVisible();
}

}  // namespace Tessarin::Workflow
