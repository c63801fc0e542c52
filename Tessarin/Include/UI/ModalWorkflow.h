#pragma once

#include "Tools/Box2D.h"
#include "Tools/Vector2D.h"
#include "Type/BaseID.h"
#include "Workflow/IWorkflow.h"

// The buttons of a dialog, in the order a modal workflow compares a command with them.
TESSARIN_COMMAND(Dialog, Ok, "Ok", "Ok")
TESSARIN_COMMAND(Dialog, Yes, "Yes", "Yes")
TESSARIN_COMMAND(Dialog, No, "No", "No")
TESSARIN_COMMAND(Dialog, Abort, "Abort", "Abort")
TESSARIN_COMMAND(Dialog, Retry, "Retry", "Retry")
TESSARIN_COMMAND(Dialog, Ignore, "Ignore", "Ignore")
TESSARIN_COMMAND(Dialog, Cancel, "Cancel", "Cancel")
TESSARIN_COMMAND(Dialog, YesToAll, "YesToAll", "YesToAll")
TESSARIN_COMMAND(Dialog, NoToAll, "NoToAll", "NoToAll")

namespace Tessarin::UI {

class IWindow;

// What a modal workflow needs of the dialog that runs it: the window's request to close, which for a modal dialog
// ends its modal loop once the window is gone.
class IModalDialog {
public:
    virtual void Close() = 0;

protected:
    ~IModalDialog() = default;
};

// The root workflow of a dialog for one modal run. It shows nothing of its own: it embeds the workflow whose
// screen the dialog shows (the content), gives it the dialog's whole area, votes the nine dialog commands enabled
// and, when one of them is submitted, remembers it and asks the dialog window to close. Because the content is
// embedded, it sees every dialog command before this workflow closes the dialog. Neither the dialog nor the
// content is owned; either may be null.
class ModalWorkflow : public Workflow::IWorkflow {
public:
    ModalWorkflow(IModalDialog* dialog, Workflow::IWorkflow* workflow);
    ~ModalWorkflow() override;

    void OnSetRectangle(const Tools::Box2D<int>& rectangle) override;
    // The content's reference size; without content 150 x 400 for every index.
    bool GetReferenceSize(Tools::Vector2D<float>& size, int32_t index) override;
    // Embeds the content and builds its layout in the host.
    bool BuildLayout(IWindow* host) override;
    int GetCommandStateHook(const Type::CommandID& id) override;
    void OnCommand(const Type::CommandID& id) override;

    // The last dialog command submitted, whole; the empty command while none was.
    const Type::CommandID& GetClosingCommand() const { return m_closingCommand; }
    // Compared by name, so that the place and the caller that made the command do not matter.
    static bool IsDialogCommand(const Type::CommandID& id);
    // The button bit of a dialog command (Ok 1, Cancel 2, Yes 4, ... NoToAll 256), by name; 0 for any other.
    static int AnswerBitOf(const Type::CommandID& id);
    // The key commands of a dialog with OK and Cancel: Enter (kind 0) submits Command_Dialog::Ok and Escape (kind
    // 1) Command_Dialog::Cancel through the workflow, answering 1; every other kind is not handled (0).
    static int SubmitOkOrCancel(Workflow::IWorkflow& workflow, int kind);

private:
    IModalDialog* m_dialog;
    Workflow::IWorkflow* m_workflow;
    Type::CommandID m_closingCommand;
};

}  // namespace Tessarin::UI
