#include "App/BridgeToWin32/MultipleDocumentsCommonImp.h"

#include "Tools/Trace.h"
#include "UI/IDocumentWindow.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>

namespace Tessarin::App {

MultipleDocumentsCommonImp::MultipleDocumentsCommonImp(IMultipleDocuments* owner)
    : ApplicationImplementation<IMultipleDocuments>(owner)
{
}

MultipleDocumentsCommonImp::~MultipleDocumentsCommonImp()
{
    // Documents OnExit did not delete (a run that never looped) go before the frame that holds them.
    while (!m_documents.empty()) {
        std::unique_ptr<UI::IDocumentWindow> window = std::move(m_documents.back().window);
        m_documents.pop_back();
    }
    m_frame.reset();
    SetMainWorkflowOfBase(nullptr);
}

void MultipleDocumentsCommonImp::AnnounceDocuments()
{
    if (Workflow::IWorkflow* main = GetMainWorkflowOfBase())
        main->UpdateListeners(SelectionSet_App::IMultipleDocuments::Document(), 4).IsTrue();
}

bool MultipleDocumentsCommonImp::AddDocument(UI::IDocumentWindow* document)
{
    if (document == nullptr)
        return false;
    const std::string title = document->GetDocumentPath().GetName();
    if (!document->Create(document->GetWorkflow(), App::GetMainWindow(), title, UI::IWindow::Point(10, 10),
                          UI::IWindow::Point(300, 300)))
        return false;
    m_documents.push_back(Document{m_nextItem++, std::unique_ptr<UI::IDocumentWindow>(document)});
    document->Hide();
    document->OnSize();
    document->OnDocumentAdded();
    SetActiveWorkflow(document->GetWorkflow());
    document->Show(true);
    document->SetFocus();
    AnnounceDocuments();
    return true;
}

std::vector<UI::IDocumentWindow*> MultipleDocumentsCommonImp::GetDocuments()
{
    std::vector<UI::IDocumentWindow*> documents;
    for (const Document& document : m_documents)
        documents.push_back(document.window.get());
    return documents;
}

UI::IDocumentWindow* MultipleDocumentsCommonImp::GetDocumentOfItem(int item)
{
    for (const Document& document : m_documents)
        if (document.item == item)
            return document.window.get();
    return nullptr;
}

bool MultipleDocumentsCommonImp::GetSelectionItems(Workflow::SelectionContextState&, const Type::SelectionSet& set,
                                                   std::vector<std::pair<int, std::string>>& items)
{
    items.clear();
    if (!(set == SelectionSet_App::IMultipleDocuments::Document()))
        return false;
    for (const Document& document : m_documents)
        if (document.window != nullptr)
            items.emplace_back(document.item, ListedPath(document.window->GetDocumentPath().GetFullPath()));
    return !items.empty();
}

void MultipleDocumentsCommonImp::RemoveAndDeleteDocument(UI::IDocumentWindow* document)
{
    if (document == nullptr) {
        Tools::Trace("RemoveAndDeleteDocument: pDoc was NULL. returning.\r\n");
        return;
    }
    auto found = std::find_if(m_documents.begin(), m_documents.end(),
                              [document](const Document& entry) { return entry.window.get() == document; });
    if (found != m_documents.end()) {
        Workflow::IWorkflow* workflow = document->GetWorkflow();
        if (workflow != nullptr && workflow == GetActiveWorkflowOfBase())
            SetActiveWorkflowOfBase(GetMainWorkflowOfBase());
        // Out of the list first: the window's going must not find it there again.
        std::unique_ptr<UI::IDocumentWindow> window = std::move(found->window);
        m_documents.erase(found);
        window.reset();
    }
    if (!m_documents.empty())
        m_documents.front().window->Activate();
    if (m_documents.empty()) {
        SetActiveWorkflowOfBase(nullptr);
        SetActiveWorkflow(GetMainWorkflowOfBase());
    }
    AnnounceDocuments();
}

}  // namespace Tessarin::App
