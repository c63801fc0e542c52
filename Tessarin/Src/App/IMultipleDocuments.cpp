#include "App/IMultipleDocuments.h"

#include "App/PlatformFactory.h"
#include "UI/DocumentWindow.h"
#include "UI/Frame.h"
#include "Workflow/IWorkflow.h"

#include <new>

namespace Tessarin::App {

namespace {

constexpr size_t kListedHead = 5;
constexpr size_t kListedTail = 32;

}  // namespace

IMultipleDocuments* IMultipleDocuments::GetDocumentsImplementation() const
{
    return dynamic_cast<IMultipleDocuments*>(GetWindowImplementation());
}

bool IMultipleDocuments::CanExit()
{
    IMultipleDocuments* implementation = GetDocumentsImplementation();
    return implementation == nullptr || implementation->CanExit();
}

UI::IWindow* IMultipleDocuments::CreateMainWindow()
{
    auto* frame = new (std::nothrow) UI::Frame();
    if (frame == nullptr)
        return nullptr;
    frame->Create(nullptr, nullptr, "My Tessarin Application", UI::IWindow::Point(50, 50),
                  UI::IWindow::Point(800, 800));
    frame->Show(true);
    return frame;
}

UI::IDocumentWindow* IMultipleDocuments::CreateDocumentWindow(const Tools::FilePath&)
{
    return new (std::nothrow) UI::DocumentWindow();
}

bool IMultipleDocuments::AddDocument(UI::IDocumentWindow* document)
{
    IMultipleDocuments* implementation = GetDocumentsImplementation();
    return implementation != nullptr && implementation->AddDocument(document);
}

std::vector<UI::IDocumentWindow*> IMultipleDocuments::GetDocuments()
{
    IMultipleDocuments* implementation = GetDocumentsImplementation();
    return implementation != nullptr ? implementation->GetDocuments() : std::vector<UI::IDocumentWindow*>();
}

void IMultipleDocuments::WindowCascade()
{
    if (IMultipleDocuments* implementation = GetDocumentsImplementation())
        implementation->WindowCascade();
}

void IMultipleDocuments::WindowTile()
{
    if (IMultipleDocuments* implementation = GetDocumentsImplementation())
        implementation->WindowTile();
}

bool IMultipleDocuments::GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                                           std::vector<std::pair<int, std::string>>& items)
{
    items.clear();
    IMultipleDocuments* implementation = GetDocumentsImplementation();
    return implementation != nullptr && implementation->GetSelectionItems(state, set, items);
}

UI::IDocumentWindow* IMultipleDocuments::GetDocumentOfItem(int item)
{
    IMultipleDocuments* implementation = GetDocumentsImplementation();
    return implementation != nullptr ? implementation->GetDocumentOfItem(item) : nullptr;
}

bool IMultipleDocuments::CreateDocumentSelectionSet(Workflow::IWorkflow* workflow, const Type::CallerID& caller)
{
    if (workflow == nullptr)
        return false;
    return workflow->CreateSelectionSet(SelectionSet_App::IMultipleDocuments::Document(caller), true, -1, true, true)
        .IsTrue();
}

std::string IMultipleDocuments::ListedPath(const std::string& path)
{
    if (path.size() <= kListedPathLength)
        return path;
    return path.substr(0, kListedHead) + "..." + path.substr(path.size() - kListedTail);
}

MultipleDocuments::MultipleDocuments()
{
    SetBridge(CreateMultipleDocumentsImp(this), true);
}

}  // namespace Tessarin::App
