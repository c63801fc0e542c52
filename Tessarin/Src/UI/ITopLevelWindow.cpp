/*
 * Creates a top-level window through its implementation and destroys it with the portable object.
 */
#include "UI/ITopLevelWindow.h"

namespace Tessarin::UI {

ITopLevelWindow::~ITopLevelWindow()
{
    if (IWindow* implementation = GetImplementation())
        implementation->Destroy();
}

bool ITopLevelWindow::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title,
                             const Point& position, const Point& size)
{
    auto* implementation = dynamic_cast<ITopLevelWindow*>(GetImplementation());
    // A bridge that is not a top-level window fails the cast, and creation returns false.
    return implementation != nullptr &&
           implementation->Create(workflow, ImplementationOf(parent), title, position, size);
}

}  // namespace Tessarin::UI
