/*
 * Runs the MDI frame: it makes the frame window and the client inside it, shows the menu bar and
 * has documents removed once their windows are gone. The client's own window procedure is replaced
 * by a hook, found again for each message through a shared registry keyed by window handle, which
 * then passes messages on to the former procedure. Document windows announce their end with a
 * registered message that DefWindowProc picks up. The menu bar is built from the command center's
 * menu while its lock is held.
 */
#include "UI/BridgeToWin32/FrameImp.h"

#include "App/IMultipleDocuments.h"
#include "App/BridgeToWin32/MultipleDocumentsCommonImp.h"
#include "UI/BridgeToWin32/MainThreadWindows.h"
#include "Platform/Gdi.h"
#include "Platform/Mdi.h"
#include "Tools/MutexLock.h"
#include "Tools/WriterLock.h"
#include "UI/IDocumentWindow.h"
#include "UI/BridgeToWin32/MenuImp.h"
#include "UI/PlatformFactory.h"
#include "UI/BridgeToWin32/Tessarin_Internal_MDIClientHookSingleton.h"

#include <new>

namespace Tessarin::UI {

namespace {

constexpr int kFrameIconResource = 101;

App::IMultipleDocuments* RunningMultipleDocuments()
{
    return dynamic_cast<App::IMultipleDocuments*>(App::IApp::GetApplication());
}

}  // namespace

IFrame* CreateFrameImp(IFrame* owner)
{
    return new (std::nothrow) FrameImp(owner);
}

FrameImp::FrameImp(IFrame* owner) : WindowImplementation<IFrame>(owner) {}

FrameImp::~FrameImp()
{
    DestroyWithWindow();
}

void FrameImp::Destroy()
{
    DestroyWithWindow();
}

UINT FrameImp::DocumentGoneMessage()
{
    // Windows gives the same number for this string each time and takes it from a range apart from
    // WM_USER and WM_APP, so it cannot collide with those messages. The static asks for it only
    // once.
    static const UINT message = RegisterWindowMessageA("WM_TESSARIN_DOCUMENT_GONE");
    return message;
}

bool FrameImp::RegisterWindowClass()
{
    static std::atomic<int> state{0};
    static const WNDCLASSA windowClass = [] {
        WNDCLASSA made = MakeWindowClass(
            kClassName, COLOR_APPWORKSPACE, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kFrameIconResource)));
        made.lpszMenuName = nullptr;
        return made;
    }();
    return RegisterClassOnce(windowClass, state);
}

bool FrameImp::Create(Workflow::IWorkflow*, IWindow* parent, const std::string& title, const Point&, const Point&)
{
    const HWND parentHandle = HandleOf(parent);
    ReleaseWindowForReplacement();
    // The old client goes with the old frame. Messages that arrive while the new frame is being
    // made pass m_client to DefFrameProcA, which accepts null but must not get a stale handle.
    m_client = nullptr;
    if (!RegisterWindowClass())
        return false;
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    // The cast to BaseImp fixes the pointer's type before it becomes an untyped creation
    // parameter; with several bases, another type could mean another address.
    CreateWindowOnMainThread(kClassName, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, parentHandle, nullptr, instance, static_cast<BaseImp*>(this), nullptr);
    const HWND frame = GetWindowHandle();
    if (frame == nullptr)
        return false;
    // The client numbers its document windows upwards from kFirstChildID. There is no window menu
    // for it to list them in.
    CLIENTCREATESTRUCT client{nullptr, kFirstChildID};
    m_client = CreateWindowOnMainThread("MDICLIENT", kClientTitle, kClientStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, frame,
                                        reinterpret_cast<HMENU>(static_cast<intptr_t>(kClientID)), instance,
                                        &client, nullptr);
    if (m_client != nullptr) {
        m_hook.HookWindow(m_client);
        // The client fills the frame from now on; it was made after the frame's first size.
        RECT area{};
        GetClientRect(frame, &area);
        // DefFrameProcA sizes the client when it gets WM_SIZE, so the message is sent by hand. An
        // area of 800 by 600 travels as 800 in the low word and 600 in the high word.
        SendMessageA(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(area.right, area.bottom));
    }
    // Reached without a client too: the frame alone counts as success, and SetMenu then skips the
    // client.
    return true;
}

void FrameImp::SetMenu(Menu* menu)
{
    // The cast selects the IMenu overload; without it this function would call itself endlessly.
    SetMenu(static_cast<IMenu*>(menu));
}

// A null menu, or one whose bridge is no Menu, does not clear the bar: the command center keeps
// its menu and the bar is built from that again.
void FrameImp::SetMenu(IMenu* menu)
{
    // A menu implementation's bridge is its portable menu; a portable menu's bridge is its implementation.
    auto* portable = menu != nullptr ? dynamic_cast<Menu*>(menu->GetBridge()) : nullptr;
    HMENU native = nullptr;
    {
        // Held over both the copy and the build, so the bar matches the menu just stored. It is
        // released before SendMessageA, which runs window procedures and may wait for another
        // thread.
        Tools::MutexLock lock(&GetCommandCenter(), "FrameImp::SetMenu");
        CommandCenter& center = GetCommandCenter();
        if (portable != nullptr)
            center.menu = *portable;
        native = BuildMenuBar(center.menu);
    }
    if (m_client != nullptr)
        SendMessageA(m_client, WM_MDISETMENU, reinterpret_cast<WPARAM>(native), 0);
    // WM_MDISETMENU changes the menu without repainting the bar, so it has to be redrawn
    // explicitly.
    if (HWND frame = GetWindowHandle())
        DrawMenuBar(frame);
}

bool FrameImp::OnClose()
{
    App::IMultipleDocuments* application = RunningMultipleDocuments();
    if (application == nullptr)
        return true;
    // The main window's close asks the application itself; any other frame asks first.
    IWindow* main = application->GetMainWindow();
    // The application may hold either this object or the portable frame bridged to it, so both are
    // compared.
    const bool isMain = main != nullptr && (main == this || main->GetBridge() == this);
    if (!isMain && !application->CanExit())
        return false;
    return BaseImp::OnClose();
}

void FrameImp::OnActivate()
{
    if (HWND window = GetWindowHandle())
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BaseImp::OnActivate();
}

LRESULT FrameImp::DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // For WM_ERASEBKGND, 1 says the background is already erased, so the frame paints none beneath
    // its client.
    if (message == WM_ERASEBKGND || message == WM_MDIACTIVATE)
        return 1;
    // The number is known only at run time, so it cannot be a case label. lParam must be cast back
    // to IDocumentWindow, the very type DocumentWindowProc posted.
    if (message == DocumentGoneMessage()) {
        App::IMultipleDocuments* application = RunningMultipleDocuments();
        auto* documents = application != nullptr
                              ? dynamic_cast<App::MultipleDocumentsCommonImp*>(application->GetBridge())
                              : nullptr;
        if (documents != nullptr)
            documents->RemoveAndDeleteDocument(reinterpret_cast<IDocumentWindow*>(lParam));
        return 0;
    }
    return DefFrameProcA(window, m_client, message, wParam, lParam);
}

// ---- the client's hook ----

LRESULT FrameImp::MDIClientHook::HookWndProc(UINT, WPARAM, LPARAM)
{
    // Zero means not handled, so StaticHookWndProc passes each message on to the former procedure.
    return 0;
}

bool FrameImp::MDIClientHook::HookWindow(HWND client)
{
    // The returned value may be a special handle instead of a plain address, which is why it is
    // called through CallWindowProcA.
    previousProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MDIClientHook::StaticHookWndProc)));
    window = client;
    if (auto* registry = Tessarin_Internal_MDIClientHookSingleton::GetInstance()) {
        Tools::WriterLock lock(&registry->GetHooks(), "FrameImp::MDIClientHook::HookWindow");
        // The map holds a bare pointer, so the hook must outlive the client; the entry is erased
        // at the client's WM_DESTROY.
        registry->GetHooks()[client] = this;
    }
    return true;
}

LRESULT FrameImp::MDIClientHook::StaticHookWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* registry = Tessarin_Internal_MDIClientHookSingleton::GetInstance();
    if (registry == nullptr)
        return 0;
    MDIClientHook* hook = nullptr;
    {
        // A writer lock even for the lookup, because WM_DESTROY erases the entry found. It ends
        // before any procedure is called, since those can send this client further messages and
        // re-enter here.
        Tools::WriterLock lock(&registry->GetHooks(), "FrameImp::MDIClientHook::StaticHookWndProc");
        auto found = registry->GetHooks().find(window);
        if (found == registry->GetHooks().end())
            return 0;
        hook = found->second;
        if (message == WM_DESTROY)
            registry->GetHooks().erase(found);
    }
    // A client that is going gets its own procedure back, so that the messages after this one (WM_NCDESTROY,
    // which frees the client's state) still reach it.
    if (message == WM_DESTROY)
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook->previousProcedure));
    if (LRESULT handled = hook->HookWndProc(message, wParam, lParam))
        return handled;
    // WM_DESTROY itself still needs this call, as restoring the procedure affects only the
    // messages after it.
    return CallWindowProcA(hook->previousProcedure, window, message, wParam, lParam);
}

}  // namespace Tessarin::UI
