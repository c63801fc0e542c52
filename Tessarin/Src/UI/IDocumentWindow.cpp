/*
 * Forwards creation and the document path to the bridge object, provided that it is itself a
 * document window. Without such an object creation fails, the path setter does nothing and the
 * getter returns a default path.
 */
#include "UI/IDocumentWindow.h"

namespace Tessarin::UI {

namespace {

IDocumentWindow* DocumentImplementationOf(IWindow* implementation)
{
    return dynamic_cast<IDocumentWindow*>(implementation);
}

}  // namespace

IDocumentWindow::~IDocumentWindow()
{
    if (IWindow* implementation = GetImplementation())
        implementation->Destroy();
}

bool IDocumentWindow::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title,
                             const Point& position, const Point& size)
{
    IDocumentWindow* implementation = DocumentImplementationOf(GetImplementation());
    // The parent is translated too, because the implementation is given implementations, not
    // portable windows.
    return implementation != nullptr &&
           implementation->Create(workflow, ImplementationOf(parent), title, position, size);
}

void IDocumentWindow::SetDocumentPath(const Tools::FilePath& path)
{
    if (IDocumentWindow* implementation = DocumentImplementationOf(GetImplementation()))
        implementation->SetDocumentPath(path);
}

Tools::FilePath IDocumentWindow::GetDocumentPath()
{
    IDocumentWindow* implementation = DocumentImplementationOf(GetImplementation());
    return implementation != nullptr ? implementation->GetDocumentPath() : Tools::FilePath();
}

}  // namespace Tessarin::UI
