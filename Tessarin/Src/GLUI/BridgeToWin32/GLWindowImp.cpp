/*
 * Creates the native window behind the four OpenGL window classes and routes its messages.
 * Creation runs from Create or CreateWindowImp through CreateGLWindow, which registers the window
 * class on first use and derives the styles from the flags, the parent and the names passed in.
 * Messages then arrive at GLWindowProc, which answers painting, erasing and arrow keys itself,
 * steps the scroll bars, and passes the rest to the common procedure. Mouse and key handlers run
 * the common handler with the window's context current. Destruction depends on its order: the
 * window leaves the tracking and the callback threads before its native handle goes.
 */
#include "GLUI/BridgeToWin32/GLWindowImp.h"

#include "UI/BridgeToWin32/MainThreadWindows.h"
#include "Platform/Controls.h"
#include "Platform/Gdi.h"
#include "GLUI/IGL/GLCallbackThreads.h"
#include "UI/PlatformFactory.h"
#include "GLUI/IGL/Tessarin_Internal_GLTracking.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"
#include "UI/BridgeToWin32/WindowImp.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace Tessarin::UI {

namespace {

using Registry = Tessarin_Internal_WindowImpHelperSingleton;

// One registration per class name and process; a name that exists already counts as registered.
bool RegisterGLWindowClass(const char* className, bool plain)
{
    // Windows may be created from several threads, so the mutex covers both the lookup and the
    // registration. A failure is remembered as well: a name that failed once returns false from
    // then on without another attempt.
    static std::mutex mutex;
    static std::map<std::string, bool> registered;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = registered.find(className);
    if (found != registered.end())
        return found->second;
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &GLWindowProc;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A plain class keeps the null brush and menu name from the zeroed structure.
    if (!plain) {
        windowClass.hbrBackground = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        windowClass.lpszMenuName = "MainMenu";
    }
    windowClass.lpszClassName = className;
    const bool success = RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    registered[className] = success;
    return success;
}

}  // namespace

// The values are the class name, the popup class name, the title, whether the class is plain, and
// the pixel format kind. That last value also decides in CreateGLWindow whether the window covers
// the screen.
const GLWindowClassNames GLWindowImp::kNames = {"QuorvalenGLWndClass", "QuorvalenGLPopupWndClass", "GLWindow", true,
                                                PixelFormatSettings::Window};
const GLWindowClassNames GL2DImp::kNames = {"QuorvalenGL2DWndClass", "QuorvalenGL2DPopupWndClass", "GL2DWindow",
                                            false, PixelFormatSettings::Window};
const GLWindowClassNames GL3DImp::kNames = {"QuorvalenGL3DWndClass", "QuorvalenGL3DPopupWndClass", "GL3DWindow",
                                            false, PixelFormatSettings::Window};
const GLWindowClassNames GLFullScreenImp::kNames = {"QuorvalenGLFullScreenWndClass",
                                                    "QuorvalenGLFullScreenPopupWndClass", "GLFullScreenWindow", false,
                                                    PixelFormatSettings::FullScreen};

bool BaseGLImp::CreateGLWindow(Workflow::IWorkflow* workflow, IWindow* parent, int32_t flags,
                               const GLWindowClassNames& names)
{
    // A window still held goes at once, so that its late destruction cannot take the new window's context along.
    if (HWND old = GetWindowHandle())
        DestroyWindowHandle(old);
    // Full screen follows from the pixel format kind and not from a flag, so it holds whatever
    // flags the caller passes.
    const bool fullScreen = names.pixelFormatKind == PixelFormatSettings::FullScreen;
    const bool popup = (flags & IGLWindow::kPopup) != 0;
    const char* className = popup ? names.popupClassName : names.className;
    if (!RegisterGLWindowClass(className, names.plain))
        return false;
    // Set before the native window exists, because Windows sends the creation messages before the
    // creating call returns.
    SetWorkflow(workflow);
    // The parent arrives as an interface, and its handle is reachable only if the object behind it
    // is also a BaseImp. A null parent or another kind of object leaves the handle null, and the
    // window becomes a top-level one.
    auto* parentImplementation = dynamic_cast<BaseImp*>(parent);
    HWND parentHandle =
        parentImplementation != nullptr && !fullScreen ? parentImplementation->GetWindowHandle() : nullptr;
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    DWORD exStyle = 0;
    // The popup style replaces the clipping styles set above, and the client edge flag has no
    // effect here. With WS_POPUP, Windows takes the parent handle as the owner, so the popup is
    // not confined to the parent's client area.
    if (popup || fullScreen) {
        style = WS_POPUP | WS_BORDER;
    } else {
        if ((flags & IGLWindow::kClientEdge) != 0)
            exStyle = WS_EX_CLIENTEDGE;
        // Windows refuses a WS_CHILD window that has no parent.
        if (parentHandle != nullptr)
            style |= WS_CHILD;
    }
    // A full-screen window is a top-level window over the whole screen.
    const int width = fullScreen ? GetSystemMetrics(SM_CXSCREEN) : 0;
    const int height = fullScreen ? GetSystemMetrics(SM_CYSCREEN) : 0;
    // Drops the border chosen above, so that the client area fills the screen.
    if (fullScreen)
        style = WS_POPUP;
    CreateWindowChecked(exStyle, className, names.title, style, 0, 0, width, height, parentHandle, nullptr,
                        GetModuleHandleA(nullptr), static_cast<BaseImp*>(this), nullptr);
    return GetWindowHandle() != nullptr;
}

// Turns one scroll request into a new bar position, kept within the range for line and page steps,
// and asks for a redraw only if the position changed.
void BaseGLImp::ScrollStep(HWND window, int bar, WPARAM request)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(window, bar, &info))
        return;
    const int line = bar == SB_HORZ ? GetScrollLineStep().x : GetScrollLineStep().y;
    // The last position at which a full page still fits. With nMax 99 and nPage 10 it is 99 - 9 =
    // 90, so a page step right from 85 gives min(95, 90) = 90. A page of 0 subtracts nothing and
    // leaves 99.
    const int lastStart = info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
    int position = info.nPos;
    switch (LOWORD(request)) {
    // The left and right codes have the same values as the up and down ones, so these cases serve
    // the vertical bar too.
    case SB_LINELEFT:
        position = std::max(info.nPos - line, info.nMin);
        break;
    case SB_LINERIGHT:
        position = std::min(info.nPos + line, lastStart);
        break;
    case SB_PAGELEFT:
        position = std::max(info.nPos - static_cast<int>(info.nPage), info.nMin);
        break;
    case SB_PAGERIGHT:
        position = std::min(info.nPos + static_cast<int>(info.nPage), lastStart);
        break;
    case SB_THUMBTRACK:
        // Read from the scroll information because the message itself carries just 16 bits of the
        // thumb position.
        position = info.nTrackPos;
        break;
    default:
        break;
    }
    if (position == info.nPos)
        return;
    SCROLLINFO written{};
    written.cbSize = sizeof(written);
    // SIF_POS alone leaves the range and the page size of the bar as they are.
    written.fMask = SIF_POS;
    written.nPos = position;
    SetScrollInfo(window, bar, &written, TRUE);
    RequestRedraw();
}

LRESULT GLWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null when no implementation is found for the handle or it is not an OpenGL one; the cases
    // below must allow for that.
    auto* implementation = dynamic_cast<BaseGLImp*>(Registry::FindBaseImp(window));
    switch (message) {
    case WM_PAINT:
        if (implementation != nullptr)
            implementation->OnPaint(window, implementation->AsWindow());
        // No BeginPaint is called, so the update region has to be cleared here, even without an
        // implementation; otherwise Windows would keep sending WM_PAINT. The frame itself is drawn
        // later on the rendering thread.
        ValidateRect(window, nullptr);
        return 1;
    case WM_ERASEBKGND:
        // Nonzero reports the erasing as done, so the class brush is not painted over a frame.
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The window's own bars; a scroll-bar control tells its parent with its handle, and steps itself.
        if (implementation != nullptr && lParam == 0)
            implementation->ScrollStep(window, message == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam);
        return WindowProc(window, message, wParam, lParam);
    default:
        return WindowProc(window, message, wParam, lParam);
    }
}

template <typename Interface>
GLWindowImplementation<Interface>::GLWindowImplementation(Interface* owner, const GLWindowClassNames& names)
    : WindowImplementation<Interface, BaseGLImp>(owner), m_names(names)
{
}

// The work is done here and not left to the base destructors, since the object's interface and its
// overrides at this level still exist while the native window is being destroyed.
template <typename Interface>
GLWindowImplementation<Interface>::~GLWindowImplementation()
{
    // No thread finds the window or works on it any more before any of it goes.
    if (Tessarin_Internal_GLTracking* tracking = Tessarin_Internal_GLTracking::GetInstance())
        tracking->Remove(this, "IGL::~IGL()");
    BaseGLImp::LeaveCallbackThreads();
    BaseImp::Destroy();
    UnforgetGLCallbackWindow(this);
}

template <typename Interface>
bool GLWindowImplementation<Interface>::CreateWindowImp(Workflow::IWorkflow* workflow, IWindow* parent,
                                                        int32_t flags)
{
    return BaseGLImp::CreateGLWindow(workflow, parent, flags, m_names);
}

// Flags of 0 ask for neither a client edge nor a popup. Outside full screen the window starts with
// an empty size, and the rectangle is applied once it exists; after a failed creation no position
// is set.
template <typename Interface>
bool GLWindowImplementation<Interface>::Create(Workflow::IWorkflow* workflow, IWindow* parent,
                                               const Point& position, const Point& size)
{
    if (!CreateWindowImp(workflow, parent, 0))
        return false;
    BaseImp::SetPosition(Tools::Box2D<int>(position, size));
    return true;
}

// Defines one handler that runs its BaseImp counterpart inside WithContext. The qualified call
// matters: an unqualified one would dispatch virtually back to this handler and recurse. If the
// context cannot be begun, the event is dropped, as the result is ignored. Capturing by reference
// is sound because the handler runs before WithContext returns.
#define TESSARIN_GL_EVENT(Handler)                                                                                  \
    template <typename Interface>                                                                                   \
    void GLWindowImplementation<Interface>::Handler(const Point& position, int32_t flags)                           \
    {                                                                                                               \
        BaseGLImp::WithContext([&] { BaseImp::Handler(position, flags); });                                         \
    }

TESSARIN_GL_EVENT(OnMouseEnter)
TESSARIN_GL_EVENT(OnMouseLeave)
TESSARIN_GL_EVENT(OnMouseMove)
TESSARIN_GL_EVENT(OnLeftButtonDown)
TESSARIN_GL_EVENT(OnLeftButtonUp)
TESSARIN_GL_EVENT(OnLeftButtonDoubleClick)
TESSARIN_GL_EVENT(OnMiddleButtonDown)
TESSARIN_GL_EVENT(OnMiddleButtonUp)
TESSARIN_GL_EVENT(OnMiddleButtonDoubleClick)
TESSARIN_GL_EVENT(OnRightButtonDown)
TESSARIN_GL_EVENT(OnRightButtonUp)
TESSARIN_GL_EVENT(OnRightButtonDoubleClick)

#undef TESSARIN_GL_EVENT

template <typename Interface>
void GLWindowImplementation<Interface>::OnMouseWheel(const Point& position, int32_t flags, int32_t delta)
{
    // Written out because the wheel's delta does not fit the macro's parameter list.
    BaseGLImp::WithContext([&] { BaseImp::OnMouseWheel(position, flags, delta); });
}

template <typename Interface>
void GLWindowImplementation<Interface>::OnKeyDown(int32_t key)
{
    BaseGLImp::WithContext([&] { BaseImp::OnKeyDown(key); });
}

template <typename Interface>
void GLWindowImplementation<Interface>::OnKeyUp(int32_t key)
{
    BaseGLImp::WithContext([&] { BaseImp::OnKeyUp(key); });
}

// The template's members are defined in this source file, so they must be instantiated here for
// other sources to link. A further interface needs its own line.
template class GLWindowImplementation<IGLWindow>;
template class GLWindowImplementation<IGL2D>;
template class GLWindowImplementation<IGL3D>;
template class GLWindowImplementation<IGLFullScreen>;

GLWindowImp::GLWindowImp(IGLWindow* owner) : GLWindowImplementation<IGLWindow>(owner, kNames) {}
GLWindowImp::~GLWindowImp() = default;
GL2DImp::GL2DImp(IGL2D* owner) : GLWindowImplementation<IGL2D>(owner, kNames) {}
GL2DImp::~GL2DImp() = default;
GL3DImp::GL3DImp(IGL3D* owner) : GLWindowImplementation<IGL3D>(owner, kNames) {}
GL3DImp::~GL3DImp() = default;
GLFullScreenImp::GLFullScreenImp(IGLFullScreen* owner) : GLWindowImplementation<IGLFullScreen>(owner, kNames) {}
GLFullScreenImp::~GLFullScreenImp() = default;

// The factories return a new object and keep no pointer to it, so its lifetime is the caller's to
// manage.
IGLWindow* CreateGLWindowImp(IGLWindow* owner)
{
    return new GLWindowImp(owner);
}

IGL2D* CreateGL2DImp(IGL2D* owner)
{
    return new GL2DImp(owner);
}

IGL3D* CreateGL3DImp(IGL3D* owner)
{
    return new GL3DImp(owner);
}

IGLFullScreen* CreateGLFullScreenImp(IGLFullScreen* owner)
{
    return new GLFullScreenImp(owner);
}

}  // namespace Tessarin::UI
