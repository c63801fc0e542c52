#include "App/ActiveWorkflowBase.h"

#include "Workflow/IWorkflow.h"

namespace Tessarin::App {

namespace {

constexpr int kEnabled = 1;

}  // namespace

ActiveWorkflowBase::ActiveWorkflowBase() = default;

ActiveWorkflowBase::~ActiveWorkflowBase() = default;

void ActiveWorkflowBase::SetMainWorkflowOfBase(Workflow::IWorkflow* workflow)
{
    m_mainWorkflow.reset(workflow);
}

Workflow::IWorkflow* ActiveWorkflowBase::SecondWorkflow() const
{
    Workflow::IWorkflow* main = m_mainWorkflow.get();
    if (m_activeWorkflow == nullptr || m_activeWorkflow == main)
        return nullptr;
    if (main != nullptr && main->GetRootWorkflow() == m_activeWorkflow->GetRootWorkflow())
        return nullptr;
    return m_activeWorkflow;
}

void ActiveWorkflowBase::SubmitCommand(const Type::CommandID& command)
{
    if (m_mainWorkflow != nullptr)
        m_mainWorkflow->SubmitCommand(command);
    if (Workflow::IWorkflow* active = SecondWorkflow())
        active->SubmitCommand(command);
}

bool ActiveWorkflowBase::IsCommandEnabled(const Type::CommandID& command)
{
    if (m_mainWorkflow != nullptr && m_mainWorkflow->GetCommandState(command) == kEnabled)
        return true;
    Workflow::IWorkflow* active = SecondWorkflow();
    return active != nullptr && active->GetCommandState(command) == kEnabled;
}

void ActiveWorkflowBase::ApplySelectionRequests(const std::vector<Workflow::SelectionRequest>& requests)
{
    if (m_mainWorkflow != nullptr)
        m_mainWorkflow->ApplySelectionRequests(requests);
    if (Workflow::IWorkflow* active = SecondWorkflow())
        active->ApplySelectionRequests(requests);
}

void ActiveWorkflowBase::SubmitSelection(const Type::SelectionSet& set, int item)
{
    if (m_mainWorkflow != nullptr)
        m_mainWorkflow->SubmitSelection(set, item);
    if (Workflow::IWorkflow* active = SecondWorkflow())
        active->SubmitSelection(set, item);
}

bool ActiveWorkflowBase::IsSelectionListEnabled(const std::vector<Workflow::SelectionRequest>& requests, bool* value)
{
    if (m_mainWorkflow != nullptr && m_mainWorkflow->GetSelectionListState(requests, value) == kEnabled)
        return true;
    Workflow::IWorkflow* active = SecondWorkflow();
    return active != nullptr && active->GetSelectionListState(requests, value) == kEnabled;
}

bool ActiveWorkflowBase::IsSelectionEnabled(const Type::SelectionSet& set, int item, bool* value)
{
    if (m_mainWorkflow != nullptr && m_mainWorkflow->GetSelectionState(set, item, value) == kEnabled)
        return true;
    Workflow::IWorkflow* active = SecondWorkflow();
    return active != nullptr && active->GetSelectionState(set, item, value) == kEnabled;
}

}  // namespace Tessarin::App
