/*
 * Checks the order in which a selection change passes through approval, listeners, behaviours and
 * the context's own hooks, and then restoring, persistence, containers, lifetimes and undo. The
 * logging context, behaviours and listener write into one shared log, so its sequence shows how
 * their calls interleave. A change leads to listener calls and to records, one for the context and
 * one for each enabled behaviour; without a scope they run within the call, inside one they wait
 * for its end. Where the order between targets is not part of the expectation, the log is sorted
 * before it is compared. The flags are bits: 4 main selection, 2 focus, 1 hover.
 */
#include "RecordingListener.h"
#include "Tools/Clock.h"
#include "Workflow/Behavior.h"
#include "Workflow/DataContext.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextSnapshot.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace Tessarin::Workflow;
using Tessarin::Type::BaseID;
using Tessarin::Type::Result;
using Tessarin::Type::Selection;
using Tessarin::Type::SelectionSet;
using LumivaneTest::RecordingListener;

TESSARIN_SELECTION_SET(Pipe, A)
TESSARIN_SELECTION_SET(Pipe, B)
TESSARIN_SELECTION_SET(Pipe, D1)
TESSARIN_SELECTION_SET(Pipe, D2)
TESSARIN_SELECTION_SET(Pipe, T)

namespace {

using Log = std::vector<std::string>;

// Builds one log line, for example "listener B 4" from "listener", SelectionSet_Pipe::B and 4. The
// prefix is cut off by its length without being checked, so the function is meant for the sets of
// this group; substr throws for a name shorter than the prefix.
std::string Entry(const std::string& who, const SelectionSet& set, int flags)
{
    return who + " " + set.GetName().substr(std::string("SelectionSet_Pipe::").size()) + " " + std::to_string(flags);
}

// Writes every validation and change into a shared log under its name.
class LoggingBehavior : public Behavior {
public:
    // The log is borrowed, not owned, and has to outlive the behaviour.
    LoggingBehavior(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}
    BaseID& GetClassID(BaseID& out) override
    {
        // The ID follows the name, so behaviours with different names can be attached to the same
        // context, which refuses a second one of the same class.
        out = BaseID("ClassID_" + m_name, "", 0);
        return out;
    }
    bool OnValidate(const SelectionSet& set, const Selection& current, const std::set<int>& items) override
    {
        // Written before the function is asked, so a refusal leaves its entry too. The flags are a
        // fixed 0, as an approval has none.
        m_log->push_back(Entry(m_name + " validate", set, 0));
        return validate ? validate(set, current, items) : true;
    }
    void OnChange(const SelectionSet& set, int flags) override
    {
        // The entry comes before the reaction, so changes made by the reaction are logged after
        // the change that caused them.
        m_log->push_back(Entry(m_name, set, flags));
        if (onChange)
            onChange(set);
    }

    std::function<bool(const SelectionSet&, const Selection&, const std::set<int>&)> validate;
    std::function<void(const SelectionSet&)> onChange;

private:
    std::string m_name;
    Log* m_log;
};

// A selection context logging its hooks; with a data context's undo history, as a workflow has.
class LoggingContext : public SelectionContext {
public:
    explicit LoggingContext(Log* log) : m_log(log) {}
    bool OnValidate(const SelectionSet& set, const Selection& current, const std::set<int>& items) override
    {
        m_log->push_back(Entry("context validate", set, 0));
        return validate ? validate(set, current, items) : true;
    }
    void OnChange(const SelectionSet& set, unsigned flags) override
    {
        m_log->push_back(Entry("context", set, static_cast<int>(flags)));
        if (onChange)
            onChange(set);
    }
    void OnAfterChangeInternal(const SelectionSet& set, unsigned flags) override
    {
        m_log->push_back(Entry("after", set, static_cast<int>(flags)));
        // Keeps the work of the base class going; the override adds the log entry and replaces
        // nothing.
        SelectionContext::OnAfterChangeInternal(set, flags);
    }
    // Without a script nothing is recorded for undo, so tests that do not set scripted run with no
    // history at all.
    Tessarin::Zephrin::Script* GetScript() override { return scripted ? data.GetScript() : nullptr; }

    std::function<bool(const SelectionSet&, const Selection&, const std::set<int>&)> validate;
    std::function<void(const SelectionSet&)> onChange;
    bool scripted = false;
    DataContext data;

private:
    Log* m_log;
};

// A listener that logs into the same log as the hooks, so that the order between them shows.
class LoggingListener : public RecordingListener {
public:
    LoggingListener(SelectionContext* context, Log* log, const std::set<BaseID>& ids)
    {
        // Captures the log pointer by value and not the listener. The set is rebuilt from the ID's
        // name because the entry is made from a set.
        onUpdate = [log](int, int flags, const BaseID& id) {
            log->push_back(Entry("listener", SelectionSet(id.GetName(), "", 0), flags));
        };
        SetContext(context);
        ListenTo(ids, 0, false, false);
    }
};

// Returns once the millisecond clock shows another value, so that a record made afterwards carries
// a different time from one made before. Comparing for a difference rather than for a later time
// also copes with a clock value that wraps around.
void WaitForNextMillisecond()
{
    const int32_t start = Tessarin::Tools::GetClockMilliseconds();
    while (Tessarin::Tools::GetClockMilliseconds() == start)
        std::this_thread::yield();
}

}  // namespace

TEST(SelectionPipeline, RecordsOfOneScopeMergePerTargetAndRunAfterTheListeners)
{
    // Declared first and therefore destroyed last, so the log is still there while the context,
    // behaviours and listener that point to it go away.
    Log log;
    LoggingContext context(&log);
    context.CreateSelectionSet(SelectionSet_Pipe::A(), false, -1, false, false);
    context.CreateSelectionSet(SelectionSet_Pipe::B(), false, -1, false, false);
    LoggingBehavior first("first", &log);
    LoggingBehavior second("second", &log);
    context.AttachBehavior(&first);
    context.AttachBehavior(&second);
    LoggingListener listener(&context, &log, {SelectionSet_Pipe::A(), SelectionSet_Pipe::B()});

    {
        UpdateConsolidationManager scope(&context);
        // The first change of A sets the time of its merged records and contributes the flag 1.
        context.SelectHover(SelectionSet_Pipe::A(), 1);
        // B changes a millisecond later than A's first change and earlier than its second: A's merged records
        // keep the earlier time and run first.
        WaitForNextMillisecond();
        context.Select(SelectionSet_Pipe::B(), 2, false);
        WaitForNextMillisecond();
        // The second change of A adds the flag 4, which gives 5, but must not move A behind B.
        context.Select(SelectionSet_Pipe::A(), 3, false);
        // Listener calls wait for the end of the scope as well, not just the records.
        EXPECT_EQ(log, (Log{}));
    }
    // First every listener call, then the records: those of A before those of B, each target once with the
    // flags combined; the context's own record runs its OnChange and OnAfterChangeInternal.
    auto firstRecord = std::find_if(log.begin(), log.end(), [](const std::string& entry) {
        return entry.rfind("listener", 0) != 0;
    });
    Log listeners(log.begin(), firstRecord);
    // For the listener the test settles B's single call and leaves the number of calls for A open.
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), "listener B 4"), 1);
    // Two sets with four entries each: two behaviours, and the context's OnChange and
    // OnAfterChangeInternal.
    ASSERT_EQ(log.end() - firstRecord, 8);
    Log recordsOfA(firstRecord, firstRecord + 4);
    Log recordsOfB(firstRecord + 4, log.end());
    // The order among the targets of one set is left open, so each half is sorted. The split into
    // halves still proves that A's records ran before B's.
    std::sort(recordsOfA.begin(), recordsOfA.end());
    std::sort(recordsOfB.begin(), recordsOfB.end());
    EXPECT_EQ(recordsOfA, (Log{"after A 5", "context A 5", "first A 5", "second A 5"}));
    EXPECT_EQ(recordsOfB, (Log{"after B 4", "context B 4", "first B 4", "second B 4"}));
}

TEST(SelectionPipeline, RecordsRunByTimeWithContextRecordsFirstAtEqualTime)
{
    using Record = SelectionContext::OnChangeConsolidationHelper;
    Log log;
    LoggingContext context(&log);
    LoggingBehavior behavior("behaviour", &log);
    LoggingBehavior early("early", &log);
    // Held as a thread holds them, in record order, then merged and sorted as the end of a scope does.
    const std::set<Record> held{Record(&behavior, SelectionSet_Pipe::A(), 4, 100),
                                Record(&context, SelectionSet_Pipe::A(), 4, 100),
                                Record(&early, SelectionSet_Pipe::B(), 1, 99),
                                Record(&early, SelectionSet_Pipe::B(), 4, 101)};
    std::vector<Record> records(held.begin(), held.end());
    // The two records of the same behaviour for B become one with flags 1 | 4 = 5 and the earlier
    // of the times 99 and 101. Four records shrink to three.
    SelectionContext::MergeHeld(records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].targetBehavior, &early);
    EXPECT_EQ(records[0].flags, 5);
    EXPECT_EQ(records[0].time, 99u);
    // The context and the other behaviour share the time 100, and the context goes first although
    // its record was listed second.
    EXPECT_EQ(records[1].targetContext, &context);
    EXPECT_EQ(records[2].targetBehavior, &behavior);
}

TEST(SelectionPipeline, ABehaviourDisabledWhenTheChangeIsAnnouncedGetsNoRecord)
{
    Log log;
    LoggingContext context(&log);
    context.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    LoggingBehavior behavior("behaviour", &log);
    context.AttachBehavior(&behavior);
    {
        UpdateConsolidationManager scope(&context);
        behavior.Disable();
        context.Select(SelectionSet_Pipe::A(), 1, false);
        // Enabled again before the scope ends, when the records run. The missing entry therefore
        // shows that being enabled counts at the moment of the change, not when records are run.
        behavior.SetEnabled(true);
    }
    // With the context as the single target the order is fixed: OnChange comes before
    // OnAfterChangeInternal, so no sorting is needed.
    EXPECT_EQ(log, (Log{"context A 4", "after A 4"}));
}

TEST(SelectionPipeline, AnExceptedSetRunsItsRecordsAtOnceWhileOthersWait)
{
    Log log;
    LoggingContext context(&log);
    context.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Pipe::B(), true, -1, true, true);
    LoggingBehavior behavior("behaviour", &log);
    context.AttachBehavior(&behavior);
    {
        UpdateConsolidationManager scope(&context);
        // Takes A out of the holding for this scope. It has to precede the selection, whose
        // records would otherwise be held like those of B.
        context.AddException(SelectionSet_Pipe::A());
        context.Select(SelectionSet_Pipe::A(), 1, false);
        context.Select(SelectionSet_Pipe::B(), 1, false);
        // Sorted as a copy, taken while the scope is still open. B has been changed as well by
        // now, and the absence of its entries shows that they are waiting.
        Log atOnce = log;
        std::sort(atOnce.begin(), atOnce.end());
        EXPECT_EQ(atOnce, (Log{"after A 4", "behaviour A 4", "context A 4"}));
        // Emptied so that the end of the scope shows just what was held; an entry for A would mean
        // that its records had run twice.
        log.clear();
    }
    Log atTheEnd = log;
    std::sort(atTheEnd.begin(), atTheEnd.end());
    EXPECT_EQ(atTheEnd, (Log{"after B 4", "behaviour B 4", "context B 4"}));
}

TEST(SelectionPipeline, TheFirstRefusalStopsTheAsking)
{
    Log log;
    LoggingContext context(&log);
    context.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    LoggingBehavior refusing("refusing", &log);
    LoggingBehavior later("later", &log);
    refusing.validate = [](const SelectionSet&, const Selection&, const std::set<int>&) { return false; };
    context.AttachBehavior(&refusing);
    context.AttachBehavior(&later);

    Result vetoed = context.Select(SelectionSet_Pipe::A(), 1, true);
    EXPECT_EQ(vetoed.GetLastCode(), -2);
    EXPECT_EQ(vetoed.GetMessageEntries()[0].second, "OnValidateNotify() cancelled the selection state update.");
    // The behaviour attached first is asked first. After its refusal neither the second behaviour
    // nor the context's own hook is asked, and no change is logged.
    EXPECT_EQ(log, (Log{"refusing validate A 0"}));
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::A()), -1);

    // A disabled behaviour is not asked at all.
    refusing.Disable();
    log.clear();
    EXPECT_TRUE(context.Select(SelectionSet_Pipe::A(), 1, true).IsTrue());
    // Only the first two entries are compared, because the accepted change logs its own calls
    // after them. They show that behaviours are asked before the context.
    EXPECT_EQ(Log(log.begin(), log.begin() + 2), (Log{"later validate A 0", "context validate A 0"}));
}

TEST(SelectionPipeline, ASelectionMadeFromInsideAValidationIsApprovedUnasked)
{
    Log log;
    LoggingContext context(&log);
    context.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Pipe::B(), true, -1, true, true);
    // While A is being approved, this hook selects in B with approval requested. The nested
    // request has to succeed without entering the hook again.
    context.validate = [&context](const SelectionSet& set, const Selection&, const std::set<int>&) {
        if (set == SelectionSet_Pipe::A()) {
            EXPECT_TRUE(context.Select(SelectionSet_Pipe::B(), 4, true).IsTrue());
        }
        return true;
    };
    EXPECT_TRUE(context.Select(SelectionSet_Pipe::A(), 1, true).IsTrue());
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::B()), 4);
    // The selection of 4 in B took effect, yet the log holds no approval for it, so it was let
    // through unasked and not asked and granted.
    EXPECT_EQ(std::count(log.begin(), log.end(), "context validate B 0"), 0);
}

TEST(SelectionPipeline, AValidationOnASecondThreadIsAskedWhileTheFirstWaits)
{
    // The first validation, of A, waits inside the behaviour until the second, of B on this thread, was asked.
    struct Waiting : Behavior {
        BaseID& GetClassID(BaseID& out) override
        {
            out = BaseID("ClassID_Waiting", "", 0);
            return out;
        }
        bool OnValidate(const SelectionSet& set, const Selection&, const std::set<int>&) override
        {
            // B is refused on purpose. A request let through unasked would succeed, so the code -2
            // proves that the second thread's request really was put to the behaviour.
            if (set == SelectionSet_Pipe::B()) {
                secondAsked = true;
                return false;
            }
            // Tells the other thread that the approval of A is under way, which is the moment at
            // which B has to be requested.
            firstInside = true;
            // The limit of ten seconds turns a behaviour that is not asked into a failed check
            // instead of a test that hangs.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!secondAsked && std::chrono::steady_clock::now() < limit)
                std::this_thread::yield();
            return true;
        }
        // Both flags are written by one thread and polled by the other, so they have to be atomic.
        std::atomic<bool> firstInside{false};
        std::atomic<bool> secondAsked{false};
    } behavior;
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Pipe::B(), true, -1, true, true);
    context.AttachBehavior(&behavior);

    std::thread first([&] { context.Select(SelectionSet_Pipe::A(), 1, true).IsTrue(); });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the first approval is inside the behaviour; requesting B earlier would not show
    // that the two overlap.
    while (!behavior.firstInside && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    // The rule that nested requests are approved unasked has to go by thread. If it went by
    // context, this request would pass because A is still being approved elsewhere.
    Result second = context.Select(SelectionSet_Pipe::B(), 1, true);
    // Joined before the state of A is read and before the behaviour and the context, which the
    // thread uses by reference, are destroyed.
    first.join();
    EXPECT_TRUE(behavior.secondAsked);
    EXPECT_EQ(second.GetLastCode(), -2);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::A()), 1);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::B()), -1);
}

TEST(SelectionPipeline, ASelectionChangeResetsEachDependantAsAChangeOfItsOwn)
{
    Log log;
    LoggingContext context(&log);
    context.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Pipe::D1(), false, SelectionSet_Pipe::A(), -1, false, false);
    context.CreateSelectionSet(SelectionSet_Pipe::D2(), false, SelectionSet_Pipe::A(), -1, false, false);
    context.Select(SelectionSet_Pipe::D1(), 3, false);
    // D2 gets a hover and D1 a selection, so the reset has something different to clear in each.
    context.SelectHover(SelectionSet_Pipe::D2(), 5);
    LoggingListener listener(&context, &log, {SelectionSet_Pipe::D1(), SelectionSet_Pipe::D2()});
    // Removes what the set-up logged, so that the counts below belong to the change of A.
    log.clear();

    context.Select(SelectionSet_Pipe::A(), 1, false);
    EXPECT_EQ(context.GetNumberOfSelectedItems(SelectionSet_Pipe::D1()), 0);
    EXPECT_EQ(context.GetHoverSelection(SelectionSet_Pipe::D2()), -1);
    // Each dependant is announced with 7, all three bits, although just one part of it was filled.
    // A itself is announced with 4 and has no listener entry, since the listener is not registered
    // for it.
    for (const char* expected : {"listener D1 7", "listener D2 7", "context D1 7", "context D2 7", "context A 4"})
        EXPECT_EQ(std::count(log.begin(), log.end(), expected), 1) << expected;

    // A change that leaves the main selection alone resets nothing.
    context.Select(SelectionSet_Pipe::D1(), 3, false);
    // The hover change of A has no bit 4, so D1 keeps its item 3.
    context.SelectHover(SelectionSet_Pipe::A(), 2);
    EXPECT_TRUE(context.IsSelected(SelectionSet_Pipe::D1(), 3).IsTrue());
}

TEST(SelectionRestore, OnlyTheFlaggedPartsThatDifferAreWrittenAndAnnounced)
{
    Log log;
    LoggingContext context(&log);
    context.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Pipe::D1(), true, SelectionSet_Pipe::A(), -1, true, true);
    context.CreateSelectionSet(SelectionSet_Pipe::B(), true, -1, true, true);
    context.Select(SelectionSet_Pipe::A(), 5, false);
    context.Select(SelectionSet_Pipe::D1(), 8, false);
    // Gives A a hover that differs from that of the snapshot, so that the test can see whether it
    // is overwritten.
    context.SelectHover(SelectionSet_Pipe::A(), 6);

    SelectionContext other;
    other.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    other.Select(SelectionSet_Pipe::A(), 2, false);
    SelectionContextSnapshot onlyA(&other);

    LoggingListener listener(&context, &log, {SelectionSet_Pipe::A(), SelectionSet_Pipe::D1(), SelectionSet_Pipe::B()});
    log.clear();
    // The flag 4 limits the restoring to the main selection: A goes from 5 to 2 and its hover
    // stays at 6.
    context.RestoreFrom(onlyA, 4);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::A()), 2);
    EXPECT_EQ(context.GetHoverSelection(SelectionSet_Pipe::A()), 6);
    // Unlike a Select on A, the restoring does not reset the dependant D1, which keeps its 8. B
    // and D1 are not in the snapshot and are not announced either.
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::D1()), 8);
    // Without a scope everything runs within the call, in this order: listener, OnChange,
    // OnAfterChangeInternal.
    EXPECT_EQ(log, (Log{"listener A 4", "context A 4", "after A 4"}));

    SelectionContextSnapshot same(&context);
    log.clear();
    // All three parts are asked for, but none differs from the context, so nothing is written and
    // nobody is told.
    context.RestoreFrom(same, 7);
    EXPECT_EQ(log, (Log{}));

    // Through a contained context the container's sets change.
    SelectionContext contained;
    // The contained context has no sets of its own; restoring through it works on those of its
    // container.
    contained.SetContainer(&context);
    other.Select(SelectionSet_Pipe::A(), 9, false);
    SelectionContextSnapshot nine(&other);
    contained.RestoreFrom(nine, 4);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::A()), 9);
    contained.SetContainer(nullptr);
}

TEST(SelectionPersistence, ACompanionGetsBackWhatItHadWithEachItem)
{
    Log log;
    LoggingContext context(&log);
    context.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    context.CreateSelectionSet(SelectionSet_Pipe::B(), true, -1, true, true);
    context.PersistSelection(SelectionSet_Pipe::A(), SelectionSet_Pipe::B());
    LoggingListener listener(&context, &log, {SelectionSet_Pipe::B()});

    context.Select(SelectionSet_Pipe::A(), 1, false);
    context.Select(SelectionSet_Pipe::B(), 3, false);
    context.Select(SelectionSet_Pipe::A(), 2, false);
    context.Select(SelectionSet_Pipe::B(), 7, false);
    log.clear();
    // Leaving 2 stores B's 7 under that item, and entering 1 restores the 3 stored when 1 was
    // left. The restored value is announced like any other change, once and with flag 4.
    context.Select(SelectionSet_Pipe::A(), 1, false);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::B()), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "listener B 4"), 1);
    context.Select(SelectionSet_Pipe::A(), 2, false);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::B()), 7);

    // Forgetting item 1's snapshot: the return to 1 restores nothing.
    context.ClearPersistedSelection(SelectionSet_Pipe::A(), 1);
    // Nothing is stored under 1 any more, so B keeps the 7 it had with item 2. Leaving 2 stores
    // that 7 again.
    context.Select(SelectionSet_Pipe::A(), 1, false);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::B()), 7);

    // No longer a companion: nothing more is saved, but what was saved before still restores it.
    context.UnPersistSelection(SelectionSet_Pipe::A(), SelectionSet_Pipe::B());
    context.Select(SelectionSet_Pipe::B(), 9, false);
    // The 9 is not stored under 1, as B is no longer a companion. The 7 stored under 2 before is
    // still there and replaces the 9.
    context.Select(SelectionSet_Pipe::A(), 2, false);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::B()), 7);
}

TEST(SelectionPersistence, InAMultipleSetTheLowestSelectedItemIsTheKey)
{
    SelectionContext context;
    context.CreateSelectionSet(SelectionSet_Pipe::A(), false, -1, false, false);
    context.CreateSelectionSet(SelectionSet_Pipe::B(), true, -1, true, true);
    context.PersistSelection(SelectionSet_Pipe::A(), SelectionSet_Pipe::B());

    context.Select(SelectionSet_Pipe::A(), 1, false);
    // Stored as soon as a key is left; as long as 1 is the lowest item of A, this value belongs to
    // the key 1.
    context.Select(SelectionSet_Pipe::B(), 3, false);
    // Adding a higher item keeps the key 1: saved and restored at once, nothing changes.
    context.Select(SelectionSet_Pipe::A(), 2, false);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::B()), 3);
    context.Select(SelectionSet_Pipe::B(), 5, false);
    // A goes from {1, 2} to {2}, so the key moves from 1 to 2. The 5 is stored under 1, and as
    // nothing is stored under 2 yet, B keeps it.
    context.UnSelect(SelectionSet_Pipe::A(), 1);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::B()), 5);
    context.Select(SelectionSet_Pipe::B(), 9, false);
    // A becomes {1, 2} again and the key returns to 1. The 9 is stored under 2, and the 5 that was
    // stored under 1 comes back.
    context.Select(SelectionSet_Pipe::A(), 1, false);
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::B()), 5);
}

TEST(SelectionContainer, AContainerTakesOverMissingSetsAndEveryRegistration)
{
    Log log;
    SelectionContext container;
    container.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    container.Select(SelectionSet_Pipe::A(), 4, false);

    LoggingContext contained(&log);
    // The container already has an A, in single mode with item 4. This one differs in mode and
    // default, so the checks can tell whose settings survive.
    contained.CreateSelectionSet(SelectionSet_Pipe::A(), false, 1, false, false);
    contained.CreateSelectionSet(SelectionSet_Pipe::T(), false, SelectionSet_Pipe::A(), 2, true, false);
    contained.TrackSelectionSetWithScript(SelectionSet_Pipe::T());
    contained.PersistSelection(SelectionSet_Pipe::A(), SelectionSet_Pipe::T());
    LoggingBehavior behavior("behaviour", &log);
    contained.AttachBehavior(&behavior);

    // Called after all the registrations. Sets the container lacks are taken over with mode,
    // default and parents, while its own A stays as it is; tracking, persistence and behaviours
    // move as well.
    contained.SetContainer(&container);
    EXPECT_EQ(container.GetSelection(SelectionSet_Pipe::A()), 4);
    EXPECT_TRUE(container.IsSingleSelection(SelectionSet_Pipe::A()));
    EXPECT_FALSE(container.IsSingleSelection(SelectionSet_Pipe::T()));
    EXPECT_EQ(container.GetDefaultSelection(SelectionSet_Pipe::T()), 2);
    std::set<SelectionSet> parents;
    container.GetParents(SelectionSet_Pipe::T(), parents);
    EXPECT_EQ(parents, std::set<SelectionSet>{SelectionSet_Pipe::A()});
    EXPECT_TRUE(container.IsTrackingSelectionSetWithScript(SelectionSet_Pipe::T()));
    EXPECT_EQ(container.GetBehavior(BaseID("ClassID_behaviour", "", 0)), &behavior);
    // Asked after the move, the contained context still finds the behaviour that the container now
    // finds too.
    EXPECT_EQ(contained.GetBehavior(BaseID("ClassID_behaviour", "", 0)), &behavior);

    // The persistence registration works in the container: T comes back with A's item.
    container.Select(SelectionSet_Pipe::T(), 6, false);
    container.Select(SelectionSet_Pipe::A(), 5, false);
    container.Select(SelectionSet_Pipe::T(), 8, false);
    // A is also the parent of T, so a change of A resets T. The stored selection has to win over
    // that reset, otherwise 6 would be missing here.
    container.Select(SelectionSet_Pipe::A(), 4, false);
    EXPECT_TRUE(container.IsSelected(SelectionSet_Pipe::T(), 6).IsTrue());
    contained.SetContainer(nullptr);
}

TEST(SelectionCopyState, ASetTheSourceLacksLeavesThisContextsRecordAsItIs)
{
    SelectionContext source;
    SelectionContext target;
    target.CreateSelectionSet(SelectionSet_Pipe::A(), false, 3, false, false);
    target.Select(SelectionSet_Pipe::A(), 7, false);

    // The source has no sets at all. The copy must fail before it touches the target, whose mode,
    // default 3 and selected item 7 are checked one by one below.
    Result missing = target.CopyState(source, SelectionSet_Pipe::A());
    EXPECT_EQ(missing.GetLastCode(), -2);
    EXPECT_EQ(missing.GetMessageEntries()[0].second, "Could not copy one of the selection sets");
    EXPECT_NE(missing.GetDetails().find("[Workflow::SelectionContext::CopyState](-2)"), std::string::npos);
    EXPECT_FALSE(target.IsSingleSelection(SelectionSet_Pipe::A()));
    EXPECT_EQ(target.GetDefaultSelection(SelectionSet_Pipe::A()), 3);
    EXPECT_TRUE(target.IsSelected(SelectionSet_Pipe::A(), 7).IsTrue());
}

TEST(SelectionBehaviorLifetime, ABehaviourDestroyedWhileItsRecordIsHeldIsNeverCalled)
{
    Log log;
    LoggingContext context(&log);
    context.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
    // Held by pointer, unlike the third behaviour, because both have to be destroyed in the middle
    // of the test.
    auto held = std::make_unique<LoggingBehavior>("held", &log);
    auto later = std::make_unique<LoggingBehavior>("later", &log);
    LoggingBehavior destroyer("destroyer", &log);
    context.AttachBehavior(held.get());
    context.AttachBehavior(&destroyer);
    context.AttachBehavior(later.get());
    {
        UpdateConsolidationManager scope(&context);
        context.Select(SelectionSet_Pipe::A(), 1, false);
        // The record for this behaviour is waiting at this point, so it has to be dropped with its
        // target.
        held.reset();
        // Whichever of the two runs first, the destroyer's record takes the other behaviour away.
        destroyer.onChange = [&later](const SelectionSet&) { later.reset(); };
    }
    // Nothing is said about entries of the later behaviour: whether it still ran depends on
    // whether its record came before or after that of the destroyer.
    EXPECT_EQ(std::count(log.begin(), log.end(), "held A 4"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroyer A 4"), 1);
    // Destruction also removes the behaviour from the context, so the lookup gives null and not a
    // dangling pointer.
    EXPECT_EQ(context.GetBehavior(BaseID("ClassID_held", "", 0)), nullptr);
    log.clear();
    // The reaction runs again here and resets a pointer that is already empty, which has no
    // effect.
    context.Select(SelectionSet_Pipe::A(), 2, false);
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroyer A 4"), 1);
    // The destroyer, the context's OnChange and its OnAfterChangeInternal; neither of the
    // destroyed behaviours adds an entry.
    EXPECT_EQ(log.size(), 3u);
}

TEST(SelectionBehaviorLifetime, AContextDestroyedBeforeItsBehaviourLeavesIt)
{
    Log log;
    LoggingBehavior behavior("behaviour", &log);
    {
        SelectionContext context;
        // The context ends before the behaviour does. It must neither destroy the behaviour nor
        // leave it bound, or the second context could not attach it.
        context.AttachBehavior(&behavior);
    }
    SelectionContext next;
    EXPECT_TRUE(next.AttachBehavior(&behavior).IsTrue());
}

// A context with an undo history, as a workflow has, that tracks A and not B.
class SelectionUndo : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so the log has to stay declared
    // before the context that receives its address.
    SelectionUndo() : context(&log)
    {
        // Set before any tracked selection; until then GetScript gives null and there is no
        // history to record into.
        context.scripted = true;
        context.CreateSelectionSet(SelectionSet_Pipe::A(), true, -1, true, true);
        context.CreateSelectionSet(SelectionSet_Pipe::B(), true, -1, true, true);
        context.TrackSelectionSetWithScript(SelectionSet_Pipe::A());
    }

    Log log;
    LoggingContext context;
};

TEST_F(SelectionUndo, ARecordedSelectHoldsTheStatesBeforeAndAfter)
{
    Tessarin::Zephrin::Script& script = *context.GetScript();

    context.Select(SelectionSet_Pipe::A(), 1, false);
    std::vector<std::string> actions;
    script.GetActionList(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_NE(actions[0].find("Select"), std::string::npos);
    std::vector<std::string> records;
    ASSERT_TRUE(script.GetOperationList(0, records));
    // One step holds two records: the state before the change with command 0 and the state after
    // it with command 1.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0].find("ClassID_SelectionContext [0x100] CommandID: 0"), std::string::npos);
    EXPECT_NE(records[1].find("ClassID_SelectionContext [0x100] CommandID: 1"), std::string::npos);

    // Nothing changes: the step is aborted and the list does not grow.
    context.Select(SelectionSet_Pipe::A(), 1, false);
    script.GetActionList(actions);
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(SelectionUndo, UndoRestoresFocusAndMainButNotHoverAndTellsOnlyTheSetsThatDiffer)
{
    // Done outside a tracked change, so this focus is the earlier state that the undo below has to
    // bring back.
    context.SelectFocus(SelectionSet_Pipe::B(), 2);
    // The hook moves B's focus and the hover of A as part of the recorded change.
    context.onChange = [this](const SelectionSet& set) {
        // The condition keeps the hook quiet for other values of A. Its own hover change can call
        // it again with A still at 3, but then both calls change nothing, so the nesting ends.
        if (set == SelectionSet_Pipe::A() && context.GetSelection(SelectionSet_Pipe::A()) == 3) {
            context.SelectFocus(SelectionSet_Pipe::B(), 4);
            context.SelectHover(SelectionSet_Pipe::A(), 9);
        }
    };
    context.Select(SelectionSet_Pipe::A(), 3, false);
    // Removed so that the redo has to bring the focus 4 back from the record; with the hook in
    // place, A returning to 3 would set it again.
    context.onChange = nullptr;
    ASSERT_EQ(context.GetFocusSelection(SelectionSet_Pipe::B()), 4);
    Tessarin::Zephrin::Script& script = *context.GetScript();

    LoggingListener listener(&context, &log, {SelectionSet_Pipe::A(), SelectionSet_Pipe::B()});
    log.clear();
    ASSERT_TRUE(script.Undo(&context, &context.data).IsTrue());
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::A()), -1);
    // B is not tracked, yet its focus returns to 2: a record made for A covers the other sets as
    // well.
    EXPECT_EQ(context.GetFocusSelection(SelectionSet_Pipe::B()), 2);
    // The hover was moved within the same step but is not restored, so it stays at 9.
    EXPECT_EQ(context.GetHoverSelection(SelectionSet_Pipe::A()), 9);
    EXPECT_EQ(std::count(log.begin(), log.end(), "listener A 4"), 1);
    // B is announced with 2 alone, the part that differs, and not with the full mask.
    EXPECT_EQ(std::count(log.begin(), log.end(), "listener B 2"), 1);

    ASSERT_TRUE(script.Do(&context, &context.data).IsTrue());
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::A()), 3);
    EXPECT_EQ(context.GetFocusSelection(SelectionSet_Pipe::B()), 4);
}

TEST_F(SelectionUndo, ARecordMadeWhileTheHistoryIsSuspendedRunsSuspended)
{
    // With B tracked too, the hook's selection would normally make an undo step of its own, which
    // is what must not happen here.
    context.TrackSelectionSetWithScript(SelectionSet_Pipe::B());
    context.Select(SelectionSet_Pipe::A(), 3, false);
    Tessarin::Zephrin::Script& script = *context.GetScript();

    // The undo runs inside a scope, as a command does: the hook's record is made while the history is suspended
    // and runs after the undo has ended, still suspended.
    context.onChange = [this](const SelectionSet& set) {
        if (set == SelectionSet_Pipe::A())
            context.Select(SelectionSet_Pipe::B(), 5, false);
    };
    {
        UpdateConsolidationManager scope(&context);
        ASSERT_TRUE(script.Undo(&context, &context.data).IsTrue());
        // The undo is over and the history is active again while the scope is still open, so the
        // held record itself has to remember that it was made during the suspension.
        EXPECT_FALSE(script.IsSuspended());
    }
    EXPECT_EQ(context.GetSelection(SelectionSet_Pipe::B()), 5);
    // The single step has been undone, so any undo available here would be a step recorded for B.
    // The redo of A has survived as well.
    EXPECT_FALSE(script.CanUndo());
    EXPECT_TRUE(script.CanDo());
}
