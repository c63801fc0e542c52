/*
 * Hosts an optional inner workflow inside a modal dialog and turns the answer commands into a
 * reason for closing it. Layout, rectangle and size requests pass to the inner workflow when there
 * is one. Answer commands are recognised by their position in a single ordered list, which also
 * gives each its button bit.
 */
#include "UI/ModalWorkflow.h"

#include <vector>

namespace Tessarin::UI {

namespace {

// The commands in the order of their button bits, the first worth 1.
const std::vector<Type::CommandID>& CommandsByButtonBit()
{
    // Position decides the bit, so reordering or inserting changes the value of the commands
    // behind: Ok is 1, Cancel 2, Yes 4, and NoToAll, at index 8, is 256.
    static const std::vector<Type::CommandID> commands = {
        Command_Dialog::Ok(),     Command_Dialog::Cancel(),   Command_Dialog::Yes(),
        Command_Dialog::No(),     Command_Dialog::Abort(),    Command_Dialog::Retry(),
        Command_Dialog::Ignore(), Command_Dialog::YesToAll(), Command_Dialog::NoToAll(),
    };
    return commands;
}

}  // namespace

ModalWorkflow::ModalWorkflow(IModalDialog* dialog, Workflow::IWorkflow* workflow)
    : m_dialog(dialog), m_workflow(workflow)
{
}

ModalWorkflow::~ModalWorkflow() = default;

bool ModalWorkflow::IsDialogCommand(const Type::CommandID& id)
{
    return AnswerBitOf(id) != 0;
}

// Returns 0 for a command outside the list, which IsDialogCommand takes as its test; a listed
// command always has a nonzero bit.
int ModalWorkflow::AnswerBitOf(const Type::CommandID& id)
{
    const std::vector<Type::CommandID>& commands = CommandsByButtonBit();
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i] == id)
            return 1 << static_cast<int>(i);
    return 0;
}

// Returns 1 when the key was turned into a command and 0 when it was left alone.
int ModalWorkflow::SubmitOkOrCancel(Workflow::IWorkflow& workflow, int kind)
{
    if (kind == Workflow::kKeyEnter) {
        workflow.SubmitCommand(Command_Dialog::Ok());
        return 1;
    }
    if (kind == Workflow::kKeyEscape) {
        workflow.SubmitCommand(Command_Dialog::Cancel());
        return 1;
    }
    return 0;
}

bool ModalWorkflow::BuildLayout(IWindow* host)
{
    // Having nothing to embed counts as success, so a dialog can run without an inner workflow.
    if (m_workflow == nullptr)
        return true;
    if (!Embed(m_workflow, 0).IsTrue())
        return false;
    return m_workflow->UpdateLayout(host);
}

void ModalWorkflow::OnSetRectangle(const Tools::Box2D<int>& rectangle)
{
    IWorkflow::OnSetRectangle(rectangle);
    if (m_workflow != nullptr)
        m_workflow->SetRectangle(rectangle);
}

bool ModalWorkflow::GetReferenceSize(Tools::Vector2D<float>& size, int32_t index)
{
    if (m_workflow != nullptr)
        return m_workflow->GetReferenceSize(size, index);
    size = Tools::Vector2D<float>(150, 400);
    return true;
}

int ModalWorkflow::GetCommandStateHook(const Type::CommandID& id)
{
    return IsDialogCommand(id) ? 1 : IWorkflow::GetCommandStateHook(id);
}

void ModalWorkflow::OnCommand(const Type::CommandID& id)
{
    if (!IsDialogCommand(id)) {
        IWorkflow::OnCommand(id);
        return;
    }
    // Stored before Close, so the answer is already in place when the dialog shuts down. With no
    // dialog attached, the command is still recorded.
    m_closingCommand = id;
    if (m_dialog != nullptr)
        m_dialog->Close();
}

}  // namespace Tessarin::UI
