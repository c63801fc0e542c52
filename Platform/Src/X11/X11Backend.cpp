#include "X11Backend.h"

#include "../Gdi/Surfaces.h"
#include "Platform/Input.h"
#include "X11Keys.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Platform::Detail {

namespace {

constexpr long EventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                           ButtonReleaseMask | PointerMotionMask | LeaveWindowMask;

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

unsigned Extent(LONG from, LONG to)
{
    return static_cast<unsigned>(std::max<LONG>(to - from, 1));
}

// The error of a single request (a window that is already gone) does not end the program.
int IgnoreRequestError(Display*, XErrorEvent*)
{
    return 0;
}

// A lost server ends the program at once. Xlib's own handler calls exit, whose handlers destroy the program's
// singletons while other threads still wait on them, and the exit never ends; here nothing is torn down, nothing
// is written (a save under way leaves the project file as it was: saves go to a temporary file renamed over it),
// and the process ends with the code a lost display has.
constexpr int LostDisplayExitCode = 3;

int EndOnLostDisplay(Display*)
{
    static const char text[] = "The connection to the display was lost; the program ends.\n";
    if (write(STDERR_FILENO, text, sizeof text - 1) < 0) {
        // Nothing else can be told.
    }
    RunLostDisplayHook();
    _exit(LostDisplayExitCode);
}

}  // namespace

std::unique_ptr<X11Backend> X11Backend::Open(const char* displayName)
{
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    XSetErrorHandler(IgnoreRequestError);
    XSetIOErrorHandler(EndOnLostDisplay);
    int pollDescriptor = epoll_create1(EPOLL_CLOEXEC);
    int wakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.fd = ConnectionNumber(display);
    epoll_ctl(pollDescriptor, EPOLL_CTL_ADD, watch.data.fd, &watch);
    watch.data.fd = wakeDescriptor;
    epoll_ctl(pollDescriptor, EPOLL_CTL_ADD, wakeDescriptor, &watch);
    return std::unique_ptr<X11Backend>(new X11Backend(display, pollDescriptor, wakeDescriptor));
}

X11Backend::X11Backend(Display* display, int pollDescriptor, int wakeDescriptor)
    : m_display(display),
      m_screen(DefaultScreen(display)),
      m_pollDescriptor(pollDescriptor),
      m_wakeDescriptor(wakeDescriptor),
      m_thread(GetCurrentThreadId()),
      m_protocols(XInternAtom(display, "WM_PROTOCOLS", False)),
      m_deleteWindow(XInternAtom(display, "WM_DELETE_WINDOW", False)),
      m_netWmName(XInternAtom(display, "_NET_WM_NAME", False)),
      m_utf8(XInternAtom(display, "UTF8_STRING", False))
{
}

X11Backend::~X11Backend()
{
    for (const auto& [handle, shown] : m_shown) {
        XFreeGC(m_display, shown.gc);
        XDestroyWindow(m_display, shown.window);
    }
    XCloseDisplay(m_display);
    close(m_wakeDescriptor);
    close(m_pollDescriptor);
}

void X11Backend::AdoptExistingWindows()
{
    for (HWND window = FindWindowExA(nullptr, nullptr, nullptr, nullptr); window;
         window = FindWindowExA(nullptr, window, nullptr, nullptr)) {
        Create(window);
        Show(window, IsWindowVisible(window) != FALSE);
    }
    XFlush(m_display);
}

SIZE X11Backend::ScreenSize() const
{
    return SIZE{DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
}

RECT X11Backend::WorkArea() const
{
    SIZE size = ScreenSize();
    return RECT{0, 0, size.cx, size.cy};
}

// ---------------------------------------------------------------------------------------------------------------
// Requests from the window system

void X11Backend::Run(std::function<void()> request)
{
    if (GetCurrentThreadId() == m_thread) {
        request();
        XFlush(m_display);
        WakeIfEventsQueued();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(request));
    }
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(m_wakeDescriptor, &one, sizeof(one));
}

void X11Backend::RunQueued()
{
    uint64_t count;
    [[maybe_unused]] ssize_t read = ::read(m_wakeDescriptor, &count, sizeof(count));
    std::vector<std::function<void()>> queue;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        queue.swap(m_queue);
    }
    for (std::function<void()>& request : queue)
        request();
}

// Xlib reads events while it waits for replies; those sit in its queue where a poll of the connection cannot see
// them, so the wake descriptor stands in for them.
void X11Backend::WakeIfEventsQueued()
{
    if (XEventsQueued(m_display, QueuedAlready) > 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(m_wakeDescriptor, &one, sizeof(one));
    }
}

void X11Backend::WindowCreated(HWND topLevel)
{
    Run([this, topLevel] { Create(topLevel); });
}

void X11Backend::WindowDestroyed(HWND topLevel)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pendingPresents.erase(topLevel);
    }
    Run([this, topLevel] { Destroy(topLevel); });
}

void X11Backend::WindowMoved(HWND topLevel, const RECT& screenRect)
{
    Run([this, topLevel, screenRect] { Move(topLevel, screenRect); });
}

void X11Backend::WindowShown(HWND topLevel, bool visible)
{
    Run([this, topLevel, visible] { Show(topLevel, visible); });
}

void X11Backend::WindowTextChanged(HWND topLevel)
{
    Run([this, topLevel] { UpdateTitle(topLevel); });
}

void X11Backend::CaptureChanged(HWND window)
{
    Run([this, window] { Grab(window); });
}

void X11Backend::WindowActivated(HWND topLevel)
{
    Run([this, topLevel] { Focus(topLevel); });
}

// Presents merge until the owning thread next looks at its events, and wait while a visible window of the tree
// still has to paint: that paint presents again. So a window and its controls go to the server once per repaint,
// and GL frames from other threads once per turn of the main loop.
void X11Backend::Present(HWND topLevel, const RECT& windowRect)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto [it, inserted] = m_pendingPresents.emplace(topLevel, windowRect);
        if (!inserted) {
            RECT& merged = it->second;
            merged = RECT{std::min(merged.left, windowRect.left), std::min(merged.top, windowRect.top),
                          std::max(merged.right, windowRect.right), std::max(merged.bottom, windowRect.bottom)};
        }
    }
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(m_wakeDescriptor, &one, sizeof(one));
}

namespace {

BOOL CALLBACK FindPaintPending(HWND window, LPARAM found)
{
    if (IsWindowVisible(window) && GetUpdateRect(window, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

bool PaintPending(HWND topLevel)
{
    bool found = false;
    FindPaintPending(topLevel, reinterpret_cast<LPARAM>(&found));
    if (!found)
        EnumChildWindows(topLevel, FindPaintPending, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

void X11Backend::PutPending()
{
    std::map<HWND, RECT> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pending.swap(m_pendingPresents);
    }
    for (const auto& [topLevel, rect] : pending) {
        if (PaintPending(topLevel)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pendingPresents.emplace(topLevel, rect);
            continue;
        }
        Put(topLevel, rect);
    }
}

Window X11Backend::XWindowOf(HWND topLevel) const
{
    auto it = m_shown.find(topLevel);
    return it == m_shown.end() ? 0 : it->second.window;
}

// ---------------------------------------------------------------------------------------------------------------
// X windows

void X11Backend::Create(HWND topLevel)
{
    if (m_shown.count(topLevel) || !IsWindow(topLevel))
        return;
    Shown shown;
    GetWindowRect(topLevel, &shown.rect);
    shown.layered = (GetWindowLongA(topLevel, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWBackPixel | CWBorderPixel | CWOverrideRedirect;
    attributes.event_mask = EventMask;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    // Pop-ups without a caption (menus, drop-down lists, tool tips, splash and full-screen windows) are placed
    // exactly and left undecorated: the window manager is kept out of them.
    DWORD style = static_cast<DWORD>(GetWindowLongA(topLevel, GWL_STYLE));
    attributes.override_redirect = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION ? True : False;
    shown.overrideRedirect = attributes.override_redirect == True;
    Visual* visual = DefaultVisual(m_display, m_screen);
    int depth = DefaultDepth(m_display, m_screen);
    XVisualInfo argb{};
    // Layered windows carry per-pixel alpha: they need the 32-bit visual, with a colour map of their own.
    if (shown.layered && XMatchVisualInfo(m_display, m_screen, 32, TrueColor, &argb)) {
        visual = argb.visual;
        depth = 32;
        attributes.colormap = XCreateColormap(m_display, RootWindow(m_display, m_screen), visual, AllocNone);
        mask |= CWColormap;
    } else {
        shown.layered = false;
    }
    shown.window = XCreateWindow(m_display, RootWindow(m_display, m_screen), shown.rect.left, shown.rect.top,
                                 Extent(shown.rect.left, shown.rect.right),
                                 Extent(shown.rect.top, shown.rect.bottom), 0, depth, InputOutput, visual, mask,
                                 &attributes);
    Atom protocols[] = {m_deleteWindow};
    XSetWMProtocols(m_display, shown.window, protocols, 1);
    // The program places its windows itself; the window manager is asked to keep them where they are.
    XSizeHints hints{};
    hints.flags = PPosition | USPosition;
    hints.x = shown.rect.left;
    hints.y = shown.rect.top;
    XSetWMNormalHints(m_display, shown.window, &hints);
    // Owned windows (dialogs) stay with their owner.
    if (Window owner = XWindowOf(GetWindow(topLevel, GW_OWNER)))
        XSetTransientForHint(m_display, shown.window, owner);
    shown.gc = XCreateGC(m_display, shown.window, 0, nullptr);
    shown.visual = visual;
    shown.depth = depth;
    m_shown[topLevel] = shown;
    UpdateTitle(topLevel);
}

void X11Backend::Destroy(HWND topLevel)
{
    auto it = m_shown.find(topLevel);
    if (it == m_shown.end())
        return;
    if (m_grabbed == topLevel) {
        XUngrabPointer(m_display, CurrentTime);
        m_grabbed = nullptr;
    }
    XFreeGC(m_display, it->second.gc);
    XDestroyWindow(m_display, it->second.window);
    m_shown.erase(it);
}

void X11Backend::Move(HWND topLevel, const RECT& screenRect)
{
    auto it = m_shown.find(topLevel);
    if (it == m_shown.end() || SameRect(it->second.rect, screenRect))
        return;
    it->second.rect = screenRect;
    XMoveResizeWindow(m_display, it->second.window, screenRect.left, screenRect.top,
                      Extent(screenRect.left, screenRect.right), Extent(screenRect.top, screenRect.bottom));
    // The server's echo is then queued before any later event is read, so it merges with what follows.
    XSync(m_display, False);
}

void X11Backend::Show(HWND topLevel, bool visible)
{
    auto it = m_shown.find(topLevel);
    if (it == m_shown.end() || it->second.mapped == visible)
        return;
    it->second.mapped = visible;
    if (!visible) {
        XUnmapWindow(m_display, it->second.window);
        return;
    }
    XMapRaised(m_display, it->second.window);
    // A capture taken while the window was still hidden (a popup that captures and then shows) grabs now: the
    // server handles the map before the grab, so the window is viewable by then.
    HWND capture = GetCapture();
    if (capture && m_grabbed != topLevel && GetAncestor(capture, GA_ROOT) == topLevel)
        Grab(capture);
}

void X11Backend::UpdateTitle(HWND topLevel)
{
    auto it = m_shown.find(topLevel);
    if (it == m_shown.end())
        return;
    int length = GetWindowTextLengthA(topLevel);
    std::string title(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    title.resize(static_cast<size_t>(GetWindowTextA(topLevel, title.data(), static_cast<int>(title.size()))));
    XStoreName(m_display, it->second.window, title.c_str());
    XChangeProperty(m_display, it->second.window, m_netWmName, m_utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
}

void X11Backend::Grab(HWND window)
{
    if (m_grabbed) {
        XUngrabPointer(m_display, CurrentTime);
        m_grabbed = nullptr;
    }
    if (!window)
        return;
    HWND root = GetAncestor(window, GA_ROOT);
    auto it = m_shown.find(root);
    if (it == m_shown.end() || !it->second.mapped)
        return;
    unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(m_display, it->second.window, True, mask, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) == GrabSuccess)
        m_grabbed = root;
}

// The keyboard goes where the program's active window is: without a window manager nothing else would give the
// X focus back to the main window when a box in front of it ends. Under a manager that has not mapped the window
// yet the request fails (the error is ignored), and the manager gives the focus as it does.
void X11Backend::Focus(HWND topLevel)
{
    auto it = m_shown.find(topLevel);
    if (it == m_shown.end() || !it->second.mapped || it->second.overrideRedirect)
        return;
    XSetInputFocus(m_display, it->second.window, RevertToParent, CurrentTime);
}

// ---------------------------------------------------------------------------------------------------------------
// Events

void X11Backend::ProcessEvents()
{
    RunQueued();
    PutPending();
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        Handle(event);
    }
    XFlush(m_display);
}

HWND X11Backend::WindowOf(Window window) const
{
    for (const auto& [handle, shown] : m_shown)
        if (shown.window == window)
            return handle;
    return nullptr;
}

POINT X11Backend::ScreenPoint(HWND topLevel, int x, int y) const
{
    RECT rect{};
    GetWindowRect(topLevel, &rect);
    return POINT{rect.left + x, rect.top + y};
}

void X11Backend::Handle(const XEvent& event)
{
    HWND topLevel = WindowOf(event.xany.window);
    if (!topLevel)
        return;
    switch (event.type) {
    case Expose: {
        const XExposeEvent& expose = event.xexpose;
        RECT area{expose.x, expose.y, expose.x + expose.width, expose.y + expose.height};
        Put(topLevel, area);
        if (expose.count == 0)
            RedrawWindow(topLevel, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
        break;
    }
    case ConfigureNotify: HandleConfigure(topLevel, event.xconfigure); break;
    // The close is queued behind the input that came before it, as that input is: sent at once it would overtake
    // a click still in the queue (a close right after a click on Save would ask about the changes being saved).
    case ClientMessage:
        if (event.xclient.message_type == m_protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow)
            PostMessageA(topLevel, WM_CLOSE, 0, 0);
        break;
    case MotionNotify: HandleMotion(topLevel, event.xmotion); break;
    // The pointer's last place as it leaves the window, also for a screen with nothing of ours there.
    case LeaveNotify:
        if (event.xcrossing.mode == NotifyNormal && event.xcrossing.detail != NotifyInferior)
            Input::DeliverMouseMove(POINT{event.xcrossing.x_root, event.xcrossing.y_root});
        break;
    case ButtonPress: HandleButton(topLevel, event.xbutton, true); break;
    case ButtonRelease: HandleButton(topLevel, event.xbutton, false); break;
    case KeyPress: HandleKey(event.xkey, true); break;
    case KeyRelease: HandleKey(event.xkey, false); break;
    default: break;
    }
}

void X11Backend::HandleConfigure(HWND topLevel, const XConfigureEvent& event)
{
    auto it = m_shown.find(topLevel);
    if (it == m_shown.end())
        return;
    // Only the last of a burst of changes counts: the earlier ones are echoes of requests already overtaken.
    XConfigureEvent latest = event;
    XEvent next;
    while (XCheckTypedWindowEvent(m_display, it->second.window, ConfigureNotify, &next))
        latest = next.xconfigure;
    int x = latest.x, y = latest.y;
    // A window manager that reparents the window reports its place inside the frame; where it is on the screen
    // comes from the server.
    if (!latest.send_event) {
        Window child;
        XTranslateCoordinates(m_display, it->second.window, RootWindow(m_display, m_screen), 0, 0, &x, &y, &child);
    }
    RECT rect{x, y, x + latest.width, y + latest.height};
    if (SameRect(rect, it->second.rect))
        return;
    it->second.rect = rect;
    SetWindowPos(topLevel, nullptr, x, y, latest.width, latest.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Moves that follow each other in the queue merge into the last, as a busy program would see them anyway; a move
// after a press stays after it.
void X11Backend::HandleMotion(HWND topLevel, XMotionEvent motion)
{
    while (XEventsQueued(m_display, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(m_display, &next);
        if (next.type != MotionNotify || next.xmotion.window != motion.window)
            break;
        XNextEvent(m_display, &next);
        motion = next.xmotion;
    }
    Input::DeliverMouseMove(ScreenPoint(topLevel, motion.x, motion.y));
}

void X11Backend::HandleButton(HWND topLevel, const XButtonEvent& event, bool down)
{
    POINT point = ScreenPoint(topLevel, event.x, event.y);
    switch (event.button) {
    case Button1: Input::DeliverMouseButton(Input::MouseButton::Left, down, point); break;
    case Button2: Input::DeliverMouseButton(Input::MouseButton::Middle, down, point); break;
    case Button3: Input::DeliverMouseButton(Input::MouseButton::Right, down, point); break;
    case Button4:
        if (down)
            Input::DeliverMouseWheel(point, WHEEL_DELTA);
        break;
    case Button5:
        if (down)
            Input::DeliverMouseWheel(point, -WHEEL_DELTA);
        break;
    default: break;
    }
}

void X11Backend::HandleKey(XKeyEvent event, bool down)
{
    KeySym symbol = XLookupKeysym(&event, 0);
    // With Num Lock on (the second modifier) the keypad gives its digits, the key's second symbol.
    KeySym numeric = XLookupKeysym(&event, 1);
    if ((event.state & Mod2Mask) && ((numeric >= XK_KP_0 && numeric <= XK_KP_9) || numeric == XK_KP_Decimal))
        symbol = numeric;
    int virtualKey = VirtualKeyOf(symbol);
    if (virtualKey)
        Input::DeliverKey(virtualKey, down);
}

// Copies part of a top-level window's surface to its X window. Layered windows go to the 32-bit visual, which
// takes alpha-premultiplied pixels; the others' alpha is not shown.
void X11Backend::Put(HWND topLevel, const RECT& windowRect)
{
    auto it = m_shown.find(topLevel);
    if (it == m_shown.end() || !it->second.mapped)
        return;
    // A buffer far larger than any screen is not kept past its present.
    constexpr size_t kMostKeptBytes = size_t{64} << 20;
    std::vector<char>& pixels = m_putPixels;
    size_t byteCount = 0;
    RECT area{};
    bool read = WithSurface(topLevel, [&](const BYTE* bits, int width, int height, int stride) {
        RECT bounds{0, 0, width, height};
        if (!IntersectRect(&area, &windowRect, &bounds))
            return;
        size_t rowBytes = static_cast<size_t>(area.right - area.left) * 4;
        byteCount = rowBytes * static_cast<size_t>(area.bottom - area.top);
        if (pixels.size() < byteCount) {
            pixels.clear();  // the old pixels are not carried into a larger buffer
            pixels.resize(byteCount);
        }
        for (LONG y = area.top; y < area.bottom; ++y)
            std::memcpy(pixels.data() + static_cast<size_t>(y - area.top) * rowBytes,
                        bits + static_cast<size_t>(y) * stride + static_cast<size_t>(area.left) * 4, rowBytes);
    });
    if (read && byteCount != 0)
        PutImage(it->second, area, pixels.data(), byteCount);
    if (pixels.size() > kMostKeptBytes)
        std::vector<char>().swap(pixels);
}

void X11Backend::PutImage(const Shown& shown, const RECT& area, char* pixels, size_t byteCount)
{
    if (shown.layered)
        for (size_t i = 0; i < byteCount; i += 4) {
            auto alpha = static_cast<unsigned char>(pixels[i + 3]);
            for (size_t c = 0; c < 3; ++c)
                pixels[i + c] = static_cast<char>(static_cast<unsigned char>(pixels[i + c]) * alpha / 255);
        }
    unsigned width = static_cast<unsigned>(area.right - area.left);
    unsigned height = static_cast<unsigned>(area.bottom - area.top);
    XImage* image = XCreateImage(m_display, shown.visual, static_cast<unsigned>(shown.depth), ZPixmap, 0, pixels,
                                 width, height, 32, static_cast<int>(width * 4));
    if (!image)
        return;
    XPutImage(m_display, shown.window, shown.gc, image, 0, 0, area.left, area.top, width, height);
    image->data = nullptr;  // the pixels are ours
    XDestroyImage(image);
}

}  // namespace Platform::Detail
