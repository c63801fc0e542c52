#include "Workflow/IWorkflow.h"
#include "App/IWindow.h"

#include "Pivra/LayoutUnits.h"
#include "Tools/ReaderLock.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/Trace.h"
#include "Tools/WriterLock.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/IControl.h"
#include "Workflow/Behavior.h"
#include "Workflow/DataContext.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/StandardCommands.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Zephrin/ScopedAction.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace Tessarin::Workflow {

using Type::CommandID;
using Type::Result;
using Type::SelectionSet;

namespace {

constexpr const char* kWorkflowClass = "Workflow::IWorkflow";

// Clears a re-entry guard on every way out.
class GuardFlag {
public:
    explicit GuardFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~GuardFlag() { m_flag = false; }
    GuardFlag(const GuardFlag&) = delete;
    GuardFlag& operator=(const GuardFlag&) = delete;

private:
    bool& m_flag;
};

// One submission at the root: an undo action, then consolidation on the selection context and on the listened
// data context. The action closes first, on every way out, so it is recorded before the held changes are
// delivered, and a throwing hook leaves neither an open action nor a held history lock.
class SubmissionScope {
public:
    SubmissionScope(DataContext* layout, const char* actionName, SelectionContext* selection, DataContext* data)
    {
        m_action.emplace(layout, actionName);
        m_selectionScope.emplace(selection);
        m_dataScope.emplace(data);
    }

private:
    std::optional<UpdateConsolidationManager> m_selectionScope;
    std::optional<UpdateConsolidationManager> m_dataScope;
    std::optional<Zephrin::ScopedAction> m_action;
};

// The commands whose texts every workflow knows, in the order they are compared.
const std::vector<CommandID>& StandardMenuCommands()
{
    namespace App = Command_Workflow::AppWorkflow;
    static const std::vector<CommandID> commands = {
        App::FileNew(),     App::FileOpen(),      App::FileClose(), App::FileSave(),   App::FileSaveAs(),
        App::FileSaveAll(), App::FilePageSetup(), App::FilePrint(), App::FileImport(), App::FileExport(),
        App::FileExit(),    App::EditUndo(),      App::EditRedo(),  App::EditCut(),    App::EditCopy(),
        App::EditPaste(),   App::HelpAbout(),
    };
    return commands;
}

// The layout's own texts for its font-size commands, used when no workflow has any.
bool GetFontSizeMenuTexts(const CommandID& id, MenuInformation& information)
{
    struct Texts {
        CommandID command;
        const char* label;
        const char* help;
    };
    static const Texts texts[] = {
        {Command_PivraFontSize::DefaultSize(), "Default Font Size", "Restore to the default font size"},
        {Command_PivraFontSize::IncreaseFontSize(), "Increase Font Size", "Increase the font size"},
        {Command_PivraFontSize::DecreaseFontSize(), "Decrease Font Size", "Decrease the font size"},
        {Command_PivraFontSize::AboutPivra(), "About Quorvalen Pivra", "About Quorvalen Pivra (TM)"},
    };
    for (const Texts& entry : texts) {
        if (entry.command == id) {
            information.label = entry.label;
            information.helpText = entry.help;
            return true;
        }
    }
    return false;
}

int IWorkflowToggleMonitor(Context& context)
{
    context.ShowMonitor(!context.IsMonitorShown());
    return 1;
}

// The command of a Control letter shortcut, or none.
std::optional<CommandID> ShortcutCommand(int keyCode)
{
    namespace App = Command_Workflow::AppWorkflow;
    switch (keyCode) {
    case 'S':
        return App::FileSave();
    case 'X':
        return App::EditCut();
    case 'C':
        return App::EditCopy();
    case 'V':
        return App::EditPaste();
    case 'Y':
        return App::EditRedo();
    case 'Z':
        return App::EditUndo();
    default:
        return std::nullopt;
    }
}

}  // namespace

std::atomic<int> IWorkflow::s_disableHandleCounter{1};

void VoteTally::Count(int vote)
{
    if (vote >= 0 && vote <= 2)
        ++m_counts[vote];
}

int VoteTally::GetAnswer() const
{
    if (m_counts[2] > 0)
        return 2;
    return m_counts[1] > 0 ? 1 : 0;
}

IWorkflow::IWorkflow()
{
    // A workflow listens to its own selection changes.
    SelectionContextListener::SetContext(this);
    m_tutorialTipTimer.SetOwner(this);
}

IWorkflow::~IWorkflow()
{
    CloseBoundControlUpdates();
    m_tutorialTipTimer.Stop();
    for (IWorkflow* child : WalkChildren())
        child->SelectionContext::SetContainer(nullptr);
    if (IWorkflow* parent = GetParentWorkflow())
        parent->ForgetChild(this);
}

void IWorkflow::operator delete(IWorkflow* workflow, std::destroying_delete_t)
{
    workflow->CloseBoundControlUpdates();
    // A walk of the parent on another thread may be about to call this workflow's virtual operations.
    if (IWorkflow* parent = workflow->GetParentWorkflow())
        parent->ForgetChild(workflow);
    // The block starts at the most-derived object, which need not be where this base lies in it.
    void* block = dynamic_cast<void*>(workflow);
    workflow->~IWorkflow();
    ::operator delete(block);
}

void IWorkflow::AddBoundControl(UI::IControl* control)
{
    std::lock_guard<std::recursive_mutex> lock(m_boundControlsMutex);
    m_boundControls.insert(control);
}

void IWorkflow::RemoveBoundControl(UI::IControl* control)
{
    std::lock_guard<std::recursive_mutex> lock(m_boundControlsMutex);
    m_boundControls.erase(control);
}

void IWorkflow::CloseBoundControlUpdates()
{
    std::lock_guard<std::recursive_mutex> lock(m_boundControlsMutex);
    while (!m_boundControls.empty()) {
        UI::IControl* control = *m_boundControls.begin();
        m_boundControls.erase(m_boundControls.begin());
        // An update under way may wait for this thread to carry out the window messages it sends.
        static_cast<DataContextListener*>(control)->CloseDeliveries(&App::IWindow::ServeWaitingThreads);
        static_cast<SelectionContextListener*>(control)->CloseDeliveries(&App::IWindow::ServeWaitingThreads);
        // The control outlives this workflow: it must not come back to it.
        control->BindToWorkflow(nullptr);
    }
}

// ---- the base behaviour of the virtual operations ----

UI::Menu* IWorkflow::GetMenu()
{
    for (IWorkflow* child : WalkChildren()) {
        if (UI::Menu* menu = child->GetMenu())
            return menu;
    }
    return nullptr;
}

UI::ToolbarItems* IWorkflow::GetToolbar()
{
    for (IWorkflow* child : WalkChildren()) {
        if (UI::ToolbarItems* toolbar = child->GetToolbar())
            return toolbar;
    }
    return nullptr;
}

// Control and Shift with S, D, F and G toggle the developer monitors: of this workflow as a context, of the data
// context it listens to (its context and its script monitor) and of its layout.
int IWorkflow::OnKeyboardShortcut(int modifiers, int keyCode)
{
    const int controlShift = kModifierControl | kModifierShift;
    if ((modifiers & controlShift) == controlShift) {
        DataContext* listened = GetListenedDataContext();
        if (keyCode == 'S')
            return IWorkflowToggleMonitor(*static_cast<SelectionContext*>(this));
        if (keyCode == 'D' && listened != nullptr)
            return IWorkflowToggleMonitor(*listened);
        if (keyCode == 'F' && listened != nullptr) {
            listened->ShowScriptMonitor(!listened->IsScriptMonitorShown());
            return 1;
        }
        if (keyCode == 'G')
            return IWorkflowToggleMonitor(*GetLayoutDataContext());
    }
    if ((modifiers & kKeyboardModifiers) != kModifierControl)
        return 0;
    const std::optional<CommandID> command = ShortcutCommand(keyCode);
    if (!command || GetCommandState(*command) != 1)
        return 0;
    SubmitCommand(*command);
    return 1;
}

int IWorkflow::OnFontSizeCommand(int kind)
{
    // Only a root sizes its screen; the embedded workflows get the scale from it.
    if (GetParentWorkflow() != nullptr)
        return 0;
    const float step = 1.0f / (Pivra::GetDefaultBigFontSize() - Pivra::GetDefaultNormalFontSize());
    float scale = UI::PivraLayout::GetFontScale();
    switch (kind) {
    case kKeyDefaultFontSize:
        scale = 0;
        break;
    case kKeyLargerFont:
        scale += step;
        break;
    case kKeySmallerFont:
        scale = std::max(scale - step, -3 * step);
        break;
    default:
        return 0;
    }
    // Also an unchanged scale is set, so that the screen is laid out again.
    UI::PivraLayout::SetFontScale(scale);
    return 1;
}

bool IWorkflow::GetSelectionMenuInformation(const SelectionSet&, int, MenuInformation&)
{
    return false;
}

bool IWorkflow::GetCommandMenuInformation(const CommandID& id, MenuInformation& information)
{
    for (const CommandID& command : StandardMenuCommands()) {
        if (command == id) {
            information = MenuInformation{command.GetLabel(), command.GetHelp(), std::string(), 0, 0};
            return true;
        }
    }
    return false;
}

DataContext* IWorkflow::GetDataContext()
{
    return nullptr;
}

int IWorkflow::GetCommandStateHook(const CommandID&)
{
    return 0;
}

void IWorkflow::OnBeforeCommand(const CommandID&) {}
void IWorkflow::OnCommand(const CommandID&) {}
void IWorkflow::OnAfterCommand(const CommandID&) {}

int IWorkflow::GetSelectionStateHook(const SelectionSet&, int, bool*)
{
    return 0;
}

void IWorkflow::ApplySelection(const SelectionSet& set, int item)
{
    if (GetParentWorkflow() == nullptr)
        SelectionContext::ToggleSelection(set, item).IsTrue();
}

bool IWorkflow::CanClose()
{
    return true;
}

int IWorkflow::MoveFocus(int direction)
{
    if (direction == kFirst || direction == kLast) {
        if (MoveFocusInLayout(direction) == kMoved)
            return kMoved;
        const bool first = direction == kFirst;
        const ChildrenWalk children = WalkChildren();
        for (size_t i = 0; i < children.size(); ++i) {
            IWorkflow* child = children[first ? i : children.size() - 1 - i];
            if (child->MoveFocus(direction) == kMoved)
                return kMoved;
        }
        return MoveFocusInLayout(direction);
    }
    if (direction != kNext && direction != kPrevious)
        return kNotInside;
    // Once a child is left past its end, the children after it are entered at their start (or end, backwards).
    const bool forward = direction == kNext;
    int current = direction;
    const ChildrenWalk children = WalkChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        IWorkflow* child = children[forward ? i : children.size() - 1 - i];
        const int answer = child->MoveFocus(current);
        if (answer == kMoved)
            return kMoved;
        if (answer == kPassedEnd)
            current = forward ? kFirst : kLast;
    }
    return MoveFocusInLayout(current);
}

int IWorkflow::MoveFocusInLayout(int direction)
{
    if (!IsVisible())
        return kNotInside;
    Pivra::Configuration2D* configuration = GetConfigurationAt(GetActiveConfiguration());
    if (configuration == nullptr)
        return kPassedEnd;
    if (direction == kFirst || direction == kLast) {
        Pivra::Region2D* region = configuration->GetNextTabRegion(-1, direction == kFirst);
        return region != nullptr ? region->MoveFocus(direction) : kNotInside;
    }
    if (direction != kNext && direction != kPrevious)
        return kNotInside;
    const bool forward = direction == kNext;
    for (int i = 0; i < configuration->GetNumberOfRegions(); ++i) {
        Pivra::Region2D* region = configuration->GetRegionAt(i);
        if (!region->HasFocus())
            continue;
        const int answer = region->MoveFocus(direction);
        if (answer == kMoved)
            return kMoved;
        if (answer == kPassedEnd) {
            // Leaving the last region in tab order leaves the layout past its end, so that a container enters
            // the workflow after this one.
            Pivra::Region2D* following = configuration->GetNextTabRegion(*region, forward);
            return following != nullptr ? following->MoveFocus(forward ? kFirst : kLast) : kPassedEnd;
        }
    }
    return kNotInside;
}

bool IWorkflow::HasFocus()
{
    for (IWorkflow* child : WalkChildren()) {
        if (child->HasFocus())
            return true;
    }
    return HasFocusInLayout();
}

bool IWorkflow::HasFocusInLayout()
{
    // The configuration that data access is routed to, as a layout editor selects it; on a screen that never
    // made that selection, the active configuration, which the focus walk moves through.
    Pivra::Configuration2D* configuration = nullptr;
    if (!Pivra::Specification2D::Get(*this, Datum_Specification2D::Configuration(), configuration) ||
        configuration == nullptr)
        configuration = GetConfigurationAt(GetActiveConfiguration());
    if (configuration == nullptr)
        return false;
    for (int i = 0; i < configuration->GetNumberOfRegions(); ++i) {
        if (configuration->GetRegionAt(i)->HasFocus())
            return true;
    }
    return false;
}

void IWorkflow::SetFontScale(float scale)
{
    for (int32_t i = 0; i < GetNumberOfConfigurations(); ++i)
        GetConfigurationAt(i)->SetFontScale(scale);
    LayoutActiveConfiguration();
}

bool IWorkflow::CanDoSelectionBehavior(const SelectionSet& set, int item, bool* flag)
{
    // Asked on a copy taken under the lock, so that a behaviour's test cannot dead-lock on it.
    for (Behavior* behavior : CopyBehaviors("IWorkflow::CanDoSelectionBehavior")) {
        if (behavior->CanDoSelectionBehavior(set, item, flag))
            return true;
    }
    return false;
}

void IWorkflow::OnSubmitSelection(const SelectionSet& set, int item)
{
    ApplySelection(set, item);
    for (IWorkflow* child : WalkChildren())
        child->OnSubmitSelection(set, item);
}

// ---- tree and embedding ----

Result IWorkflow::Embed(IWorkflow* child, int position)
{
    if (child == nullptr)
        return Type::FatalError().Set(kWorkflowClass, "Embed", "Embed() NULL workflow passed\r\n", -4);
    Embed(static_cast<IJunction*>(child), position).IsTrue();
    // A screen built again embeds its children again: each stays one child, visited once per pass.
    {
        std::lock_guard<std::mutex> lock(m_childrenMutex);
        if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
            m_children.push_back(child);
    }
    child->SetContainer(this);
    return Type::True();
}

Result IWorkflow::Embed(IJunction* element, int)
{
    if (element == nullptr)
        return Type::FatalError().Set(kWorkflowClass, "Embed", "NULL UI element passed\r\n", -4);
    return Type::True();
}

void IWorkflow::Remove(IWorkflow* child)
{
    if (child == nullptr)
        return;
    child->Disconnect();
    ForgetChild(child);
    if (child->GetSelectionContainer() == this)
        child->SetContainer(nullptr);
}

void IWorkflow::SetContainer(SelectionContext* container)
{
    SelectionContext::SetContainer(container);
}

std::vector<IWorkflow*> IWorkflow::GetChildren() const
{
    std::lock_guard<std::mutex> lock(m_childrenMutex);
    return m_children;
}

IWorkflow::ChildrenWalk::ChildrenWalk(const IWorkflow& parent) : m_parent(parent)
{
    std::lock_guard<std::mutex> lock(parent.m_childrenMutex);
    m_ticket = parent.m_nextWalkTicket++;
    parent.m_walks.emplace(m_ticket, Tools::GetCurrentThreadID());
    m_children = parent.m_children;
}

IWorkflow::ChildrenWalk::~ChildrenWalk()
{
    std::lock_guard<std::mutex> lock(m_parent.m_childrenMutex);
    m_parent.m_walks.erase(m_ticket);
}

// A walk of this thread's own is not waited for: a child that a command of the walk removes is the caller's.
// Walks that begin later do not see the child, so the wait ends however busy the tree is.
void IWorkflow::ForgetChild(IWorkflow* child)
{
    const uint32_t self = Tools::GetCurrentThreadID();
    std::unique_lock<std::mutex> lock(m_childrenMutex);
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found != m_children.end())
        m_children.erase(found);
    const uint64_t before = m_nextWalkTicket;
    auto earlierWalksOfOthers = [&] {
        return std::any_of(m_walks.begin(), m_walks.lower_bound(before),
                           [self](const auto& walk) { return walk.second != self; });
    };
    while (earlierWalksOfOthers()) {
        lock.unlock();
        App::IWindow::ServeWaitingThreads();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
    }
}

IWorkflow* IWorkflow::GetParentWorkflow() const
{
    return dynamic_cast<IWorkflow*>(GetSelectionContainer());
}

IWorkflow* IWorkflow::GetRootWorkflow()
{
    IWorkflow* root = this;
    while (IWorkflow* parent = root->GetParentWorkflow())
        root = parent;
    return root;
}

DataContext* IWorkflow::FindDataContext()
{
    if (DataContext* own = GetDataContext())
        return own;
    for (IWorkflow* child : WalkChildren()) {
        if (DataContext* found = child->FindDataContext())
            return found;
    }
    return nullptr;
}

Zephrin::Script* IWorkflow::GetScript()
{
    DataContext* data = GetRootWorkflow()->FindDataContext();
    return data != nullptr ? data->GetScript() : nullptr;
}

bool IWorkflow::Disconnect()
{
    if (!IJunction::Disconnect())
        return false;
    SelectionContextListener::SetContext(this);
    return true;
}

// ---- layout ----

bool IWorkflow::UpdateLayout(UI::IWindow* host)
{
    UI::OptimizeResizeScope batch;
    return BuildLayout(host);
}

void IWorkflow::OnSetRectangle(const Tools::Box2D<int>& rectangle)
{
    UI::OptimizeResizeScope batch;
    UI::PivraLayout::OnSetRectangle(rectangle);
}

bool IWorkflow::OnShow(bool show)
{
    if (m_showing)
        return show;
    GuardFlag guard(m_showing);
    if (IWorkflow* parent = GetParentWorkflow())
        show = show && parent->IsVisible();
    StoreVisibleFlag(show);
    StoreVisibleFlag(UI::PivraLayout::OnShow(show));
    if (GetNumberOfConfigurations() == 0) {
        for (IWorkflow* child : WalkChildren()) {
            child->SetRootWidgetFlag(show);
            if (show)
                SetActiveConfiguration(GetActiveConfiguration());
        }
    }
    return show;
}

int32_t IWorkflow::OnMoveFocus(int32_t direction)
{
    if (MoveFocus(direction) == kMoved)
        return kMoved;
    // Passing the end starts again at the beginning, so the focus keeps cycling inside the workflow.
    if (direction == kNext)
        return MoveFocus(kFirst);
    if (direction == kPrevious)
        return MoveFocus(kLast);
    return kNotInside;
}

bool IWorkflow::OnHasFocus()
{
    return HasFocus();
}

void IWorkflow::OnFontScale(float scale)
{
    for (IWorkflow* child : WalkChildren())
        static_cast<Pivra::IWidgetBase*>(child)->SetFontScale(scale);
    SetFontScale(scale);
}

// ---- keys ----

void IWorkflow::DispatchKeyboardShortcut(int modifiers, int keyCode)
{
    if (IWorkflow* parent = GetParentWorkflow()) {
        parent->DispatchKeyboardShortcut(modifiers, keyCode);
        return;
    }
    OfferKeyboardShortcut(modifiers, keyCode);
}

int IWorkflow::OfferKeyboardShortcut(int modifiers, int keyCode)
{
    for (IWorkflow* child : WalkChildren()) {
        if (child->OfferKeyboardShortcut(modifiers, keyCode) == 1)
            return 1;
    }
    return OnKeyboardShortcut(modifiers, keyCode);
}

int IWorkflow::HandleKeyCommand(int kind)
{
    if (IWorkflow* parent = GetParentWorkflow())
        return parent->HandleKeyCommand(kind);
    if (IsVisible()) {
        if (kind == kKeyTab || kind == kKeyNext)
            return Pivra::IWidgetBase::MoveFocus(kNext) == kMoved ? 1 : 0;
        if (kind == kKeyShiftTab || kind == kKeyPrevious)
            return Pivra::IWidgetBase::MoveFocus(kPrevious) == kMoved ? 1 : 0;
    }
    return DispatchKeyCommand(kind);
}

int IWorkflow::DispatchKeyCommand(int kind)
{
    for (IWorkflow* child : WalkChildren()) {
        if (child->DispatchKeyCommand(kind) == 1)
            return 1;
    }
    // A hidden workflow is not asked; its children have been.
    return IsVisible() ? OnFontSizeCommand(kind) : 0;
}

// ---- menu information ----

template <typename Ask>
bool IWorkflow::AskTree(const Ask& ask)
{
    for (IWorkflow* child : WalkChildren()) {
        if (child->AskTree(ask))
            return true;
    }
    return ask(*this);
}

bool IWorkflow::GetMenuInformation(const CommandID& id, MenuInformation& information)
{
    if (IWorkflow* parent = GetParentWorkflow())
        return parent->GetMenuInformation(id, information);
    if (AskTree([&](IWorkflow& workflow) { return workflow.GetCommandMenuInformation(id, information); }))
        return true;
    if (GetFontSizeMenuTexts(id, information))
        return true;
    Tools::Trace("IWorkflow::GetMenuInformation(): No information provided for command [%s].\r\n",
                 id.GetName().c_str());
    return false;
}

bool IWorkflow::GetMenuInformation(const SelectionSet& set, int item, MenuInformation& information)
{
    if (IWorkflow* parent = GetParentWorkflow())
        return parent->GetMenuInformation(set, item, information);
    if (AskTree([&](IWorkflow& workflow) { return workflow.GetSelectionMenuInformation(set, item, information); }))
        return true;
    Tools::Trace("IWorkflow::GetMenuInformation(): No information provided for selection set [%s : %d].\r\n",
                 set.GetName().c_str(), item);
    return false;
}

bool IWorkflow::CanCloseAll()
{
    for (IWorkflow* child : WalkChildren()) {
        if (!child->CanCloseAll())
            return false;
    }
    return CanClose();
}

Result IWorkflow::OnOperation(SelectionContext* selection, int type, const OperationInformation& operation)
{
    UpdateConsolidationManager selectionScope(static_cast<SelectionContext*>(this));
    UpdateConsolidationManager dataScope(GetListenedDataContext());
    OperationInformation record = operation;
    if (SelectionContext::OnOperation(type, record).IsTrue())
        return Type::True();
    return Pivra::Specification2D::OnOperation(selection, type, operation);
}

DataContext* IWorkflow::GetLayoutDataContext()
{
    return static_cast<Pivra::Specification2D*>(this);
}

DataContext* IWorkflow::GetListenedDataContext()
{
    return DataContextListener::GetContext();
}

// ---- commands ----

void IWorkflow::SubmitCommand(const CommandID& id)
{
    if (IWorkflow* parent = GetParentWorkflow()) {
        parent->SubmitCommand(id);
        return;
    }
    SubmissionScope scope(GetLayoutDataContext(), "SubmitCommand", this, GetListenedDataContext());
    RunPass(Pass::Before, id);
    RunPass(Pass::On, id);
    RunPass(Pass::After, id);
}

void IWorkflow::RunPass(Pass pass, const CommandID& id)
{
    for (IWorkflow* child : WalkChildren())
        child->RunPass(pass, id);
    switch (pass) {
    case Pass::Before:
        OnBeforeCommand(id);
        break;
    case Pass::On:
        OnCommand(id);
        break;
    case Pass::After:
        OnAfterCommand(id);
        break;
    }
}

int IWorkflow::CommandTally(const CommandID& id)
{
    VoteTally tally;
    for (IWorkflow* child : WalkChildren())
        tally.Count(child->CommandTally(id));
    tally.Count(GetCommandStateHook(id));
    return tally.GetAnswer();
}

int IWorkflow::GetCommandState(const CommandID& id)
{
    if (id.GetName().empty())
        return 1;
    if (IWorkflow* parent = GetParentWorkflow())
        return parent->GetCommandState(id);
    if (UnconditionalDisable(id))
        return 2;
    bool allowOnly = false;
    {
        Tools::ReaderLock lock(&m_disableLock, "IWorkflow::GetCommandState");
        allowOnly = !m_enabledCommandsOnly.empty();
    }
    if (!allowOnly)
        return CommandTally(id);
    return UnconditionalEnable(id) ? 1 : 2;
}

template <typename Id>
int IWorkflow::Push(DisableList<Id> IWorkflow::*list, const std::set<Id>& ids, bool handleAfterIncrement,
                    const char* lockName)
{
    IWorkflow* root = GetRootWorkflow();
    Tools::WriterLock lock(&root->m_disableLock, lockName);
    const int handle = handleAfterIncrement ? ++s_disableHandleCounter : s_disableHandleCounter++;
    (root->*list).emplace_back(handle, ids);
    return handle;
}

template <typename Id>
void IWorkflow::Restore(DisableList<Id> IWorkflow::*list, int handle, const char* lockName)
{
    IWorkflow* root = GetRootWorkflow();
    Tools::WriterLock lock(&root->m_disableLock, lockName);
    DisableList<Id>& entries = root->*list;
    auto found = std::find_if(entries.begin(), entries.end(), [handle](const auto& entry) {
        return entry.first == handle;
    });
    if (found != entries.end())
        entries.erase(found);
}

template <typename Id>
bool IWorkflow::Holds(DisableList<Id> IWorkflow::*list, const Id& id, const char* lockName)
{
    IWorkflow* root = GetRootWorkflow();
    Tools::WriterLock lock(&root->m_disableLock, lockName);
    const DisableList<Id>& entries = root->*list;
    return std::any_of(entries.begin(), entries.end(), [&id](const auto& entry) { return entry.second.count(id) > 0; });
}

int IWorkflow::DisableCommands(const CommandSet& commands)
{
    return Push(&IWorkflow::m_disabledCommands, commands, true, "IWorkflow::DisableCommands");
}

int IWorkflow::DisableCommands(const CommandID& command)
{
    return DisableCommands(CommandSet{command});
}

void IWorkflow::RestoreCommands(int handle)
{
    Restore(&IWorkflow::m_disabledCommands, handle, "IWorkflow::RestoreCommands");
}

int IWorkflow::DisableAllCommandsExcept(const CommandSet& commands)
{
    return Push(&IWorkflow::m_enabledCommandsOnly, commands, false, "IWorkflow::DisableAllCommandsExcept");
}

int IWorkflow::DisableAllCommandsExcept(const CommandID& command)
{
    return DisableAllCommandsExcept(CommandSet{command});
}

void IWorkflow::RestoreAllCommands(int handle)
{
    Restore(&IWorkflow::m_enabledCommandsOnly, handle, "IWorkflow::RestoreAllCommands");
}

bool IWorkflow::UnconditionalDisable(const CommandID& id)
{
    return Holds(&IWorkflow::m_disabledCommands, id, "IWorkflow::UnconditionalDisable");
}

bool IWorkflow::UnconditionalEnable(const CommandID& id)
{
    return Holds(&IWorkflow::m_enabledCommandsOnly, id, "IWorkflow::UnconditionalEnable");
}

// ---- selections ----

void IWorkflow::SubmitSelection(const SelectionSet& set, int item)
{
    if (IWorkflow* parent = GetParentWorkflow()) {
        parent->SubmitSelection(set, item);
        return;
    }
    SubmissionScope scope(GetLayoutDataContext(), "SubmitSelection", this, GetListenedDataContext());
    bool flag = false;
    if (SelectionTally(set, item, &flag) == 1)
        OnSubmitSelection(set, item);
}

int IWorkflow::SelectionTally(const SelectionSet& set, int item, bool* flag)
{
    VoteTally tally;
    for (IWorkflow* child : WalkChildren()) {
        tally.Count(child->CanDoSelectionBehavior(set, item, flag));
        tally.Count(child->SelectionTally(set, item, flag));
    }
    tally.Count(CanDoSelectionBehavior(set, item, flag));
    tally.Count(GetSelectionStateHook(set, item, flag));
    return tally.GetAnswer();
}

int IWorkflow::GetSelectionState(const SelectionSet& set, int item, bool* flag)
{
    if (IWorkflow* parent = GetParentWorkflow())
        return parent->GetSelectionState(set, item, flag);
    if (UnconditionalDisable(set))
        return 2;
    bool allowOnly = false;
    {
        Tools::ReaderLock lock(&m_disableLock, "IWorkflow::GetSelectionState");
        allowOnly = !m_enabledSelectionsOnly.empty();
    }
    if (!allowOnly)
        return SelectionTally(set, item, flag);
    return UnconditionalEnable(set) ? 1 : 2;
}

int IWorkflow::GetSelectionListState(const std::vector<SelectionRequest>& requests, bool* flag)
{
    if (IWorkflow* parent = GetParentWorkflow())
        return parent->GetSelectionListState(requests, flag);
    for (const SelectionRequest& request : requests) {
        if (!request.IsUnselect() && GetSelectionState(request.GetSet(), request.GetItem(), flag) == 2)
            return 2;
    }
    return 1;
}

void IWorkflow::ApplySelectionRequests(const std::vector<SelectionRequest>& requests)
{
    SelectionRequest::ApplyAll(requests, this);
}

int IWorkflow::DisableSelections(const SelectionSetSet& sets)
{
    return Push(&IWorkflow::m_disabledSelections, sets, false, "IWorkflow::DisableSelections");
}

int IWorkflow::DisableSelections(const SelectionSet& set)
{
    return DisableSelections(SelectionSetSet{set});
}

void IWorkflow::RestoreSelections(int handle)
{
    Restore(&IWorkflow::m_disabledSelections, handle, "IWorkflow::RestoreSelections");
}

int IWorkflow::DisableAllSelectionsExcept(const SelectionSetSet& sets)
{
    return Push(&IWorkflow::m_enabledSelectionsOnly, sets, false, "IWorkflow::DisableAllSelectionsExcept");
}

int IWorkflow::DisableAllSelectionsExcept(const SelectionSet& set)
{
    return DisableAllSelectionsExcept(SelectionSetSet{set});
}

void IWorkflow::RestoreAllSelections(int handle)
{
    Restore(&IWorkflow::m_enabledSelectionsOnly, handle, "IWorkflow::RestoreAllSelections");
}

bool IWorkflow::UnconditionalDisable(const SelectionSet& set)
{
    return Holds(&IWorkflow::m_disabledSelections, set, "IWorkflow::UnconditionalDisable");
}

bool IWorkflow::UnconditionalEnable(const SelectionSet& set)
{
    return Holds(&IWorkflow::m_enabledSelectionsOnly, set, "IWorkflow::UnconditionalEnable");
}

void IWorkflow::OnChangeNotify(const SelectionSet& set, unsigned flags)
{
    SelectionContext::OnChangeNotify(set, flags);
    for (IWorkflow* child : WalkChildren())
        child->OnChangeNotify(set, flags);
}

bool IWorkflow::OnValidateNotify(const SelectionSet& set, const Type::Selection& current, const std::set<int>& items)
{
    bool approved = SelectionContext::OnValidateNotify(set, current, items);
    for (IWorkflow* child : WalkChildren())
        approved = child->OnValidateNotify(set, current, items) && approved;
    return approved;
}

bool IWorkflow::IsAnyParentSelectionStateValid(const std::set<SelectionSet>& sets)
{
    for (IWorkflow* child : WalkChildren()) {
        if (!child->IsAnyParentSelectionStateValid(sets))
            return false;
    }
    return SelectionContext::IsAnyParentSelectionStateValid(sets);
}

}  // namespace Tessarin::Workflow
