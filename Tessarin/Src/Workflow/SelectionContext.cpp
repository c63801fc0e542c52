/*
 * Holds named selection sets, each with a main, a hover and a focus part, and takes selection
 * calls through one course: before-change calls, an optional veto, the edit under
 * m_selectionMutex, then the announcements. A context inside a container passes these calls up, so
 * the outermost context makes the edit and leads its children through the announcements. OnChange
 * calls are gathered per thread while an update consolidation is open and run when its outermost
 * scope ends. Main-selection forms also record snapshots for undo, and companion sets can be saved
 * and restored per current item.
 */
#include "Workflow/SelectionContext.h"

#include "Tools/Clock.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/ThreadIdentity.h"
#include "Workflow/Behavior.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Zephrin/Script.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace Tessarin::Workflow {

using Type::FatalError;
using Type::Result;
using Type::Selection;
using Type::SelectionBase;
using Type::SelectionSet;
using Type::True;
using Type::Warning;

namespace {

const char* const kSelectionClass = "Workflow::SelectionContext";
const char* const kNotYetCreated = "Selection set [%s] is not yet created\r\n";
const char* const kNotCreated = "Selection set [%s] has not been created.\r\n";
const char* const kCouldNotCreate = "Could not create selection set [%s]\r\n";

// The format must hold one %s, which takes the set's name. A missing or uncreatable set is
// reported as a fatal error with code -4, unlike a veto, which is a warning with code -2.
Result Failure(const char* function, const char* format, const SelectionSet& set)
{
    return FatalError().Set(kSelectionClass, function, Tools::FormatToString(format, set.GetName().c_str()), -4);
}

Result Invalid(const char* function)
{
    return FatalError().Set(kSelectionClass, function, "Selection set is invalid", -4);
}

// A refusal by a validator is reported as a warning, so a caller can tell it from a missing set or
// from False, which means nothing changed.
Result Vetoed(const char* function)
{
    return Warning().Set(kSelectionClass, function, "OnValidateNotify() cancelled the selection state update.", -2);
}

// The items come out in ascending order and without duplicates, as the std::set held them.
std::vector<int32_t> ToVector(const std::set<int>& items)
{
    return std::vector<int32_t>(items.begin(), items.end());
}

// Suspends an undo history for one scope, so that what runs inside records nothing.
class SuspendedScript {
public:
    // The script is kept just when it is to be suspended, so the destructor pops exactly what was
    // pushed here. A null script is accepted and does nothing.
    SuspendedScript(Zephrin::Script* script, bool suspend) : m_script(suspend ? script : nullptr)
    {
        if (m_script != nullptr)
            m_script->PushActive();
    }
    ~SuspendedScript()
    {
        if (m_script != nullptr)
            m_script->PopActive();
    }
    // A copy would pop the same script a second time, so copying is ruled out.
    SuspendedScript(const SuspendedScript&) = delete;
    SuspendedScript& operator=(const SuspendedScript&) = delete;

private:
    Zephrin::Script* m_script;
};

}  // namespace

// ---- change records ----

SelectionContext::OnChangeConsolidationHelper::OnChangeConsolidationHelper(SelectionContext* target,
                                                                           const SelectionSet& changedSet,
                                                                           int changeFlags, uint32_t madeAt)
    : time(madeAt), targetContext(target), set(changedSet), flags(changeFlags)
{
    Zephrin::Script* script = target != nullptr ? target->GetScript() : nullptr;
    // Whether the history is suspended is noted when the change happens. The record may run much
    // later, after the suspension has ended, and Execute then brings it back for the call.
    suspended = script != nullptr && script->IsSuspended();
}

SelectionContext::OnChangeConsolidationHelper::OnChangeConsolidationHelper(Behavior* target,
                                                                           const SelectionSet& changedSet,
                                                                           int changeFlags, uint32_t madeAt)
    : time(madeAt), targetBehavior(target), set(changedSet), flags(changeFlags)
{
    // A behaviour has no script of its own here; the one of its owning context decides, and
    // without an owner nothing counts as suspended.
    SelectionContext* owner = target != nullptr ? target->GetOwner() : nullptr;
    Zephrin::Script* script = owner != nullptr ? owner->GetScript() : nullptr;
    suspended = script != nullptr && script->IsSuspended();
}

// Orders by target, then by set and its caller, with flags last and with time and suspended left
// out. Records for one target and set therefore stand side by side, differing in flags alone,
// which MergeHeld relies on as it compares neighbours.
bool SelectionContext::OnChangeConsolidationHelper::operator<(const OnChangeConsolidationHelper& other) const
{
    if (targetBehavior != other.targetBehavior)
        return std::less<Behavior*>()(targetBehavior, other.targetBehavior);
    if (targetContext != other.targetContext)
        return std::less<SelectionContext*>()(targetContext, other.targetContext);
    if (set.GetName() != other.set.GetName())
        return set.GetName() < other.set.GetName();
    if (set.GetCaller().GetName() != other.set.GetCaller().GetName())
        return set.GetCaller().GetName() < other.set.GetCaller().GetName();
    return flags < other.flags;
}

// The same keys as operator< but without flags: a hover record and a selection record of one set
// and target match, so MergeHeld can join them.
bool SelectionContext::OnChangeConsolidationHelper::IsSameTarget(const OnChangeConsolidationHelper& other) const
{
    return targetBehavior == other.targetBehavior && targetContext == other.targetContext && set.GetName() == other.set.GetName() &&
           set.GetCaller().GetName() == other.set.GetCaller().GetName();
}

// Runs one change record. A behaviour gets OnChange; a context gets OnChange and then
// OnAfterChangeInternal, so persisted companions are restored after the context has seen the
// change. A record whose targets ForgetTarget has cleared falls through and does nothing.
void SelectionContext::OnChangeConsolidationHelper::Execute() const
{
    if (targetBehavior != nullptr) {
        SelectionContext* owner = targetBehavior->GetOwner();
        // Declared before the scope and so destroyed after it: what OnChange queued runs at the
        // scope's end while the history is still suspended.
        SuspendedScript suspension(owner != nullptr ? owner->GetScript() : nullptr, suspended);
        UpdateConsolidationManager scope(owner);
        targetBehavior->OnChange(set, flags);
        return;
    }
    if (targetContext == nullptr)
        return;
    SuspendedScript suspension(targetContext->GetScript(), suspended);
    // Groups the changes that OnChange and the after-change step make, so that their announcements
    // go out together when this scope ends.
    UpdateConsolidationManager scope(targetContext);
    targetContext->OnChange(set, static_cast<unsigned>(flags));
    targetContext->OnAfterChangeInternal(set, static_cast<unsigned>(flags));
}

void SelectionContext::OnChangeThread::OnWork(void*, OnChangeConsolidationHelper& record)
{
    // Works on its own copy of the record. An exception from the change code stops here instead of
    // leaving the thread's callback.
    OnChangeConsolidationHelper copy = record;
    try {
        copy.Execute();
    } catch (...) {
    }
}

// ---- undo recording ----

SelectionContext::ScriptRecorder::ScriptRecorder(SelectionContext* context, const std::string& actionName,
                                                 const SelectionSet& set)
{
    // Script and tracking come from the outermost context, since that is where the sets are
    // changed. A set that is not tracked there leaves no history entry.
    m_root = context != nullptr ? context->GetOutermostSelectionContext() : nullptr;
    m_script = m_root != nullptr ? m_root->GetScript() : nullptr;
    m_tracking = m_root != nullptr && m_root->IsTrackingSelectionSetWithScript(set);
    if (!IsRecording())
        return;
    m_script->BeginAction(actionName);
    // The state before the operation has to be taken now, ahead of the first edit.
    AddRecord(0);
}

// The state after the operation is taken when the recorder goes out of scope, so a recorder must
// be created before the change and must outlive it.
SelectionContext::ScriptRecorder::~ScriptRecorder()
{
    if (!IsRecording())
        return;
    AddRecord(1);
    m_script->EndAction();
}

// The state before the operation goes into the first side of record 0, the state after it into the second side
// of record 1.
void SelectionContext::ScriptRecorder::AddRecord(int commandID)
{
    // Each record fills one of its two sides and leaves the other empty. OnOperation reads the
    // same sides: the first of record 0 for undo, the second of record 1 for redo.
    OperationInformation record;
    record.SetClassID(Type::BaseID("ClassID_SelectionContext", __FILE__, __LINE__));
    record.SetFlags(OperationInformation::kRecorderFlags);
    record.SetCommandID(commandID);
    m_root->Snapshot(commandID == 0 ? record.GetFirstSnapshot() : record.GetSecondSnapshot());
    m_script->AddOperation(record);
}

// A call that changed nothing aborts its step, so that undo does not offer a step without effect.
// The destructor still closes the action.
bool SelectionContext::ScriptRecorder::Check(bool changed)
{
    if (!changed && m_tracking && m_script != nullptr)
        m_script->AbortStep();
    return changed;
}

Result SelectionContext::ScriptRecorder::Check(const Result& result)
{
    // Passes the result through unchanged. Whatever is not True aborts the step, and this takes in
    // False for "nothing changed" as well as vetoes and failures.
    Result copy = result;
    if (!copy.IsTrue() && IsRecording())
        m_script->AbortStep();
    return copy;
}

// ---- construction and copying ----

SelectionContext::SelectionContext() = default;

// Both bases start out empty and the assignment does the copying, because it takes the locks of
// the source that an initialiser list would bypass.
SelectionContext::SelectionContext(const SelectionContext& other) : Context(), SelectionContextState()
{
    *this = other;
}

// Copies the sets and the tracked set names under the locks of both contexts. Persisted pairs and
// their snapshots are not copied here, and behaviours are given up, not taken over.
SelectionContext& SelectionContext::operator=(const SelectionContext& other)
{
    if (this == &other)
        return *this;
    Context::operator=(other);
    {
        Tools::MutexLock source(&other.m_selectionMutex, "SelectionContext::operator=() 1");
        Tools::MutexLock target(&m_selectionMutex, "SelectionContext::operator=() 2");
        GetMap() = other.GetMap();
    }
    {
        Tools::MutexLock source(&other.m_trackedSets, "SelectionContext::operator=() 3");
        Tools::MutexLock target(&m_trackedSets, "SelectionContext::operator=() 4");
        // The cast picks the plain set inside the mutex-protected type, so the names are assigned
        // and each context keeps its own mutex.
        static_cast<std::set<SelectionSet>&>(m_trackedSets) = other.m_trackedSets;
    }
    // The assigned context leaves its behaviours, as they were registered for the state that has
    // just been replaced.
    LeaveBehaviors();
    return *this;
}

// Change records held at the outermost context still name this one as their target; they must not run.
// Another thread's scope held here ends before this part goes: its end runs the records kept below.
SelectionContext::~SelectionContext()
{
    AwaitOtherThreadsScopes();
    LeaveBehaviors();
    SelectionContext* root = GetOutermostSelectionContext();
    // When this context is itself the outermost one, its held records go with it and there is
    // nobody else to tell.
    if (root != this)
        root->ForgetTarget(this, nullptr);
}

// The behaviours stay alive; they only stop naming this context among their registrations.
void SelectionContext::LeaveBehaviors()
{
    Tools::MutexLock lock(&m_behaviors, "SelectionContext::LeaveBehaviors");
    for (Behavior* behavior : m_behaviors)
        behavior->RemoveRegistration(this);
    // The list and the index by class name share one lock and must change together, or GetBehavior
    // could return a behaviour that has left.
    m_behaviors.clear();
    m_behaviorsByClass.clear();
}

// Takes a behaviour out of the list, the class index and the change records, so that no held
// record calls it afterwards. Other containers between this context and the outermost one are not
// visited.
void SelectionContext::ForgetBehavior(Behavior* behavior)
{
    {
        Tools::MutexLock lock(&m_behaviors, "SelectionContext::ForgetBehavior");
        std::erase(m_behaviors, behavior);
        std::erase_if(m_behaviorsByClass, [behavior](const auto& entry) { return entry.second == behavior; });
    }
    // Done here as well as at the outermost context, because this context may hold records from a
    // time when it had no container.
    ForgetTarget(nullptr, behavior);
    SelectionContext* root = GetOutermostSelectionContext();
    if (root != this)
        root->ForgetTarget(nullptr, behavior);
}

// A null argument matches nothing, so a caller names a context or a behaviour and passes null for
// the other. Records still waiting are erased, while those of a running batch are cleared in
// place.
void SelectionContext::ForgetTarget(SelectionContext* context, Behavior* behavior)
{
    auto names = [context, behavior](const OnChangeConsolidationHelper& record) {
        return (context != nullptr && record.targetContext == context) ||
               (behavior != nullptr && record.targetBehavior == behavior);
    };
    Tools::MutexLock lock(&m_consolidatedChanges, "SelectionContext::ForgetTarget");
    for (auto& [thread, records] : m_consolidatedChanges)
        std::erase_if(records, names);
    // These batches are being walked by index in ExecuteHeld. Erasing an entry would shift the
    // rest and make the walk skip one, so the targets are set to null and Execute passes over
    // them.
    for (std::vector<OnChangeConsolidationHelper>* batch : m_executing) {
        for (OnChangeConsolidationHelper& record : *batch) {
            if (names(record)) {
                record.targetContext = nullptr;
                record.targetBehavior = nullptr;
            }
        }
    }
}

// A container that is not a SelectionContext gives null, and this context then acts as the
// outermost one.
SelectionContext* SelectionContext::GetSelectionContainer() const
{
    return dynamic_cast<SelectionContext*>(GetContainer());
}

// Climbs one container per call until there is none left. Snapshots, undo scripts and held change
// records all belong to the context found here.
SelectionContext* SelectionContext::GetOutermostSelectionContext()
{
    if (SelectionContainerCall container{*this})
        return container->GetOutermostSelectionContext();
    return this;
}

// The children are gathered in a set of their own, so the calls that follow do not walk the live
// child list while a listener may alter it. Children that are not selection contexts are left out.
std::set<SelectionContext*> SelectionContext::CopyChildren(const char* label)
{
    std::set<SelectionContext*> children;
    for (Context* child : GetChildren(label)) {
        if (auto* selection = dynamic_cast<SelectionContext*>(child))
            children.insert(selection);
    }
    return children;
}

// Brings the container's current values into this context's own sets before the two part. Inside a
// container the edits were made further up, so the own values may be out of date: if the container
// has item 5 where this context still has 2, it leaves with 5.
void SelectionContext::KeepSelectionsOf(SelectionContext& container)
{
    std::map<SelectionSet, Type::Selection> held;
    {
        Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::KeepSelectionsOf 1");
        for (const auto& [set, data] : GetMap())
            held.emplace(set, Type::Selection());
    }
    // The container is asked without this context's selection lock being held by this function.
    // Sets it cannot answer for are dropped from the list, so their own values stay as they are.
    for (auto it = held.begin(); it != held.end();) {
        if (container.GetSelection(it->first, it->second).IsTrue())
            ++it;
        else
            it = held.erase(it);
    }
    // The sets are looked up again, since one may have been deleted while the lock was free. The
    // cast assigns the selection alone and leaves the parents and dependants of the record
    // untouched.
    Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::KeepSelectionsOf 2");
    for (const auto& [set, selection] : held)
        if (SelectionData* data = Find(set))
            static_cast<Type::Selection&>(*data) = selection;
}

void SelectionContext::SetContainer(SelectionContext* container)
{
    // This has to come before Context::SetContainer, which cuts the link to the container whose
    // values are still needed. It applies to leaving for no container, not to a direct move to
    // another one.
    if (SelectionContext* previous = GetSelectionContainer(); container == nullptr && previous != nullptr)
        KeepSelectionsOf(*previous);
    Context::SetContainer(container);
    if (container == nullptr)
        return;
    {
        Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::SetContainer 1");
        // Asked of the container's sets, not of its connection points: joining the chain has just made those.
        for (const auto& [set, data] : GetMap()) {
            // The container gets a set with the same shape, parents and default item, but not the
            // current items. A set it already has is left alone, so joining does not disturb its
            // selection.
            if (!container->HasSelectionRecord(set))
                container
                    ->CreateSelectionSet(set, data.IsSingleSelection(), data.parents, data.GetDefaultSelection(),
                                         data.GetHoverSelection().IsSingleSelection(),
                                         data.GetFocusSelection().IsSingleSelection())
                    .IsTrue();
        }
    }
    // Behaviours are registered up the chain under their own owner. If the container already has
    // one of that class, it keeps its own and the refusal is ignored.
    for (Behavior* behavior : CopyBehaviors("SelectionContext::SetContainer 2"))
        container->AddBehavior(behavior->GetOwner(), behavior).IsTrue();
    {
        Tools::MutexLock lock(&m_trackedSets, "SelectionContext::SetContainer 3");
        // IsTrackingSelectionSetWithScript asks the outermost context alone, so the names have to
        // be known up there.
        for (const SelectionSet& set : m_trackedSets)
            container->TrackSelectionSetWithScript(set);
    }
    Tools::MutexLock lock(&m_persistedSelections, "SelectionContext::SetContainer 4");
    // SavePersisted and RestorePersisted work at the outermost context, so the pairs are passed
    // up. The snapshots saved so far are not.
    for (const auto& [set, persistent] : m_persistedSelections) {
        for (const SelectionSet& companion : persistent.persistedSets)
            container->PersistSelection(set, companion);
    }
}

// Callers walk the copy with the lock released, so a behaviour they call may register or remove
// behaviours.
std::vector<Behavior*> SelectionContext::CopyBehaviors(const char* label)
{
    Tools::MutexLock lock(&m_behaviors, label);
    return m_behaviors;
}

// ---- behaviours ----

Result SelectionContext::AddBehavior(Context* owner, Behavior* behavior)
{
    // The behaviour is offered to the whole chain first, and a refusal further up does not stop
    // the registration here. The owner is just passed along; AttachBehavior is what sets it.
    if (SelectionContainerCall container{*this})
        container->AddBehavior(owner, behavior).IsTrue();
    if (behavior == nullptr)
        return Type::False();
    Tools::MutexLock lock(&m_behaviors, "SelectionContext::AddBehavior");
    const std::string name = behavior->GetClassName();
    // A context takes one behaviour per class name, because m_behaviorsByClass has room for one.
    // The same object and another object of the same class get different warnings.
    for (Behavior* registered : m_behaviors) {
        if (registered == behavior)
            return Warning().Set("SelectionContext", "AddBehavior", "Object reference already exists.", -2);
        if (registered->GetClassName() == name)
            return Warning().Set("SelectionContext", "AddBehavior", "Behavior class already exists.", -2);
    }
    m_behaviors.push_back(behavior);
    m_behaviorsByClass[name] = behavior;
    // The behaviour notes this context in turn, which LeaveBehaviors undoes with
    // RemoveRegistration.
    behavior->AddRegistration(this);
    return True();
}

// Owner and initialisation follow a successful registration. A behaviour that was refused, for
// instance as a second one of its class, keeps the owner it had and is not initialised again.
Result SelectionContext::AttachBehavior(Behavior* behavior)
{
    Result added = AddBehavior(this, behavior);
    if (!added.IsTrue())
        return added;
    behavior->SetOwner(this);
    behavior->Initialize();
    return added;
}

// Inside a container the outermost context answers, even if this context has a behaviour of that
// class itself. An unknown class gives null.
Behavior* SelectionContext::GetBehavior(const Type::BaseID& classID)
{
    if (SelectionContainerCall container{*this})
        return container->GetBehavior(classID);
    Tools::MutexLock lock(&m_behaviors, "SelectionContext::GetBehavior");
    auto found = m_behaviorsByClass.find(classID.GetName());
    return found == m_behaviorsByClass.end() ? nullptr : found->second;
}

// ---- consolidation ----

void SelectionContext::BeginUpdateConsolidation()
{
    // Scopes are opened and closed at the outermost context, so scopes begun on different contexts
    // of one chain nest in one place.
    if (SelectionContainerCall container{*this}) {
        container->BeginUpdateConsolidation();
        return;
    }
    Context::BeginUpdateConsolidation();
}

Result SelectionContext::EndUpdateConsolidation()
{
    if (SelectionContainerCall container{*this})
        return container->EndUpdateConsolidation();
    // Once this context is being destroyed on another thread, an end that arrives late takes only the context's
    // part: the records below go with it. Nothing of this part is read before the check.
    if (!EnterOwnEnd())
        return Context::EndUpdateConsolidation();
    // The records leave the thread's entry before the held listener calls go out: each call runs in a scope of
    // its own, whose end must not run them ahead of the listeners still waiting. From here to their execution
    // they stay visible to ForgetTarget, as a listener or a record may destroy the target of another.
    const bool last = IsInOutermostConsolidation();
    // Lives on this stack frame while m_executing holds its address, so ExecuteHeld must take the
    // address out again before this function returns.
    std::vector<OnChangeConsolidationHelper> records;
    if (last) {
        Tools::MutexLock lock(&m_consolidatedChanges, "SelectionContext::EndUpdateConsolidation");
        // Just the entry of the current thread is taken. Other threads have their own entries and
        // run them when their own outermost scope ends.
        auto found = m_consolidatedChanges.find(Tools::GetCurrentThreadID());
        if (found != m_consolidatedChanges.end()) {
            records.assign(found->second.begin(), found->second.end());
            m_consolidatedChanges.erase(found);
        }
        // Entered under the same lock that guards the move out of the map, so ForgetTarget finds a
        // record in one of the two places at any moment.
        m_executing.push_back(&records);
    }
    // The held listener calls go out first and the OnChange records after them.
    Result result = Context::EndUpdateConsolidation();
    if (last)
        ExecuteHeld(records);
    LeaveOwnEnd();
    return result;
}

// One record per target and set, with the earliest time and every flag of the records it absorbed; then in time
// order, context records before behaviour records of equal time.
void SelectionContext::MergeHeld(std::vector<OnChangeConsolidationHelper>& records)
{
    // The test i + 1 < size also copes with an empty list. The earlier record is folded into its
    // neighbour and erased while i stays, so three matching records become one in two rounds.
    // Records at 120 with kSelection and at 100 with kHover end as one at 100 with both flags.
    for (size_t i = 0; i + 1 < records.size();) {
        OnChangeConsolidationHelper& next = records[i + 1];
        if (!records[i].IsSameTarget(next)) {
            ++i;
            continue;
        }
        // The signed difference keeps the order right when the 32-bit clock wraps: 0xFFFFFFF0
        // minus 0x10 is -32, so the first counts as earlier although its number is larger.
        if (static_cast<int32_t>(records[i].time - next.time) < 0)
            next.time = records[i].time;
        // One suspended change is enough to suspend the history for the joined call.
        next.suspended = next.suspended || records[i].suspended;
        next.flags |= records[i].flags;
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Stable, so records of equal time keep the order they had in the thread's entry.
    std::stable_sort(records.begin(), records.end(),
                     [](const OnChangeConsolidationHelper& a, const OnChangeConsolidationHelper& b) {
                         return static_cast<int32_t>(a.time - b.time) < 0;
                     });
}

void SelectionContext::ExecuteHeld(std::vector<OnChangeConsolidationHelper>& records)
{
    {
        // Merging moves and erases elements, so it must not overlap with ForgetTarget, which walks
        // the same vector through m_executing.
        Tools::MutexLock lock(&m_consolidatedChanges, "SelectionContext::EndUpdateConsolidation 2");
        MergeHeld(records);
    }
    // Each record is copied under the lock and run without it, since OnChange may queue new
    // records or destroy a target, and both need this lock. Copying one at a time matters: a
    // target cleared by an earlier record is seen as null by the time its own turn comes.
    for (size_t i = 0; i < records.size(); ++i) {
        std::optional<OnChangeConsolidationHelper> record;
        {
            Tools::MutexLock lock(&m_consolidatedChanges, "SelectionContext::EndUpdateConsolidation 3");
            record = records[i];
        }
        record->Execute();
    }
    Tools::MutexLock lock(&m_consolidatedChanges, "SelectionContext::EndUpdateConsolidation 4");
    // Removes the address before the vector goes out of scope in EndUpdateConsolidation, or
    // ForgetTarget would follow a dangling pointer.
    std::erase(m_executing, &records);
}

void SelectionContext::AddException(const Type::BaseID& id)
{
    // Exceptions have to be kept where the scopes are counted, which is the outermost context.
    if (SelectionContainerCall container{*this}) {
        container->AddException(id);
        return;
    }
    Context::AddException(id);
}

bool SelectionContext::IsConsolidating(const Type::BaseID& id)
{
    // Consolidate asks this form with the set of its record, at the outermost context, to choose
    // between holding the record and running it at once.
    if (SelectionContainerCall container{*this})
        return container->IsConsolidating(id);
    return Context::IsConsolidating(id);
}

bool SelectionContext::IsConsolidating()
{
    if (SelectionContainerCall container{*this})
        return container->IsConsolidating();
    return Context::IsConsolidating();
}

// ---- selection sets ----

Result SelectionContext::CreateSelectionSet(const SelectionSet& set, bool single, int defaultItem, bool hoverSingle,
                                            bool focusSingle)
{
    // The set is made at each level of the chain, so that this context still has a record of its
    // own after it leaves the container. The container's result is not passed on.
    if (SelectionContainerCall container{*this})
        container->CreateSelectionSet(set, single, defaultItem, hoverSingle, focusSingle).IsTrue();
    if (!CreateConnectionPoint(set).IsTrue())
        return Failure("CreateSelectionSet", kCouldNotCreate, set);
    Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::CreateSelectionSet");
    // An existing set keeps its items and its shape. The call still succeeds, so creating a set
    // twice does no harm, but different arguments have no effect the second time.
    if (HasRecord(set))
        return True();
    SelectionData data;
    data.Init(single, defaultItem, hoverSingle, focusSingle);
    GetMap().emplace(set, data);
    return True();
}

Result SelectionContext::CreateSelectionSet(const SelectionSet& set, bool single, const SelectionSet& parent,
                                            int defaultItem, bool hoverSingle, bool focusSingle)
{
    // Becomes a set of one parent. An invalid parent is then passed over without an error and the
    // new set has no parent.
    return CreateSelectionSet(set, single, std::set<SelectionSet>{parent}, defaultItem, hoverSingle, focusSingle);
}

Result SelectionContext::CreateSelectionSet(const SelectionSet& set, bool single,
                                            const std::set<SelectionSet>& parents, int defaultItem,
                                            bool hoverSingle, bool focusSingle)
{
    if (SelectionContainerCall container{*this})
        container->CreateSelectionSet(set, single, parents, defaultItem, hoverSingle, focusSingle).IsTrue();
    // This form passes the set up once more. The container has made it by then, with its parents,
    // and leaves it as it is.
    if (!CreateSelectionSet(set, single, defaultItem, hoverSingle, focusSingle).IsTrue())
        return Failure("CreateSelectionSet", kCouldNotCreate, set);
    Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::CreateSelectionSet");
    SelectionData* data = Find(set);
    // The lock was free since the set was made, so it may have been deleted in between.
    if (data == nullptr)
        return Failure("CreateSelectionSet", kCouldNotCreate, set);
    // Every parent that exists is linked, also after one that is missing; each missing one is reported.
    Result result = True();
    for (const SelectionSet& parent : parents) {
        // An invalid parent means "none", and a set cannot be its own parent: with such a link,
        // OnClobberDependencies would clear the set it has just seen change.
        if (IsInvalid(parent) || parent == set)
            continue;
        SelectionData* parentData = Find(parent);
        if (parentData == nullptr) {
            // The failure wraps the result so far, so several missing parents end up in one chain.
            // If A is missing and B exists, B is linked and the returned error names A; the new
            // set itself stays.
            Result missing = FatalError();
            missing.Wrap(kSelectionClass, "CreateSelectionSet",
                         Tools::FormatToString("When creating [%s], dependant selection set [%s] is not yet created\r\n",
                                               set.GetName().c_str(), parent.GetName().c_str()),
                         result, -4);
            result = missing;
            continue;
        }
        // The link is kept in both directions: dependants tells OnClobberDependencies what to
        // clear, and parents is what SetContainer hands to a container.
        parentData->dependants.insert(set);
        data->parents.insert(parent);
    }
    return result;
}

bool SelectionContext::HasSelectionSet(const SelectionSet& set)
{
    // Asks for the connection point, while HasSelectionRecord below asks for the stored data. The
    // two can differ, for example while a context joins a container that already has the
    // connection points.
    return HasConnectionPoint(set);
}

// Answers for this context alone and does not climb, because SetContainer needs to know what this
// one container is lacking.
bool SelectionContext::HasSelectionRecord(const SelectionSet& set)
{
    Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::HasSelectionRecord");
    return HasRecord(set);
}

Result SelectionContext::SetSelectionSetRange(const SelectionSet& set, int minimum, int maximum)
{
    // Passed up before a recorder is made, so one action is recorded, at the outermost context.
    if (SelectionContainerCall container{*this})
        return container->SetSelectionSetRange(set, minimum, maximum);
    ScriptRecorder recorder(this, "SetSelectionSetRange", set);
    bool changed = false;
    {
        Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::SetSelectionSetRange");
        SelectionData* data = Find(set);
        if (data == nullptr)
            return Failure("SetSelectionSetRange", kNotYetCreated, set);
        int32_t oldMinimum = 0;
        int32_t oldMaximum = 0;
        data->GetRange(oldMinimum, oldMaximum);
        // An equal range is no change: no listener is told and the undo step is aborted below, yet
        // the call still returns True.
        if (minimum != oldMinimum || maximum != oldMaximum) {
            data->SetRange(minimum, maximum);
            changed = true;
        }
    }
    // A new range is told to listeners directly. It does not go through OnBeforeChange, validation
    // or OnChange, and dependent sets keep their items.
    if (changed)
        UpdateListeners(set, kSelection).IsTrue();
    recorder.Check(changed);
    return True();
}

Result SelectionContext::DeleteSelectionSet(const SelectionSet& set)
{
    if (SelectionContainerCall container{*this})
        container->DeleteSelectionSet(set).IsTrue();
    Result deleted = DeleteConnectionPoint(set);
    // If the connection point cannot be deleted, the record stays too, so a set does not lose its
    // data while listeners can still be connected to it.
    if (!deleted.IsTrue()) {
        Result warning = Warning();
        warning.Wrap(kSelectionClass, "DeleteSelectionSet", "Error while deleting connection point", deleted, -2);
        return warning;
    }
    Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::DeleteSelectionSet");
    // Links from other sets are left as they are. CreateSelectionSet and OnClobberDependencies
    // both look names up again and cope with one that is gone.
    GetMap().erase(set);
    return True();
}

// ---- the course of a change ----

Result SelectionContext::ChangeParts(const CoreCall& call, const SelectionSet& set, const PartChange& change,
                                     bool& changed)
{
    // The edit step of a change. Parts are chosen by flags and altered under one lock, so another
    // thread cannot see the main part changed and the hover part not yet.
    Tools::MutexLock lock(&m_selectionMutex, call.label);
    SelectionData* data = Find(set);
    if (data == nullptr)
        return Failure(call.function, call.missingText, set);
    // The edit stands before the || on purpose: with the operands swapped, a change in an earlier
    // part would cut short the edit of the later ones. If just the focus part changes, changed
    // still ends up true.
    if ((call.flags & kSelection) != 0)
        changed = change(*data) || changed;
    if ((call.flags & kHover) != 0)
        changed = change(data->GetHoverSelection()) || changed;
    if ((call.flags & kFocus) != 0)
        changed = change(data->GetFocusSelection()) || changed;
    return True();
}

// Nothing changed means False and no announcement. Otherwise the flags passed on are the ones
// asked for, not just those of the parts that did change.
Result SelectionContext::Finish(const SelectionSet& set, unsigned flags, bool changed)
{
    if (!changed)
        return Type::False();
    OnChangeInternal(set, (flags & kSelection) != 0, flags);
    return True();
}

Result SelectionContext::RunCore(const CoreCall& call, const SelectionSet& set, bool checkInvalid,
                                 const Forward& forward, const PartChange& change)
{
    // An empty approval test turns validation off, so the null label for the first lock is not
    // used.
    return RunValidated(call, set, {}, nullptr, nullptr, checkInvalid, forward, change);
}

Result SelectionContext::RunValidated(const CoreCall& call, const SelectionSet& set, const std::set<int>& items,
                                      const char* firstLabel, const NeedsApproval& needsApproval, bool checkInvalid,
                                      const Forward& forward, const PartChange& change)
{
    // Opened before anything else, so the OnChange calls of this change are held back until the
    // edit and its announcements are complete, or longer if the caller has a scope open.
    UpdateConsolidationManager scope(this);
    if (checkInvalid && IsInvalid(set))
        return Invalid(call.function);
    // The container runs the whole course and calls back down into its children, so nothing more
    // is done here. Its result is reduced to True or False, and the detail of an error does not
    // come back.
    if (SelectionContainerCall container{*this})
        return forward(*container).IsTrue() ? Result(True()) : Result(Type::False());
    // Runs ahead of the edit, as SavePersisted has to read the current item while it is still
    // current. It also runs for changes that are then vetoed or turn out to alter nothing.
    OnBeforeChangeInternal(set, call.flags);
    if (needsApproval) {
        // Validators get a copy, so they run without the lock and may query this context
        // themselves.
        Selection current;
        {
            Tools::MutexLock lock(&m_selectionMutex, firstLabel);
            const SelectionData* data = Find(set);
            if (data == nullptr)
                return Failure(call.function, call.missingText, set);
            current = *data;
        }
        // A veto leaves before the edit, so there is nothing to roll back.
        if (needsApproval(current) && !OnValidateNotify(set, current, items))
            return Vetoed(call.function);
    }
    bool changed = false;
    // The lock was released while validators ran, so ChangeParts looks the set up again and can
    // still fail here.
    Result applied = ChangeParts(call, set, change, changed);
    if (!applied.IsTrue())
        return applied;
    return Finish(set, call.flags, changed);
}

// The course for calls that carry hover items over into the main part. The edit gets the whole
// SelectionData because it needs both parts, no validator is asked, and an edit without effect
// returns a warning where the other course returns False.
Result SelectionContext::RunHoverItems(const SelectionSet& set, const char* function, const char* label,
                                       const Forward& forward, const Change& change)
{
    UpdateConsolidationManager scope(this);
    if (IsInvalid(set))
        return Invalid(function);
    if (SelectionContainerCall container{*this})
        return forward(*container).IsTrue() ? Result(True()) : Result(Type::False());
    OnBeforeChangeInternal(set, kSelection);
    {
        Tools::MutexLock lock(&m_selectionMutex, label);
        SelectionData* data = Find(set);
        if (data == nullptr)
            return Failure(function, kNotYetCreated, set);
        if (!change(*data))
            return Warning().Set(kSelectionClass, function, "Selection state did not change.", -2);
    }
    // Announced as a selection change, so dependent sets are cleared just as after Select.
    OnChangeInternal(set, true, kSelection);
    return True();
}

// ---- core forms ----

Result SelectionContext::Select(unsigned flags, const SelectionSet& set, const std::set<int>& items, bool validate)
{
    // Validators have a say over the main part alone; a call for hover or focus skips them even if
    // validate is true.
    bool asks = validate && (flags & kSelection) != 0;
    CoreCall call{flags, "Select", asks ? "SelectionContext::Select2" : "SelectionContext::Select3", kNotYetCreated};
    // The lambdas refer to this function's arguments by reference, which holds because they are
    // used before the call returns and are not stored.
    Forward forward = [&](SelectionContext& c) { return c.Select(flags, set, items, validate); };
    PartChange change = [&](SelectionBase& part) { return part.Select(ToVector(items)); };
    if (!asks)
        return RunCore(call, set, true, forward, change);
    // The approval test is always true here, so validators are asked even when the items are
    // already selected.
    return RunValidated(call, set, items, "SelectionContext::Select1", [](const Selection&) { return true; }, true,
                        forward, change);
}

Result SelectionContext::Select(unsigned flags, const SelectionSet& set, int item, bool validate)
{
    return Select(flags, set, std::set<int>{item}, validate);
}

Result SelectionContext::UnSelect(unsigned flags, const SelectionSet& set, const std::set<int>& items)
{
    return RunCore(
        CoreCall{flags, "UnSelect", "SelectionContext::UnSelect", kNotYetCreated}, set, true,
        [&](SelectionContext& c) { return c.UnSelect(flags, set, items); },
        [&](SelectionBase& part) { return part.UnSelect(ToVector(items)); });
}

Result SelectionContext::UnSelect(unsigned flags, const SelectionSet& set, int minimum, int maximum)
{
    return RunCore(
        CoreCall{flags, "UnSelect", "SelectionContext::UnSelect", kNotYetCreated}, set, true,
        [&](SelectionContext& c) { return c.UnSelect(flags, set, minimum, maximum); },
        [&](SelectionBase& part) {
            // The bounds may come in either order: 9 and 3 mean the same as 3 and 9.
            return part.UnSelectRange(std::min(minimum, maximum), std::max(minimum, maximum));
        });
}

Result SelectionContext::UnSelect(unsigned flags, const SelectionSet& set, int item)
{
    // Checked ahead of the item form, which makes the same check again and gives the same error.
    if (IsInvalid(set))
        return Invalid("UnSelect");
    return UnSelect(flags, set, std::set<int>{item});
}

Result SelectionContext::UnSelectAll(unsigned flags, const SelectionSet& set)
{
    return RunCore(
        CoreCall{flags, "UnSelectAll", "SelectionContext::UnSelectAll", kNotYetCreated}, set, true,
        [&](SelectionContext& c) { return c.UnSelectAll(flags, set); },
        [](SelectionBase& part) { return part.UnSelectAll(); });
}

Result SelectionContext::UnSelectAllExcept(unsigned flags, const SelectionSet& set, int item)
{
    return RunCore(
        CoreCall{flags, "UnSelectAllExcept", "SelectionContext::UnSelectAllExcept", kNotYetCreated}, set, true,
        [&](SelectionContext& c) { return c.UnSelectAllExcept(flags, set, item); },
        [item](SelectionBase& part) { return part.UnSelectAllExcept(item); });
}

// Validators are asked when the toggle would add the item to the main part, not when it takes it
// away: with 4 selected, toggling 4 goes ahead unasked and toggling 7 needs approval. An invalid
// set is not turned away first; it fails later as a set that has not been created.
Result SelectionContext::ToggleSelection(unsigned flags, const SelectionSet& set, int item)
{
    return RunValidated(
        CoreCall{flags, "ToggleSelection", "SelectionContext::ToggleSelection2", kNotCreated}, set,
        std::set<int>{item}, "SelectionContext::ToggleSelection1",
        [item](const Selection& current) { return !current.IsSelected(item); }, false,
        [&](SelectionContext& c) { return c.ToggleSelection(flags, set, item); },
        [item](SelectionBase& part) { return part.ToggleSelection(item); });
}

// clearFirst goes along when the call is passed up, so the outermost context applies the same
// rule. This form records no undo step.
Result SelectionContext::SelectHoverItems(const SelectionSet& set, bool clearFirst)
{
    return RunHoverItems(
        set, "SelectHoverItems", "SelectionContext::SelectHoverItems",
        [&](SelectionContext& c) { return c.SelectHoverItems(set, clearFirst); },
        [clearFirst](SelectionData& data) { return data.SelectHoverItems(clearFirst); });
}

Result SelectionContext::ToggleHoverItems(const SelectionSet& set)
{
    return RunHoverItems(
        set, "ToggleHoverItems", "SelectionContext::ToggleHoverItems",
        [&](SelectionContext& c) { return c.ToggleHoverItems(set); },
        [](SelectionData& data) { return data.ToggleHoverItems(); });
}

// ---- forms on the main selection, the focus and the hover ----

namespace {

// The main part is in every case included: alsoHover alone gives kSelection | kHover, and both
// false gives kSelection.
unsigned MainFlags(bool alsoHover, bool alsoFocus)
{
    return SelectionContext::kSelection | (alsoHover ? SelectionContext::kHover : 0u) |
           (alsoFocus ? SelectionContext::kFocus : 0u);
}

}  // namespace

// The recorder exists before the operation starts and is destroyed after its result is known, so
// its two snapshots enclose the change. A result other than True aborts the step on the way out.
Result SelectionContext::Recorded(const char* action, const SelectionSet& set, const std::function<Result()>& operation)
{
    ScriptRecorder recorder(this, action, set);
    return recorder.Check(operation());
}

Result SelectionContext::Select(const SelectionSet& set, int item, bool validate)
{
    // The leading flags argument picks the core form, which does no recording, so one call makes
    // one undo step even though it may pass through several containers.
    return Recorded("Select", set, [&] { return Select(kSelection, set, item, validate); });
}

Result SelectionContext::Select(const SelectionSet& set, const std::set<int>& items, bool validate)
{
    return Recorded("Select", set, [&] { return Select(kSelection, set, items, validate); });
}

Result SelectionContext::UnSelect(const SelectionSet& set, int minimum, int maximum, bool alsoHover, bool alsoFocus)
{
    return Recorded("UnSelect", set,
                    [&] { return UnSelect(MainFlags(alsoHover, alsoFocus), set, minimum, maximum); });
}

Result SelectionContext::UnSelect(const SelectionSet& set, int item, bool alsoHover, bool alsoFocus)
{
    return Recorded("UnSelect", set, [&] { return UnSelect(MainFlags(alsoHover, alsoFocus), set, item); });
}

Result SelectionContext::UnSelect(const SelectionSet& set, const std::set<int>& items, bool alsoHover,
                                  bool alsoFocus)
{
    // The same items are taken out of each chosen part within one course, so listeners get one
    // announcement with the combined flags.
    return Recorded("UnSelect", set, [&] { return UnSelect(MainFlags(alsoHover, alsoFocus), set, items); });
}

Result SelectionContext::UnSelectAll(const SelectionSet& set, bool alsoHover, bool alsoFocus)
{
    // OnClobberDependencies uses this form to clear dependent sets, so on a tracked dependent set
    // that clearing is recorded too.
    return Recorded("UnSelectAll", set, [&] { return UnSelectAll(MainFlags(alsoHover, alsoFocus), set); });
}

Result SelectionContext::UnSelectAllExcept(const SelectionSet& set, int item, bool alsoHover, bool alsoFocus)
{
    return Recorded("UnSelectAllExcept", set,
                    [&] { return UnSelectAllExcept(MainFlags(alsoHover, alsoFocus), set, item); });
}

Result SelectionContext::ToggleSelection(const SelectionSet& set, int item)
{
    return Recorded("ToggleSelection", set, [&] { return ToggleSelection(kSelection, set, item); });
}

// The focus and hover forms from here on call the core directly: they are too fleeting for the
// history and make no undo step of their own.
Result SelectionContext::SelectFocus(const SelectionSet& set, int item)
{
    return Select(kFocus, set, item, false);
}

Result SelectionContext::SelectFocus(const SelectionSet& set, const std::set<int>& items)
{
    return Select(kFocus, set, items, false);
}

Result SelectionContext::UnSelectFocus(const SelectionSet& set, int item)
{
    return UnSelect(kFocus, set, item);
}

Result SelectionContext::UnSelectFocus(const SelectionSet& set, const std::set<int>& items)
{
    return UnSelect(kFocus, set, items);
}

Result SelectionContext::UnSelectAllFocus(const SelectionSet& set)
{
    return UnSelectAll(kFocus, set);
}

Result SelectionContext::UnSelectAllFocusExcept(const SelectionSet& set, int item)
{
    // Passing kFocus alone leaves the main and the hover part as they are, so sets that depend on
    // this one are not cleared.
    return UnSelectAllExcept(kFocus, set, item);
}

Result SelectionContext::ToggleFocus(const SelectionSet& set, int item)
{
    return ToggleSelection(kFocus, set, item);
}

Result SelectionContext::SelectHover(const SelectionSet& set, int item)
{
    // validate is false because moving the hover must not ask for approval, and the core would
    // skip the validators for kHover anyway.
    return Select(kHover, set, item, false);
}

Result SelectionContext::SelectHover(const SelectionSet& set, const std::set<int>& items)
{
    return Select(kHover, set, items, false);
}

Result SelectionContext::UnSelectHover(const SelectionSet& set, int item)
{
    return UnSelect(kHover, set, item);
}

Result SelectionContext::UnSelectHover(const SelectionSet& set, const std::set<int>& items)
{
    return UnSelect(kHover, set, items);
}

Result SelectionContext::UnSelectAllHover(const SelectionSet& set)
{
    // The flags contain no kSelection, so SavePersisted and RestorePersisted are not set off by
    // hover changes.
    return UnSelectAll(kHover, set);
}

Result SelectionContext::UnSelectAllHoverExcept(const SelectionSet& set, int item)
{
    return UnSelectAllExcept(kHover, set, item);
}

Result SelectionContext::ToggleHover(const SelectionSet& set, int item)
{
    return ToggleSelection(kHover, set, item);
}

// ---- announcements, tracking, undo ----

Result SelectionContext::UpdateListeners(unsigned flags)
{
    // Both forms go straight to the listeners of this context. They do not queue OnChange records
    // and do not clear dependent sets; OnChangeInternal is the way to do that.
    return Context::UpdateListeners(static_cast<int>(flags));
}

Result SelectionContext::UpdateListeners(const SelectionSet& set, unsigned flags)
{
    return Context::UpdateListeners(set, static_cast<int>(flags));
}

void SelectionContext::TrackSelectionSetWithScript(const SelectionSet& set)
{
    // The name is stored at each level, though just the outermost is asked, so tracking still
    // works when this context later leaves its container.
    if (SelectionContainerCall container{*this})
        container->TrackSelectionSetWithScript(set);
    Tools::MutexLock lock(&m_trackedSets, "SelectionContext::TrackSelectionSetWithScript");
    m_trackedSets.insert(set);
}

bool SelectionContext::IsTrackingSelectionSetWithScript(const SelectionSet& set)
{
    if (SelectionContainerCall container{*this})
        return container->IsTrackingSelectionSetWithScript(set);
    Tools::MutexLock lock(&m_trackedSets, "SelectionContext::IsTrackingSelectionSetWithScript");
    return m_trackedSets.count(set) != 0;
}

Zephrin::Script* SelectionContext::GetScript()
{
    // Without a script, recorders make no entries and change records count as not suspended. A
    // context with a history has to return its script here.
    return nullptr;
}

// Replays one record made by ScriptRecorder. A step has two: undo restores from record 0, which
// holds the state before, and redo from record 1, which holds the state after.
Result SelectionContext::OnOperation(int type, OperationInformation& info)
{
    // A record of another class is answered with False, which leaves it to someone else.
    if (info.GetClassID().GetName() != "ClassID_SelectionContext")
        return Type::False();
    const int command = info.GetCommandID();
    const bool redo = OperationInformation::IsDoType(type);
    const bool undo = OperationInformation::IsUndoType(type);
    // Redo meets record 0 and undo meets record 1 as well. These hold nothing for that direction,
    // so they count as handled with nothing to do.
    if ((redo && command == 0) || (undo && command == 1))
        return True();
    if (redo && command == 1) {
        // Hover is left out, so undo and redo do not move the highlight under the pointer back to
        // an old item.
        RestoreFrom(info.GetSecondSnapshot(), kFocus | kSelection);
        return True();
    }
    if (!undo || command != 0)
        return Type::False();
    RestoreFrom(info.GetFirstSnapshot(), kFocus | kSelection);
    return True();
}

// ---- the change pipeline ----

bool SelectionContext::OnValidate(const SelectionSet&, const Selection&, const std::set<int>&)
{
    // By default a change is approved; behaviours have been asked before this.
    return true;
}

// These three do nothing by default. The change course calls them without holding
// m_selectionMutex, so code put here can query and change selections.
void SelectionContext::OnBeforeChange(const SelectionSet&, unsigned) {}
void SelectionContext::OnChange(const SelectionSet&, unsigned) {}
void SelectionContext::OnAfterChange(const SelectionSet&, unsigned) {}

// Walks from the outermost context down: children are told before their parent, and companions are
// saved ahead of both, since a hook may already change selections.
void SelectionContext::OnBeforeChangeInternal(const SelectionSet& set, unsigned flags)
{
    UpdateConsolidationManager scope(this);
    // Only a change of the main part can replace the current item under which companions are kept.
    if (GetSelectionContainer() == nullptr && (flags & kSelection) != 0)
        SavePersisted(set);
    for (SelectionContext* child : CopyChildren("SelectionContext::OnBeforeChangeInternal 3"))
        child->OnBeforeChangeInternal(set, flags);
    OnBeforeChangeNotify(set, flags);
}

// Announces an edit already made. The outermost context clears dependent sets and tells the
// listeners, then the children follow and this context's own behaviours come last. The open scope
// holds the resulting calls back until the walk is over.
void SelectionContext::OnChangeInternal(const SelectionSet& set, bool selectionChanged, unsigned flags)
{
    UpdateConsolidationManager scope(this);
    if (GetSelectionContainer() == nullptr) {
        // Dependants are cleared before the listeners are told, so a listener looking at them does
        // not find items that belonged to the old parent item.
        if (selectionChanged)
            OnClobberDependencies(set);
        Context::UpdateListeners(set, static_cast<int>(flags)).IsTrue();
    }
    for (SelectionContext* child : CopyChildren("SelectionContext::OnChangeInternal"))
        child->OnChangeInternal(set, selectionChanged, flags);
    OnChangeNotify(set, flags);
}

// Called from a context's change record after its OnChange. It does not walk the children, because
// OnChangeInternal queued a record for each of them and that record calls this function on the
// child.
void SelectionContext::OnAfterChangeInternal(const SelectionSet& set, unsigned flags)
{
    UpdateConsolidationManager scope(this);
    if (GetSelectionContainer() == nullptr && (flags & kSelection) != 0)
        RestorePersisted(set);
    OnAfterChangeNotify(set, flags);
}

void SelectionContext::OnBeforeChangeNotify(const SelectionSet& set, unsigned flags)
{
    OnBeforeChange(set, flags);
}

void SelectionContext::OnChangeNotify(const SelectionSet& set, unsigned flags)
{
    // A behaviour known both here and at the container is queued by both, with the same target and
    // set, so MergeHeld leaves one call. Whether it is enabled is decided now, not when the record
    // runs.
    for (Behavior* behavior : CopyBehaviors("SelectionContext::OnChangeNotify")) {
        if (behavior->IsEnabled())
            ConsolidateOnChange(behavior, set, static_cast<int>(flags));
    }
    ConsolidateOnChange(this, set, static_cast<int>(flags));
}

void SelectionContext::OnAfterChangeNotify(const SelectionSet& set, unsigned flags)
{
    OnAfterChange(set, flags);
}

// Asks the enabled behaviours and then the context itself; the first refusal decides and the rest
// are not asked.
bool SelectionContext::OnValidateNotify(const SelectionSet& set, const Selection& current, const std::set<int>& items)
{
    const uint32_t thread = Tools::GetCurrentThreadID();
    {
        Tools::MutexLock lock(&m_validating, "SelectionContext::OnValidateNotify 1");
        // A validator that itself selects something comes back here on the same thread. That inner
        // change is approved without asking, which prevents endless recursion. Other threads are
        // still validated, as the mark is kept per thread.
        if (!m_validating.insert(thread).second)
            return true;
    }
    // Removes the mark on every way out, also when a validator throws. A mark left behind would
    // approve all later changes of that thread.
    struct Leave {
        Tools::ProtectWithMutex<std::set<uint32_t>>& threads;
        uint32_t thread;
        ~Leave()
        {
            Tools::MutexLock lock(&threads, "SelectionContext::OnValidateNotify 2");
            threads.erase(thread);
        }
    } leave{m_validating, thread};
    bool approved = true;
    for (Behavior* behavior : CopyBehaviors("SelectionContext::OnValidateNotify")) {
        if (approved && behavior->IsEnabled())
            approved = behavior->OnValidate(set, current, items);
    }
    if (approved)
        approved = OnValidate(set, current, items);
    return approved;
}

void SelectionContext::OnClobberDependencies(const SelectionSet& set)
{
    // Copied under the lock and used without it, since clearing a set runs a full change of its
    // own that calls hooks and listeners.
    std::set<SelectionSet> dependants;
    {
        Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::OnClobberDependencies");
        if (const SelectionData* data = Find(set))
            dependants = data->dependants;
    }
    // Clears all three parts. The clearing spreads by itself: if B depends on A and C on B, a
    // change of A empties B, and that change empties C. A set that was already empty reports no
    // change and the chain ends there.
    for (const SelectionSet& dependant : dependants)
        UnSelectAll(dependant, true, true).IsTrue();
}

void SelectionContext::ConsolidateOnChange(SelectionContext* target, const SelectionSet& set, int flags)
{
    ConsolidateFor(target, set, flags);
}

void SelectionContext::ConsolidateOnChange(Behavior* target, const SelectionSet& set, int flags)
{
    ConsolidateFor(target, set, flags);
}

// Records always end at the outermost context, whatever their target.
template <typename Target>
void SelectionContext::ConsolidateFor(Target* target, const SelectionSet& set, int flags)
{
    if (target == nullptr)
        return;
    if (SelectionContainerCall container{*this}) {
        container->ConsolidateOnChange(target, set, flags);
        return;
    }
    // The record is built on the thread that made the change, so its time and its suspended state
    // are those of the change.
    Consolidate(OnChangeConsolidationHelper(target, set, flags, static_cast<uint32_t>(Tools::GetClockMilliseconds())));
}

// Held for the thread while it is inside a scope here, else run at once.
void SelectionContext::Consolidate(const OnChangeConsolidationHelper& record)
{
    // Asked for the record's own set, as single ids can be exempt from a consolidation through
    // AddException. A record run at once is executed without the lock.
    if (!IsConsolidating(record.set)) {
        record.Execute();
        return;
    }
    Tools::MutexLock lock(&m_consolidatedChanges, "SelectionContext::ConsolidateOnChange");
    // Keyed by thread, so the scope of one thread does not run or delay the changes of another.
    m_consolidatedChanges[Tools::GetCurrentThreadID()].insert(record);
}

// ---- persistence ----

void SelectionContext::PersistSelection(const SelectionSet& set, const SelectionSet& companion)
{
    // Makes the companion follow the current item of the set. With Row as companion of Tab: Row is
    // at 7 while Tab is 1, Tab goes to 2 and Row to 3, then Tab goes back to 1. The 7 was saved
    // under item 1 before Tab left it, so Row returns to 7.
    if (SelectionContainerCall container{*this})
        container->PersistSelection(set, companion);
    Tools::MutexLock lock(&m_persistedSelections, "SelectionContext::PersistSelection");
    m_persistedSelections[set].persistedSets.insert(companion);
}

// Ends the pairing for changes to come. The entry and the snapshots saved in it stay.
void SelectionContext::UnPersistSelection(const SelectionSet& set, const SelectionSet& companion)
{
    if (SelectionContainerCall container{*this})
        container->UnPersistSelection(set, companion);
    Tools::MutexLock lock(&m_persistedSelections, "SelectionContext::UnPersistSelection");
    auto found = m_persistedSelections.find(set);
    if (found != m_persistedSelections.end())
        found->second.persistedSets.erase(companion);
}

// Forgets what was saved under one item. When that item becomes current again, the companions keep
// what they have at that moment.
void SelectionContext::ClearPersistedSelection(const SelectionSet& set, int item)
{
    if (SelectionContainerCall container{*this})
        container->ClearPersistedSelection(set, item);
    Tools::MutexLock lock(&m_persistedSelections, "SelectionContext::PersistSelection");
    auto found = m_persistedSelections.find(set);
    if (found != m_persistedSelections.end())
        found->second.snapshots.erase(item);
}

bool SelectionContext::HasDefaultSelectionSet(const SelectionSet& set)
{
    return HasSelectionSet(set);
}

void SelectionContext::SelectDefaultItem(const SelectionSet& set, int32_t item)
{
    // Takes the recorded form with validation, so a default can be refused like a choice by the
    // user; the result is dropped.
    Select(set, item, true).IsTrue();
}

void SelectionContext::UnSelectDefaultItems(const SelectionSet& set, int32_t first, int32_t last)
{
    // All three parts are cleared over the range. The explicit flags pick the core form, so no
    // undo step is made, unlike in SelectDefaultItem.
    UnSelect(kSelection | kHover | kFocus, set, first, last).IsTrue();
}

// Keeps the companions of the set under its current item, before that item may stop being current.
void SelectionContext::SavePersisted(const SelectionSet& set)
{
    Tools::MutexLock lock(&m_persistedSelections, "SelectionContext::OnBeforeChangeInternal 1");
    auto found = m_persistedSelections.find(set);
    // A set without companions ends here, which keeps ordinary changes cheap.
    if (found == m_persistedSelections.end())
        return;
    const int item = GetSelection(set);
    SelectionMap companions;
    {
        Tools::MutexLock selection(&m_selectionMutex, "SelectionContext::OnBeforeChangeInternal 2");
        // A companion that has not been created yet is skipped and gets nothing back later from
        // this snapshot.
        for (const SelectionSet& companion : found->second.persistedSets) {
            if (const SelectionData* data = Find(companion))
                companions.emplace(companion, *data);
        }
    }
    SelectionContextSnapshot snapshot;
    snapshot.Fill(companions, nullptr);
    // Replaces an earlier snapshot of the same item, so what comes back is the state at the last
    // time it was left.
    found->second.snapshots[item] = snapshot;
}

// Gives the companions back what they had when the set's new current item was current before.
void SelectionContext::RestorePersisted(const SelectionSet& set)
{
    SelectionContextSnapshot saved;
    {
        Tools::MutexLock lock(&m_persistedSelections, "SelectionContext::OnAfterChangeInternal 1");
        auto found = m_persistedSelections.find(set);
        if (found == m_persistedSelections.end())
            return;
        // An item that has no snapshot yet leaves the companions as they are.
        auto snapshot = found->second.snapshots.find(GetSelection(set));
        if (snapshot == found->second.snapshots.end())
            return;
        // Copied out so that the restore runs after the lock is released; its announcements can
        // lead back into this function for a companion that has companions of its own.
        saved = snapshot->second;
    }
    RestoreFrom(saved, kHover | kFocus | kSelection);
}

Result SelectionContext::CopyState(SelectionContextState& source, const SelectionSet& set)
{
    Selection value;
    const bool found = source.GetSelection(set, value).IsTrue();
    bool copied = false;
    if (found) {
        Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::CopyState");
        std::set<SelectionSet> parents;
        source.GetParents(set, parents);
        // Makes the set with the shape and parents it has in the source, or leaves an existing one
        // alone. The selection mutex is taken again inside, so it has to be re-entrant.
        copied = CreateSelectionSet(set, value.IsSingleSelection(), parents, value.GetDefaultSelection(),
                                    value.GetHoverSelection().IsSingleSelection(),
                                    value.GetFocusSelection().IsSingleSelection())
                     .IsTrue();
    }
    // A set the source lacks gives no value to copy: this context's record of it stays as it is.
    if (found) {
        Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::CopyState");
        // The value is written even if creation reported a missing parent; the warning below then
        // tells of the parent, not of a lost value. The write is not announced: no listener hears
        // of it and no OnChange runs.
        if (SelectionData* data = Find(set))
            static_cast<Selection&>(*data) = value;
    }
    if (copied)
        return True();
    return Warning().Set(kSelectionClass, "CopyState", "Could not copy one of the selection sets", -2);
}

// ---- snapshots and restoring ----

void SelectionContext::Snapshot(SelectionContextSnapshot& snapshot)
{
    // A snapshot describes the outermost context, matching RestoreFrom, which also climbs before
    // it writes.
    if (SelectionContainerCall container{*this}) {
        container->Snapshot(snapshot);
        return;
    }
    Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::Snapshot");
    // The whole map is read under one lock, so the snapshot does not mix states from before and
    // after a change on another thread.
    snapshot.Fill(GetMap(), this);
}

void SelectionContext::RestoreFrom(SelectionContextState& source, int flags)
{
    if (SelectionContainerCall container{*this}) {
        container->RestoreFrom(source, flags);
        return;
    }
    // Holds OnChange back until each restored set is in place and announced, so change code does
    // not act on a half-restored state.
    UpdateConsolidationManager scope(this);
    std::set<SelectionSet> sourceSets;
    source.GetSetNames(sourceSets);
    // Changes are noted under the lock and announced after it, because listeners and hooks may
    // need the lock from other threads.
    std::vector<std::pair<SelectionSet, unsigned>> changes;
    {
        Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::RestoreFrom");
        for (const SelectionSet& set : sourceSets) {
            Selection wanted;
            source.GetSelection(set, wanted).IsTrue();
            SelectionData* data = Find(set);
            // A set that was deleted since the snapshot was taken is not brought back.
            if (data == nullptr)
                continue;
            unsigned changed = 0;
            // Parts outside the flags are left alone and equal parts are not counted, so the
            // announcement names exactly what differs. An undo that moves the focus alone reports
            // kFocus and nothing more.
            if ((flags & kHover) != 0 && data->GetHoverSelection() != wanted.GetHoverSelection()) {
                data->GetHoverSelection() = wanted.GetHoverSelection();
                changed |= kHover;
            }
            if ((flags & kFocus) != 0 && data->GetFocusSelection() != wanted.GetFocusSelection()) {
                data->GetFocusSelection() = wanted.GetFocusSelection();
                changed |= kFocus;
            }
            if ((flags & kSelection) != 0 &&
                static_cast<const SelectionBase&>(*data) != static_cast<const SelectionBase&>(wanted)) {
                // The casts limit the comparison and the copy to the main part. Assigning the
                // whole Selection would also carry hover and focus over, even where the flags
                // exclude them.
                static_cast<SelectionBase&>(*data) = static_cast<const SelectionBase&>(wanted);
                changed |= kSelection;
            }
            if (changed != 0)
                changes.emplace_back(set, changed);
        }
    }
    // selectionChanged is false, so dependent sets are not cleared: the source may hold their
    // values too, and clearing would wipe out what was restored a moment ago. Validators and
    // before-change hooks are not called either.
    for (const auto& [set, changed] : changes)
        OnChangeInternal(set, false, changed);
}

// ---- locked queries ----

#define TESSARIN_LOCKED_QUERY(call, label)                                                                         \
    if (SelectionContainerCall container{*this})                                                               \
        return container->call;                                                                                    \
    Tools::MutexLock lock(&m_selectionMutex, label);                                                               \
    return SelectionContextState::call;

Result SelectionContext::GetSelectionSetRange(const SelectionSet& set, int& minimum, int& maximum)
{
    // Inside a container the answer comes from there, as that is where edits are made. Otherwise
    // the base class is named explicitly, since a plain call would come back to this function. The
    // lock lasts until the base has produced its result.
    TESSARIN_LOCKED_QUERY(GetSelectionSetRange(set, minimum, maximum), "SelectionContext::GetSelectionSetRange")
}

Result SelectionContext::IsSelected(const SelectionSet& set, int item)
{
    TESSARIN_LOCKED_QUERY(IsSelected(set, item), "SelectionContext::IsSelected")
}

Result SelectionContext::IsInFocus(const SelectionSet& set, int item)
{
    TESSARIN_LOCKED_QUERY(IsInFocus(set, item), "SelectionContext::IsInFocus")
}

Result SelectionContext::IsHovering(const SelectionSet& set, int item)
{
    TESSARIN_LOCKED_QUERY(IsHovering(set, item), "SelectionContext::IsHovering")
}

Result SelectionContext::GetSelection(const SelectionSet& set, int* item)
{
    TESSARIN_LOCKED_QUERY(GetSelection(set, item), "SelectionContext::GetSelection")
}

Result SelectionContext::GetSelection(const SelectionSet& set, Selection& selection)
{
    // KeepSelectionsOf calls this on the container, and any result but True makes it keep the
    // context's own value.
    TESSARIN_LOCKED_QUERY(GetSelection(set, selection), "SelectionContext::GetSelection")
}

int SelectionContext::GetSelection(const SelectionSet& set)
{
    return SelectionContextState::GetSelection(set);
}

Result SelectionContext::GetFocusSelection(const SelectionSet& set, int* item)
{
    TESSARIN_LOCKED_QUERY(GetFocusSelection(set, item), "SelectionContext::GetFocusSelection")
}

Result SelectionContext::GetFocusSelection(const SelectionSet& set, SelectionBase& selection)
{
    TESSARIN_LOCKED_QUERY(GetFocusSelection(set, selection), "SelectionContext::GetFocusSelection")
}

int SelectionContext::GetFocusSelection(const SelectionSet& set)
{
    return SelectionContextState::GetFocusSelection(set);
}

Result SelectionContext::GetHoverSelection(const SelectionSet& set, int* item)
{
    TESSARIN_LOCKED_QUERY(GetHoverSelection(set, item), "SelectionContext::GetHoverSelection")
}

Result SelectionContext::GetHoverSelection(const SelectionSet& set, SelectionBase& selection)
{
    TESSARIN_LOCKED_QUERY(GetHoverSelection(set, selection), "SelectionContext::GetHoverSelection")
}

int SelectionContext::GetHoverSelection(const SelectionSet& set)
{
    return SelectionContextState::GetHoverSelection(set);
}

int SelectionContext::GetNumberOfSelectedItems(const SelectionSet& set)
{
    // The macro contains the return statements, so nothing placed after it in a function would
    // run.
    TESSARIN_LOCKED_QUERY(GetNumberOfSelectedItems(set), "SelectionContext::GetNumberOfSelectedItems")
}

bool SelectionContext::IsParentSelectionStateValid(const SelectionSet& set)
{
    // Answered before the container or the lock is involved: an invalid set stands for "no set"
    // and has no parent state that could be wrong.
    if (IsInvalid(set))
        return true;
    TESSARIN_LOCKED_QUERY(IsParentSelectionStateValid(set), "SelectionContext::IsParentSelectionStateValid")
}

#undef TESSARIN_LOCKED_QUERY

// These two answer from this context's own sets, also inside a container, but under its lock.
bool SelectionContext::IsSingleSelection(const SelectionSet& set)
{
    // The shape is handed to each level when a set is created, so the own record usually agrees
    // with the container's. They can differ if the container had the set before, with other
    // settings.
    Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::IsSingleSelection");
    return SelectionContextState::IsSingleSelection(set);
}

int SelectionContext::GetDefaultSelection(const SelectionSet& set)
{
    // Inside a container this can differ from the container's default in the same way, as an
    // existing set there keeps the default it was created with.
    Tools::MutexLock lock(&m_selectionMutex, "SelectionContext::GetDefaultSelection");
    return SelectionContextState::GetDefaultSelection(set);
}

}  // namespace Tessarin::Workflow
