/*
 * Runs a modal dialog with four text fields and hands the edited strings back to the caller only
 * when it ends with OK. The workflow edits its own copies of the strings; the edit controls reach
 * them by datum identifier through Get and Set. ShowDialog is the way in: it builds the workflow
 * on the stack, runs the dialog on it and copies the result out.
 */
#include "Tellarion/InviteContact.h"

#include "App/IApp.h"
#include "UI/CommonDialogs.h"
#include "UI/Dialog.h"
#include "UI/ModalWorkflow.h"

#include <iterator>

namespace Tessarin {

InviteContactWorkflow::InviteContactWorkflow(const std::string& firstName, const std::string& lastName,
                                             const std::string& institution, const std::string& email)
    : m_firstName(firstName), m_lastName(lastName), m_institution(institution), m_email(email)
{
}

InviteContactWorkflow::~InviteContactWorkflow() = default;

// Get and Set both find their member here, so a new field needs one more test in this place. Null
// means that the datum is none of the four, and the callers then ask the base.
std::string* InviteContactWorkflow::FieldOf(const Type::BaseID& id)
{
    if (id == Datum_InviteContactWorkflow::FirstName())
        return &m_firstName;
    if (id == Datum_InviteContactWorkflow::LastName())
        return &m_lastName;
    if (id == Datum_InviteContactWorkflow::Institution())
        return &m_institution;
    if (id == Datum_InviteContactWorkflow::Email())
        return &m_email;
    return nullptr;
}

bool InviteContactWorkflow::Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value)
{
    if (const std::string* field = FieldOf(id)) {
        value = *field;
        return true;
    }
    return InviteContactWorkflowBase::Get(state, id, value);
}

bool InviteContactWorkflow::Set(Workflow::SelectionContextState& state, const Type::BaseID& id,
                                const std::string& value)
{
    if (std::string* field = FieldOf(id)) {
        *field = value;
        return true;
    }
    return InviteContactWorkflowBase::Set(state, id, value);
}

int InviteContactWorkflow::OnKeyboardShortcut(int, int)
{
    return 0;
}

int InviteContactWorkflow::OnFontSizeCommand(int kind)
{
    return UI::ModalWorkflow::SubmitOkOrCancel(*this, kind);
}

bool InviteContactWorkflow::BuildLayout(UI::IWindow* parent)
{
    // If the base cannot build its layout, no control is bound and the failure goes up to the
    // caller.
    if (!InviteContactWorkflowBase::BuildLayout(parent))
        return false;

    Workflow::DataContext* data = static_cast<Pivra::Specification2D*>(this);
    const Type::BaseID ids[] = {Datum_InviteContactWorkflow::FirstName(), Datum_InviteContactWorkflow::LastName(),
                                Datum_InviteContactWorkflow::Institution(), Datum_InviteContactWorkflow::Email()};
    for (const Type::BaseID& id : ids)
        data->CreateConnectionPoint(id).IsTrue();

    UI::IControl::ControlFlow ok(this, nullptr);
    ok.SetCommand(Command_Dialog::Ok(), Type::SelectionSet());
    m_butOK.SetControlFlow(ok);
    UI::IControl::ControlFlow cancel(this, nullptr);
    cancel.SetCommand(Command_Dialog::Cancel(), Type::SelectionSet());
    m_butCancel.SetControlFlow(cancel);

    UI::Edit* const edits[] = {&m_editFirstName, &m_editLastName, &m_editInstitution, &m_editEmail};
    // The two arrays are matched by position: ids[2] is Institution and edits[2] is
    // m_editInstitution. A field added to one must stand at the same place in the other.
    for (size_t i = 0; i < std::size(edits); ++i) {
        UI::IControl::ControlFlow text(this, data);
        text.SetData(this, ids[i], Type::SelectionSet());
        edits[i]->SetControlFlow(text);
    }
    return true;
}

int InviteContactWorkflow::ShowDialog(std::string& firstName, std::string& lastName, std::string& institution,
                                      std::string& email, std::string title, const Tools::Vector2D<int>& position)
{
    InviteContactWorkflow workflow(firstName, lastName, institution, email);
    // The dialog lives only inside the lambda, so it is gone before the fields are read, while the
    // workflow it showed still exists.
    const int bit = [&] {
        UI::Dialog dialog;
        return UI::ModalWorkflow::AnswerBitOf(
            dialog.DoModal(&workflow, title, App::GetMainWindow(), Tools::Vector2D<int>(800, 300), position));
    }();
    if (bit == UI::kButtonOk) {
        // With any other answer the caller's strings keep the values they came in with.
        firstName = workflow.m_firstName;
        lastName = workflow.m_lastName;
        institution = workflow.m_institution;
        email = workflow.m_email;
    }
    // An answer of 0, with no button in it, is reported as Cancel.
    return bit != 0 ? bit : UI::kButtonCancel;
}

}  // namespace Tessarin
