#pragma once

#include "Type/BaseID.h"
#include "Workflow/SelectionRequest.h"

#include <memory>
#include <vector>

namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::App {

// The main and the active workflow of an application implementation, and the routing of commands and selections
// to them: to the main workflow, then to the active one unless both lie in one workflow tree (which the main one
// already reached). A command or selection is enabled when either enables it. The main workflow is owned, the
// active one is not.
class ActiveWorkflowBase {
public:
    ActiveWorkflowBase();
    ActiveWorkflowBase(const ActiveWorkflowBase&) = delete;
    ActiveWorkflowBase& operator=(const ActiveWorkflowBase&) = delete;
    virtual ~ActiveWorkflowBase();

    virtual void SubmitCommand(const Type::CommandID& command);
    virtual bool IsCommandEnabled(const Type::CommandID& command);
    virtual void ApplySelectionRequests(const std::vector<Workflow::SelectionRequest>& requests);
    virtual void SubmitSelection(const Type::SelectionSet& set, int item);
    virtual bool IsSelectionListEnabled(const std::vector<Workflow::SelectionRequest>& requests, bool* value);
    virtual bool IsSelectionEnabled(const Type::SelectionSet& set, int item, bool* value);

protected:
    Workflow::IWorkflow* GetMainWorkflowOfBase() const { return m_mainWorkflow.get(); }
    // Takes the workflow over; a main workflow set before is deleted.
    void SetMainWorkflowOfBase(Workflow::IWorkflow* workflow);
    Workflow::IWorkflow* GetActiveWorkflowOfBase() const { return m_activeWorkflow; }
    void SetActiveWorkflowOfBase(Workflow::IWorkflow* workflow) { m_activeWorkflow = workflow; }

private:
    // The active workflow when it is to be asked after the main one: set, not the main one, and in another tree.
    Workflow::IWorkflow* SecondWorkflow() const;

    Workflow::IWorkflow* m_activeWorkflow = nullptr;
    std::unique_ptr<Workflow::IWorkflow> m_mainWorkflow;
};

}  // namespace Tessarin::App
