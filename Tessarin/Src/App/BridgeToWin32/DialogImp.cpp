#include "App/BridgeToWin32/DialogImp.h"

#include "App/PlatformFactory.h"
#include "Platform/User.h"
#include "Tools/MutexLock.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/IWindow.h"
#include "Workflow/IWorkflow.h"

#include <new>

namespace Tessarin::App {

namespace {

// The native-window state of a window given as a portable window or as an implementation.
UI::BaseImp* BaseImpOf(UI::IWindow* window)
{
    if (auto* implementation = dynamic_cast<UI::BaseImp*>(window))
        return implementation;
    return dynamic_cast<UI::BaseImp*>(window->GetBridge());
}

}  // namespace

IDialog* CreateDialogImp(IDialog* owner)
{
    return new (std::nothrow) DialogImp(owner);
}

DialogImp::DialogImp(IDialog* owner) : ApplicationImplementation<IDialog>(owner) {}

DialogImp::~DialogImp() = default;

bool DialogImp::OnInitialize()
{
    IDialog* owner = GetOwnerApplication();
    if (owner == nullptr)
        return false;
    m_mainWindow.reset(owner->CreateMainWindow());
    if (m_mainWindow == nullptr)
        return false;
    SetMainWorkflowOfBase(owner->CreateMainWorkflow());
    if (Workflow::IWorkflow* main = GetMainWorkflowOfBase()) {
        main->UpdateLayout(m_mainWindow.get());
        SetActiveWorkflow(main);
    }
    return true;
}

void DialogImp::OnExit(int&)
{
    m_mainWindow.reset();
}

bool DialogImp::OpenDocument(const Tools::FilePath& path)
{
    IDialog* owner = GetOwnerApplication();
    return owner != nullptr && owner->OnOpenDocument(path);
}

void DialogImp::SetActiveWorkflow(Workflow::IWorkflow* workflow)
{
    if (workflow == GetActiveWorkflowOfBase())
        return;
    SetActiveWorkflowOfBase(workflow);
    IDialog* owner = GetOwnerApplication();
    UI::IWindow* main = owner != nullptr ? owner->GetMainWindow() : nullptr;
    if (workflow == nullptr || main == nullptr)
        return;
    if (UI::BaseImp* implementation = BaseImpOf(main)) {
        Tools::MutexLock lock(&implementation->GetCommandCenter(), "DialogImp::SetActiveWorkflow");
        implementation->GetCommandCenter().Reset();
    }
    main->SetWorkflow(workflow);
    bool changed = false;
    if (UI::Menu* menu = workflow->GetMenu()) {
        main->SetMenu(menu);
        changed = true;
    }
    if (UI::ToolbarItems* toolbar = workflow->GetToolbar()) {
        main->SetToolbar(*toolbar);
        changed = true;
    }
    if (changed)
        SendMessageA(main->GetHandle(), WM_SIZE, SIZE_RESTORED, 0);
}

}  // namespace Tessarin::App
