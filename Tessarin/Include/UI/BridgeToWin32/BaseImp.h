#pragma once

#include "Platform/User.h"
#include "Tools/Box2D.h"
#include "Tools/CircularHistory.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/ReaderWriter.h"
#include "Tools/Vector2D.h"
#include "UI/CommandTables.h"
#include "UI/Menu.h"
#include "UI/MouseEvent.h"
#include "UI/RedrawTimer.h"
#include "UI/ToolbarItems.h"
#include "UI/WindowBehaviorList.h"
#include "Workflow/DataContextListener.h"
#include "Workflow/SelectionContextListener.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace Tessarin::Tools {
class IMutex;
class Image2DRgba;
}  // namespace Tessarin::Tools

namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::App {
class IWindow;
}

namespace Tessarin::UI {

class IWindow;
class IWindowBehavior;
class ISimpleWindowBehavior;

// The native-window state that every platform window implementation carries (plain windows, dialogs, frames,
// document windows, controls, GL windows), and the window operations they share. The implementation classes
// join it with their portable interface; their interface operations call the members here, which find the
// implementation and its portable owner through that interface.
class BaseImp {
public:
    // The last 10 mouse positions with their times (milliseconds of the monotonic clock).
    class MouseQ : public Tools::ReaderWriter {
    public:
        struct Sample {
            uint32_t time = 0;
            Tools::Vector2D<float> position;
        };

        MouseQ() : Tools::ReaderWriter(4), m_samples(10) {}

        void Push(const Tools::Vector2D<int>& position);
        void Push(const Sample& sample);
        // Without the lock: for the window's own thread, which is the only writer.
        void Clear() { m_samples.Clear(); }
        int GetCount() const { return m_samples.GetCount(); }
        // 0 is the newest sample.
        const Sample& Get(int i) { return m_samples.GetNewest(i); }

    private:
        Tools::RotatingQueue<Sample> m_samples;
    };

    // What the window's native menu items and toolbar buttons stand for, the counter of their numbers (shared by
    // menus and toolbars, so that numbers are unique within the window until Reset), a menu the window keeps for
    // itself and its four toolbar positions. The lock of the ProtectWithMutex around it guards every field; it is
    // held only while the tables are copied or rebuilt, never during a workflow call. The menu bar's tables and
    // the last popup menu's are kept apart, so that a popup leaves the menu bar working. As a listener of the
    // active workflow's selections it refreshes the window's toolbars (RefreshToolbars).
    class CommandCenter : public Workflow::SelectionContextListener {
    public:
        static constexpr int kToolbarCount = 4;

        // One toolbar position: its toolbar window (null while there is none), and the listener of the data
        // context whose announcements refresh it. Its own list of entries stays empty.
        class ToolbarHook : public ToolbarItems, public Workflow::DataContextListener {
        public:
            void OnDataChange(const Type::BaseID& identifier) override;
            // Every change refreshes the whole toolbar.
            bool AnswersEveryAnnouncementAlike() const override { return true; }

            HWND toolbarWindow = nullptr;
            BaseImp* owner = nullptr;
        };

        CommandCenter();
        // Numbers start at 1024 again and every table is emptied.
        void Reset();
        void SetOwner(BaseImp* owner);
        // Refreshes every toolbar of the window, in position order.
        void OnSelectionChange(const Type::SelectionSet& set, int flags) override;
        // Whatever changed, every toolbar is refreshed: a load's held announcements make one refresh, not one for
        // each selection they name, each of them a round trip to the window's thread for every button.
        bool AnswersEveryAnnouncementAlike() const override { return true; }
        // Whether a number stands for something in any table.
        bool IsNumberInUse(int number) const;

        CommandNumbers numbers;
        CommandTable menuCommands;
        SelectionTable menuSelections;
        CommandTable popupCommands;
        SelectionTable popupSelections;
        CommandTable toolbarCommands;
        SelectionTable toolbarSelections;
        // The frame window keeps its copy of the frame menu here.
        Menu menu;
        std::array<ToolbarHook, kToolbarCount> toolbarHooks;
        BaseImp* owner = nullptr;
    };

    // The static buffer of tool-tip texts, shared by every window (main thread only).
    static constexpr int kToolTipBufferSize = 1024;
    static char* GetToolTipBuffer();

    BaseImp();
    BaseImp(const BaseImp&) = delete;
    BaseImp& operator=(const BaseImp&) = delete;
    // A window still attached is sent WM_DESTROY and unregistered; the redraw timers are stopped first.
    virtual ~BaseImp();

    // Enables, disables, checks and relabels every item of the menu tree (breadth first) from the command and
    // selection states; the texts come from the application's active workflow.
    virtual void UpdateMenu(HMENU menu);
    // Enables, disables and checks the toolbar's buttons the same way; any thread may call it.
    virtual void UpdateToolbar(HWND toolbar);
    // Combo boxes: their window covers the dropped list.
    virtual bool UsesDropDownHeight() { return false; }
    virtual LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A menu item or toolbar button chosen: its command is submitted, or its selections applied, to the window's
    // workflow when that enables it, else to the application when the application enables it. Always true.
    virtual bool OnCommand(int32_t notificationCode, WPARAM wParam, LPARAM lParam);
    // The tool-tip requests of toolbars (TBN_GETINFOTIPA) and tool-tip controls (TTN_GETDISPINFOA) get the help
    // text of the command; false for every other notification.
    virtual bool OnNotify(NMHDR* header);
    virtual bool OnHScroll(WPARAM /*wParam*/) { return false; }
    virtual bool OnVScroll(WPARAM /*wParam*/) { return false; }

    HWND GetWindowHandle() const { return m_window; }
    void SetWindowHandle(HWND window) { m_window = window; }
    bool IsRedrawEnabled() const { return m_redrawEnabled.load(); }
    void SetRedrawEnabled(bool enabled) { m_redrawEnabled.store(enabled); }
    Workflow::IWorkflow* GetWorkflow() const { return m_workflow; }
    void SetWorkflow(Workflow::IWorkflow* workflow) { m_workflow = workflow; }
    RedrawTimer& GetSlowRedrawTimer() { return m_slowRedraw; }
    RedrawTimer& GetFastRedrawTimer() { return m_fastRedraw; }
    void StopRedrawTimers();

    // This object as the window interface it implements, and that window's portable owner (null when none).
    IWindow* AsWindow();
    IWindow* GetOwnerWindow();

    // Paint timing: one paint of the given length enters the ring of the last 5 rates (900 for a paint too
    // short to measure); the average is what GetFrameRate answers.
    void AddPaintTime(double milliseconds);
    float GetFrameRate() const { return m_averagePaintRate; }
    void StartPaintStopwatch();
    // Milliseconds since the start.
    double StopPaintStopwatch();

    // The shared window operations.
    void Close();
    // Before a new window replaces the one still held: that one is asked to close, and lets go of this
    // implementation at once, so that its closing (by default processing) cannot reach the window replacing it.
    void ReleaseWindowForReplacement();
    void Destroy();
    // Destroy, and the native window with it (on the main thread).
    void DestroyWithWindow();
    void RequestRedraw();
    void Invalidate();
    bool IsValid();
    void Show(bool show);
    void Enable(bool enable);
    bool IsVisible();
    bool IsEnabled();
    bool IsActive();
    void Activate();
    void SetFocus();
    IWindow* GetParent();
    void SetCapture();
    void ReleaseCapture();
    void SetAutoCapture(bool autoCapture) { m_autoCapture = autoCapture; }
    bool GetAutoCapture() const { return m_autoCapture; }
    int32_t GetCaptureCount() const { return m_captureCount; }
    void SetPosition(const Tools::Box2D<int>& rectangle);
    Tools::Box2D<int> GetPosition();
    void SetClientRectangle(const Tools::Box2D<int>& rectangle);
    Tools::Box2D<int> GetClientRectangle();
    void SetMinimumSize(const Tools::Vector2D<int>& size) { m_minimumSize = size; }
    void SetMaximumSize(const Tools::Vector2D<int>& size) { m_maximumSize = size; }
    Tools::Vector2D<int> GetMinimumSize() const { return m_minimumSize; }
    Tools::Vector2D<int> GetMaximumSize() const { return m_maximumSize; }
    Tools::Box2D<int> ClientToScreen(const Tools::Box2D<int>& rectangle);
    Tools::Vector2D<int> ClientToScreen(const Tools::Vector2D<int>& point);
    Tools::Box2D<int> ScreenToClient(const Tools::Box2D<int>& rectangle);
    Tools::Vector2D<int> ScreenToClientPoint(const Tools::Vector2D<int>& point);
    bool IsKeyMaskSet(int32_t mask) const { return (m_keyMask & mask) != 0; }
    int32_t GetKeyMask() const { return m_keyMask; }
    void SetKeyMask(int32_t mask) { m_keyMask = mask; }
    bool GetLastMousePosition(Tools::Vector2D<int>& out);
    // Whether a mouse move differs from the last one seen; a move that does is stored.
    bool TakeMouseMove(const Tools::Vector2D<int>& position, int32_t flags);
    MouseQ& GetMouseQ() { return m_mouseQ; }
    void AddBehavior(IWindowBehavior* behavior);
    // Takes every entry of the primary behaviour out of the window; a behaviour that was in it is told
    // (OnDestroy), as when the window goes. A behaviour destroyed first leaves on its own.
    void RemoveBehavior(IWindowBehavior* behavior);
    void AddSecondaryBehavior(ISimpleWindowBehavior* behavior);
    // Before the window goes: every behaviour of both lists is told (OnDestroy) and the lists are emptied.
    void DisconnectFromBehaviors(IWindow* owner);
    // The primary behaviours in the order they were added, for callers that walk them under the list's lock
    // (counting the walk with a WindowBehaviorWalk and skipping empty entries).
    WindowBehaviorList& GetBehaviors() { return m_behaviors; }
    // Pixels per second: the weighted mean of the velocities of the newest unbroken run of samples at most 50 ms
    // apart, each older interval weighing 0.7 times the next newer one.
    Tools::Vector2D<float> ComputeMouseVelocity();

    // Input: each handler runs as one undo action named after it inside one consolidation scope of the window's
    // workflow, hands the event to the behaviours and then to the owner's hook of the same name.
    void OnMouseEnter(const Tools::Vector2D<int>& position, int32_t flags);
    void OnMouseLeave(const Tools::Vector2D<int>& position, int32_t flags);
    void OnMouseMove(const Tools::Vector2D<int>& position, int32_t flags);
    void OnMouseWheel(const Tools::Vector2D<int>& position, int32_t flags, int32_t delta);
    void OnLeftButtonDown(const Tools::Vector2D<int>& position, int32_t flags);
    void OnLeftButtonUp(const Tools::Vector2D<int>& position, int32_t flags);
    void OnLeftButtonDoubleClick(const Tools::Vector2D<int>& position, int32_t flags);
    void OnMiddleButtonDown(const Tools::Vector2D<int>& position, int32_t flags);
    void OnMiddleButtonUp(const Tools::Vector2D<int>& position, int32_t flags);
    void OnMiddleButtonDoubleClick(const Tools::Vector2D<int>& position, int32_t flags);
    void OnRightButtonDown(const Tools::Vector2D<int>& position, int32_t flags);
    void OnRightButtonUp(const Tools::Vector2D<int>& position, int32_t flags);
    void OnRightButtonDoubleClick(const Tools::Vector2D<int>& position, int32_t flags);
    void OnKeyDown(int32_t key);
    void OnKeyUp(int32_t key);
    // The navigation code of a key (0 Enter, 1 Escape, 2 Tab, 3 Shift+Tab, 4 right or down, 5 left or up, 7 Page
    // Up, 8 Page Down), -1 for a key without one.
    static int32_t NavigationCode(int32_t key, bool shift);
    bool HasHorizontalScrollBar();
    bool HasVerticalScrollBar();
    Tools::Vector2D<int> GetScrollPosition();
    Tools::Vector2D<int> GetScrollRanges();
    void SetScrollLineStep(const Tools::Vector2D<int>& step) { m_scrollLineStep = step; }
    Tools::Vector2D<int> GetScrollLineStep() const { return m_scrollLineStep; }
    HFONT GetWindowFont() const { return m_font; }
    // Rebuilds the window font at the owner's layout font size.
    void UpdateFont();
    Tools::ProtectWithMutex<CommandCenter>& GetCommandCenter() { return m_commandCenter; }
    // Whether the toolbar is one of the window's four.
    bool HasToolbar(HWND toolbar);
    // The menu bar built from the menu, its numbers recorded in the command center.
    void SetMenu(Menu* menu);
    // Builds the native menu bar of the menu against the selection context the window follows and records its
    // numbers in the command center, whose lock the caller holds; null when the menu has no implementation.
    HMENU BuildMenuBar(Menu& menu);
    // The toolbar of the items at their position (0-3; any other builds nothing), in place of the one there,
    // refreshed at once and then whenever its data context or the active workflow's selections announce a change.
    void SetToolbar(ToolbarItems& items);
    // Refreshes the toolbars at the positions of the mask (bit 0 for position 0), at once, unless the caller is
    // another thread than the window's and holds a reader-writer lock: the window's thread may need that lock to
    // answer a send, so the refresh is posted to it and the caller goes on. Refreshes posted before one has run
    // make one, which reads the states when it runs, so the toolbars show the last change.
    void RefreshToolbars(unsigned positions);
    // The message of a posted refresh, and its handling on the window's thread.
    static UINT ToolbarRefreshMessage();
    void RunPostedToolbarRefreshes();
    // The menu built as a popup, brought up to date and shown at a position from the window's outer top-left
    // corner; the choice arrives as WM_COMMAND.
    void PopupMenu(IMenu* menu, const Tools::Vector2D<int>& position);

    // The hooks' shared steps, called by the implementations' event operations.
    void OnCreate();
    // The part of OnCreate after the owner's hook: the screen's default font scale for the window's widget.
    void ApplyDefaultFontScale();
    void OnDestroy();
    void OnSize();
    bool OnClose();
    void OnSetFocus();
    void OnKillFocus();
    void OnActivate();
    void OnDeactivate();
    void OnShow();
    void OnHide();
    void CloseChildWindows();
    void ResizeChildWindows();

    // Copies the window's pixels, its children's included, painted now, into out (opaque).
    void CaptureImage(Tools::Image2DRgba& out);

    // Toolbar image preparation. ResampleImage repeats pixels to enlarge and averages them to reduce (sizes below
    // 0 count as 0); false for a target of 0 x 0 or an empty source.
    static bool ResampleImage(const Tools::Image2DRgba& source, int width, int height,
                              Tools::Image2DRgba& destination);
    static void SwapRedBlue(Tools::Image2DRgba& image);
    // Each pixel over the button face by its alpha; the alpha stays.
    static void BlendOverButtonFace(Tools::Image2DRgba& image);
    // A monochrome bitmap of the image's size whose set bits mark its transparent pixels; rows of an even number
    // of bytes. Null for an empty image.
    static HBITMAP CreateMaskBitmap(const Tools::Image2DRgba& image);

    // Operations shared by every implementation.
    // A window class of the common window procedure: double clicks, the arrow cursor, a solid background of the
    // system colour, the menu name "MainMenu".
    static WNDCLASSA MakeWindowClass(const char* className, int backgroundColor, HICON icon = nullptr);
    // Registers a window class at most once per process (the state starts at 0); a class of that name that
    // exists already counts as registered. A failed registration is not tried again and keeps answering false.
    static bool RegisterClassOnce(const WNDCLASSA& windowClass, std::atomic<int>& state);
    static HWND CreateWindowChecked(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                    void* parameter, Tools::IMutex* windowLock);
    static void DestroyWindowHandle(HWND window);
    // The text of the last error in a message box; nothing when there is no text for it.
    static void ShowLastError();
    // Centres the window over the reference (else its parent, else the desktop), inside the work area.
    static void CenterWindow(HWND window, HWND reference);
    // The native window of a window implementation given as a window argument; null for anything else.
    static HWND HandleOf(IWindow* window);
    // The registered implementation of the handle as a window, else null.
    static IWindow* FromHandle(HWND window);
    // The direct children of class "ToolbarWindow32", in z-order.
    static std::vector<HWND> FindToolbarWindows(HWND window);

    // Batches of deferred window moves and shows of the calling thread (they nest).
    static void PushOptimizeResizeForThread();
    static void PopOptimizeResizeForThread();
    // The calling thread's nesting of batches; 0 outside every batch.
    static int GetOptimizeResizeDepthForThread();

private:
    enum class Button { Left, Middle, Right };
    MouseEvent MakeMouseEvent(const Tools::Vector2D<int>& position, int32_t flags);
    void Press(Button button, const Tools::Vector2D<int>& position, int32_t flags);
    void Release(Button button, const Tools::Vector2D<int>& position, int32_t flags);
    void DoubleClick(Button button, const Tools::Vector2D<int>& position, int32_t flags);
    // A pressed key's navigation code to the workflow, and the key to the workflow's shortcuts.
    void DispatchKey(IWindow* owner, int32_t key);

    // The application with windows when there is one running.
    static App::IWindow* GetWindowApplication();
    // Where a chosen number goes: the first table of the passes that holds it.
    void RouteCommand(int number, const CommandTable& commands, const SelectionTable& selections);

    // Read by the redraw timers and by redraw requests of other threads.
    std::atomic<HWND> m_window{nullptr};
    bool m_autoCapture = false;
    int32_t m_captureCount = 0;
    int32_t m_keyMask = 0;
    Tools::Vector2D<int> m_minimumSize;
    Tools::Vector2D<int> m_maximumSize;
    // Set by WM_SETREDRAW on the window's thread, read by a frame on a rendering thread that asks for the next.
    std::atomic<bool> m_redrawEnabled{true};
    HFONT m_font = nullptr;
    Tools::Vector2D<int> m_scrollLineStep;
    RedrawTimer m_slowRedraw;
    RedrawTimer m_fastRedraw;
    int64_t m_counterFrequency = 0;
    int64_t m_paintStart = 0;
    int64_t m_paintStop = 0;
    Tools::RotatingQueue<float> m_paintRates;
    float m_averagePaintRate = 0.0f;
    // Shared with the behaviours in it, which hold it weakly.
    std::shared_ptr<WindowBehaviorList> m_behaviorList = std::make_shared<WindowBehaviorList>();
    WindowBehaviorList& m_behaviors = *m_behaviorList;
    Tools::ProtectWithMutex<std::vector<ISimpleWindowBehavior*>> m_secondaryBehaviors;
    MouseQ m_mouseQ;
    Workflow::IWorkflow* m_workflow = nullptr;
    Tools::ProtectWithMutex<CommandCenter> m_commandCenter;
    // The positions of the toolbars whose posted refresh has not run yet.
    std::atomic<unsigned> m_postedToolbarRefreshes{0};
    Tools::Vector2D<int> m_lastMouseMovePosition;
    int32_t m_lastMouseMoveFlags = 0;
};

// Holds one batch of window moves of the calling thread for a scope; the outermost scope applies the batch as it
// ends. A window hook that throws while the batch is applied leaves through the scope's end, as it leaves through
// PopOptimizeResizeForThread; when the scope ends by an exception already, that one goes on and the hook's is
// dropped, rather than ending the program.
class OptimizeResizeScope {
public:
    OptimizeResizeScope() : m_exceptions(std::uncaught_exceptions()) { BaseImp::PushOptimizeResizeForThread(); }
    ~OptimizeResizeScope() noexcept(false)
    {
        if (std::uncaught_exceptions() == m_exceptions) {
            BaseImp::PopOptimizeResizeForThread();
            return;
        }
        try {
            BaseImp::PopOptimizeResizeForThread();
        } catch (...) {
        }
    }
    OptimizeResizeScope(const OptimizeResizeScope&) = delete;
    OptimizeResizeScope& operator=(const OptimizeResizeScope&) = delete;

private:
    int m_exceptions;
};

}  // namespace Tessarin::UI
