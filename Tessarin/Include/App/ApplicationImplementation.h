#pragma once

#include "App/ActiveWorkflowBase.h"
#include "App/IWindow.h"
#include "Tools/ThreadIdentity.h"

namespace Tessarin::App {

// A platform implementation of an application kind with windows (the interface it implements, IDialog or
// IEmbedded, built around its owner) joined with the workflows it routes to. The constructing thread becomes the
// main thread and counts as a message-loop thread while the implementation lives.
template <typename Interface>
class ApplicationImplementation : public Interface, public ActiveWorkflowBase {
public:
    explicit ApplicationImplementation(Interface* owner) : Interface(owner)
    {
        IWindow::SetMainThread(Tools::GetCurrentThreadID());
        IWindow::SetMessageLoopRunning(true);
    }
    ~ApplicationImplementation() override { IWindow::SetMessageLoopRunning(false); }

    bool CanExit() override { return true; }
    Workflow::IWorkflow* GetMainWorkflow() override { return GetMainWorkflowOfBase(); }
    Workflow::IWorkflow* GetActiveWorkflow() override { return GetActiveWorkflowOfBase(); }
    void SubmitCommand(const Type::CommandID& command) override { ActiveWorkflowBase::SubmitCommand(command); }
    bool IsCommandEnabled(const Type::CommandID& command) override
    {
        return ActiveWorkflowBase::IsCommandEnabled(command);
    }
    void ApplySelectionRequests(const std::vector<Workflow::SelectionRequest>& requests) override
    {
        ActiveWorkflowBase::ApplySelectionRequests(requests);
    }
    void SubmitSelection(const Type::SelectionSet& set, int item) override
    {
        ActiveWorkflowBase::SubmitSelection(set, item);
    }
    bool IsSelectionListEnabled(const std::vector<Workflow::SelectionRequest>& requests, bool* value) override
    {
        return ActiveWorkflowBase::IsSelectionListEnabled(requests, value);
    }
    bool IsSelectionEnabled(const Type::SelectionSet& set, int item, bool* value) override
    {
        return ActiveWorkflowBase::IsSelectionEnabled(set, item, value);
    }

protected:
    // The application this implementation serves, as its kind.
    Interface* GetOwnerApplication() const { return dynamic_cast<Interface*>(this->GetBridge()); }
};

}  // namespace Tessarin::App
