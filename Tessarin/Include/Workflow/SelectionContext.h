#pragma once

#include "Tools/Mutex.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/WorkerThread.h"
#include "Type/IDefaultSelectionTarget.h"
#include "Workflow/Context.h"
#include "Workflow/SelectionContextSnapshot.h"
#include "Workflow/SelectionContextState.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tessarin::Zephrin {
class Script;
}

namespace Tessarin::Workflow {

class Behavior;
class OperationInformation;

// The named selection sets of a screen or view. Every set is also a connection point: listeners attach to it and
// hear each change with flags 1 (hover), 2 (focus) and 4 (selection). A contained selection context works on the
// sets of its container. Hooks (OnValidate, OnBeforeChange, OnChange, OnAfterChange) are for derived classes;
// OnChange and OnAfterChange run once per set at the end of the changing thread's outermost consolidation scope.
class SelectionContext : public Context, public SelectionContextState, public Type::IDefaultSelectionTarget {
public:
    static constexpr unsigned kHover = 1;
    static constexpr unsigned kFocus = 2;
    static constexpr unsigned kSelection = 4;

    // One reaction to a change, held for the changing thread until its outermost scope ends: the hooks of a
    // context or the OnChange of a behaviour.
    struct OnChangeConsolidationHelper {
        uint32_t time = 0;
        bool suspended = false;
        Behavior* targetBehavior = nullptr;
        SelectionContext* targetContext = nullptr;
        Type::SelectionSet set;
        int flags = 0;

        OnChangeConsolidationHelper(SelectionContext* target, const Type::SelectionSet& set, int flags, uint32_t time);
        OnChangeConsolidationHelper(Behavior* target, const Type::SelectionSet& set, int flags, uint32_t time);
        bool operator<(const OnChangeConsolidationHelper& other) const;
        bool IsSameTarget(const OnChangeConsolidationHelper& other) const;
        void Execute() const;
    };

    // A worker for change records that the context makes and stops with itself and never starts: every record
    // runs on the thread that ends the consolidation scope, or at once on the changing thread.
    class OnChangeThread : public Tools::WorkerThread<OnChangeConsolidationHelper> {
    public:
        OnChangeThread() : Tools::WorkerThread<OnChangeConsolidationHelper>("SelectionContext::OnChangeThread") {}
        ~OnChangeThread() override = default;
        void OnWork(void* data, OnChangeConsolidationHelper& record) override;
    };

    // Records an undoable step around one selection operation when the outermost context tracks the set and has
    // an undo history: the selections before it and after it.
    class ScriptRecorder {
    public:
        ScriptRecorder(SelectionContext* context, const std::string& actionName, const Type::SelectionSet& set);
        ~ScriptRecorder();
        ScriptRecorder(const ScriptRecorder&) = delete;
        ScriptRecorder& operator=(const ScriptRecorder&) = delete;

        bool Check(bool changed);
        Type::Result Check(const Type::Result& result);

    private:
        bool IsRecording() const { return m_tracking && m_root != nullptr && m_script != nullptr; }
        void AddRecord(int commandID);

        Zephrin::Script* m_script = nullptr;
        SelectionContext* m_root = nullptr;
        bool m_tracking = false;
    };

    // The companion sets of one leading set, and for each item of the leading set the companions as they were
    // when that item stopped being the current one.
    struct PersistentContext {
        std::map<int, SelectionContextSnapshot> snapshots;
        std::set<Type::SelectionSet> persistedSets;
    };

    SelectionContext();
    SelectionContext(const SelectionContext& other);
    SelectionContext& operator=(const SelectionContext& other);
    ~SelectionContext() override;

    // Consolidation also runs the held change records at the end of the outermost scope.
    void BeginUpdateConsolidation() override;
    Type::Result EndUpdateConsolidation() override;
    void AddException(const Type::BaseID& id) override;
    bool IsConsolidating(const Type::BaseID& id) override;
    bool IsConsolidating() override;

    virtual Type::Result CreateSelectionSet(const Type::SelectionSet& set, bool single,
                                            const std::set<Type::SelectionSet>& parents, int defaultItem,
                                            bool hoverSingle, bool focusSingle);
    virtual Type::Result CreateSelectionSet(const Type::SelectionSet& set, bool single,
                                            const Type::SelectionSet& parent, int defaultItem, bool hoverSingle,
                                            bool focusSingle);
    virtual Type::Result CreateSelectionSet(const Type::SelectionSet& set, bool single, int defaultItem,
                                            bool hoverSingle, bool focusSingle);
    virtual bool HasSelectionSet(const Type::SelectionSet& set);
    // Whether this context itself holds the set (not merely a connection point of that name).
    bool HasSelectionRecord(const Type::SelectionSet& set);
    virtual Type::Result SetSelectionSetRange(const Type::SelectionSet& set, int minimum, int maximum);
    virtual Type::Result DeleteSelectionSet(const Type::SelectionSet& set);

    // Core forms: flags name the parts that change.
    virtual Type::Result Select(unsigned flags, const Type::SelectionSet& set, const std::set<int>& items,
                                bool validate);
    virtual Type::Result Select(unsigned flags, const Type::SelectionSet& set, int item, bool validate);
    virtual Type::Result UnSelect(unsigned flags, const Type::SelectionSet& set, const std::set<int>& items);
    virtual Type::Result UnSelect(unsigned flags, const Type::SelectionSet& set, int minimum, int maximum);
    virtual Type::Result UnSelect(unsigned flags, const Type::SelectionSet& set, int item);
    virtual Type::Result UnSelectAll(unsigned flags, const Type::SelectionSet& set);
    virtual Type::Result UnSelectAllExcept(unsigned flags, const Type::SelectionSet& set, int item);
    virtual Type::Result ToggleSelection(unsigned flags, const Type::SelectionSet& set, int item);

    // Forms on the main selection.
    virtual Type::Result Select(const Type::SelectionSet& set, int item, bool validate);
    virtual Type::Result Select(const Type::SelectionSet& set, const std::set<int>& items, bool validate);
    virtual Type::Result UnSelect(const Type::SelectionSet& set, int minimum, int maximum, bool alsoHover,
                                  bool alsoFocus);
    virtual Type::Result UnSelect(const Type::SelectionSet& set, int item, bool alsoHover = false,
                                  bool alsoFocus = false);
    virtual Type::Result UnSelect(const Type::SelectionSet& set, const std::set<int>& items, bool alsoHover = false,
                                  bool alsoFocus = false);
    virtual Type::Result UnSelectAll(const Type::SelectionSet& set, bool alsoHover = false, bool alsoFocus = false);
    virtual Type::Result UnSelectAllExcept(const Type::SelectionSet& set, int item, bool alsoHover = false,
                                           bool alsoFocus = false);
    virtual Type::Result ToggleSelection(const Type::SelectionSet& set, int item);

    virtual Type::Result SelectFocus(const Type::SelectionSet& set, int item);
    virtual Type::Result SelectFocus(const Type::SelectionSet& set, const std::set<int>& items);
    virtual Type::Result UnSelectFocus(const Type::SelectionSet& set, int item);
    virtual Type::Result UnSelectFocus(const Type::SelectionSet& set, const std::set<int>& items);
    virtual Type::Result UnSelectAllFocus(const Type::SelectionSet& set);
    virtual Type::Result UnSelectAllFocusExcept(const Type::SelectionSet& set, int item);
    virtual Type::Result ToggleFocus(const Type::SelectionSet& set, int item);

    virtual Type::Result SelectHover(const Type::SelectionSet& set, int item);
    virtual Type::Result SelectHover(const Type::SelectionSet& set, const std::set<int>& items);
    virtual Type::Result UnSelectHover(const Type::SelectionSet& set, int item);
    virtual Type::Result UnSelectHover(const Type::SelectionSet& set, const std::set<int>& items);
    virtual Type::Result UnSelectAllHover(const Type::SelectionSet& set);
    virtual Type::Result UnSelectAllHoverExcept(const Type::SelectionSet& set, int item);
    virtual Type::Result ToggleHover(const Type::SelectionSet& set, int item);

    virtual Type::Result SelectHoverItems(const Type::SelectionSet& set, bool clearFirst);
    virtual Type::Result ToggleHoverItems(const Type::SelectionSet& set);

    // Creates the set here as the source has it and copies its selections, without announcing anything.
    virtual Type::Result CopyState(SelectionContextState& source, const Type::SelectionSet& set);
    virtual Type::Result UpdateListeners(unsigned flags);
    virtual Type::Result UpdateListeners(const Type::SelectionSet& set, unsigned flags);
    // The listeners a change of the set (of every set) with these flags would reach, to the developer trace.
    void TraceUpdateListeners(const Type::SelectionSet& set, int flags) { Context::TraceUpdateListeners(set, flags); }
    void TraceUpdateListeners(int flags) { Context::TraceUpdateListeners(flags); }

    // Behaviours are not owned; each class of behaviour is registered once.
    virtual Type::Result AddBehavior(Context* owner, Behavior* behavior);
    virtual Type::Result AttachBehavior(Behavior* behavior);
    virtual Behavior* GetBehavior(const Type::BaseID& classID);

    virtual void TrackSelectionSetWithScript(const Type::SelectionSet& set);
    virtual bool IsTrackingSelectionSetWithScript(const Type::SelectionSet& set);
    // The undo history; a plain selection context has none.
    virtual Zephrin::Script* GetScript();
    virtual Type::Result OnOperation(int type, OperationInformation& info);
    // Companions of a leading set get back, whenever an item of the leading set becomes current again, the
    // selections they had when it was current before.
    virtual void PersistSelection(const Type::SelectionSet& set, const Type::SelectionSet& companion);
    virtual void UnPersistSelection(const Type::SelectionSet& set, const Type::SelectionSet& companion);
    virtual void ClearPersistedSelection(const Type::SelectionSet& set, int item);

    // The saved default selections of the settings stores land here: a set this context holds, an item selected
    // with validation as the user's pick would be, a window unselected in all three parts.
    bool HasDefaultSelectionSet(const Type::SelectionSet& set) override;
    void SelectDefaultItem(const Type::SelectionSet& set, int32_t item) override;
    void UnSelectDefaultItems(const Type::SelectionSet& set, int32_t first, int32_t last) override;

    // Hooks of derived classes.
    virtual bool OnValidate(const Type::SelectionSet& set, const Type::Selection& current,
                            const std::set<int>& items);
    virtual void OnBeforeChange(const Type::SelectionSet& set, unsigned flags);
    virtual void OnChange(const Type::SelectionSet& set, unsigned flags);
    virtual void OnAfterChange(const Type::SelectionSet& set, unsigned flags);

    // The change pipeline.
    virtual void OnBeforeChangeInternal(const Type::SelectionSet& set, unsigned flags);
    virtual void OnChangeInternal(const Type::SelectionSet& set, bool selectionChanged, unsigned flags);
    virtual void OnAfterChangeInternal(const Type::SelectionSet& set, unsigned flags);
    virtual void OnBeforeChangeNotify(const Type::SelectionSet& set, unsigned flags);
    virtual void OnChangeNotify(const Type::SelectionSet& set, unsigned flags);
    virtual void OnAfterChangeNotify(const Type::SelectionSet& set, unsigned flags);
    virtual bool OnValidateNotify(const Type::SelectionSet& set, const Type::Selection& current,
                                  const std::set<int>& items);
    virtual void OnClobberDependencies(const Type::SelectionSet& set);

    // The records of one thread, taken in record order, merged to one per target and set and put in the order
    // they run: by time, context records before behaviour records of equal time.
    static void MergeHeld(std::vector<OnChangeConsolidationHelper>& records);

    void ConsolidateOnChange(SelectionContext* target, const Type::SelectionSet& set, int flags);
    void ConsolidateOnChange(Behavior* target, const Type::SelectionSet& set, int flags);

    // Locked queries that follow the container.
    Type::Result GetSelectionSetRange(const Type::SelectionSet& set, int& minimum, int& maximum) override;
    Type::Result IsSelected(const Type::SelectionSet& set, int item) override;
    Type::Result IsInFocus(const Type::SelectionSet& set, int item) override;
    Type::Result IsHovering(const Type::SelectionSet& set, int item) override;
    Type::Result GetSelection(const Type::SelectionSet& set, int* item) override;
    Type::Result GetSelection(const Type::SelectionSet& set, Type::Selection& selection) override;
    int GetSelection(const Type::SelectionSet& set) override;
    Type::Result GetFocusSelection(const Type::SelectionSet& set, int* item) override;
    Type::Result GetFocusSelection(const Type::SelectionSet& set, Type::SelectionBase& selection) override;
    int GetFocusSelection(const Type::SelectionSet& set) override;
    Type::Result GetHoverSelection(const Type::SelectionSet& set, int* item) override;
    Type::Result GetHoverSelection(const Type::SelectionSet& set, Type::SelectionBase& selection) override;
    int GetHoverSelection(const Type::SelectionSet& set) override;
    int GetNumberOfSelectedItems(const Type::SelectionSet& set) override;
    bool IsParentSelectionStateValid(const Type::SelectionSet& set) override;
    bool IsSingleSelection(const Type::SelectionSet& set) override;
    int GetDefaultSelection(const Type::SelectionSet& set) override;

    void Snapshot(SelectionContextSnapshot& snapshot);
    // Writes the flagged parts of every set of the source that this context has and announces those that changed.
    void RestoreFrom(SelectionContextState& source, int flags);
    // Joins a container (or leaves it with null) and creates there the sets and tracked ids it lacks. A context
    // that leaves its container keeps the selections its sets had there.
    void SetContainer(SelectionContext* container);
    SelectionContext* GetSelectionContainer() const;

protected:
    // The selection container, held for one call handed up to it (see Context::ContainerCall).
    using SelectionContainerCall = ContainerCall<SelectionContext>;

public:
    SelectionContext* GetOutermostSelectionContext();
    // Drops a behaviour that is being destroyed from the registrations and from the change records held here.
    void ForgetBehavior(Behavior* behavior);

protected:
    // While contained, the container holds the selections and this context's own records stand still: they take
    // the container's again.
    void KeepSelectionsOf(SelectionContext& container);
    // The behaviours in the order added, copied under their lock taken with the label.
    std::vector<Behavior*> CopyBehaviors(const char* label);

private:
    using Change = std::function<bool(SelectionData& data)>;
    using PartChange = std::function<bool(Type::SelectionBase& part)>;

    using Forward = std::function<Type::Result(SelectionContext& container)>;
    // Whether the approval of a change is to be asked, given the set's current selection.
    using NeedsApproval = std::function<bool(const Type::Selection& current)>;

    struct CoreCall {
        unsigned flags;
        const char* function;
        const char* label;
        const char* missingText;
    };

    // The course of every core form: consolidation scope, invalid id, container, preparation, the change of the
    // flagged parts under the lock and the announcement.
    Type::Result RunCore(const CoreCall& call, const Type::SelectionSet& set, bool checkInvalid, const Forward& forward,
                         const PartChange& change);
    // The same with approval asked first on a copy of the set's selection taken under a first lock.
    Type::Result RunValidated(const CoreCall& call, const Type::SelectionSet& set, const std::set<int>& items,
                              const char* firstLabel, const NeedsApproval& needsApproval, bool checkInvalid,
                              const Forward& forward, const PartChange& change);
    Type::Result RunHoverItems(const Type::SelectionSet& set, const char* function, const char* label,
                               const Forward& forward, const Change& change);
    Type::Result ChangeParts(const CoreCall& call, const Type::SelectionSet& set, const PartChange& change,
                             bool& changed);
    Type::Result Finish(const Type::SelectionSet& set, unsigned flags, bool changed);
    std::set<SelectionContext*> CopyChildren(const char* label);
    // Nulls the targets of records held or being executed here that name a context or behaviour going away.
    void ForgetTarget(SelectionContext* context, Behavior* behavior);
    void ExecuteHeld(std::vector<OnChangeConsolidationHelper>& records);
    void LeaveBehaviors();
    template <typename Target>
    void ConsolidateFor(Target* target, const Type::SelectionSet& set, int flags);
    void Consolidate(const OnChangeConsolidationHelper& record);
    void SavePersisted(const Type::SelectionSet& set);
    void RestorePersisted(const Type::SelectionSet& set);
    Type::Result Recorded(const char* action, const Type::SelectionSet& set,
                          const std::function<Type::Result()>& operation);

    mutable Tools::ProtectWithMutex<std::set<Type::SelectionSet>> m_trackedSets;
    Tools::ProtectWithMutex<std::map<Type::SelectionSet, PersistentContext>> m_persistedSelections;
    mutable Tools::Mutex m_selectionMutex;
    // The behaviours in the order added, and by class name; both under the vector's lock.
    mutable Tools::ProtectWithMutex<std::vector<Behavior*>> m_behaviors;
    std::map<std::string, Behavior*> m_behaviorsByClass;
    // The threads inside OnValidateNotify: a validation is not asked again on its own thread, but is on another.
    Tools::ProtectWithMutex<std::set<uint32_t>> m_validating;
    // Records held per thread, and the batches of records that threads are executing now; both under this lock.
    Tools::ProtectWithMutex<std::map<uint32_t, std::set<OnChangeConsolidationHelper>>> m_consolidatedChanges;
    std::vector<std::vector<OnChangeConsolidationHelper>*> m_executing;
    Tools::SafeThreadDestroy<OnChangeThread> m_changeThread;
};

}  // namespace Tessarin::Workflow
