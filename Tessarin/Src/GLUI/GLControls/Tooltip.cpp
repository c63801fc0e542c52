#include <GL/glew.h>

#include "GLUI/GLControls/Tooltip.h"

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/FontStyle.h"
#include "Corlune/RenderingCompanionManager.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "GL/ThreadToContextMapping.h"
#include "Tools/MutexLock.h"
#include "Platform/User.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/SystemColor.h"
#include "GLUI/GLControls/TutorialTipTooltip.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace Tessarin::UI {

namespace {

constexpr uint32_t kTooltipBackground = 10;
constexpr uint32_t kTooltipText = 11;
constexpr float kTooltipLayoutScale = 1.0f;
constexpr float kTooltipWrapWidth = 1024.0f;
constexpr int32_t kTooltipAlignment = Corlune::FontFormat::kLeft | Corlune::FontFormat::kTop;
// Inside includes the left and top edges and excludes the right and bottom ones.
constexpr int kTooltipInside = Tools::IncludeMinX | Tools::IncludeMinY | Tools::IncludeMinZ;
// Moves outside the window and the hot rectangle that keep the tip; the next one hides it.
constexpr int32_t kTooltipMovesKept = 2;

// Wherever the tooltip is linked in, the workflows show their tutorial tips in it.
[[maybe_unused]] const bool kTooltipServesTutorialTips = (TutorialTipTooltip::ServeTutorialTips(), true);

int32_t TooltipSide(float measured, int32_t margin)
{
    return static_cast<int32_t>(std::trunc(measured + 0.5f)) + 2 * margin + 1;
}

// The platform's key state of a mouse message with the event's flags.
WPARAM KeyStateOf(int32_t flags)
{
    WPARAM state = 0;
    state |= (flags & kControlFlag) != 0 ? MK_CONTROL : 0;
    state |= (flags & kShiftFlag) != 0 ? MK_SHIFT : 0;
    state |= (flags & kLeftButtonFlag) != 0 ? MK_LBUTTON : 0;
    state |= (flags & kMiddleButtonFlag) != 0 ? MK_MBUTTON : 0;
    state |= (flags & kRightButtonFlag) != 0 ? MK_RBUTTON : 0;
    return state;
}

LPARAM PointParameter(const POINT& point)
{
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

// The window under the screen point other than the tip, and what part of it the point hits; null for none.
HWND WindowUnder(HWND tip, const POINT& point, LRESULT& hit)
{
    HWND target = WindowFromPoint(point);
    if (target == nullptr || target == tip || target == GetDesktopWindow())
        return nullptr;
    hit = SendMessageA(target, WM_NCHITTEST, 0, PointParameter(point));
    return target;
}

// The press or release goes to the window under the point as the platform would have sent it there without the
// tip's capture: to a control's own procedure as to a view's, to a menu bar as to a client area. The window
// takes it in the order it came, after whatever input it already has.
void PostMouseButton(HWND tip, UINT clientMessage, UINT nonClientMessage, const IWindow::Point& screen,
                     int32_t flags)
{
    POINT point{screen.x, screen.y};
    LRESULT hit = HTNOWHERE;
    HWND target = WindowUnder(tip, point, hit);
    if (target == nullptr)
        return;
    if (hit != HTCLIENT) {
        PostMessageA(target, nonClientMessage, static_cast<WPARAM>(hit), PointParameter(point));
        return;
    }
    ScreenToClient(target, &point);
    PostMessageA(target, clientMessage, KeyStateOf(flags), PointParameter(point));
}

// A move off the tip goes to the client area under the point in the same way.
void PostMouseMove(HWND tip, const IWindow::Point& screen, int32_t flags)
{
    POINT point{screen.x, screen.y};
    LRESULT hit = HTNOWHERE;
    HWND target = WindowUnder(tip, point, hit);
    if (target == nullptr || hit != HTCLIENT)
        return;
    ScreenToClient(target, &point);
    PostMessageA(target, WM_MOUSEMOVE, KeyStateOf(flags), PointParameter(point));
}

// The shown tips of each thread and the message hook through which that thread's input reaches them.
class TipWatch {
public:
    static TipWatch& Instance()
    {
        static TipWatch watch;
        return watch;
    }

    void Watch(Tooltip* tip)
    {
        const DWORD thread = GetCurrentThreadId();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::find_if(m_tips.begin(), m_tips.end(), [tip](const Watched& w) { return w.tip == tip; }) !=
            m_tips.end())
            return;
        m_tips.push_back(Watched{tip, thread});
        if (m_hooks.count(thread) == 0)
            m_hooks[thread] = SetWindowsHookExA(WH_GETMESSAGE, &TipWatch::OnMessage, nullptr, thread);
    }

    void Forget(Tooltip* tip)
    {
        HHOOK unhook = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found =
                std::find_if(m_tips.begin(), m_tips.end(), [tip](const Watched& w) { return w.tip == tip; });
            if (found == m_tips.end())
                return;
            const DWORD thread = found->thread;
            m_tips.erase(found);
            const bool threadWatches = std::any_of(m_tips.begin(), m_tips.end(),
                                                   [thread](const Watched& w) { return w.thread == thread; });
            auto hook = m_hooks.find(thread);
            if (!threadWatches && hook != m_hooks.end()) {
                unhook = hook->second;
                m_hooks.erase(hook);
            }
        }
        if (unhook != nullptr)
            UnhookWindowsHookEx(unhook);
    }

private:
    struct Watched {
        Tooltip* tip;
        DWORD thread;
    };

    static LRESULT OnMessage(int code, WPARAM removed, LPARAM message)
    {
        TipWatch& watch = Instance();
        const DWORD thread = GetCurrentThreadId();
        HHOOK hook = nullptr;
        std::vector<Tooltip*> tips;
        {
            std::lock_guard<std::mutex> lock(watch.m_mutex);
            auto found = watch.m_hooks.find(thread);
            hook = found != watch.m_hooks.end() ? found->second : nullptr;
            for (const Watched& watched : watch.m_tips)
                if (watched.thread == thread)
                    tips.push_back(watched.tip);
        }
        // The hooks before this one come first: they carry out the requests of other threads, and a tip hidden
        // here lets its hook go.
        const LRESULT result = hook != nullptr ? CallNextHookEx(hook, code, removed, message) : 0;
        const auto* msg = reinterpret_cast<const MSG*>(message);
        if (code != HC_ACTION || removed == 0 || msg == nullptr)
            return result;
        for (Tooltip* tip : tips)
            if (watch.IsWatched(tip))
                tip->WatchInput(msg->message, IWindow::Point(msg->pt.x, msg->pt.y));
        return result;
    }

    bool IsWatched(Tooltip* tip)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::any_of(m_tips.begin(), m_tips.end(), [tip](const Watched& w) { return w.tip == tip; });
    }

    std::mutex m_mutex;
    std::vector<Watched> m_tips;
    std::map<DWORD, HHOOK> m_hooks;
};

bool IsPress(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return true;
    default:
        return false;
    }
}

}  // namespace

Tooltip::Tooltip() = default;

Tooltip::~Tooltip()
{
    TipWatch::Instance().Forget(this);
    // No frame may reach the tip's fields once they start to go.
    LeaveGLThreads();
    Destroy();
}

void Tooltip::ShowTip(const std::string& text, const Point& position, float fontSize, IWindow* owner,
                      int32_t margin, const Point& textOffset, const Rectangle& hotRectangle)
{
    // Any window's capture counts, the platform's own pop-ups too: an open drop-down list or menu that lost the
    // mouse to the tip would close under the user's pointer.
    if (::GetCapture() != nullptr)
        return;
    // A shown tip is hidden first.
    if (GetHandle() != nullptr && IsVisible())
        return;
    {
        Tools::MutexLock lock(&m_lock, "Tooltip::ShowTip");
        m_text = text;
        m_position = position;
        m_owner = owner;
        m_hotRectangle = hotRectangle;
        m_fontSize = fontSize;
        m_textOffset = textOffset;
        m_margin = margin;
        m_leaveCount = 0;
        m_hidePending = false;
        // OnCreate reads the fields while this thread (or the main thread for it) holds the lock.
        if (!CreateWindowImp(nullptr, owner, kPopup))
            return;
    }
    // Seen through by the pointer and never made the active window: the work under the tip goes on.
    if (HWND handle = GetHandle())
        SetWindowLongPtrA(handle, GWL_EXSTYLE,
                          GetWindowLongPtrA(handle, GWL_EXSTYLE) | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    TipWatch::Instance().Watch(this);
    Show(true);
}

void Tooltip::WatchInput(UINT message, const Point& screen)
{
    if (GetHandle() == nullptr || !IsVisible())
        return;
    if (IsPress(message)) {
        HideTip();
        return;
    }
    if (message != WM_MOUSEMOVE && message != WM_NCMOUSEMOVE)
        return;
    IWindow* owner = m_owner;
    if (owner != nullptr && !owner->IsOverClientArea(screen)) {
        HideTip();
        return;
    }
    if (CountsAsLeaving(screen))
        HideTip();
}

bool Tooltip::CountsAsLeaving(const Point& screen)
{
    Tools::MutexLock lock(&m_lock, "Tooltip::OnMouseMove");
    if (GetClientRectangle().Contains(ScreenToClientPoint(screen), kTooltipInside))
        return false;
    return !m_hotRectangle.Contains(screen, kTooltipInside) && ++m_leaveCount > kTooltipMovesKept;
}

bool Tooltip::CreateWindowImp(Workflow::IWorkflow* workflow, IWindow* parent, int32_t)
{
    return GL2D::CreateWindowImp(workflow, parent, kPopup);
}

float Tooltip::GetEffectiveFontSize()
{
    if (std::fabs(m_fontSize) <= 100000.0f * 1e-10f)
        return std::trunc(GetFontSize() + 0.5f);
    return m_fontSize;
}

Tools::Vector2D<float> Tooltip::MeasureTip(const std::string& text, float pointSize)
{
    Corlune::TextureFont font;
    font.Create(this, Corlune::FontStyle(), pointSize);
    const Corlune::TextureFont::TextBox box = font.GetTextBox(text, pointSize, kTooltipLayoutScale, kTooltipWrapWidth);
    return Tools::Vector2D<float>(box.width, box.height);
}

void Tooltip::OnCreate()
{
    // The window fits the text at the size it is drawn at, the widget font size for a size of 0.
    const Tools::Vector2D<float> extent = MeasureTip(m_text, GetEffectiveFontSize());
    const int32_t width = TooltipSide(extent.x, m_margin);
    const int32_t height = TooltipSide(extent.y, m_margin);
    // A tip beside the screen's right or bottom edge moves in until the whole text shows.
    const int32_t x = std::max(0, std::min(m_position.x, GetSystemMetrics(SM_CXSCREEN) - width));
    const int32_t y = std::max(0, std::min(m_position.y, GetSystemMetrics(SM_CYSCREEN) - height));
    SetPosition(Rectangle(x, y, width, height));
}

bool Tooltip::HoldsCapture()
{
    IWindow* capture = GetCaptureWindow();
    HWND handle = GetHandle();
    return capture != nullptr && handle != nullptr && capture->GetHandle() == handle;
}

bool Tooltip::HideTip()
{
    // A window that took the capture from the tip keeps it.
    if (HoldsCapture())
        ReleaseCapture();
    if (IsGLContextCurrent()) {
        m_hidePending = true;
        // Letting the capture go may have hidden the tip already, on its own thread; a hide that ends after this
        // clears the mark itself, so a hidden tip is never left with a pending hide.
        if (!IsVisible()) {
            m_hidePending = false;
            return false;
        }
        // A frame ends with the context released, so a hide asked in another window's context is still done.
        Invalidate();
        return true;
    }
    HideNow();
    return false;
}

void Tooltip::HideNow()
{
    TipWatch::Instance().Forget(this);
    Hide();
    m_hidePending = false;
}

void Tooltip::CarryOutPendingHide()
{
    if (m_hidePending.exchange(false))
        HideNow();
}

void Tooltip::AfterHide(bool deferred, std::function<void()> action)
{
    // Only a hide this thread had to defer holds its input back: another thread's pending hide is no reason to.
    if (!deferred) {
        action();
        return;
    }
    std::lock_guard<std::mutex> lock(m_afterHideMutex);
    m_afterHide.push_back(PendingInput{std::this_thread::get_id(), std::move(action)});
}

void Tooltip::OnAfterGLContextEnd()
{
    if (IsGLContextCurrent())
        return;
    CarryOutPendingHide();
    // Input is passed on by the thread it came to; a frame ending on the rendering thread meanwhile leaves it.
    std::vector<PendingInput> mine;
    {
        std::lock_guard<std::mutex> lock(m_afterHideMutex);
        auto others = std::stable_partition(m_afterHide.begin(), m_afterHide.end(), [](const PendingInput& input) {
            return input.thread != std::this_thread::get_id();
        });
        mine.assign(std::make_move_iterator(others), std::make_move_iterator(m_afterHide.end()));
        m_afterHide.erase(others, m_afterHide.end());
    }
    for (const PendingInput& input : mine) {
        // The hide may have been carried out on another thread that is not done with it yet.
        if (IsVisible())
            HideNow();
        input.action();
    }
}

void Tooltip::OnCaptureChanged()
{
    if (!HoldsCapture())
        HideTip();
}

IWindow::Rectangle Tooltip::GetInsetClientRect()
{
    return Rectangle(0, 0, 0, 0);
}

void Tooltip::OnMouseEnter(const Point&, int32_t)
{
    RequestRedraw();
}

void Tooltip::OnMouseLeave(const Point&, int32_t)
{
    HideTip();
}

void Tooltip::OnMouseMove(const Point& position, int32_t flags)
{
    const Point screen = ClientToScreen(position);
    if (GetClientRectangle().Contains(position, kTooltipInside))
        return;
    const bool deferred = CountsAsLeaving(screen) && HideTip();
    // The window under the pointer follows the pointer while the tip is shown; the move that hides the tip
    // reaches it too.
    const HWND tip = GetHandle();
    AfterHide(deferred, [tip, screen, flags] { PostMouseMove(tip, screen, flags); });
}

void Tooltip::PassButton(UINT clientMessage, UINT nonClientMessage, const Point& position, int32_t flags)
{
    const Point screen = ClientToScreen(position);
    const bool deferred = HideTip();
    const HWND tip = GetHandle();
    AfterHide(deferred, [tip, clientMessage, nonClientMessage, screen, flags] {
        PostMouseButton(tip, clientMessage, nonClientMessage, screen, flags);
    });
}

void Tooltip::PassKey(void (IWindow::*handler)(int32_t), int32_t key)
{
    const bool deferred = HideTip();
    IWindow* owner = m_owner;
    if (owner == nullptr)
        return;
    AfterHide(deferred, [owner, handler, key] {
        if (IWindow* receiver = ImplementationOf(owner))
            (receiver->*handler)(key);
    });
}

void Tooltip::OnLeftButtonDown(const Point& position, int32_t flags)
{
    PassButton(WM_LBUTTONDOWN, WM_NCLBUTTONDOWN, position, flags);
}

void Tooltip::OnLeftButtonUp(const Point& position, int32_t flags)
{
    PassButton(WM_LBUTTONUP, WM_NCLBUTTONUP, position, flags);
}

void Tooltip::OnLeftButtonDoubleClick(const Point& position, int32_t flags)
{
    PassButton(WM_LBUTTONDBLCLK, WM_NCLBUTTONDBLCLK, position, flags);
}

void Tooltip::OnMiddleButtonDown(const Point& position, int32_t flags)
{
    PassButton(WM_MBUTTONDOWN, WM_NCMBUTTONDOWN, position, flags);
}

void Tooltip::OnMiddleButtonUp(const Point& position, int32_t flags)
{
    PassButton(WM_MBUTTONUP, WM_NCMBUTTONUP, position, flags);
}

void Tooltip::OnMiddleButtonDoubleClick(const Point& position, int32_t flags)
{
    PassButton(WM_MBUTTONDBLCLK, WM_NCMBUTTONDBLCLK, position, flags);
}

void Tooltip::OnRightButtonDown(const Point& position, int32_t flags)
{
    PassButton(WM_RBUTTONDOWN, WM_NCRBUTTONDOWN, position, flags);
}

void Tooltip::OnRightButtonUp(const Point& position, int32_t flags)
{
    PassButton(WM_RBUTTONUP, WM_NCRBUTTONUP, position, flags);
}

void Tooltip::OnRightButtonDoubleClick(const Point& position, int32_t flags)
{
    PassButton(WM_RBUTTONDBLCLK, WM_NCRBUTTONDBLCLK, position, flags);
}

void Tooltip::OnMouseWheel(const Point& position, int32_t flags, int32_t delta)
{
    const bool deferred = HideTip();
    const HWND tip = GetHandle();
    AfterHide(deferred, [tip, position, flags, delta] {
        POINT point{position.x, position.y};
        HWND target = WindowFromPoint(point);
        if (target == nullptr || target == tip || target == GetDesktopWindow())
            return;
        PostMessageA(target, WM_MOUSEWHEEL,
                     MAKEWPARAM(static_cast<WORD>(KeyStateOf(flags)), static_cast<WORD>(static_cast<SHORT>(delta))),
                     MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    });
}

void Tooltip::OnKeyDown(int32_t key)
{
    PassKey(&IWindow::OnKeyDown, key);
}

void Tooltip::OnKeyUp(int32_t key)
{
    PassKey(&IWindow::OnKeyUp, key);
}

void Tooltip::OnRender()
{
    Tools::MutexLock lock(&m_lock, "Tooltip::OnRender");
    const Tools::ColorRgba<float> background = GetSystemColor(kTooltipBackground);
    glClearColor(background.red, background.green, background.blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Corlune::RenderingCompanionManager frame(this, 1.0f);
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    const float pointSize = GetEffectiveFontSize();
    Corlune::TextureFont font;
    font.Create(this, Corlune::FontStyle(), pointSize);
    Corlune::FontFormat format;
    format.pointSize = pointSize;
    format.alignment = kTooltipAlignment;
    format.textColor = GetSystemColor(kTooltipText);
    format.backgroundColor = Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 0.0f);
    GL::PushMatrixGuard matrix;
    glTranslatef(static_cast<float>(m_textOffset.x), static_cast<float>(m_textOffset.y), 0.0f);
    font.RenderText(m_text, kTooltipLayoutScale, format, kTooltipWrapWidth);
}

}  // namespace Tessarin::UI
