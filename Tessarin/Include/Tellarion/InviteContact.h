#pragma once

#include "Tellarion/ScreenBases/InviteContactWorkflowBase.h"
#include "Tools/Vector2D.h"

#include <string>

TESSARIN_DATUM(InviteContactWorkflow, FirstName)
TESSARIN_DATUM(InviteContactWorkflow, LastName)
TESSARIN_DATUM(InviteContactWorkflow, Institution)
TESSARIN_DATUM(InviteContactWorkflow, Email)

namespace Tessarin {

// The invite-contact dialog: the invitee's first name, last name, institution and e-mail address, each in its
// edit, and OK and Cancel. Enter submits OK and Escape Cancel wherever the focus is.
class InviteContactWorkflow : public InviteContactWorkflowBase {
public:
    using InviteContactWorkflowBase::Get;
    using InviteContactWorkflowBase::Set;

    InviteContactWorkflow(const std::string& firstName, const std::string& lastName, const std::string& institution,
                          const std::string& email);
    ~InviteContactWorkflow() override;

    // Builds the layout, then binds the buttons to OK and Cancel and the edits to the four texts; nothing is bound
    // when the layout's build fails.
    bool BuildLayout(UI::IWindow* parent) override;
    // Takes no shortcut.
    int OnKeyboardShortcut(int modifiers, int keyCode) override;
    // Enter submits Command_Dialog::Ok, Escape Command_Dialog::Cancel; nothing else is handled here.
    int OnFontSizeCommand(int kind) override;
    // The four texts; every other id is the layout's.
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;

    // Shows the dialog, 800 by 300, modally over the application's main window at the position ((0, 0) centres
    // it) with the four texts in its edits. Answers the button bit of the command that closed it, Cancel (2) when
    // none did; only for OK (1) do the four strings receive the texts of the edits.
    static int ShowDialog(std::string& firstName, std::string& lastName, std::string& institution,
                          std::string& email, std::string title, const Tools::Vector2D<int>& position);

private:
    // The field a data id names, or null.
    std::string* FieldOf(const Type::BaseID& id);

    std::string m_firstName;
    std::string m_lastName;
    std::string m_institution;
    std::string m_email;
};

}  // namespace Tessarin
