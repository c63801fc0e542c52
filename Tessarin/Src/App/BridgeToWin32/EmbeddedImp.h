#pragma once

#include "App/ApplicationImplementation.h"
#include "App/IEmbedded.h"

namespace Tessarin::App {

// The implementation of an embedded application: the host owns the loop and gives the window, which is not
// owned.
class EmbeddedImp : public ApplicationImplementation<IEmbedded> {
public:
    explicit EmbeddedImp(IEmbedded* owner);
    ~EmbeddedImp() override;

    // Initialises the application and then this implementation; 0 when both agreed, else -1. No loop runs and
    // neither OnExit is called.
    int Run(const std::vector<std::string>& arguments) override;
    // Takes the main workflow from the application, lays it out without a window and makes it active.
    bool OnInitialize() override;
    // Opening a document is the host's: asking the application would come back here.
    bool OpenDocument(const Tools::FilePath& path) override;
    void SetMainWindow(UI::IWindow* window) override { m_mainWindow = window; }
    UI::IWindow* GetMainWindow() override { return m_mainWindow; }
    void SetActiveWorkflow(Workflow::IWorkflow* workflow) override { SetActiveWorkflowOfBase(workflow); }

private:
    UI::IWindow* m_mainWindow = nullptr;
};

}  // namespace Tessarin::App
