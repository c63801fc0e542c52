#pragma once

#include "Tools/Vector2D.h"
#include "GLUI/ScreenBases/EditStringBase.h"

#include <mutex>
#include <string>

TESSARIN_DATUM(EditStringWorkflow, String)
TESSARIN_DATUM(EditStringWorkflow, StringLabel)

namespace Tessarin::UI {

// The string editor: a label, the edited text and OK and Cancel. The edit follows Datum_EditStringWorkflow::String
// and the label Datum_EditStringWorkflow::StringLabel, both served by the workflow; Enter submits OK and Escape
// Cancel. With the password flag the edit hides its characters.
class EditStringWorkflow : public EditStringBase {
public:
    using EditStringBase::Get;
    using EditStringBase::Set;

    EditStringWorkflow(const std::string& value, const std::string& label, int password);
    ~EditStringWorkflow() override;

    // The value and the label; every other id is the layout's.
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    // The value only; every other id is the layout's.
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;
    // Takes no shortcut.
    int OnKeyboardShortcut(int modifiers, int keyCode) override;
    // Enter submits Command_Dialog::Ok, Escape Command_Dialog::Cancel; nothing else is handled here.
    int OnFontSizeCommand(int kind) override;
    // Makes the edit a password edit when asked, binds the buttons to OK and Cancel and the texts to the value and
    // the label, and gives the edit the focus.
    void ConnectControls() override;

    // Shows the editor modally over the application's main window and answers the button bit of the command that
    // closed it, Cancel (2) when none did; only for OK (1) does the value receive the edited text.
    int RunModal(std::string& value, const Tools::Vector2D<int>& size, const Tools::Vector2D<int>& position,
                 const std::string& title);

    std::string GetValue();
    bool IsPassword() const { return m_password != 0; }

private:
    std::mutex m_mutex;
    std::string m_value;
    std::string m_label;
    int m_password;
};

// Lets the user edit the value in a modal dialog with the label above the edit; size and position (0, 0) leave
// each to the dialog, which centres itself over the main window. Answers the button bit of the closing command
// (1 OK, 2 Cancel or the dialog closed otherwise); the value changes only for OK.
int EditString(std::string& value, const std::string& label, const Tools::Vector2D<int>& size,
               const Tools::Vector2D<int>& position, const std::string& title, int password);

}  // namespace Tessarin::UI
