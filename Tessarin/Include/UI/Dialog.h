#pragma once

#include "UI/IDialog.h"
#include "UI/ModalWorkflow.h"

namespace Tessarin::UI {

// The portable dialog: shows a workflow's layout, modeless or modally. The client size comes from the layout's
// reference size unless one is asked for. The product's main window is a Dialog created and shown directly.
class Dialog : public IDialog, public IModalDialog {
public:
    Dialog();
    ~Dialog() override;

    // Shows the dialog around the workflow without a modal loop, active and with the keyboard (its layout's first
    // control, else the dialog); false when the window existed already (it is shown again) or could not be made.
    // Size (0, 0) sizes the client area from the layout.
    bool ShowModeless(Workflow::IWorkflow* workflow, const std::string& title, IWindow* parent, const Point& size,
                      const Point& position);
    // Runs the dialog modally around the workflow, through a modal workflow that records the dialog command
    // (Command_Dialog::Ok, ...) closing it, and answers that command: empty when the dialog closed otherwise or
    // was not made. On the portable dialog the size comes before the position; the implementation's run, which
    // this calls, takes them the other way round.
    Type::CommandID DoModal(Workflow::IWorkflow* workflow, const std::string& title, IWindow* parent,
                            const Point& size, const Point& position) override;
    // The workflow shown: the modal workflow while DoModal runs.
    Workflow::IWorkflow* GetWorkflow() override { return m_workflow; }
    // The request to close, of the window and of a modal workflow alike: a posted WM_CLOSE.
    void Close() override { IDialog::Close(); }
    const Point& GetRequestedSize() const { return m_requestedSize; }

    // Builds the workflow's layout in the new window and sizes the client area from it.
    void OnCreate() override;
    // Gives the layout the client area: that of the workflow shown, or of the dialog application's main workflow
    // when this is its main window.
    void OnSize() override;
    // Tab and Shift+Tab cycle through the layout's controls.
    void OnKeyDown(int32_t key) override;
    // Every navigation key, the font-size keys included; while a workflow is shown Tab and Shift+Tab are the
    // dialog's own (OnKeyDown has moved the focus) and are not handed on as key commands too.
    bool AcceptsNavigationKey(int32_t code) override;

private:
    Workflow::IWorkflow* GetLaidOutWorkflow();

    Point m_requestedSize;
    Workflow::IWorkflow* m_workflow = nullptr;
};

}  // namespace Tessarin::UI
