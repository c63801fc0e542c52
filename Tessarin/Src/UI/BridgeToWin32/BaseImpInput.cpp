/*
 * Turns the native mouse and key events of a window into calls on its behaviours and on its owner
 * window. A handler opens an InputScope, brings the key mask up to date, builds an event value,
 * runs the behaviours and then the owner, and invalidates at the end if a redraw was asked for.
 * The handlers of the three mouse buttons funnel into Press, Release and DoubleClick, which take
 * their callbacks from one table. Mouse moves also feed a queue of samples, from which
 * ComputeMouseVelocity derives a speed. The behaviour lists are shared state, each guarded by a
 * lock on the list itself.
 */
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/BridgeToWin32/ControlBaseImp.h"

#include "Platform/User.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "UI/IWindow.h"
#include "UI/IWindowBehavior.h"
#include "UI/BridgeToWin32/MainThreadWindows.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextListener.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Zephrin/Script.h"

#include <optional>
#include <string>

namespace Tessarin::UI {

namespace {

// A null owner gives a null workflow, so the handlers still run for an implementation without an
// owner window. The cast makes the lookup of GetContext start in the listener base of IWindow.
Workflow::SelectionContext* WorkflowOf(IWindow* owner)
{
    return owner != nullptr ? static_cast<Workflow::SelectionContextListener*>(owner)->GetContext() : nullptr;
}

// One input event: an undo action named after its handler around one consolidation scope of the window's
// workflow. The action begun is the one ended, even when the handler detached the window meanwhile.
class InputScope {
public:
    InputScope(IWindow* owner, const char* handler)
    {
        Workflow::SelectionContext* workflow = WorkflowOf(owner);
        m_script = workflow != nullptr ? workflow->GetScript() : nullptr;
        // When BeginAction refuses, the pointer is cleared, so the destructor does not end an
        // action that was never begun.
        if (m_script != nullptr && !m_script->BeginAction(handler))
            m_script = nullptr;
        // Opened after the action and also with a null workflow, so that the consolidation scope
        // nests inside the action.
        m_consolidation.emplace(workflow);
    }
    ~InputScope()
    {
        // Members are destroyed only after the destructor body has run. Without this reset the
        // consolidation scope would close after EndAction, and whatever closing it sets off would
        // fall outside the action.
        m_consolidation.reset();
        if (m_script != nullptr)
            m_script->EndAction();
    }
    // A copy would end the same action a second time.
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;

private:
    // Not null only while an action begun here still has to be ended.
    Zephrin::Script* m_script = nullptr;
    std::optional<Workflow::UpdateConsolidationManager> m_consolidation;
};

// Builds the label for a lock: OnMouseMove becomes WindowImp::OnMouseMove.
std::string Label(const char* handler)
{
    return std::string("WindowImp::") + handler;
}

// Calls every primary behaviour of the list under its lock; the redraw flags are or-ed into redraw.
template <typename Call>
void ForEachBehavior(WindowBehaviorList& behaviors, const char* handler, bool& redraw, Call call)
{
    const std::string label = Label(handler);
    Tools::MutexLock lock(&behaviors, label.c_str());
    // Declared after the lock, so the walk ends before the lock is released.
    WindowBehaviorWalk walk(behaviors);
    // By index: a handler may add a behaviour to this window or make one leave it.
    for (size_t i = 0; i < behaviors.size(); ++i) {
        IWindowBehavior* behavior = behaviors[i];
        // AddBehavior stores null pointers as well, so an entry may be null.
        if (behavior == nullptr)
            continue;
        // A fresh flag for each behaviour: one that writes false cannot cancel a redraw that an
        // earlier one asked for.
        bool wants = false;
        call(*behavior, wants);
        redraw = redraw || wants;
    }
}

}  // namespace

// A null pointer takes a slot in the list too, which is why the walks test for null. A real
// behaviour learns its window first and then joins the window list, all under the lock.
void BaseImp::AddBehavior(IWindowBehavior* behavior)
{
    Tools::MutexLock lock(&m_behaviors, "WindowImp::AddBehavior");
    m_behaviors.push_back(behavior);
    if (behavior != nullptr) {
        behavior->SetWindow(GetOwnerWindow());
        behavior->JoinWindowList(m_behaviorList);
    }
}

// When DropLocked returns false nothing more happens: the behaviour does not leave the window list
// and gets no OnDestroy.
void BaseImp::RemoveBehavior(IWindowBehavior* behavior)
{
    if (behavior == nullptr)
        return;
    Tools::MutexLock lock(&m_behaviors, "WindowImp::RemoveBehavior");
    if (!m_behaviors.DropLocked(behavior))
        return;
    behavior->LeaveWindowList(m_behaviorList.get());
    // OnDestroy is told which window is meant, so without an owner window the behaviour leaves the
    // list without that call.
    if (IWindow* owner = GetOwnerWindow())
        behavior->OnDestroy(owner);
}

// Secondary behaviours have a list and a lock of their own. They are not told their window here,
// and the handlers reach them through the owner's behaviour manager alone.
void BaseImp::AddSecondaryBehavior(ISimpleWindowBehavior* behavior)
{
    Tools::MutexLock lock(&m_secondaryBehaviors, "WindowImp::AddBehavior");
    m_secondaryBehaviors.push_back(behavior);
}

// Says goodbye to both lists and empties them, one after the other: the first lock is released
// before the second is taken. The owner comes in as a parameter, so the caller decides which
// window the behaviours hear about.
void BaseImp::DisconnectFromBehaviors(IWindow* owner)
{
    {
        Tools::MutexLock lock(&m_behaviors, "BaseImp::DisconnectFromBehaviors");
        std::vector<IWindowBehavior*> leaving;
        // The list is emptied before anyone is called. A handler that looks at m_behaviors during
        // the loop finds the leaving ones gone, and changes it makes there do not disturb the
        // loop, which runs over the local vector.
        leaving.swap(m_behaviors);
        for (IWindowBehavior* behavior : leaving) {
            if (behavior != nullptr) {
                behavior->LeaveWindowList(m_behaviorList.get());
                behavior->OnDestroy(owner);
            }
        }
    }
    Tools::MutexLock lock(&m_secondaryBehaviors, "BaseImp::DisconnectFromBehaviors");
    for (ISimpleWindowBehavior* behavior : m_secondaryBehaviors)
        if (behavior != nullptr)
            behavior->OnDestroy(owner);
    m_secondaryBehaviors.clear();
}

// Averages the speeds between neighbouring samples, newest first, with weights 1, 0.7, 0.49 and so
// on. Example: x positions 30, 20, 15 at times 120, 110, 100 give speeds 1000 and 500. The sum is
// 1000 + 0.7 * 500 = 1350, the weights add up to 1.7, and the result is about 794.
Tools::Vector2D<float> BaseImp::ComputeMouseVelocity()
{
    // The longest time between two samples that still counts as one movement. A longer gap between
    // the two newest samples gives zero; further back it ends the average there.
    constexpr uint32_t kLongestGap = 50;
    Tools::ReaderLock lock(&m_mouseQ, "BaseImp::ComputeMouseVelocity()");
    const int count = m_mouseQ.GetCount();
    if (count < 2)
        return Tools::Vector2D<float>(0.0f, 0.0f);
    auto interval = [](const MouseQ::Sample& newer, const MouseQ::Sample& older) {
        // Unsigned subtraction stays right when the clock wraps around: newer 5 and older
        // 4294967290 give 11.
        const uint32_t gap = newer.time - older.time;
        // Two samples with the same time count as 1 apart, which keeps the divisions below from
        // dividing by zero.
        return gap < 1 ? 1u : gap;
    };
    MouseQ::Sample a = m_mouseQ.Get(0);
    MouseQ::Sample b = m_mouseQ.Get(1);
    uint32_t dt = interval(a, b);
    if (dt > kLongestGap)
        return Tools::Vector2D<float>(0.0f, 0.0f);
    Tools::Vector2D<float> sum = (a.position - b.position) * (1000.0f / static_cast<float>(dt));
    float weight = 1.0f;
    float total = 1.0f;
    for (int i = 2; i < count; ++i) {
        // The older sample of one pair is the newer sample of the next.
        a = b;
        b = m_mouseQ.Get(i);
        dt = interval(a, b);
        if (dt > kLongestGap)
            break;
        weight *= 0.7f;
        sum += (a.position - b.position) * (1000.0f / static_cast<float>(dt) * weight);
        total += weight;
    }
    // Dividing by the weights really used leaves a steady speed unchanged, however many samples
    // took part.
    return sum / total;
}

// Maps a virtual key to the code that DispatchKey offers to the owner and the workflow. Shift
// matters for Tab alone: Tab gives 2 and Shift+Tab gives 3. A key without a code gives -1, because
// 0 is a real code, that of Return.
int32_t BaseImp::NavigationCode(int32_t key, bool shift)
{
    switch (key) {
    case VK_TAB:
        return shift ? 3 : 2;
    case VK_RETURN:
        return 0;
    case VK_ESCAPE:
        return 1;
    case VK_PRIOR:
        return 7;
    case VK_NEXT:
        return 8;
    case VK_LEFT:
    case VK_UP:
        return 5;
    case VK_RIGHT:
    case VK_DOWN:
        return 4;
    default:
        return -1;
    }
}

// The client size is read when the event is built, which the handlers do before they call a
// behaviour. The window is null when there is no owner.
MouseEvent BaseImp::MakeMouseEvent(const Tools::Vector2D<int>& position, int32_t flags)
{
    MouseEvent event;
    event.window = GetOwnerWindow();
    const Tools::Box2D<int> client = GetClientRectangle();
    event.windowSize = Tools::Vector2D<float>(static_cast<float>(client.GetWidth()),
                                              static_cast<float>(client.GetHeight()));
    event.flags = flags;
    event.position = position;
    return event;
}

// Behaviours see the event before the owner does. Invalidate comes last, so one request covers
// whatever both of them changed.
void BaseImp::OnMouseEnter(const Tools::Vector2D<int>& position, int32_t flags)
{
    IWindow* owner = GetOwnerWindow();
    InputScope scope(owner, "OnMouseEnter");
    // A mouse event brings the whole set of flags and replaces the mask, which OnKeyDown and
    // OnKeyUp otherwise change bit by bit.
    m_keyMask = flags;
    const MouseEvent event = MakeMouseEvent(position, flags);
    bool redraw = false;
    ForEachBehavior(m_behaviors, "OnMouseEnter", redraw,
                    [&](IWindowBehavior& behavior, bool& wants) { behavior.OnMouseEnter(event, wants); });
    if (owner != nullptr)
        owner->OnMouseEnter(position, flags);
    if (redraw)
        Invalidate();
}

void BaseImp::OnMouseLeave(const Tools::Vector2D<int>& position, int32_t flags)
{
    IWindow* owner = GetOwnerWindow();
    InputScope scope(owner, "OnMouseLeave");
    // The velocity starts from nothing when the mouse comes back.
    m_mouseQ.Clear();
    m_keyMask = flags;
    const MouseEvent event = MakeMouseEvent(position, flags);
    bool redraw = false;
    ForEachBehavior(m_behaviors, "OnMouseLeave", redraw,
                    [&](IWindowBehavior& behavior, bool& wants) { behavior.OnMouseLeave(event, wants); });
    if (owner != nullptr)
        owner->OnMouseLeave(position, flags);
    if (redraw)
        Invalidate();
}

void BaseImp::OnMouseWheel(const Tools::Vector2D<int>& position, int32_t flags, int32_t delta)
{
    IWindow* owner = GetOwnerWindow();
    InputScope scope(owner, "OnMouseWheel");
    m_keyMask = flags;
    MouseWheelEvent event;
    // The cast assigns the shared base part and leaves the delta to the next line. The behaviours'
    // event carries the position (0, 0), while the owner receives the position itself further
    // down.
    static_cast<MouseEvent&>(event) = MakeMouseEvent(Tools::Vector2D<int>(0, 0), flags);
    event.delta = delta;
    bool redraw = false;
    ForEachBehavior(m_behaviors, "OnMouseWheel", redraw,
                    [&](IWindowBehavior& behavior, bool& wants) { behavior.OnMouseWheel(event, wants); });
    if (owner != nullptr)
        owner->OnMouseWheel(position, flags, delta);
    if (redraw)
        Invalidate();
}

void BaseImp::OnMouseMove(const Tools::Vector2D<int>& position, int32_t flags)
{
    IWindow* owner = GetOwnerWindow();
    InputScope scope(owner, "OnMouseMove");
    m_keyMask = flags;
    const MouseEvent event = MakeMouseEvent(position, flags);
    // Pushed before any handler runs, so a handler that asks for the velocity during this move
    // gets it with this sample included.
    m_mouseQ.Push(position);
    bool redraw = false;
    WindowBehaviorManager* manager = owner != nullptr ? owner->GetBehaviorManager() : nullptr;
    if (manager != nullptr) {
        // Held just for the manager's call and released before the primary list is locked below.
        Tools::MutexLock lock(&m_secondaryBehaviors, "WindowImp::OnMouseMove");
        bool wants = false;
        manager->MouseMove(event, m_secondaryBehaviors, wants);
        redraw = redraw || wants;
    }
    ForEachBehavior(m_behaviors, "OnMouseMove", redraw, [&](IWindowBehavior& behavior, bool& wants) {
        // A behaviour receives moves while it is being dragged or when it asks for hover moves.
        // The others are passed over before the manager's filter is consulted.
        if (!behavior.IsDragging(owner) && !behavior.WantsHoverMoves(owner))
            return;
        if (manager != nullptr && !manager->FilterMove(event, &behavior))
            return;
        behavior.OnMouseMove(event, wants);
    });
    if (owner != nullptr)
        owner->OnMouseMove(position, flags);
    if (redraw)
        Invalidate();
}

namespace {

using BehaviorHook = void (IWindowBehavior::*)(const MouseEvent&, bool&);
using OwnerHook = void (IWindow::*)(const IWindow::Point&, int32_t);

// The handlers of one button: the press, the release and the double click, for behaviours and owners.
struct ButtonHooks {
    const char* names[3];
    BehaviorHook behavior[3];
    OwnerHook owner[3];
};

// The values index the three arrays of ButtonHooks: kUp picks the second name and the second hook
// of a row. Changing the order here means changing it in each row of the table.
enum Stroke { kDown = 0, kUp = 1, kDouble = 2 };

// The row is found by casting Button to int, so the order Left, Middle, Right must match the
// values of that enumeration.
const ButtonHooks kButtonHooks[] = {
    {{"OnLeftButtonDown", "OnLeftButtonUp", "OnLeftButtonDoubleClick"},
     {&IWindowBehavior::OnLeftButtonDown, &IWindowBehavior::OnLeftButtonUp, &IWindowBehavior::OnLeftButtonDoubleClick},
     {&IWindow::OnLeftButtonDown, &IWindow::OnLeftButtonUp, &IWindow::OnLeftButtonDoubleClick}},
    {{"OnMiddleButtonDown", "OnMiddleButtonUp", "OnMiddleButtonDoubleClick"},
     {&IWindowBehavior::OnMiddleButtonDown, &IWindowBehavior::OnMiddleButtonUp,
      &IWindowBehavior::OnMiddleButtonDoubleClick},
     {&IWindow::OnMiddleButtonDown, &IWindow::OnMiddleButtonUp, &IWindow::OnMiddleButtonDoubleClick}},
    {{"OnRightButtonDown", "OnRightButtonUp", "OnRightButtonDoubleClick"},
     {&IWindowBehavior::OnRightButtonDown, &IWindowBehavior::OnRightButtonUp,
      &IWindowBehavior::OnRightButtonDoubleClick},
     {&IWindow::OnRightButtonDown, &IWindow::OnRightButtonUp, &IWindow::OnRightButtonDoubleClick}},
};

}  // namespace

// Focus and capture come first, then the secondary behaviours, the choice of the hovered item, the
// primary behaviours and finally the owner.
void BaseImp::Press(Button button, const Tools::Vector2D<int>& position, int32_t flags)
{
    const ButtonHooks& hooks = kButtonHooks[static_cast<int>(button)];
    const char* name = hooks.names[kDown];
    IWindow* owner = GetOwnerWindow();
    InputScope scope(owner, name);
    m_keyMask = flags;
    const MouseEvent event = MakeMouseEvent(position, flags);
    // Every press redraws.
    bool redraw = true;
    if (owner != nullptr && owner->IsTabStop())
        SetFocus();
    // With capture, moves and the release still reach this window when the mouse leaves it during
    // a drag. Release gives the capture back.
    if (m_autoCapture)
        SetCapture();
    WindowBehaviorManager* manager = owner != nullptr ? owner->GetBehaviorManager() : nullptr;
    if (manager != nullptr) {
        Tools::MutexLock lock(&m_secondaryBehaviors, Label(name).c_str());
        bool wants = false;
        manager->ButtonDown(event, m_secondaryBehaviors, wants);
        redraw = redraw || wants;
    }
    // The behaviour whose handle is under the mouse becomes the chosen one.
    if (Workflow::SelectionContext* workflow = WorkflowOf(owner))
        workflow->SelectHoverItems(SelectionSet_IWindowBehavior::WindowBehavior(), true);
    ForEachBehavior(m_behaviors, name, redraw, [&](IWindowBehavior& behavior, bool& wants) {
        // A press that the manager filters out starts no drag either.
        if (manager != nullptr && !manager->FilterButton(event, &behavior))
            return;
        // The drag starts before the button's own handler runs; Release keeps the same order with
        // EndDrag and the release handler.
        behavior.StartDrag(event, wants);
        (behavior.*hooks.behavior[kDown])(event, wants);
    });
    if (owner != nullptr)
        (owner->*hooks.owner[kDown])(position, flags);
    if (redraw)
        Invalidate();
}

// The secondary behaviours and the capture are dealt with while the primary list is still locked,
// so the walk is written out here instead of using ForEachBehavior. The order also differs from
// Press: primary behaviours first, the manager's secondary ones after them.
void BaseImp::Release(Button button, const Tools::Vector2D<int>& position, int32_t flags)
{
    const ButtonHooks& hooks = kButtonHooks[static_cast<int>(button)];
    const char* name = hooks.names[kUp];
    IWindow* owner = GetOwnerWindow();
    InputScope scope(owner, name);
    m_keyMask = flags;
    const MouseEvent event = MakeMouseEvent(position, flags);
    bool redraw = false;
    WindowBehaviorManager* manager = owner != nullptr ? owner->GetBehaviorManager() : nullptr;
    {
        const std::string label = Label(name);
        Tools::MutexLock lock(&m_behaviors, label.c_str());
        WindowBehaviorWalk walk(m_behaviors);
        for (size_t i = 0; i < m_behaviors.size(); ++i) {
            IWindowBehavior* behavior = m_behaviors[i];
            if (behavior == nullptr || (manager != nullptr && !manager->FilterButton(event, behavior)))
                continue;
            bool wants = false;
            // EndDrag is for behaviours being dragged; the release handler below runs with or
            // without a drag.
            if (behavior->IsDragging(owner))
                behavior->EndDrag(event, wants);
            (behavior->*hooks.behavior[kUp])(event, wants);
            redraw = redraw || wants;
        }
        if (manager != nullptr) {
            // The lock order is primary list, then secondary list. Code that needs both must keep
            // it, or two threads can block each other.
            Tools::MutexLock secondary(&m_secondaryBehaviors, label.c_str());
            bool wants = false;
            manager->ButtonUp(event, m_secondaryBehaviors, wants);
            redraw = redraw || wants;
        }
        // Example: left and right are held and left goes up. The flags still show the right
        // button, so one capture is released. When right goes up as well, no button flag is left
        // and the loop runs the count down to 0.
        if (m_autoCapture) {
            ReleaseCapture();
            // The release of the last held button lets the capture go.
            if ((flags & kButtonFlags) == 0)
                while (m_captureCount > 0)
                    ReleaseCapture();
        }
    }
    if (owner != nullptr)
        (owner->*hooks.owner[kUp])(position, flags);
    if (redraw)
        Invalidate();
}

// Goes to the behaviours without the manager's filter, and leaves focus, capture and drags alone.
void BaseImp::DoubleClick(Button button, const Tools::Vector2D<int>& position, int32_t flags)
{
    const ButtonHooks& hooks = kButtonHooks[static_cast<int>(button)];
    const char* name = hooks.names[kDouble];
    IWindow* owner = GetOwnerWindow();
    InputScope scope(owner, name);
    m_keyMask = flags;
    const MouseEvent event = MakeMouseEvent(position, flags);
    bool redraw = false;
    ForEachBehavior(m_behaviors, name, redraw, [&](IWindowBehavior& behavior, bool& wants) {
        (behavior.*hooks.behavior[kDouble])(event, wants);
    });
    if (owner != nullptr)
        (owner->*hooks.owner[kDouble])(position, flags);
    if (redraw)
        Invalidate();
}

void BaseImp::OnLeftButtonDown(const Tools::Vector2D<int>& position, int32_t flags)
{
    Press(Button::Left, position, flags);
}

void BaseImp::OnMiddleButtonDown(const Tools::Vector2D<int>& position, int32_t flags)
{
    Press(Button::Middle, position, flags);
}

void BaseImp::OnRightButtonDown(const Tools::Vector2D<int>& position, int32_t flags)
{
    Press(Button::Right, position, flags);
}

void BaseImp::OnLeftButtonUp(const Tools::Vector2D<int>& position, int32_t flags)
{
    Release(Button::Left, position, flags);
}

void BaseImp::OnMiddleButtonUp(const Tools::Vector2D<int>& position, int32_t flags)
{
    Release(Button::Middle, position, flags);
}

void BaseImp::OnRightButtonUp(const Tools::Vector2D<int>& position, int32_t flags)
{
    Release(Button::Right, position, flags);
}

void BaseImp::OnLeftButtonDoubleClick(const Tools::Vector2D<int>& position, int32_t flags)
{
    DoubleClick(Button::Left, position, flags);
}

void BaseImp::OnMiddleButtonDoubleClick(const Tools::Vector2D<int>& position, int32_t flags)
{
    DoubleClick(Button::Middle, position, flags);
}

void BaseImp::OnRightButtonDoubleClick(const Tools::Vector2D<int>& position, int32_t flags)
{
    DoubleClick(Button::Right, position, flags);
}

// Shift and Control arrive as keys of their own, so the mask changes before the event is built:
// the event for pressing Shift already carries kShiftFlag. Other keys leave the mask as it is.
void BaseImp::OnKeyDown(int32_t key)
{
    IWindow* owner = GetOwnerWindow();
    InputScope scope(owner, "OnKeyDown");
    if (key == VK_SHIFT)
        m_keyMask |= kShiftFlag;
    else if (key == VK_CONTROL)
        m_keyMask |= kControlFlag;
    KeyEvent event;
    static_cast<MouseEventBase&>(event) = MakeMouseEvent(Tools::Vector2D<int>(0, 0), m_keyMask);
    event.key = key;
    bool redraw = false;
    ForEachBehavior(m_behaviors, "OnKeyDown", redraw,
                    [&](IWindowBehavior& behavior, bool& wants) { behavior.OnKeyDown(event, wants); });
    if (owner != nullptr) {
        owner->OnKeyDown(key);
        DispatchKey(owner, key);
    }
    if (redraw)
        Invalidate();
}

// Tries two routes one after the other: a key taken as a navigation command is still offered as a
// shortcut, and the owner must accept each separately. Shift+Tab, for example, gives code 3 for
// HandleKeyCommand and is then offered as VK_TAB with the Shift flag. The owner must not be null.
void BaseImp::DispatchKey(IWindow* owner, int32_t key)
{
    const int32_t code = NavigationCode(key, (m_keyMask & kShiftFlag) != 0);
    if (code >= 0 && owner->AcceptsNavigationKey(code)) {
        // Enter and Escape act on what was typed: waiting edit commits of the window are written first.
        if (code == 0 || code == 1)
            ControlBaseImp::CommitPendingEdits(m_window.load());
        if (Workflow::IWorkflow* workflow = KeyCommandWorkflow(m_workflow))
            workflow->HandleKeyCommand(code);
    }
    // Shortcuts go to the owner's own context, while the navigation command went to the workflow
    // found through m_workflow. A context that is not an IWorkflow takes no shortcuts.
    auto* shortcuts = dynamic_cast<Workflow::IWorkflow*>(WorkflowOf(owner));
    if (shortcuts != nullptr && owner->AcceptsKeyboardShortcut(m_keyMask, key))
        shortcuts->DispatchKeyboardShortcut(m_keyMask, key);
}

// The bit is cleared before the event is built, so the release of Shift is reported without
// kShiftFlag. Navigation and shortcuts belong to the key press and are not repeated here.
void BaseImp::OnKeyUp(int32_t key)
{
    IWindow* owner = GetOwnerWindow();
    InputScope scope(owner, "OnKeyUp");
    if (key == VK_SHIFT)
        m_keyMask &= ~kShiftFlag;
    else if (key == VK_CONTROL)
        m_keyMask &= ~kControlFlag;
    KeyEvent event;
    static_cast<MouseEventBase&>(event) = MakeMouseEvent(Tools::Vector2D<int>(0, 0), m_keyMask);
    event.key = key;
    bool redraw = false;
    ForEachBehavior(m_behaviors, "OnKeyUp", redraw,
                    [&](IWindowBehavior& behavior, bool& wants) { behavior.OnKeyUp(event, wants); });
    if (owner != nullptr)
        owner->OnKeyUp(key);
    if (redraw)
        Invalidate();
}

}  // namespace Tessarin::UI
