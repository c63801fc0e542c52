#pragma once

#include "App/ActiveWorkflowBase.h"
#include "App/IConsole.h"

namespace Tessarin::App {

// The implementation of a console application: it runs the application's own OnRun and routes commands to its
// workflows, which only the implementation offers.
class ConsoleImp : public IConsole, public ActiveWorkflowBase {
public:
    explicit ConsoleImp(IConsole* owner);
    ~ConsoleImp() override;

    bool OpenDocument(const Tools::FilePath& path) override;
    Workflow::IWorkflow* GetMainWorkflow() const { return GetMainWorkflowOfBase(); }
    void SetActiveWorkflow(Workflow::IWorkflow* workflow) { SetActiveWorkflowOfBase(workflow); }
    Workflow::IWorkflow* GetActiveWorkflow() const { return GetActiveWorkflowOfBase(); }
};

}  // namespace Tessarin::App
