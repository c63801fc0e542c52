#include "App/BridgeToWin32/MultipleDocumentsImp.h"

#include "App/PlatformFactory.h"
#include "Platform/Mdi.h"
#include "UI/BridgeToWin32/FrameImp.h"
#include "UI/IDocumentWindow.h"
#include "UI/IFrame.h"
#include "UI/Menu.h"
#include "Workflow/IWorkflow.h"

#include <new>

namespace Tessarin::App {

IMultipleDocuments* CreateMultipleDocumentsImp(IMultipleDocuments* owner)
{
    return new (std::nothrow) MultipleDocumentsImp(owner);
}

MultipleDocumentsImp::MultipleDocumentsImp(IMultipleDocuments* owner) : MultipleDocumentsCommonImp(owner) {}

MultipleDocumentsImp::~MultipleDocumentsImp() = default;

bool MultipleDocumentsImp::OnInitialize()
{
    IMultipleDocuments* owner = GetOwnerApplication();
    if (owner == nullptr)
        return true;
    SetFrame(owner->CreateMainWindow());
    SetMainWorkflowOfBase(owner->CreateMainWorkflow());
    if (Workflow::IWorkflow* main = GetMainWorkflowOfBase()) {
        main->UpdateLayout(GetFrame());
        SetActiveWorkflow(main);
    }
    return true;
}

void MultipleDocumentsImp::OnExit(int&)
{
    // Each window goes out of the list before it is deleted.
    while (!GetDocumentList().empty()) {
        std::unique_ptr<UI::IDocumentWindow> window = std::move(GetDocumentList().back().window);
        GetDocumentList().pop_back();
        window.reset();
    }
}

bool MultipleDocumentsImp::OpenDocument(const Tools::FilePath& path)
{
    IMultipleDocuments* owner = GetOwnerApplication();
    UI::IDocumentWindow* document = owner != nullptr ? owner->CreateDocumentWindow(path) : nullptr;
    if (document == nullptr)
        return false;
    document->SetDocumentPath(path);
    return AddDocument(document);
}

bool MultipleDocumentsImp::CanExit()
{
    for (const Document& document : GetDocumentList())
        if (document.window != nullptr && !document.window->OnClose())
            return false;
    return true;
}

void MultipleDocumentsImp::SetActiveWorkflow(Workflow::IWorkflow* workflow)
{
    SetActiveWorkflowOfBase(workflow);
    if (workflow == nullptr)
        return;
    UI::Menu* menu = workflow->GetMenu();
    if (menu == nullptr)
        if (Workflow::IWorkflow* main = GetMainWorkflowOfBase())
            menu = main->GetMenu();
    if (menu != nullptr)
        SetFrameMenu(dynamic_cast<UI::IMenu*>(menu->GetBridge()));
}

void MultipleDocumentsImp::SetFrameMenu(UI::IMenu* menu)
{
    IMultipleDocuments* owner = GetOwnerApplication();
    if (auto* frame = dynamic_cast<UI::IFrame*>(owner != nullptr ? owner->GetMainWindow() : nullptr))
        frame->SetMenu(menu);
}

void MultipleDocumentsImp::WindowCascade()
{
    ArrangeDocuments(WM_MDICASCADE);
}

void MultipleDocumentsImp::WindowTile()
{
    ArrangeDocuments(WM_MDITILE);
}

void MultipleDocumentsImp::ArrangeDocuments(UINT message)
{
    UI::IWindow* frame = GetFrame();
    auto* implementation = dynamic_cast<UI::FrameImp*>(frame != nullptr ? frame->GetBridge() : nullptr);
    if (implementation != nullptr && implementation->GetClientWindow() != nullptr)
        SendMessageA(implementation->GetClientWindow(), message, 0, 0);
}

}  // namespace Tessarin::App
