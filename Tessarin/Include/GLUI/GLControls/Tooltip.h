#pragma once

#include "Tools/Box2D.h"
#include "Tools/Mutex.h"
#include "Tools/Vector2D.h"
#include "GLUI/IGL/IGL2D.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tessarin::UI {

// A popup that shows one text beside a point of the screen until the user does anything else. The tip takes no
// input of its own: the pointer, clicks and the wheel work the window beneath it as if it were not there. It
// watches the input of the thread that showed it instead: any press, turn of the wheel or key, the pointer's
// leaving the owner window, or the third move outside both the tip and its hot rectangle hides it. A window is
// never hidden while a GL context is current on the thread: such a hide waits for the end of the context.
class Tooltip : public GL2D {
public:
    Tooltip();
    ~Tooltip() override;

    // Nothing happens while any window holds the mouse capture (a drag) or while the tip is shown. Otherwise the
    // tip takes the texts and geometry, makes its popup window (the owner its parent) and shows, inside the screen.
    // A font size of 0 stands for the widget font size; the margin is added on every side of the text.
    void ShowTip(const std::string& text, const Point& position, float fontSize, IWindow* owner, int32_t margin,
                 const Point& textOffset, const Rectangle& hotRectangle);

    // Hides the tip as any input would, without passing anything on.
    void Dismiss() { HideTip(); }
    // An input message of the thread that showed the tip, as its message hook sees it (the point in screen
    // pixels): hides the tip when the input asks for it.
    void WatchInput(UINT message, const Point& screen);

    void OnCaptureChanged() override;
    Rectangle GetInsetClientRect() override;
    // Sizes and places the window for the text.
    void OnCreate() override;
    void OnMouseEnter(const Point& position, int32_t flags) override;
    void OnMouseLeave(const Point& position, int32_t flags) override;
    void OnMouseMove(const Point& position, int32_t flags) override;
    bool PassesPointerMovesOn() override { return true; }
    void OnLeftButtonDown(const Point& position, int32_t flags) override;
    void OnLeftButtonUp(const Point& position, int32_t flags) override;
    void OnLeftButtonDoubleClick(const Point& position, int32_t flags) override;
    void OnMiddleButtonDown(const Point& position, int32_t flags) override;
    void OnMiddleButtonUp(const Point& position, int32_t flags) override;
    void OnMiddleButtonDoubleClick(const Point& position, int32_t flags) override;
    void OnRightButtonDown(const Point& position, int32_t flags) override;
    void OnRightButtonUp(const Point& position, int32_t flags) override;
    void OnRightButtonDoubleClick(const Point& position, int32_t flags) override;
    // The wheel hides the tip too and turns in the window under the mouse: a tip left on the screen would take
    // every turn of it.
    void OnMouseWheel(const Point& position, int32_t flags, int32_t delta) override;
    void OnKeyDown(int32_t key) override;
    void OnKeyUp(int32_t key) override;
    void OnRender() override;
    // Carries out a hide that had to wait, then the input passed on after it.
    void OnAfterGLContextEnd() override;
    // Always a popup with a thin border (flags 2).
    bool CreateWindowImp(Workflow::IWorkflow* workflow, IWindow* parent, int32_t flags) override;
    bool IsTabStop() override { return false; }

    // The size the text is drawn and measured at: the stored one, or the widget font size rounded.
    float GetEffectiveFontSize();
    bool IsHidePending() const { return m_hidePending.load(); }
    int32_t GetLeaveCount() const { return m_leaveCount; }

protected:
    // The text's width and height at the point size (scale 1, wrapped at 1024 pixels).
    virtual Tools::Vector2D<float> MeasureTip(const std::string& text, float pointSize);

private:
    // Releases the capture and hides the window, or marks the hide pending while a GL context is current; true
    // when the hide waits for the end of this thread's GL context.
    bool HideTip();
    // Hides the window; whatever hide was pending is done with it.
    void HideNow();
    void CarryOutPendingHide();
    // Runs the input now, or after this thread's deferred hide once its context has ended.
    void AfterHide(bool deferred, std::function<void()> action);
    void PassButton(UINT clientMessage, UINT nonClientMessage, const Point& position, int32_t flags);
    void PassKey(void (IWindow::*handler)(int32_t), int32_t key);
    bool HoldsCapture();
    // Counts a move to the screen point; true when it is the one that hides the tip.
    bool CountsAsLeaving(const Point& screen);

    Tools::Mutex m_lock;
    IWindow* m_owner = nullptr;
    std::string m_text;
    Point m_position;
    Rectangle m_hotRectangle;
    float m_fontSize = 0.0f;
    Point m_textOffset;
    int32_t m_margin = 0;
    int32_t m_leaveCount = 0;
    std::atomic<bool> m_hidePending{false};
    // Input that waits for the pending hide, with the thread that passes it on.
    struct PendingInput {
        std::thread::id thread;
        std::function<void()> action;
    };
    std::mutex m_afterHideMutex;
    std::vector<PendingInput> m_afterHide;
};

}  // namespace Tessarin::UI
