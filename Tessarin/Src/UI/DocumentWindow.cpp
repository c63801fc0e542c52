/*
 * Passes a document window's resize and close events to its workflow, when it has one.
 */
#include "UI/DocumentWindow.h"

#include "UI/PlatformFactory.h"
#include "Workflow/IWorkflow.h"

namespace Tessarin::UI {

DocumentWindow::DocumentWindow()
{
    SetBridge(CreateDocumentWindowImp(this), true);
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::OnSize()
{
    if (Workflow::IWorkflow* workflow = GetWorkflow())
        workflow->SetRectangle(GetClientRectangle());
}

bool DocumentWindow::OnClose()
{
    Workflow::IWorkflow* workflow = GetWorkflow();
    // A window without a workflow may close at once; otherwise CanCloseAll() decides.
    return workflow == nullptr || workflow->CanCloseAll();
}

bool DocumentWindow::AcceptsNavigationKey(int32_t code)
{
    // Codes 7 and 8 are accepted before the base class is asked.
    return code == 7 || code == 8 || IDocumentWindow::AcceptsNavigationKey(code);
}

}  // namespace Tessarin::UI
