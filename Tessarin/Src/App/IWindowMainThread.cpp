// The main-thread services of App::IWindow: window work asked for on other threads is carried over to the
// main thread and waited for there.
#include "App/IWindow.h"

#include "App/Tessarin_Internal_MainThreadIDSingleton.h"
#include "Platform/Controls.h"
#include "Platform/Menus.h"
#include "Platform/Wgl.h"
#include "Tools/HeldLocks.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/Trace.h"

namespace Tessarin::App {

namespace {

using Singleton = Tessarin_Internal_MainThreadIDSingleton;

// The bracket left open at the end is closed by WarnWhenGLContextCurrent, which adds the number of
// the calling place: number 3 makes the text end in "[3]".
constexpr const char* kGLWarningTail =
    " while an OpenGL context is active for this thread. Please wait until the GL context is release prior to "
    "creating your window. Override IGLWindow::OnAfterGLContextEnd() and create your window at that time "
    "instead. [";

// A box the asking thread runs itself (the main thread, or one with a loop of its own) waits for the user with
// that thread's loop; meanwhile the other threads, which may need what it holds, wait for it in turn. It holds no
// lock across that wait, as a thread that waits for the main thread holds none.
constexpr const char* kOwnMessageBox = "A message box that the asking thread shows itself";
constexpr const char* kOwnModalDialog = "A dialog that the asking thread shows itself";
constexpr const char* kOwnPopupMenu = "A popup menu that the asking thread shows itself";

// Window work made while a GL context is current can stall or break the context's window; it goes on anyway.
void WarnWhenGLContextCurrent(const char* what, int number)
{
    // The answer holds for the calling thread alone, so a context that is current on another
    // thread gives no warning.
    if (wglGetCurrentContext() == nullptr)
        return;
    std::string text = std::string("You're attempting to create ") + what + kGLWarningTail +
                       std::to_string(number) + "]\r\n";
    Tools::Trace("%s", text.c_str());
}

// Gives the new window, or null when the creation failed or the request was not carried out. The
// kind picks the message the request travels under and the number in the warning; the window
// itself is made by the same call for both kinds.
HWND CreateOnMainThread(Singleton::Kind kind, DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                        int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                        LPVOID parameter, Tools::IMutex* windowLock)
{
    const uint32_t caller = Tools::GetCurrentThreadID();
    WarnWhenGLContextCurrent("a new window", kind == Singleton::CreateWindowKind ? 1 : 2);
    Singleton* singleton = Singleton::GetInstance();
    // IsDirectCall is true when no main thread is set, when the caller is the main thread, and
    // when the caller runs a message loop of its own. windowLock plays no part on this path; it is
    // taken only where the main thread carries a request out.
    if (singleton == nullptr || singleton->IsDirectCall(caller))
        return CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                               parameter);
    // The request can live on this thread's stack because PostAndWait returns only once the
    // request is done or is no longer pending, and the main thread does not touch a request that
    // is not pending.
    ThreadedCreateWindowRequest request(caller);
    request.className = className;
    request.windowName = windowName;
    request.style = style;
    request.x = x;
    request.y = y;
    request.width = width;
    request.height = height;
    request.parent = parent;
    request.menu = menu;
    request.instance = instance;
    request.parameter = parameter;
    request.windowLock = windowLock;
    request.exStyle = exStyle;
    if (!singleton->PostAndWait(request, kind))
        return nullptr;
    // The window is found under the caller's thread ID. It was stored before the request was
    // marked done, so it is there by now; it is null if the main thread's CreateWindowExA failed.
    return singleton->TakeCreatedWindow(caller);
}

}  // namespace

// Zero means that no main thread is set, or that there is no singleton to ask.
uint32_t IWindow::GetMainThreadID()
{
    Singleton* singleton = Singleton::GetInstance();
    return singleton != nullptr ? singleton->GetMainThreadID() : 0;
}

// Zero takes the main thread away: what is still pending fails, and from then on callers do their
// window work themselves.
void IWindow::SetMainThread(uint32_t threadID)
{
    if (Singleton* singleton = Singleton::GetInstance())
        singleton->SetMainThread(threadID);
}

// When no main thread is set yet, the ID is kept and the input is attached by the SetMainThread
// call that names one.
void IWindow::AttachThreadInputToMainThread(uint32_t threadID)
{
    if (Singleton* singleton = Singleton::GetInstance())
        singleton->AttachThreadInputToMainThread(threadID);
}

// Calls are counted per thread, so each true needs its false: after two nested loops have started
// and one has ended, the thread still counts as running a loop.
void IWindow::SetMessageLoopRunning(bool running)
{
    if (Singleton* singleton = Singleton::GetInstance())
        singleton->SetMessageLoopRunning(Tools::GetCurrentThreadID(), running);
}

// For a thread that is about to wait for another one. On the main thread it carries out what other
// threads are blocked on, so that the two do not end up waiting for each other.
void IWindow::ServeWaitingThreads()
{
    // Off the main thread nothing is served here: the caller waits for a thread that may wait for the main thread.
    Singleton* singleton = Singleton::Find();
    // Only a thread that would have to post its window work has its held locks checked here; for
    // one that works directly the test is skipped.
    if (singleton != nullptr && !singleton->IsDirectCall(Tools::GetCurrentThreadID()))
        Tools::CheckNoLockHeldForWait("A wait for another thread that waits for the main thread");
    MSG message{};
    // PM_NOREMOVE leaves the posted messages in the queue. The requests are taken from the pending
    // list instead, and their messages find nothing to do when they are met later.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    Singleton::ServeWaitingRequestsOfExisting();
}

// Tells only whether the calling thread has announced a loop through SetMessageLoopRunning; being
// the main thread is not enough for true.
bool IWindow::IsMessageLoopThread()
{
    Singleton* singleton = Singleton::GetInstance();
    return singleton != nullptr && singleton->IsMessageLoopThread(Tools::GetCurrentThreadID());
}

HWND IWindow::CreateWindowOnMainThread(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                                       int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter,
                                       Tools::IMutex* windowLock)
{
    // With an extended style of 0, CreateWindowExA does the same as CreateWindowA.
    return CreateOnMainThread(Singleton::CreateWindowKind, 0, className, windowName, style, x, y, width, height,
                              parent, menu, instance, parameter, windowLock);
}

HWND IWindow::CreateWindowExOnMainThread(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                                         int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                         LPVOID parameter, Tools::IMutex* windowLock)
{
    return CreateOnMainThread(Singleton::CreateWindowExKind, exStyle, className, windowName, style, x, y, width,
                              height, parent, menu, instance, parameter, windowLock);
}

// Windows lets a thread destroy only the windows it created, so a window made on the main thread
// has to go back there to be destroyed.
void IWindow::DestroyWindowOnMainThread(HWND window)
{
    const uint32_t caller = Tools::GetCurrentThreadID();
    Singleton* singleton = Singleton::GetInstance();
    if (singleton == nullptr || singleton->IsDirectCall(caller)) {
        DestroyWindow(window);
        return;
    }
    ThreadedDestroyWindowRequest request(caller);
    request.window = window;
    singleton->PostAndWait(request, Singleton::DestroyWindowKind);
}

// Gives the button chosen, or 0 when no box could be shown. MessageBoxA uses 0 for failure too, so
// 0 never stands for a button.
int IWindow::MessageBoxOnMainThread(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const uint32_t caller = Tools::GetCurrentThreadID();
    WarnWhenGLContextCurrent("a message box", 3);
    int answer = 0;
    // The answer comes out through the captured variable, so this relies on RunBoxWait having run
    // the function by the time it returns.
    Tools::RunBoxWait([&] {
        Singleton* singleton = Singleton::GetInstance();
        if (singleton == nullptr || singleton->IsDirectCall(caller)) {
            // The check stands on the direct path only, because PostAndWait makes its own before
            // it waits.
            Tools::CheckNoLockHeldForWait(kOwnMessageBox);
            answer = MessageBoxA(owner, text, caption, type);
            return;
        }
        ThreadedMessageBoxRequest request(caller);
        request.owner = owner;
        request.text = text;
        request.caption = caption;
        request.type = type;
        if (singleton->PostAndWait(request, Singleton::MessageBoxKind))
            answer = singleton->TakeMessageBoxAnswer(caller);
    });
    return answer;
}

// True says that the prompt has run, not what the user chose. The prompt has to hand its result
// out itself, for example through a captured variable.
bool IWindow::RunModalDialogOnMainThread(const std::function<void()>& prompt)
{
    const uint32_t caller = Tools::GetCurrentThreadID();
    WarnWhenGLContextCurrent("a dialog", 4);
    bool shown = false;
    Tools::RunBoxWait([&] {
        Singleton* singleton = Singleton::GetInstance();
        if (singleton == nullptr || singleton->IsDirectCall(caller)) {
            Tools::CheckNoLockHeldForWait(kOwnModalDialog);
            prompt();
            shown = true;
            return;
        }
        ThreadedModalDialogRequest request(caller);
        request.prompt = prompt;
        // The prompt runs on the main thread while this one is blocked, so locals that it captured
        // by reference are still alive.
        shown = singleton->PostAndWait(request, Singleton::ModalDialogKind);
    });
    return shown;
}

// Posts the work even when called on the main thread, and returns without waiting for it.
void IWindow::ModifyScrollBarsOnMainThread(HWND window, int contentX, int contentY, int visibleX, int visibleY)
{
    Singleton* singleton = Singleton::GetInstance();
    if (singleton == nullptr)
        return;
    // A bar is wanted only when the content is larger than the view: 500 in a view of 300 wants
    // one, 300 in 300 does not.
    const bool horizontal = contentX > visibleX;
    const bool vertical = contentY > visibleY;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    // A bar that stays on may still need a new range, so work is skipped only when neither bar is
    // present and neither is wanted.
    const bool needed = ((style & WS_HSCROLL) != 0) != horizontal || ((style & WS_VSCROLL) != 0) != vertical ||
                        horizontal || vertical;
    if (!needed)
        return;
    // Made on the heap because this thread does not wait for it. PostScrollBars takes it over, and
    // it must not be used here after that call.
    auto* request = new ThreadedScrollBarsRequest(Tools::GetCurrentThreadID());
    request->window = window;
    request->contentX = contentX;
    request->contentY = contentY;
    request->visibleX = visibleX;
    request->visibleY = visibleY;
    singleton->PostScrollBars(request);
}

// The result of TrackPopupMenu is not passed back on either path; a choice reaches the owner
// window as its menu command message.
void IWindow::TrackPopupMenuOnMainThread(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                         const RECT* rectangle)
{
    const uint32_t caller = Tools::GetCurrentThreadID();
    WarnWhenGLContextCurrent("a popup menu", 1);
    // A menu waits for the user as a box does.
    Tools::RunBoxWait([&] {
        Singleton* singleton = Singleton::GetInstance();
        if (singleton == nullptr || singleton->IsDirectCall(caller)) {
            Tools::CheckNoLockHeldForWait(kOwnPopupMenu);
            TrackPopupMenu(menu, flags, x, y, reserved, owner, rectangle);
            return;
        }
        ThreadedTrackPopupMenuRequest request(caller);
        request.menu = menu;
        request.flags = flags;
        request.x = x;
        request.y = y;
        request.reserved = reserved;
        request.owner = owner;
        // The rectangle stays the caller's and needs to last only until this call returns, as the
        // thread is blocked while the menu is up.
        request.rectangle = rectangle;
        singleton->PostAndWait(request, Singleton::TrackPopupMenuKind);
    });
}

}  // namespace Tessarin::App
