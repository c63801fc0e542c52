/*
 * Binds controls to data and workflow announcements and relays control calls to the native
 * implementation. A control flow is stored first, then ConnectControlFlows() subscribes the two
 * listener bases and announces the current items once so that the control can fill itself. Which
 * keys a control keeps is decided from its type code. Destruction goes in a fixed order: native
 * window, listeners, workflow binding, then a wait for the listeners' threads.
 */
#include "UI/IControl.h"

#include "Platform/User.h"
#include "UI/MouseEvent.h"
#include "Workflow/DataContext.h"

#include <chrono>
#include <thread>

namespace Tessarin::UI {

namespace {

// Listens to what one binding names: its data context's item (or all of them) and its workflow's state set on
// channel 1 and refresh set on channel 0, all delivered late and on the listener's own thread.
template <typename T>
void ListenThrough(IControl& control, const Workflow::ControlFlow<T>& flow)
{
    if (Workflow::DataContext* context = flow.GetDataContext()) {
        control.Workflow::DataContextListener::SetContext(context);
        if (!flow.GetDatum().IsEmpty())
            control.Workflow::DataContextListener::ListenTo(flow.GetDatum(), true, true);
        else
            control.Workflow::DataContextListener::ListenToAll(true, true);
    }
    if (Workflow::IWorkflow* workflow = flow.GetWorkflow()) {
        // SetWorkflow() makes the workflow the selection listener's context, so it precedes the
        // ListenTo calls below.
        control.SetWorkflow(workflow);
        control.BindToWorkflow(workflow);
        auto& selection = static_cast<Workflow::SelectionContextListener&>(control);
        if (!flow.GetStateSet().IsEmpty())
            selection.ListenToChannel1(flow.GetStateSet(), true, true);
        if (!flow.GetRefreshSet().IsEmpty())
            selection.ListenTo(flow.GetRefreshSet(), true, true);
    }
}

}  // namespace

bool IControl::TreeItem::operator==(const TreeItem& other) const
{
    if (parent != other.parent || text != other.text || first != other.first || second != other.second ||
        requests.size() != other.requests.size())
        return false;
    // Equal sizes were checked above, so i is valid in both lists; the same requests in another
    // order count as different.
    for (size_t i = 0; i < requests.size(); ++i) {
        const Workflow::SelectionRequest& a = requests[i];
        const Workflow::SelectionRequest& b = other.requests[i];
        if (!(a.GetSet() == b.GetSet()) || a.GetItem() != b.GetItem() || a.GetMode() != b.GetMode())
            return false;
    }
    return menu == other.menu;
}

IControl::~IControl()
{
    // The native window goes before the bindings it reads; no announcement may reach them afterwards.
    if (IWindow* implementation = GetImplementation())
        implementation->Destroy();
    Workflow::DataContextListener::SetEnabled(false);
    Workflow::SelectionContextListener::SetEnabled(false);
    BindToWorkflow(nullptr);
    Disconnect();
    // An announcement being delivered on a listener's thread may wait for this thread to carry out the window
    // messages it sends: they are served until both threads are gone.
    while (Workflow::DataContextListener::IsUpdateThreadRunning() ||
           Workflow::SelectionContextListener::IsUpdateThreadRunning()) {
        MSG message{};
        // PeekMessageA delivers messages sent from other threads while it looks; PM_NOREMOVE
        // leaves posted messages queued for the normal message loop.
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void IControl::BindToWorkflow(Workflow::IWorkflow* workflow)
{
    // The pointer is swapped in one step, so when two threads rebind at once each gets a different
    // previous workflow to leave.
    Workflow::IWorkflow* previous = m_boundWorkflow.exchange(workflow);
    // Binding to the same workflow again must not register the control twice.
    if (previous == workflow)
        return;
    if (previous != nullptr)
        previous->RemoveBoundControl(this);
    if (workflow != nullptr)
        workflow->AddBoundControl(this);
}

IControl* IControl::GetControlImplementation() const
{
    // Null both when there is no implementation and when it is not a control; callers then fall
    // back to their defaults.
    return dynamic_cast<IControl*>(GetImplementation());
}

bool IControl::CreateControl(Workflow::IWorkflow* workflow, uint32_t typeCode, const CreateRecord& record)
{
    IControl* implementation = GetControlImplementation();
    return implementation != nullptr && implementation->CreateControl(workflow, typeCode, record);
}

uint32_t IControl::GetControlType()
{
    IControl* implementation = GetControlImplementation();
    return implementation != nullptr ? implementation->GetControlType() : 0;
}

void IControl::SetControlID(int32_t id)
{
    if (IControl* implementation = GetControlImplementation())
        implementation->SetControlID(id);
}

int32_t IControl::GetControlID()
{
    IControl* implementation = GetControlImplementation();
    return implementation != nullptr ? implementation->GetControlID() : -1;
}

void IControl::SetSecondaryControlFlow(const TreeControlFlow& flow)
{
    m_treeFlow = flow;
    ConnectControlFlows();
}

void IControl::SetControlFlow(const ControlFlow& flow)
{
    m_flow = flow;
    ConnectControlFlows();
}

void IControl::ConnectControlFlows()
{
    // Each listener has one context, so the tree flow takes precedence when it has a workflow and
    // m_flow is used otherwise.
    if (m_treeFlow.GetWorkflow() != nullptr)
        ListenThrough(*this, m_treeFlow);
    else
        ListenThrough(*this, m_flow);
    // Changes made before the subscription were not heard, so the current items are announced once
    // by hand.
    OnDataChange(m_flow.GetDatum());
    OnDataChange(m_treeFlow.GetDatum());
    OnSelectionChange(m_flow.GetRefreshSet(), 4);
    OnSelectionUpdate(m_flow.GetStateSet(), 4);
}

bool IControl::IsTabStopType(uint32_t typeCode)
{
    // Static text and progress bars take no keyboard input, so the focus does not stop at them.
    return typeCode != kStatic && typeCode != kProgressBar;
}

bool IControl::IsTabStop()
{
    return IsTabStopType(GetControlType());
}

bool IControl::KeepsKeys(uint32_t typeCode)
{
    switch (typeCode) {
    case kListBox:
    case kComboBox:
    case kEdit:
    case kHorizontalScrollBar:
    case kVerticalScrollBar:
    case kHorizontalSlider:
    case kVerticalSlider:
    case kHorizontalSpin:
    case kVerticalSpin:
        return true;
    default:
        return false;
    }
}

bool IControl::KeepsItsKeys()
{
    return KeepsKeys(GetControlType());
}

bool IControl::IsList()
{
    return GetControlType() == kListBox;
}

bool IControl::AcceptsKeyboardShortcut(int32_t keyMask, int32_t key)
{
    // A list uses no Control letter itself, so Undo, Redo and Save work while it has the focus.
    if (IsList() && (keyMask & kControlFlag) != 0)
        return IWindow::AcceptsKeyboardShortcut(keyMask, key);
    // A kEdit refuses Ctrl+Z and plain Z alike, a kListBox refuses only plain Z, and a type
    // outside KeepsKeys() gives the base answer for both.
    return !KeepsItsKeys() && IWindow::AcceptsKeyboardShortcut(keyMask, key);
}

bool IControl::AcceptsNavigationKey(int32_t code)
{
    // Codes 4 and 5 stay with a control that keeps its keys; other codes are left to the base
    // class.
    if (KeepsItsKeys() && (code == 4 || code == 5))
        return false;
    return IWindow::AcceptsNavigationKey(code);
}

void IControl::OnDataChange(const Type::BaseID& id)
{
    // The announcement is only relayed here. On an implementation object
    // GetControlImplementation() is null, so an override there has to do the work.
    if (IControl* implementation = GetControlImplementation())
        implementation->OnDataChange(id);
}

void IControl::OnSelectionChange(const Type::SelectionSet& set, int flags)
{
    if (IControl* implementation = GetControlImplementation())
        implementation->OnSelectionChange(set, flags);
}

void IControl::OnSelectionUpdate(const Type::SelectionSet& set, int flags)
{
    if (IControl* implementation = GetControlImplementation())
        implementation->OnSelectionUpdate(set, flags);
}

}  // namespace Tessarin::UI
