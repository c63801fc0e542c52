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

// The press or release goes to the window under the point as the platform would have sent it there without the
// tip's capture: to a control's own procedure as to a view's, to a menu bar as to a client area. The window
// takes it in the order it came, after whatever input it already has.
void PostMouseButton(HWND tip, UINT clientMessage, UINT nonClientMessage, const IWindow::Point& screen,
                     int32_t flags)
{
    POINT point{screen.x, screen.y};
    HWND target = WindowFromPoint(point);
    if (target == nullptr || target == tip || target == GetDesktopWindow())
        return;
    const LPARAM screenParameter = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
    const LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, screenParameter);
    if (hit != HTCLIENT) {
        PostMessageA(target, nonClientMessage, static_cast<WPARAM>(hit), screenParameter);
        return;
    }
    ScreenToClient(target, &point);
    PostMessageA(target, clientMessage, KeyStateOf(flags), MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

}  // namespace

Tooltip::Tooltip() = default;

Tooltip::~Tooltip()
{
    // No frame may reach the tip's fields once they start to go.
    LeaveGLThreads();
    Destroy();
}

void Tooltip::ShowTip(const std::string& text, const Point& position, float fontSize, IWindow* owner,
                      int32_t margin, const Point& textOffset, const Rectangle& hotRectangle)
{
    if (GetCaptureWindow() != nullptr)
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
    // A capture that another window took from the tip left the tip's count raised; no window holds the capture
    // now, so letting the count down releases nothing.
    if (auto* implementation = dynamic_cast<BaseImp*>(GetBridge()))
        while (implementation->GetCaptureCount() > 0)
            ReleaseCapture();
    SetCapture();
    Show(true);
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
    SetPosition(Rectangle(m_position.x, m_position.y, TooltipSide(extent.x, m_margin), TooltipSide(extent.y, m_margin)));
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

void Tooltip::OnMouseMove(const Point& position, int32_t)
{
    Tools::MutexLock lock(&m_lock, "Tooltip::OnMouseMove");
    if (GetClientRectangle().Contains(position, kTooltipInside))
        return;
    if (m_hotRectangle.Contains(ClientToScreen(position), kTooltipInside))
        return;
    if (++m_leaveCount > kTooltipMovesKept)
        HideTip();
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
    if (!HoldsCapture()) {
        m_hidePending = true;
        return;
    }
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
