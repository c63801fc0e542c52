#include "UI/BridgeToWin32/DialogImp.h"

#include "App/IWindow.h"
#include "App/Tessarin_Internal_MainThreadIDSingleton.h"
#include "UI/BridgeToWin32/MainThreadWindows.h"
#include "Platform/Gdi.h"
#include "Tools/HeldLocks.h"
#include "Tools/MutexLock.h"
#include "UI/PlatformFactory.h"
#include "Workflow/IWorkflow.h"

#include <new>

namespace Tessarin::UI {

namespace {

constexpr int kIconResource = 101;

// The focus goes back to the window that had it, when that is still one of ours.
void RestoreFocus(HWND focus)
{
    if (focus == nullptr || !IsWindow(focus))
        return;
    if (IWindow* window = BaseImp::FromHandle(focus)) {
        window->Activate();
        window->SetFocus();
    }
}

}  // namespace

IDialog* CreateDialogImp(IDialog* owner)
{
    return new (std::nothrow) DialogImp(owner);
}

DialogImp::DialogImp(IDialog* owner) : WindowImplementation<IDialog>(owner) {}

DialogImp::~DialogImp()
{
    DestroyWithWindow();
}

void DialogImp::Destroy()
{
    DestroyWithWindow();
}

bool DialogImp::RegisterWindowClass()
{
    static std::atomic<int> state{0};
    static const WNDCLASSA windowClass = MakeWindowClass(
        kClassName, COLOR_BTNFACE, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIconResource)));
    return RegisterClassOnce(windowClass, state);
}

bool DialogImp::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title,
                       const Point& position, const Point& size)
{
    return CreateDialogWindow(workflow, parent, title, position, size, nullptr);
}

bool DialogImp::CreateDialogWindow(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title,
                                   const Point& position, const Point& size, Tools::IMutex* windowLock)
{
    ReleaseWindowForReplacement();
    BaseImp::SetWorkflow(workflow);
    if (!RegisterWindowClass())
        return false;
    const HWND parentHandle = HandleOf(parent);
    const DWORD style = parent != nullptr ? kOwnedStyle : kUnownedStyle;
    std::string caption = title;
    if (caption.empty() && App::IApp::GetApplication() != nullptr)
        caption = App::GetApplicationName();
    CreateWindowOnMainThread(kClassName, caption.c_str(), style, position.x, position.y, size.x, size.y,
                             parentHandle, nullptr, GetModuleHandleA(nullptr), static_cast<BaseImp*>(this),
                             windowLock);
    const HWND window = GetWindowHandle();
    if (window == nullptr)
        return false;
    if (position == Point(0, 0))
        CenterWindow(window, parentHandle);
    return true;
}

Type::CommandID DialogImp::DoModal(Workflow::IWorkflow* workflow, const std::string& title, IWindow* parent,
                                   const Point& position, const Point& size)
{
    Tools::RunBoxWait([&] { RunModal(workflow, title, parent, position, size); });
    return Type::CommandID();
}

void DialogImp::RunModal(Workflow::IWorkflow* workflow, const std::string& title, IWindow* parent,
                         const Point& position, const Point& size)
{
    if (IsValid()) {
        Show(true);
        return;
    }
    const HWND focus = ::GetFocus();
    if (!CreateDialogWindow(workflow, parent, title, position, size, &m_modalLock))
        return;
    const HWND window = GetWindowHandle();
    if (size != Point(0, 0))
        SetPosition(Rectangle(position.x, position.y, size.x, size.y));
    if (position == Point(0, 0))
        CenterWindow(window, HandleOf(parent));
    if (parent != nullptr)
        parent->Enable(false);
    Show(true);
    Activate();
    SetFocus();
    if (workflow != nullptr)
        workflow->MoveFocus(Pivra::IWidgetBase::kFirst);
    WaitUntilGone(window);
    RestoreFocus(focus);
    if (parent != nullptr)
        parent->Enable(true);
    RestoreFocus(focus);
    Destroy();
    RestoreFocus(focus);
}

void DialogImp::WaitUntilGone(HWND window)
{
    // The window's own thread serves it: a nested loop runs there. That is every thread with a message loop, and
    // also a thread that made the window directly without counting as one (before the main thread is known, or
    // the main thread outside its loop): waiting on the lock there would return with the dialog still open.
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        Tools::CheckNoLockHeldForWait("DialogImp::DoModal on another thread than the dialog's");
        Tools::MutexLock wait(&m_modalLock, "DialogImp::DoModal");
        return;
    }
    Tools::CheckNoLockHeldForWait("DialogImp::DoModal on the dialog's own thread");
    Tessarin_Internal_MainThreadIDSingleton* mainThread = Tessarin_Internal_MainThreadIDSingleton::GetInstance();
    bool quit = false;
    int quitCode = 0;
    while (IsWindow(window)) {
        MSG message{};
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // The dialog keeps running; the quit is the application's once the dialog is gone.
            quit = true;
            quitCode = static_cast<int>(message.wParam);
        } else if (got != -1) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Windows made for other threads with a lock may close while this loop runs in place of the main one.
        if (mainThread != nullptr)
            mainThread->ReleaseFrontWindowLock();
    }
    if (quit)
        PostQuitMessage(quitCode);
}

void DialogImp::OnActivate()
{
    if (HWND window = GetWindowHandle())
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BaseImp::OnActivate();
}

bool DialogImp::OnCommand(int32_t notificationCode, WPARAM wParam, LPARAM lParam)
{
    if (notificationCode == 0 && (wParam == IDOK || wParam == IDCANCEL)) {
        IWindow* owner = GetOwnerWindow();
        auto* dialog = dynamic_cast<IDialog*>(owner);
        if (Workflow::IWorkflow* workflow = dialog != nullptr ? dialog->GetWorkflow() : nullptr)
            workflow->HandleKeyCommand(wParam == IDOK ? 0 : 1);
    }
    return BaseImp::OnCommand(notificationCode, wParam, lParam);
}

}  // namespace Tessarin::UI
