#pragma once

#include "App/BridgeToWin32/MultipleDocumentsCommonImp.h"

namespace Tessarin::App {

// The implementation of a multiple-document application on native windows: a frame made by the application,
// the message loop, and the frame's menu following the active workflow.
class MultipleDocumentsImp : public MultipleDocumentsCommonImp {
public:
    explicit MultipleDocumentsImp(IMultipleDocuments* owner);
    ~MultipleDocumentsImp() override;

    // Takes the application's frame (null is accepted) and main workflow, lays the workflow out in the frame and
    // makes it active; always true.
    bool OnInitialize() override;
    // Deletes every document.
    void OnExit(int& exitCode) override;
    // The application's new document window for the path, given the path and added.
    bool OpenDocument(const Tools::FilePath& path) override;
    // Every document, in order, agrees to close; the first refusal answers false.
    bool CanExit() override;
    void SetMainWindow(UI::IWindow*) override {}
    UI::IWindow* GetMainWindow() override { return GetFrame(); }
    // Stores the workflow and puts its menu on the frame, the main workflow's when it has none.
    void SetActiveWorkflow(Workflow::IWorkflow* workflow) override;
    void SetFrameMenu(UI::IMenu* menu) override;
    // The frame's client arranges the document windows.
    void WindowCascade() override;
    void WindowTile() override;
    // Never asked of the implementation.
    UI::IWindow* CreateMainWindow() override { return nullptr; }

private:
    void ArrangeDocuments(UINT message);
};

}  // namespace Tessarin::App
