#pragma once

#include "Tools/Box2D.h"
#include "Tools/ReaderWriter.h"
#include "Tools/Timer.h"
#include "Tools/Vector2D.h"
#include "Type/BaseID.h"
#include "Type/Result.h"
#include "UI/PivraLayout.h"
#include "Workflow/IDataAccess.h"
#include "Workflow/IDataSelectionAccess.h"
#include "Workflow/IJunction.h"
#include "Workflow/MenuInformation.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionRequest.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::UI {
class IControl;
class IWindow;
class Menu;
class ToolbarItems;
}  // namespace Tessarin::UI

namespace Tessarin::Workflow {

class DataContext;

// What a key means to the workflows once the window layer has read it: Enter and Escape, the focus moves of Tab,
// Shift+Tab and the arrow keys, and the three font-size steps.
enum KeyCommand : int {
    kKeyEnter = 0,
    kKeyEscape = 1,
    kKeyTab = 2,
    kKeyShiftTab = 3,
    kKeyNext = 4,
    kKeyPrevious = 5,
    kKeyDefaultFontSize = 6,
    kKeyLargerFont = 7,
    kKeySmallerFont = 8,
};

// The modifier flags of a shortcut; the four low bits are the keyboard's.
enum KeyModifier : int { kModifierControl = 1, kModifierShift = 2, kKeyboardModifiers = 0xF };

// The window a workflow shows its tutorial tips in: the library's tooltip, which is drawn with GL by a module
// above the workflows and becomes the tip window of every workflow once that module is linked in
// (GLUI/GLControls/TutorialTipTooltip.h). Until a maker is set no tip is shown.
class ITutorialTipWindow {
public:
    virtual ~ITutorialTipWindow() = default;
    virtual bool IsTipVisible() = 0;
    // The tooltip's own: text, screen point, text point size, the window the tip belongs to, margin, text
    // offset and hot rectangle.
    virtual void ShowTip(const std::string& text, const Tools::Vector2D<int>& position, float pointSize,
                         UI::IWindow* owner, int32_t margin, const Tools::Vector2D<int>& textOffset,
                         const Tools::Box2D<int>& hotRectangle) = 0;
    virtual void HideTip() = 0;
};

// The controller behind every screen: a selection context (the sets of its screen), a junction (its listeners)
// and a layout. Workflows form a tree by embedding; an embedded workflow's selection context forwards to its
// container, and commands, selections, their states and the disable sets are always handled at the root over the
// whole tree. A workflow does not own its embedded children, nor they it: destroying either side only unhooks
// the two.
//
// Votes: 0 no opinion, 1 enabled or allowed, 2 disabled or refused; the tree's answer is 2 when any workflow says
// 2, else 1 when any says 1, else 0. Only the answer 1 lets a menu, toolbar, key or dialog offer a command.
class IWorkflow : public SelectionContext, public IJunction, public UI::PivraLayout {
public:
    using CommandSet = std::set<Type::CommandID>;
    using SelectionSetSet = std::set<Type::SelectionSet>;

    // A short text that pops up below the pointer once the user has paused with it over the tip's window, while
    // the screen is in the state the tip is about. Every condition whose identifier is empty is not tested; so is a text or item-count
    // condition without its data source. Whoever sets a condition's identifier sets its threshold with it.
    struct TutorialTip {
        // Not owned; a tip without a window is never shown.
        UI::IWindow* m_window = nullptr;
        // Fractions of the window's client width and height the screen meant the tip for; the tip itself shows
        // at the pointer, which is over the window.
        Tools::Vector2D<float> m_anchor{0.33f, 0.66f};
        int m_idleSeconds = 2;
        std::string m_text;
        // Shown while its show count is at most this.
        int m_maxShowCount = 10;
        IDataAccess<std::string>* m_dataAccess = nullptr;
        IDataSelectionAccess<std::string>* m_selectionAccess = nullptr;
        Type::BaseID m_textEqualDatum;
        std::string m_textEqualValue;
        Type::BaseID m_textDifferDatum;
        std::string m_textDifferValue;
        Type::SelectionSet m_selectionInSet;
        std::set<int> m_selectionInItems;
        Type::SelectionSet m_selectionNotInSet;
        std::set<int> m_selectionNotInItems;
        Type::SelectionSet m_moreSelectedSet;
        int m_moreSelectedThan = 0;
        Type::SelectionSet m_fewerSelectedSet;
        int m_fewerSelectedThan = 0;
        Type::SelectionSet m_moreItemsSet;
        int m_moreItemsThan = 0;
        Type::SelectionSet m_fewerItemsSet;
        int m_fewerItemsThan = 0;
        // Must not be disabled.
        Type::CommandID m_enabledCommand;
    };

    struct TutorialTipEntry {
        TutorialTip tip;
        int id = 0;
        int showCount = 0;
    };

    // Wakes the root of a tree with tips every 500 ms on the thread of the message loop.
    class TutorialTipTimer : public Tools::Timer {
    public:
        static constexpr uint32_t kPeriodMilliseconds = 500;
        // No tip is shown within this time after the last mouse or keyboard input.
        static constexpr uint32_t kQuietMilliseconds = 1000;

        TutorialTipTimer();
        ~TutorialTipTimer() override;
        void SetOwner(IWorkflow* owner) { m_owner = owner; }
        void OnTimer() override;

    private:
        IWorkflow* m_owner = nullptr;
    };

    using TutorialTipWindowMaker = std::function<std::unique_ptr<ITutorialTipWindow>()>;

    IWorkflow();
    IWorkflow(const IWorkflow&) = delete;
    IWorkflow& operator=(const IWorkflow&) = delete;
    ~IWorkflow() override;

    // As a context a workflow is its selection context; its layout is reached as the Specification2D it is.
    using SelectionContext::AddException;
    using SelectionContext::BeginUpdateConsolidation;
    using SelectionContext::EndUpdateConsolidation;
    using SelectionContext::GetContainer;
    using SelectionContext::IsConsolidating;
    using SelectionContext::UpdateListeners;

    // ---- the workflow's own virtual operations, in the order of their table ----
    virtual UI::Menu* GetMenu();
    virtual UI::ToolbarItems* GetToolbar();
    // Builds the layout's configurations in the host window.
    virtual bool BuildLayout(UI::IWindow* host) = 0;
    // Modifier flags as KeyModifier, the key as its virtual-key code; 1 when handled. Control alone with S, X, C,
    // V, Y and Z submits the standard save, clipboard, redo and undo commands when they are enabled.
    virtual int OnKeyboardShortcut(int modifiers, int keyCode);
    // Every key command offered to the workflow arrives here; 1 when handled. Only a root serves the font-size
    // kinds: it steps its font scale by one point of the default sizes, down to three points below normal.
    virtual int OnFontSizeCommand(int kind);
    virtual bool GetSelectionMenuInformation(const Type::SelectionSet& set, int item, MenuInformation& information);
    // The texts of the seventeen standard File, Edit and Help commands; false, with the record untouched, for
    // any other. An override answers its own commands and calls this for the rest.
    virtual bool GetCommandMenuInformation(const Type::CommandID& id, MenuInformation& information);
    virtual DataContext* GetDataContext();
    virtual int GetCommandStateHook(const Type::CommandID& id);
    virtual void OnBeforeCommand(const Type::CommandID& id);
    virtual void OnCommand(const Type::CommandID& id);
    virtual void OnAfterCommand(const Type::CommandID& id);
    // The flag is the caller's; a vote may set it for the caller to read.
    virtual int GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* flag);
    // The root toggles the item; an embedded workflow does nothing.
    virtual void ApplySelection(const Type::SelectionSet& set, int item);
    virtual bool CanClose();
    // Directions and answers as Pivra::IWidgetBase's. For next and previous the children come before the own
    // layout, for first and last the own layout is asked before and after them.
    virtual int MoveFocus(int direction);
    // Among the regions of the active configuration in tab order: 1 while hidden or when nothing took the focus, 2
    // without a configuration or when the focus left the last region.
    virtual int MoveFocusInLayout(int direction);
    virtual bool HasFocus();
    virtual bool HasFocusInLayout();
    // Gives the scale to every widget of every configuration of the own layout and lays it out again.
    virtual void SetFontScale(float scale);
    // Whether a behaviour of the selection context can do the pick.
    virtual bool CanDoSelectionBehavior(const Type::SelectionSet& set, int item, bool* flag);
    // ApplySelection here, then every child in order of embedding.
    virtual void OnSubmitSelection(const Type::SelectionSet& set, int item);
    // Shows at most one due tip of this workflow, never while its tip window shows one.
    virtual void ShowTutorialTips();

    // ---- tutorial tips: each workflow keeps its own; ids come from one counter of the program, from 1 ----
    // Starts the root's timer when it is not running yet.
    int AddTutorialTip(const TutorialTip& tip);
    void RemoveTutorialTip(int id);
    int GetTutorialTipCount() const { return static_cast<int>(m_tutorialTips.size()); }
    // False, with the output untouched, for an id without entry.
    bool GetTutorialTip(int id, TutorialTip& tip) const;
    void ResetTutorialTip(int id);
    // Every embedded workflow's tree, in order of embedding, then this workflow's ShowTutorialTips.
    void ShowTutorialTipsInTree();
    // A shown tip whose window is no longer on the screen (its screen changed, it was hidden) is hidden, in
    // every workflow of the tree; the timer does this on each tick, input or not.
    void HideTutorialTipsOfHiddenWindowsInTree();
    // Whether the entry may show now, its conditions asked of the workflow whose tips are shown.
    bool IsTutorialTipDue(const TutorialTipEntry& entry, IWorkflow* workflow);
    TutorialTipTimer& GetTutorialTipTimer() { return m_tutorialTipTimer; }
    // Null until the first tip is shown.
    ITutorialTipWindow* GetTutorialTipWindow() const { return m_tutorialTipWindow.get(); }
    // Answers the maker in use before.
    static TutorialTipWindowMaker SetTutorialTipWindowMaker(TutorialTipWindowMaker maker);

    // ---- tree and embedding ----
    Type::Result Embed(IWorkflow* child, int position = -1);
    Type::Result Embed(IJunction* element, int position = -1);
    // Also takes the child out of this container, so that it never forwards to a parent that may be gone.
    void Remove(IWorkflow* child);
    void SetContainer(SelectionContext* container);
    IWorkflow* GetParentWorkflow() const;
    IWorkflow* GetRootWorkflow();
    std::vector<IWorkflow*> GetChildren() const;

    // The controls whose bindings name this workflow. Their updates run on their listeners' own threads and ask
    // the workflow for values and states: the workflow's destruction lets no further update reach them and waits
    // for those under way. Deleting a workflow does so before any destructor runs (an update calls the
    // workflow's virtual operations); a workflow held by value is closed by its destructor, and an owner whose
    // screen's parts serve such updates calls CloseBoundControlUpdates before those parts go.
    void operator delete(IWorkflow* workflow, std::destroying_delete_t);
    void AddBoundControl(UI::IControl* control);
    void RemoveBoundControl(UI::IControl* control);
    void CloseBoundControlUpdates();

    // The first data context depth first, this workflow's own before its children's.
    DataContext* FindDataContext();
    // The undo history of the first data context of the root's tree.
    Zephrin::Script* GetScript() override;
    bool Disconnect() override;

    // ---- layout ----
    // Builds the layout inside one batch of window moves of the calling thread.
    bool UpdateLayout(UI::IWindow* host);
    void OnSetRectangle(const Tools::Box2D<int>& rectangle) override;
    // A child is never shown inside a hidden parent; a workflow without configurations shows or hides its
    // children with itself.
    bool OnShow(bool show) override;
    int32_t OnMoveFocus(int32_t direction) override;
    bool OnHasFocus() override;
    void OnFontScale(float scale) override;

    // ---- keys ----
    // Climbs to the root, which offers the shortcut to the tree, the deepest workflows first.
    void DispatchKeyboardShortcut(int modifiers, int keyCode);
    // The children in order of embedding, each with its subtree, then OnKeyboardShortcut; the first 1 ends it.
    int OfferKeyboardShortcut(int modifiers, int keyCode);
    // Climbs to the root. There, while its layout is shown, Tab and the arrows move the focus and are never
    // offered; every other kind goes to DispatchKeyCommand.
    int HandleKeyCommand(int kind);
    // The children in order of embedding, then OnFontSizeCommand when the own layout is shown; the first 1 ends it.
    int DispatchKeyCommand(int kind);

    // ---- menu information ----
    // Asked over the whole tree from the root, children before their parent; the first answer wins. Without one,
    // a font-size command gets the layout's texts, and any other command false.
    bool GetMenuInformation(const Type::CommandID& id, MenuInformation& information);
    bool GetMenuInformation(const Type::SelectionSet& set, int item, MenuInformation& information);

    // ---- closing ----
    // Every child in order, depth first, until one refuses; then, when all agreed, the own CanClose.
    bool CanCloseAll();

    // ---- undo of the layout ----
    using SelectionContext::OnOperation;
    // The selection context's operations first; what it does not take goes to the layout.
    Type::Result OnOperation(SelectionContext* selection, int type, const OperationInformation& operation) override;

    // ---- commands ----
    // Runs at the root inside one undo action "SubmitCommand" and one consolidation scope, in three passes over
    // the tree (before, on, after), each with a workflow's children ahead of the workflow.
    void SubmitCommand(const Type::CommandID& id);
    int GetCommandState(const Type::CommandID& id);
    int DisableCommands(const CommandSet& commands);
    int DisableCommands(const Type::CommandID& command);
    void RestoreCommands(int handle);
    int DisableAllCommandsExcept(const CommandSet& commands);
    int DisableAllCommandsExcept(const Type::CommandID& command);
    void RestoreAllCommands(int handle);
    bool UnconditionalDisable(const Type::CommandID& id);
    bool UnconditionalEnable(const Type::CommandID& id);

    // ---- selections ----
    // Applies the pick at the root when the tree's tally is exactly 1; the disable sets are not consulted here.
    void SubmitSelection(const Type::SelectionSet& set, int item);
    int GetSelectionState(const Type::SelectionSet& set, int item, bool* flag);
    // 2 when any request other than an unselect is refused, else 1.
    int GetSelectionListState(const std::vector<SelectionRequest>& requests, bool* flag);
    // Applies every request to this workflow in list order, without any state check.
    void ApplySelectionRequests(const std::vector<SelectionRequest>& requests);
    int DisableSelections(const SelectionSetSet& sets);
    int DisableSelections(const Type::SelectionSet& set);
    void RestoreSelections(int handle);
    int DisableAllSelectionsExcept(const SelectionSetSet& sets);
    int DisableAllSelectionsExcept(const Type::SelectionSet& set);
    void RestoreAllSelections(int handle);
    bool UnconditionalDisable(const Type::SelectionSet& set);
    bool UnconditionalEnable(const Type::SelectionSet& set);

    void OnChangeNotify(const Type::SelectionSet& set, unsigned flags) override;
    // Every child is asked, also after a refusal.
    bool OnValidateNotify(const Type::SelectionSet& set, const Type::Selection& current,
                          const std::set<int>& items) override;
    // False when a child's test fails; otherwise the selection context's.
    bool IsAnyParentSelectionStateValid(const std::set<Type::SelectionSet>& sets) override;

    // The behaviour of that class as a T; false and null when it is missing or of another kind.
    template <typename T>
    bool GetBehaviorAs(const Type::BaseID& classID, T*& behavior)
    {
        behavior = dynamic_cast<T*>(GetBehavior(classID));
        return behavior != nullptr;
    }

private:
    template <typename Id>
    using DisableList = std::vector<std::pair<int, std::set<Id>>>;

    enum class Pass { Before, On, After };

    // The children as they were when a walk of them began, the walk counted while it lasts. Any thread walks the
    // tree (a control's update asks for command states on its listener's thread) while the main thread embeds and
    // removes children: a child taken out is not let go until the walks of other threads that may still call it
    // have ended (ForgetChild).
    class ChildrenWalk {
    public:
        explicit ChildrenWalk(const IWorkflow& parent);
        ~ChildrenWalk();
        ChildrenWalk(const ChildrenWalk&) = delete;
        ChildrenWalk& operator=(const ChildrenWalk&) = delete;
        std::vector<IWorkflow*>::const_iterator begin() const { return m_children.begin(); }
        std::vector<IWorkflow*>::const_iterator end() const { return m_children.end(); }
        size_t size() const { return m_children.size(); }
        IWorkflow* operator[](size_t index) const { return m_children[index]; }

    private:
        const IWorkflow& m_parent;
        uint64_t m_ticket;
        std::vector<IWorkflow*> m_children;
    };
    ChildrenWalk WalkChildren() const { return ChildrenWalk(*this); }
    // Takes the child out of the list, then waits, serving the threads that wait for this one, until the walks
    // that other threads began before are over.
    void ForgetChild(IWorkflow* child);

    void RunPass(Pass pass, const Type::CommandID& id);
    // Children first, depth first, then this workflow; true at the first workflow the question answers true for.
    template <typename Ask>
    bool AskTree(const Ask& ask);
    int CommandTally(const Type::CommandID& id);
    int SelectionTally(const Type::SelectionSet& set, int item, bool* flag);
    // The layout's data context and the data context the junction listens to, for the scopes of a submission.
    DataContext* GetLayoutDataContext();
    DataContext* GetListenedDataContext();

    template <typename Id>
    int Push(DisableList<Id> IWorkflow::*list, const std::set<Id>& ids, bool handleAfterIncrement,
             const char* lockName);
    template <typename Id>
    void Restore(DisableList<Id> IWorkflow::*list, int handle, const char* lockName);
    template <typename Id>
    bool Holds(DisableList<Id> IWorkflow::*list, const Id& id, const char* lockName);

    // The root's timer serves the tips of its whole tree: started here unless it runs already.
    void StartRootTutorialTipTimer();

    static std::atomic<int> s_disableHandleCounter;
    static std::atomic<int> s_tutorialTipCounter;

    bool m_showing = false;
    mutable std::mutex m_childrenMutex;
    std::vector<IWorkflow*> m_children;
    // Guarded by m_childrenMutex: the walks under way, by their ticket (in the order they began) and thread.
    mutable uint64_t m_nextWalkTicket = 0;
    mutable std::map<uint64_t, uint32_t> m_walks;
    // Recursive: serving the waiting threads while closing may destroy a bound control on this thread.
    std::recursive_mutex m_boundControlsMutex;
    std::set<UI::IControl*> m_boundControls;
    Tools::ReaderWriter m_disableLock{4};
    DisableList<Type::CommandID> m_disabledCommands;
    DisableList<Type::CommandID> m_enabledCommandsOnly;
    DisableList<Type::SelectionSet> m_disabledSelections;
    DisableList<Type::SelectionSet> m_enabledSelectionsOnly;
    std::map<int, TutorialTipEntry> m_tutorialTips;
    TutorialTipTimer m_tutorialTipTimer;
    std::unique_ptr<ITutorialTipWindow> m_tutorialTipWindow;
    // The entry whose tip the tip window shows or showed last.
    int m_shownTutorialTip = 0;
};

// A tally of votes: 2 when any 2 was counted, else 1 when any 1, else 0; other values count for nothing.
class VoteTally {
public:
    void Count(int vote);
    void Count(bool allowed) { Count(allowed ? 1 : 0); }
    int GetAnswer() const;

private:
    int m_counts[3] = {0, 0, 0};
};

}  // namespace Tessarin::Workflow
