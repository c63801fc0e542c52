/*
 * Runs a modal dialog through its implementation and destroys the native window with the portable
 * object.
 */
#include "UI/IDialog.h"

namespace Tessarin::UI {

IDialog::~IDialog()
{
    if (IWindow* implementation = GetImplementation())
        implementation->Destroy();
}

Type::CommandID IDialog::DoModal(Workflow::IWorkflow* workflow, const std::string& title, IWindow* parent,
                                 const Point& position, const Point& size)
{
    auto* implementation = dynamic_cast<IDialog*>(GetImplementation());
    // Without a dialog implementation nothing is shown and a default command ID is returned.
    if (implementation == nullptr)
        return Type::CommandID();
    return implementation->DoModal(workflow, title, parent, position, size);
}

}  // namespace Tessarin::UI
