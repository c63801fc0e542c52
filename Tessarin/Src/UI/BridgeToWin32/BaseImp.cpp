#include "UI/BridgeToWin32/BaseImp.h"

#include "App/IWindow.h"
#include "UI/BridgeToWin32/MainThreadWindows.h"
#include "Platform/CommCtrl.h"
#include "Platform/Gdi.h"
#include "Platform/User.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/Clock.h"
#include "Tools/Trace.h"
#include "Tools/WriterLock.h"
#include "UI/IWindow.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"
#include "UI/BridgeToWin32/WindowImp.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstring>

namespace Tessarin::UI {

namespace {

using Registry = Tessarin_Internal_WindowImpHelperSingleton;

constexpr const char* kToolbarClass = "ToolbarWindow32";

// The monotonic clock in nanoseconds stands for the high-resolution counter.
int64_t ReadCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::vector<HWND> ChildWindows(HWND window)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

bool IsOfClass(HWND window, const char* className)
{
    char name[64] = {};
    return GetClassNameA(window, name, sizeof(name)) > 0 && std::strcmp(name, className) == 0;
}

Tools::Box2D<int> BoxOf(const RECT& rect)
{
    return Tools::Box2D<int>(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

}  // namespace

void BaseImp::MouseQ::Push(const Tools::Vector2D<int>& position)
{
    Sample sample;
    sample.time = static_cast<uint32_t>(Tools::GetClockMilliseconds());
    sample.position = Tools::Vector2D<float>(position);
    Push(sample);
}

void BaseImp::MouseQ::Push(const Sample& sample)
{
    Tools::WriterLock lock(this, "MouseQ::Push");
    m_samples.Push(sample);
}

BaseImp::BaseImp() : m_slowRedraw(100), m_fastRedraw(5), m_counterFrequency(1000000000), m_paintRates(5)
{
    m_slowRedraw.SetWindow(this);
    m_fastRedraw.SetWindow(this);
    m_commandCenter.SetOwner(this);
}

BaseImp::~BaseImp()
{
    // The refresh listeners may be called on the delayed-delivery thread. None starts from here on, and one under
    // way is waited for; it may be sending to this thread's windows (its toolbars), so those sends are served.
    m_commandCenter.CloseDeliveries(&App::IWindow::ServeWaitingThreads);
    for (CommandCenter::ToolbarHook& hook : m_commandCenter.toolbarHooks)
        hook.CloseDeliveries(&App::IWindow::ServeWaitingThreads);
    // They find no window from here on.
    {
        Tools::MutexLock lock(&m_commandCenter, "BaseImp::~BaseImp");
        m_commandCenter.SetOwner(nullptr);
    }
    m_commandCenter.DetachFromAll();
    for (CommandCenter::ToolbarHook& hook : m_commandCenter.toolbarHooks)
        hook.DetachFromAll();
    StopRedrawTimers();
    m_slowRedraw.SetWindow(nullptr);
    m_fastRedraw.SetWindow(nullptr);
    if (HWND window = m_window.load()) {
        SendMessageA(window, WM_DESTROY, 0, 0);
        Registry::RemoveMapReference(window, this);
        m_window = nullptr;
    }
    if (m_font != nullptr)
        DeleteObject(m_font);
}

LRESULT BaseImp::DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void BaseImp::StopRedrawTimers()
{
    m_slowRedraw.Stop();
    m_fastRedraw.Stop();
}

IWindow* BaseImp::AsWindow()
{
    return dynamic_cast<IWindow*>(this);
}

IWindow* BaseImp::GetOwnerWindow()
{
    IWindow* window = AsWindow();
    return window != nullptr ? dynamic_cast<IWindow*>(window->GetBridge()) : nullptr;
}

void BaseImp::AddPaintTime(double milliseconds)
{
    const float rate = std::fabs(milliseconds) <= 1e8 * 1e-16 ? 900.0f : static_cast<float>(1000.0 / milliseconds);
    m_paintRates.Push(rate);
    float sum = 0.0f;
    const int count = m_paintRates.GetCount();
    for (int i = 0; i < count; ++i)
        sum += m_paintRates.GetNewest(i);
    m_averagePaintRate = count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

void BaseImp::StartPaintStopwatch()
{
    m_paintStart = ReadCounter();
}

double BaseImp::StopPaintStopwatch()
{
    m_paintStop = ReadCounter();
    return static_cast<double>(m_paintStop - m_paintStart) / static_cast<double>(m_counterFrequency) * 1000.0;
}

void BaseImp::Close()
{
    if (HWND window = m_window.load())
        PostMessageA(window, WM_CLOSE, 0, 0);
}

void BaseImp::ReleaseWindowForReplacement()
{
    HWND old = m_window.load();
    if (old == nullptr)
        return;
    Close();
    Registry::RemoveMapReference(old, this);
    m_window = nullptr;
}

void BaseImp::Destroy()
{
    // The window procedure's WM_DESTROY step detaches the handle; the native window stays until it is closed.
    if (HWND window = m_window.load())
        SendMessageA(window, WM_DESTROY, 0, 0);
}

void BaseImp::DestroyWithWindow()
{
    HWND window = m_window.load();
    Destroy();
    if (window != nullptr && IsWindow(window))
        DestroyWindowHandle(window);
}

void BaseImp::RequestRedraw()
{
    if (m_window.load() != nullptr && m_redrawEnabled)
        m_slowRedraw.Trigger();
}

void BaseImp::Invalidate()
{
    if (m_window.load() != nullptr && m_redrawEnabled)
        m_fastRedraw.Trigger();
}

bool BaseImp::IsValid()
{
    HWND window = m_window.load();
    return window != nullptr && IsWindow(window) == TRUE;
}

void BaseImp::Show(bool show)
{
    HWND window = m_window.load();
    if (window == nullptr || Registry::IsOptimizingShowForThread(window, show))
        return;
    // Another thread's show or hide is made on the window's thread, after the batch of moves and shows that thread
    // may be applying: made here at once, it could come first and be undone by that batch.
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        ShowWindowAsync(window, show ? SW_SHOWNA : SW_HIDE);
        return;
    }
    if (show != (IsWindowVisible(window) != FALSE))
        ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
}

void BaseImp::Enable(bool enable)
{
    if (HWND window = m_window.load())
        EnableWindow(window, enable ? TRUE : FALSE);
}

bool BaseImp::IsVisible()
{
    HWND window = m_window.load();
    return window != nullptr && IsWindowVisible(window) != FALSE;
}

bool BaseImp::IsEnabled()
{
    HWND window = m_window.load();
    return window != nullptr && IsWindowEnabled(window) != FALSE;
}

bool BaseImp::IsActive()
{
    HWND window = m_window.load();
    return window != nullptr && GetActiveWindow() == window;
}

void BaseImp::Activate()
{
    HWND window = m_window.load();
    if (window == nullptr || !IsWindowVisible(window)) {
        Tools::Trace("Activate: NULL pImp or m_hWnd.\r\n");
        return;
    }
    SetActiveWindow(window);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void BaseImp::SetFocus()
{
    HWND window = m_window.load();
    if (window != nullptr && IsWindowVisible(window))
        ::SetFocus(window);
}

IWindow* BaseImp::GetParent()
{
    HWND window = m_window.load();
    if (window == nullptr)
        return nullptr;
    IWindow* parent = FromHandle(::GetParent(window));
    if (parent == nullptr)
        return nullptr;
    auto* owner = dynamic_cast<IWindow*>(parent->GetBridge());
    return owner != nullptr ? owner : parent;
}

void BaseImp::SetCapture()
{
    HWND window = m_window.load();
    if (window == nullptr)
        return;
    if (++m_captureCount < 2)
        ::SetCapture(window);
}

void BaseImp::ReleaseCapture()
{
    if (m_window.load() == nullptr)
        return;
    if (--m_captureCount <= 0)
        ::ReleaseCapture();
}

Tools::Box2D<int> BaseImp::GetPosition()
{
    HWND window = m_window.load();
    RECT rect{};
    if (window == nullptr || !GetWindowRect(window, &rect))
        return Tools::Box2D<int>(0, 0, 0, 0);
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    HWND parent = ::GetParent(window);
    ::ScreenToClient(parent, &topLeft);
    ::ScreenToClient(parent, &bottomRight);
    return Tools::Box2D<int>(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
}

void BaseImp::SetPosition(const Tools::Box2D<int>& rectangle)
{
    HWND window = m_window.load();
    if (window == nullptr || rectangle == GetPosition())
        return;
    const int height = UsesDropDownHeight() ? 200 : rectangle.GetHeight();
    if (Registry::IsOptimizingResizeForThread(window, rectangle.GetX(), rectangle.GetY(), rectangle.GetWidth(),
                                              height))
        return;
    MoveWindow(window, rectangle.GetX(), rectangle.GetY(), rectangle.GetWidth(), height, TRUE);
    RequestRedraw();
}

Tools::Box2D<int> BaseImp::GetClientRectangle()
{
    HWND window = m_window.load();
    RECT client{};
    if (window == nullptr || !GetClientRect(window, &client))
        return Tools::Box2D<int>(0, 0, 0, 0);
    int x = client.left;
    int y = client.top;
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    for (HWND toolbar : FindToolbarWindows(window)) {
        RECT rect{};
        GetWindowRect(toolbar, &rect);
        POINT topLeft{rect.left, rect.top};
        ::ScreenToClient(window, &topLeft);
        const int tx = topLeft.x;
        const int ty = topLeft.y;
        const int tw = rect.right - rect.left;
        const int th = rect.bottom - rect.top;
        const auto style = static_cast<DWORD>(GetWindowLongA(toolbar, GWL_STYLE));
        const bool vertical = (style & CCS_VERT) != 0;
        const DWORD placement = style & CCS_BOTTOM;
        if (placement == CCS_BOTTOM) {
            if (vertical)
                width = std::min(width, tx - x);
            else
                height = std::min(height, ty - y);
        } else if (placement == CCS_TOP) {
            if (vertical) {
                const int old = x;
                x = std::max(x, tx + tw);
                width += old - x;
            } else {
                const int old = y;
                y = std::max(y, ty + th);
                height += old - y;
            }
        }
    }
    return Tools::Box2D<int>(x, y, width, height);
}

void BaseImp::SetClientRectangle(const Tools::Box2D<int>& rectangle)
{
    // A window smaller than its frame has an empty client area, which hides part of the frame from the first
    // step; the second, from the new size, takes it in.
    for (int step = 0; step < 2; ++step) {
        const Tools::Box2D<int> position = GetPosition();
        const Tools::Box2D<int> client = GetClientRectangle();
        if (client == rectangle)
            return;
        SetPosition(Tools::Box2D<int>(position.GetX() + rectangle.GetX() - client.GetX(),
                                      position.GetY() + rectangle.GetY() - client.GetY(),
                                      position.GetWidth() + rectangle.GetWidth() - client.GetWidth(),
                                      position.GetHeight() + rectangle.GetHeight() - client.GetHeight()));
    }
}

Tools::Box2D<int> BaseImp::ClientToScreen(const Tools::Box2D<int>& rectangle)
{
    return Tools::Box2D<int>(ClientToScreen(rectangle.GetPosition()), rectangle.GetSize());
}

Tools::Vector2D<int> BaseImp::ClientToScreen(const Tools::Vector2D<int>& point)
{
    HWND window = m_window.load();
    POINT converted{point.x, point.y};
    if (window == nullptr || !::ClientToScreen(window, &converted))
        return point;
    return Tools::Vector2D<int>(converted.x, converted.y);
}

Tools::Box2D<int> BaseImp::ScreenToClient(const Tools::Box2D<int>& rectangle)
{
    return Tools::Box2D<int>(ScreenToClientPoint(rectangle.GetPosition()), rectangle.GetSize());
}

Tools::Vector2D<int> BaseImp::ScreenToClientPoint(const Tools::Vector2D<int>& point)
{
    HWND window = m_window.load();
    POINT converted{point.x, point.y};
    if (window == nullptr || !::ScreenToClient(window, &converted))
        return point;
    return Tools::Vector2D<int>(converted.x, converted.y);
}

bool BaseImp::GetLastMousePosition(Tools::Vector2D<int>& out)
{
    Tools::ReaderLock lock(&m_mouseQ, "BaseImp::GetLastMousePosition");
    if (m_mouseQ.GetCount() == 0)
        return false;
    const Tools::Vector2D<float>& newest = m_mouseQ.Get(0).position;
    out = Tools::Vector2D<int>(static_cast<int>(newest.x), static_cast<int>(newest.y));
    return true;
}

bool BaseImp::TakeMouseMove(const Tools::Vector2D<int>& position, int32_t flags)
{
    if (position == m_lastMouseMovePosition && flags == m_lastMouseMoveFlags)
        return false;
    m_lastMouseMovePosition = position;
    m_lastMouseMoveFlags = flags;
    return true;
}


bool BaseImp::HasHorizontalScrollBar()
{
    HWND window = m_window.load();
    return window != nullptr && (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_HSCROLL) != 0;
}

bool BaseImp::HasVerticalScrollBar()
{
    HWND window = m_window.load();
    return window != nullptr && (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_VSCROLL) != 0;
}

Tools::Vector2D<int> BaseImp::GetScrollPosition()
{
    HWND window = m_window.load();
    Tools::Vector2D<int> position;
    auto read = [window](int bar) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_POS;
        return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
    };
    if (HasHorizontalScrollBar())
        position.x = read(SB_HORZ);
    if (HasVerticalScrollBar())
        position.y = read(SB_VERT);
    return position;
}

Tools::Vector2D<int> BaseImp::GetScrollRanges()
{
    HWND window = m_window.load();
    Tools::Vector2D<int> ranges;
    auto read = [window](int bar) {
        int minimum = 0;
        int maximum = 0;
        return GetScrollRange(window, bar, &minimum, &maximum) ? maximum : 0;
    };
    if (HasHorizontalScrollBar())
        ranges.x = read(SB_HORZ);
    if (HasVerticalScrollBar())
        ranges.y = read(SB_VERT);
    return ranges;
}

void BaseImp::UpdateFont()
{
    HWND window = m_window.load();
    IWindow* owner = GetOwnerWindow();
    if (window == nullptr || owner == nullptr)
        return;
    const float points = owner->GetFontSize();
    const int height = -static_cast<int>(points * 96.0f / 72.0f + 0.5f);
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "MS Shell Dlg 2");
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (m_font != nullptr)
        DeleteObject(m_font);
    m_font = font;
}

void BaseImp::OnCreate()
{
    if (IWindow* owner = GetOwnerWindow())
        owner->OnCreate();
    ApplyDefaultFontScale();
}

void BaseImp::ApplyDefaultFontScale()
{
    HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // The implementation's own widget: setting its scale builds the window font.
    if (IWindow* window = AsWindow())
        window->SetFontScale(static_cast<float>(dotsPerInch - 96) / 192.0f);
}

void BaseImp::OnDestroy()
{
    if (IWindow* owner = GetOwnerWindow()) {
        DisconnectFromBehaviors(owner);
        owner->Disconnect();
        owner->OnDestroy();
    }
    {
        Tools::MutexLock lock(&m_commandCenter, "WindowImp::OnDestroy");
        for (CommandCenter::ToolbarHook& hook : m_commandCenter.toolbarHooks) {
            if (hook.toolbarWindow != nullptr) {
                DestroyWindowHandle(hook.toolbarWindow);
                hook.toolbarWindow = nullptr;
            }
        }
    }
    CloseChildWindows();
}

void BaseImp::OnSize()
{
    if (m_window.load() == nullptr)
        return;
    if (IWindow* owner = GetOwnerWindow())
        owner->OnSize();
    ResizeChildWindows();
    Invalidate();
}

bool BaseImp::OnClose()
{
    if (CloseApplicationMainWindow(this) == MainWindowClose::Refused)
        return false;
    IWindow* owner = GetOwnerWindow();
    if (owner != nullptr && !owner->OnClose())
        return false;
    DestroyWindowHandle(m_window.load());
    return true;
}

void BaseImp::OnSetFocus()
{
    if (m_window.load() == nullptr)
        return;
    m_keyMask = GetKeyState(VK_SHIFT) < 0 ? (m_keyMask | 2) : (m_keyMask & ~2);
    m_keyMask = GetKeyState(VK_CONTROL) < 0 ? (m_keyMask | 1) : (m_keyMask & ~1);
    if (IWindow* owner = GetOwnerWindow())
        owner->OnSetFocus();
    RequestRedraw();
}

void BaseImp::OnKillFocus()
{
    if (m_window.load() == nullptr)
        return;
    m_keyMask = GetKeyState(VK_SHIFT) < 0 ? (m_keyMask | 2) : (m_keyMask & ~2);
    m_keyMask = GetKeyState(VK_CONTROL) < 0 ? (m_keyMask | 1) : (m_keyMask & ~1);
    if (IWindow* owner = GetOwnerWindow())
        owner->OnKillFocus();
    RequestRedraw();
}

void BaseImp::OnActivate()
{
    ResizeChildWindows();
    if (IWindow* owner = GetOwnerWindow())
        owner->OnActivate();
}

void BaseImp::OnDeactivate()
{
    if (IWindow* owner = GetOwnerWindow())
        owner->OnDeactivate();
}

void BaseImp::OnShow()
{
    if (IWindow* owner = GetOwnerWindow()) {
        static_cast<Workflow::DataContextListener*>(owner)->SetEnabled(true);
        static_cast<Workflow::SelectionContextListener*>(owner)->SetEnabled(true);
        owner->OnShow();
    }
}

void BaseImp::OnHide()
{
    if (IWindow* owner = GetOwnerWindow()) {
        static_cast<Workflow::DataContextListener*>(owner)->SetEnabled(false);
        static_cast<Workflow::SelectionContextListener*>(owner)->SetEnabled(false);
        owner->OnHide();
    }
}

void BaseImp::CloseChildWindows()
{
    HWND window = m_window.load();
    if (window == nullptr)
        return;
    for (HWND child : ChildWindows(window))
        SendMessageA(child, WM_CLOSE, 0, 0);
}

void BaseImp::ResizeChildWindows()
{
    HWND window = m_window.load();
    if (window == nullptr)
        return;
    // Horizontal toolbars follow the width.
    for (HWND child : ChildWindows(window)) {
        const auto style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        if (IsOfClass(child, kToolbarClass) && (style & CCS_VERT) == 0)
            SendMessageA(child, WM_SIZE, SIZE_RESTORED, 0);
    }
}

WNDCLASSA BaseImp::MakeWindowClass(const char* className, int backgroundColor, HICON icon)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(GetSysColor(backgroundColor));
    windowClass.lpszMenuName = "MainMenu";
    windowClass.lpszClassName = className;
    return windowClass;
}

bool BaseImp::RegisterClassOnce(const WNDCLASSA& windowClass, std::atomic<int>& state)
{
    enum { kNotTried = 0, kRegistered = 1, kFailed = 2 };
    int expected = kNotTried;
    // The state leaves "not tried" before the attempt, so no other caller tries again meanwhile.
    if (!state.compare_exchange_strong(expected, kFailed))
        return expected == kRegistered;
    if (RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        state = kRegistered;
    return state.load() == kRegistered;
}

HWND BaseImp::CreateWindowChecked(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                                  int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                  void* parameter, Tools::IMutex* windowLock)
{
    HWND window = CreateWindowExOnMainThread(exStyle, className, title, style, x, y, width, height, parent, menu,
                                             instance, parameter, windowLock);
    if (window == nullptr)
        ShowLastError();
    return window;
}

void BaseImp::DestroyWindowHandle(HWND window)
{
    DestroyWindowOnMainThread(window);
}

void BaseImp::ShowLastError()
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                        reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return;
    MessageBoxA(nullptr, text, "Error", MB_ICONINFORMATION);
    LocalFree(text);
}

void BaseImp::CenterWindow(HWND window, HWND reference)
{
    if (window == nullptr)
        return;
    if (reference == nullptr)
        reference = ::GetParent(window);
    if (reference == nullptr)
        reference = GetDesktopWindow();
    RECT windowRect{};
    RECT referenceRect{};
    GetWindowRect(window, &windowRect);
    GetWindowRect(reference, &referenceRect);
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const Tools::Box2D<int> own = BoxOf(windowRect);
    const Tools::Box2D<int> over = BoxOf(referenceRect);
    int x = over.GetX() + (over.GetWidth() - own.GetWidth()) / 2;
    int y = over.GetY() + (over.GetHeight() - own.GetHeight()) / 2;
    if (x < work.left)
        x = work.left;
    else if (x + own.GetWidth() > work.right)
        x = work.right - own.GetWidth();
    if (y < work.top)
        y = work.top;
    else if (y + own.GetHeight() > work.bottom)
        y = work.bottom - own.GetHeight();
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

HWND BaseImp::HandleOf(IWindow* window)
{
    auto* implementation = dynamic_cast<BaseImp*>(window);
    return implementation != nullptr ? implementation->GetWindowHandle() : nullptr;
}

IWindow* BaseImp::FromHandle(HWND window)
{
    BaseImp* implementation = Registry::FindBaseImp(window);
    return implementation != nullptr ? implementation->AsWindow() : nullptr;
}

std::vector<HWND> BaseImp::FindToolbarWindows(HWND window)
{
    std::vector<HWND> toolbars;
    if (window == nullptr)
        return toolbars;
    for (HWND toolbar = FindWindowExA(window, nullptr, kToolbarClass, nullptr); toolbar != nullptr;
         toolbar = FindWindowExA(window, toolbar, kToolbarClass, nullptr))
        toolbars.push_back(toolbar);
    return toolbars;
}

void BaseImp::PushOptimizeResizeForThread()
{
    Registry::PushOptimizeResizeForThread();
}

void BaseImp::PopOptimizeResizeForThread()
{
    Registry::PopOptimizeResizeForThread();
}

int BaseImp::GetOptimizeResizeDepthForThread()
{
    return Registry::GetOptimizeResizeDepthForThread();
}

}  // namespace Tessarin::UI
