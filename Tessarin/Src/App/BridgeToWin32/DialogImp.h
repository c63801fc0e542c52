#pragma once

#include "App/ApplicationImplementation.h"
#include "App/IDialog.h"

#include <memory>

namespace Tessarin::App {

// The implementation of a dialog application: it takes the application's main window, lays the main workflow out
// in it and runs the message loop; the active workflow gives the main window its menu and toolbar.
class DialogImp : public ApplicationImplementation<IDialog> {
public:
    explicit DialogImp(IDialog* owner);
    // The main window goes first, then the main workflow.
    ~DialogImp() override;

    // Takes the main window and the main workflow from the application; false without a main window.
    bool OnInitialize() override;
    // Deletes the main window.
    void OnExit(int& exitCode) override;
    bool OpenDocument(const Tools::FilePath& path) override;
    // The main window stays the one the application made.
    void SetMainWindow(UI::IWindow*) override {}
    UI::IWindow* GetMainWindow() override { return m_mainWindow.get(); }
    // A new active workflow gives the main window a fresh command center, its workflow, menu and toolbar. Without
    // a main window it is only stored.
    void SetActiveWorkflow(Workflow::IWorkflow* workflow) override;
    // Never asked of the implementation.
    UI::IWindow* CreateMainWindow() override { return nullptr; }

private:
    std::unique_ptr<UI::IWindow> m_mainWindow;
};

}  // namespace Tessarin::App
