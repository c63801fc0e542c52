/*
 * Lets the user edit one string in a modal dialog. EditString builds the workflow for a single
 * call and RunModal shows the dialog. ConnectControls ties the edit control and its label to two
 * data items, which Get and Set serve. The edited value is guarded by m_mutex and reaches the
 * caller only when the answer is OK.
 */
#include "GLUI/EditStringWorkflow.h"

#include "App/IApp.h"
#include "UI/CommonDialogs.h"
#include "UI/Dialog.h"
#include "UI/ModalWorkflow.h"

namespace Tessarin::UI {

EditStringWorkflow::EditStringWorkflow(const std::string& value, const std::string& label, int password)
    : m_value(value), m_label(label), m_password(password)
{
    Pivra::Specification2D::CreateConnectionPoint(Datum_EditStringWorkflow::String()).IsTrue();
    Pivra::Specification2D::CreateConnectionPoint(Datum_EditStringWorkflow::StringLabel()).IsTrue();
}

EditStringWorkflow::~EditStringWorkflow() = default;

std::string EditStringWorkflow::GetValue()
{
    // The copy is made under the lock, so a Set on another thread cannot change the string halfway
    // through.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_value;
}

bool EditStringWorkflow::Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value)
{
    if (id == Datum_EditStringWorkflow::String()) {
        value = GetValue();
        return true;
    }
    if (id == Datum_EditStringWorkflow::StringLabel()) {
        value = m_label;
        // No method here writes m_label after construction, so it is read without the lock.
        return true;
    }
    return EditStringBase::Get(state, id, value);
}

bool EditStringWorkflow::Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value)
{
    // Only the edited string can be written here. The label's id goes on to the base class like
    // any unknown one.
    if (!(id == Datum_EditStringWorkflow::String()))
        return EditStringBase::Set(state, id, value);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_value = value;
    return true;
}

int EditStringWorkflow::OnKeyboardShortcut(int, int)
{
    return 0;
}

int EditStringWorkflow::OnFontSizeCommand(int kind)
{
    return ModalWorkflow::SubmitOkOrCancel(*this, kind);
}

void EditStringWorkflow::ConnectControls()
{
    // Only an edit that was made is made again: after a failed creation the later controls stay absent.
    if (m_password != 0 && m_editString.IsValid())
        m_editString.Create(this, m_editString.GetParent(), IControl::kEditPassword);

    // The flows are set after the password control is made again, so they go to the control that
    // stays. Both buttons carry a command and no data context.
    IControl::ControlFlow ok(this, nullptr);
    ok.SetCommand(Command_Dialog::Ok(), Type::SelectionSet());
    m_butOK.SetControlFlow(ok);
    IControl::ControlFlow cancel(this, nullptr);
    cancel.SetCommand(Command_Dialog::Cancel(), Type::SelectionSet());
    m_butCancel.SetControlFlow(cancel);

    // The cast picks the Specification2D base as the data context, through which both text
    // controls name their items.
    Workflow::DataContext* data = static_cast<Pivra::Specification2D*>(this);
    IControl::ControlFlow text(this, data);
    text.SetData(this, Datum_EditStringWorkflow::String(), Type::SelectionSet());
    m_editString.SetControlFlow(text);
    IControl::ControlFlow label(this, data);
    label.SetData(this, Datum_EditStringWorkflow::StringLabel(), Type::SelectionSet());
    m_staticLabel.SetControlFlow(label);

    m_editString.SetFocus();
}

int EditStringWorkflow::RunModal(std::string& value, const Tools::Vector2D<int>& size,
                                 const Tools::Vector2D<int>& position, const std::string& title)
{
    Dialog dialog;
    const int bit = ModalWorkflow::AnswerBitOf(dialog.DoModal(this, title, App::GetMainWindow(), size, position));
    // On any other answer value keeps what the caller passed in, though m_value may already hold
    // the user's typing.
    if (bit == kButtonOk)
        value = GetValue();
    // An answer without a button bit counts as Cancel, so the caller gets a button in each case.
    return bit != 0 ? bit : kButtonCancel;
}

int EditString(std::string& value, const std::string& label, const Tools::Vector2D<int>& size,
               const Tools::Vector2D<int>& position, const std::string& title, int password)
{
    EditStringWorkflow workflow(value, label, password);
    return workflow.RunModal(value, size, position, title);
}

}  // namespace Tessarin::UI
