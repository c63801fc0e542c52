/*
 * Exercises a link that merges its own position and those of its thread managers into one
 * selection between 0 and 1000, and reported lines into one status text. Positions flow down to a
 * workflow that logs each selection. A cancel flows the other way: it is asked of the link, and a
 * worker learns of it when its next Increment answers false. A manager is Reset with its number of
 * steps, incremented, then finished. A held clock replaces real time where the interval between
 * shown positions matters.
 */
#include "RecordingListener.h"
#include "Tools/HeldClock.h"
#include "Workflow/ProgressLink.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarin::Workflow;
using Tessarin::Tools::ProgressManager;
using Tessarin::Type::SelectionSet;
using LumivaneTest::RecordingListener;

// Progress is the set the link selects into. Other is a datum the link does not serve, used to
// check that it is refused.
TESSARIN_SELECTION_SET(ProgressTest, Progress)
TESSARIN_DATUM(ProgressTest, Other)

namespace {

// A workflow stand-in that keeps every item the link selects.
class ProgressWorkflow : public SelectionContext {
public:
    ProgressWorkflow() { CreateSelectionSet(SelectionSet_ProgressTest::Progress(), true, -1, true, true); }

    // Logs the item before the base class handles it, so Values() holds what the link asked for,
    // while Shown() reads the selection that resulted.
    Tessarin::Type::Result Select(const SelectionSet& set, int item, bool validate) override
    {
        {
            // The lock ends before the base class is called. The mutex is not recursive, so a
            // callback from there into Values() would otherwise block on its own thread.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_values.push_back(item);
        }
        return SelectionContext::Select(set, item, validate);
    }
    // Returns a copy taken under the lock, so the caller can walk it while workers go on
    // reporting.
    std::vector<int> Values()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_values;
    }
    int Shown() { return GetSelection(SelectionSet_ProgressTest::Progress()); }

private:
    std::mutex m_mutex;
    std::vector<int> m_values;
};

std::string Text(ProgressLink& link)
{
    std::string text;
    SelectionContextState state;
    EXPECT_TRUE(link.Get(state, Datum_ProgressLink::StatusText(), text));
    return text;
}

}  // namespace

TEST(ProgressLink, TheStatusTextPutsTheTimeLeftBeforeOrAfterTheLines)
{
    struct Case {
        // Mode 1 puts the time first, 2 puts it last and 0 leaves it out; the unknown mode 7 is
        // treated like 1.
        int mode;
        std::vector<std::string> lines;
        bool hasEstimate;
        uint32_t milliseconds;
        std::string expected;
    };
    const std::vector<std::string> ab{"A", "B"};
    // Seconds are cut, not rounded: 1500 ms gives 1 and 59999 ms gives 59. Longer times carry a
    // decimal: 90000 / 60000 = 1.5 min and 5400000 / 3600000 = 1.5 hours. Exactly 1000 ms is still
    // too short to show, and no separator is left behind. At 216000000 ms, which is 60 hours, the
    // time is empty but its separator stays. Without lines the separator after the time stays as
    // well.
    const std::vector<Case> cases{
        {1, ab, true, 1500, "[1 sec] | A | B"},
        {1, ab, true, 59999, "[59 sec] | A | B"},
        {1, ab, true, 90000, "[1.5 min] | A | B"},
        {1, ab, true, 5400000, "[1.5 hour(s)] | A | B"},
        {1, ab, true, 900, "A | B"},
        {1, ab, true, 1000, "A | B"},
        {1, ab, true, 216000000, " | A | B"},
        {1, {}, true, 2000, "[2 sec] | "},
        {1, ab, false, 0, "A | B"},
        {2, ab, true, 1500, "A | B | [1 sec]"},
        {7, ab, true, 1500, "[1 sec] | A | B"},
        {0, ab, true, 1500, "A | B"},
    };
    for (const Case& c : cases) {
        ProgressLink link(5, true, " | ", c.mode);
        EXPECT_EQ(link.ComposeStatusText(c.lines, c.hasEstimate, c.milliseconds), c.expected)
            << "mode " << c.mode << ", " << c.milliseconds << " ms";
    }
}

TEST(ProgressLink, ReportedLinesBecomeTheStatusText)
{
    ProgressLink link(5, true, " | ", 1);
    link.Reset(2);
    link.SetStatusText("Loading");
    ProgressManager* sub = link.GetSubProgressManager();
    sub->Reset(1);
    // The sub-manager's line is added after its parent's, whereas the thread manager's line
    // further down replaces both.
    sub->SetStatusText("slice %d", 3);
    EXPECT_EQ(Text(link), "Loading | slice 3") << "no time left before any estimate";
    ProgressManager* worker = link.GetThreadManager(2);
    worker->Reset(1);
    worker->SetStatusText("Worker");
    EXPECT_EQ(Text(link), "Worker") << "the manager that reported last";
}

TEST(ProgressLink, PublishesTheMeanOfItselfAndItsUnfinishedThreadManagers)
{
    ProgressWorkflow workflow;
    ProgressLink link(5, true, " | ", 1);
    link.SetWorkflow(&workflow, SelectionSet_ProgressTest::Progress());
    // Starting at -1 shows that both ends of the range are really written.
    int low = -1, high = -1;
    workflow.GetSelectionSetRange(SelectionSet_ProgressTest::Progress(), low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1000);
    EXPECT_EQ(Text(link), "");

    // The reports are an interval apart, so that each is shown.
    Tessarin::Tools::HeldClock clock;
    ProgressManager* worker = link.GetThreadManager(1);
    worker->Reset(2);
    clock.Advance(100);
    worker->Increment();
    clock.Advance(100);
    // The first Increment reports position 0 and the second position 1 of 2, which is the 500 in
    // the mean below.
    worker->Increment();
    EXPECT_EQ(workflow.Shown(), 750) << "(1000 + 500) x 1000 / 2000: the link's own position starts complete";
    worker->Cancel();
    EXPECT_EQ(workflow.Shown(), 1000) << "a cancelled manager counts as complete";
    worker->Finish();
    link.Finish();
    EXPECT_EQ(workflow.Shown(), 0) << "the finished manager is left out, the link cleared itself";

    // The argument is not an id: ids count up from the first worker's 1, and that worker stays
    // listed although it has finished.
    link.GetThreadManager(1);
    link.GetThreadManager(1, false);
    EXPECT_EQ(link.GetThreadManagerIDs(), (std::vector<int32_t>{1, 2, 3}));
    // With true the manager leaves the list at Finish, so the pointer is not used after that.
    ProgressManager* once = link.GetThreadManager(1, true);
    once->Reset(1);
    once->Increment();
    once->Finish();
    EXPECT_EQ(link.GetThreadManagerIDs(), (std::vector<int32_t>{1, 2, 3})) << "4 removed itself";
    link.DoneWithThread(2);
    // An id that does not exist is ignored.
    link.DoneWithThread(99);
    EXPECT_EQ(link.GetThreadManagerIDs(), (std::vector<int32_t>{1, 3}));
}

TEST(ProgressLink, PositionsBetweenTheEndsAreShownAtMostOnceAnInterval)
{
    ProgressWorkflow workflow;
    ProgressLink link(5, true, " | ", 1);
    link.SetWorkflow(&workflow, SelectionSet_ProgressTest::Progress());
    Tessarin::Tools::HeldClock clock;
    ProgressManager* worker = link.GetThreadManager(1);
    worker->Reset(10);
    for (int step = 0; step < 4; ++step)
        worker->Increment();
    // A snapshot to compare with later: an equal log means that nothing at all was selected in
    // between.
    const std::vector<int> first = workflow.Values();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(workflow.Shown(), first.back()) << "the first position is shown at once, the next three wait";
    // One millisecond short of the interval of 100, so this report is still held back.
    clock.Advance(99);
    worker->Increment();
    EXPECT_EQ(workflow.Values(), first);
    clock.Advance(1);
    // The sixth Increment stands at position 5 of 10, hence 500. The positions held back are
    // skipped, not shown late.
    worker->Increment();
    EXPECT_EQ(workflow.Shown(), 750) << "(1000 + 500) x 1000 / 2000, an interval after the last one shown";
    // The clock stands still from here on, so the full and the empty bar appear only because the
    // ends do not wait for the interval.
    worker->Cancel();
    EXPECT_EQ(workflow.Shown(), 1000) << "the full bar is shown at once";
    worker->Finish();
    link.Finish();
    EXPECT_EQ(workflow.Shown(), 0) << "and so is the empty one";
}

TEST(ProgressLink, TheStatusTextIsAnnouncedOnlyWhenItChanges)
{
    ProgressLink link(5, true, " | ", 1);
    RecordingListener listener;
    std::string readBack;
    // Runs inside Set and reads the text back from there. If Set still held a lock on the text
    // while announcing it, this Get could not return.
    listener.onUpdate = [&](int, int, const Tessarin::Type::BaseID&) {
        SelectionContextState readState;
        link.Get(readState, Datum_ProgressLink::StatusText(), readBack);
    };
    link.AttachListener(Datum_ProgressLink::StatusText(), &listener, false);
    SelectionContextState state;
    EXPECT_TRUE(link.Set(state, Datum_ProgressLink::StatusText(), "Saving"));
    // Setting the same text again still answers true: the result says that the datum was accepted,
    // not that it changed.
    EXPECT_TRUE(link.Set(state, Datum_ProgressLink::StatusText(), "Saving"));
    EXPECT_EQ(listener.Ids(), (std::vector<std::string>{"Datum_ProgressLink::StatusText"}));
    EXPECT_EQ(readBack, "Saving") << "a listener reads the text back without blocking";

    // A marker value, to show that a refused Get leaves its output alone.
    std::string other = "untouched";
    EXPECT_FALSE(link.Set(state, Datum_ProgressTest::Other(), "Other"));
    EXPECT_FALSE(link.Get(state, Datum_ProgressTest::Other(), other));
    EXPECT_EQ(other, "untouched");
    EXPECT_EQ(Text(link), "Saving");
    EXPECT_EQ(listener.Count(), 1u);
}

TEST(ProgressLink, ACancelStaysAskedThroughReportsAtPositionZero)
{
    ProgressWorkflow workflow;
    ProgressLink link(5, true, " | ", 1);
    link.SetWorkflow(&workflow, SelectionSet_ProgressTest::Progress());
    ProgressManager* worker = link.GetThreadManager(1);
    worker->Reset(4);
    link.Cancel();
    EXPECT_FALSE(worker->Increment()) << "the worker's first step, at position 0";
    link.Reset(2);
    // Asked again after the Reset, so the check does not depend on whether Reset keeps an earlier
    // cancel.
    link.Cancel();
    EXPECT_FALSE(link.Increment()) << "the link's own first step, at position 0";
    EXPECT_FALSE(worker->Increment()) << "a worker's report while the link stands at 0";
    EXPECT_TRUE(link.IsCancelled());
    EXPECT_TRUE(worker->IsCancelled());
}

TEST(ProgressLink, CancelStopsEveryWorkerAtItsNextReport)
{
    ProgressWorkflow workflow;
    ProgressLink link(5, true, " | ", 1);
    link.SetWorkflow(&workflow, SelectionSet_ProgressTest::Progress());
    constexpr int kWorkers = 4;
    std::atomic<int> started{0};
    // Each thread writes only its own element, so no lock is needed. The -1 would give away a
    // worker that never got to write.
    std::vector<int> reportsAfterCancel(kWorkers, -1);
    std::atomic<bool> cancelled{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // The manager is fetched on the test's thread. It and w are captured by value because both
        // change with each turn of the loop.
        ProgressManager* manager = link.GetThreadManager(1);
        workers.emplace_back([&, w, manager] {
            manager->Reset(1000);
            manager->Increment();
            manager->Increment();
            ++started;
            // Report until a report answers false; count those made once the cancel had returned.
            int afterCancel = 0;
            // The bound only keeps a failing test finite. It is 64 bits wide because 2 to the
            // power 31 does not fit a 32-bit int.
            for (int64_t step = 0; step < (int64_t(1) << 31); ++step) {
                // Read before the report: if it is true, Cancel had returned before Increment
                // began. Read afterwards, it could count a report that was already under way.
                const bool seenCancel = cancelled.load();
                if (!manager->Increment())
                    break;
                if (seenCancel)
                    ++afterCancel;
            }
            reportsAfterCancel[size_t(w)] = afterCancel;
            manager->Finish();
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (started.load() < kWorkers && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(started.load(), kWorkers);
    link.Cancel();
    // Set only after Cancel has returned, since the workers take it to mean just that.
    cancelled = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(reportsAfterCancel, std::vector<int>(kWorkers, 0));
    for (int value : workflow.Values()) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 1000);
    }
}
