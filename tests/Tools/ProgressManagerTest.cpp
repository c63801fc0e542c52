/*
 * Checks how progress reports travel from nested managers up to the top one, and how cancelling
 * travels back to the work. Reset sets the number of steps, after which Increment and
 * SetStatusText drive the run. A sub-manager maps its own run onto the current step of its parent,
 * so the top level sees one position and a list of status lines. Cancelling shows in the results
 * of the reporting calls. The null manager accepts the same calls and does nothing.
 */
#include "Tools/HeldClock.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ProgressManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Tessarin::Tools;

namespace {

// A top-level manager that keeps what it was told.
class RecordingProgress : public ProgressManager {
public:
    // With the default range of 1000, positions read as thousandths of the whole run.
    explicit RecordingProgress(int32_t depth = 3, int32_t range = 1000) : ProgressManager(depth, true, range) {}

    void OnStatusText(const std::vector<std::string>& lines) override { texts.push_back(lines); }
    bool SetPosition(int32_t position) override
    {
        positions.push_back(position);
        // Answering false after a cancel is how the reporting code learns that it should stop.
        return !IsCancelled();
    }

    std::vector<int32_t> positions;
    std::vector<std::vector<std::string>> texts;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(Progress, StepsReportEvenFractionsAndTheEnd)
{
    struct Case {
        int32_t total;
        int steps;
        std::vector<int32_t> expected;
    };
    // The first Increment opens the first step at 0, so 4 steps need 5 calls. Fractions are cut,
    // not rounded: 2 of 3 gives 666. A total of 0 goes straight to 1000, and the repeats are not
    // delivered.
    for (const Case& c : {Case{4, 5, {0, 250, 500, 750, 1000}}, Case{0, 3, {1000}}, Case{3, 4, {0, 333, 666, 1000}}}) {
        RecordingProgress progress;
        progress.Reset(c.total);
        for (int i = 0; i < c.steps; ++i)
            EXPECT_TRUE(progress.Increment());
        EXPECT_EQ(progress.positions, c.expected) << "total " << c.total;
    }
}

TEST(Progress, ANestedRunFillsTheParentsCurrentStep)
{
    RecordingProgress progress;
    progress.Reset(2);
    progress.SetStatusText("Loading %d", 1);
    // The parent has 2 steps and its status text has opened the first, which spans 0 to 500. The 4
    // steps of the sub-manager therefore move it by 125 each.
    ProgressManager* sub = progress.GetSubProgressManager();
    EXPECT_EQ(progress.GetSubProgressManager(), sub);
    sub->Reset(4);
    for (int i = 0; i < 5; ++i)
        sub->Increment();
    EXPECT_EQ(progress.positions, (std::vector<int32_t>{0, 125, 250, 375, 500}));
    EXPECT_TRUE(progress.IsInProgress());
    progress.Increment();
    EXPECT_EQ(progress.positions.size(), 5u) << "500 again is not delivered";
    progress.Increment();
    EXPECT_EQ(progress.positions.back(), 1000);
    progress.Finish();
    EXPECT_EQ(progress.positions.back(), 0) << "cleared when finished";
}

TEST(Progress, EachLevelContributesOneStatusLineWithinItsDepth)
{
    RecordingProgress progress;
    progress.Reset(1);
    progress.SetStatusText("A");
    ProgressManager* sub = progress.GetSubProgressManager();
    sub->Reset(2);
    sub->SetStatusText("B");
    // Moving on to the next step drops the line of the step before, so "B" vanishes while the
    // parent's "A" stays.
    sub->Increment();
    EXPECT_EQ(progress.texts, (std::vector<Lines>{{"A"}, {"A", "B"}, {"A"}}));

    // At depth 1 the sub-manager's text is left out, but its position still counts: half of the
    // only step gives 500.
    RecordingProgress shallow(1);
    shallow.Reset(1);
    shallow.SetStatusText("Top");
    ProgressManager* quiet = shallow.GetSubProgressManager();
    quiet->Reset(2);
    quiet->SetStatusText("Hidden");
    quiet->Increment();
    EXPECT_EQ(shallow.texts, std::vector<Lines>{{"Top"}});
    EXPECT_EQ(shallow.positions, (std::vector<int32_t>{0, 500}));
}

TEST(Progress, CancellationStopsTheWorkAtTheNextReport)
{
    RecordingProgress progress;
    progress.Reset(100);
    std::atomic<int> stepsDone{0};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            if (!progress.Increment())
                return;
            ++stepsDone;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Waiting for three finished steps makes the cancel arrive in the middle of the run. The pause
    // in each step leaves the remaining 97 far from done by then.
    while (stepsDone.load() < 3)
        std::this_thread::yield();
    progress.Cancel();
    worker.join();
    EXPECT_LT(stepsDone.load(), 100);
    EXPECT_TRUE(progress.IsCancelled());
    progress.Reset(2);
    EXPECT_FALSE(progress.IsCancelled()) << "a new run starts uncancelled";
}

TEST(Progress, ACancelAskedBeforeTheFirstPositionStaysAsked)
{
    // Reports at position 0: the first step, and steps too small to move the position of a long run.
    for (int32_t total : {4, 5000}) {
        // With 5000 steps on a range of 1000, five steps share a position. The first ones stay at
        // 0 and deliver nothing new, yet must still notice the cancel.
        RecordingProgress progress;
        progress.Reset(total);
        progress.Cancel();
        EXPECT_FALSE(progress.Increment()) << total;
        EXPECT_FALSE(progress.Increment()) << total;
        EXPECT_TRUE(progress.IsCancelled()) << total;
        progress.ResetCancel();
        EXPECT_TRUE(progress.Increment()) << "cleared by the caller " << total;
    }
}

TEST(Progress, ACancelledSubManagerCancelsTheChainOnlyWhileItLives)
{
    RecordingProgress progress;
    progress.Reset(2);
    progress.Increment();
    ProgressManager* sub = progress.GetSubProgressManager();
    sub->Reset(2);
    sub->Increment();
    sub->Cancel();
    // The parent reports itself cancelled because its current sub-run is. Its own next Increment
    // ends that sub-run, and the cancellation goes with it.
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(sub->Increment());
    EXPECT_TRUE(progress.Increment()) << "the next step ends the sub-run and its cancellation";
    EXPECT_FALSE(progress.IsCancelled());
}

TEST(Progress, TheNullManagerReportsNothingAndEndsDeepChains)
{
    NullProgressManager& none = NullProgressManager::GetInstance();
    EXPECT_TRUE(none.SetStatusText("x"));
    EXPECT_TRUE(none.Increment());
    EXPECT_TRUE(none.SetPosition(5));
    // Cancel has no effect here, because one instance serves every caller and a kept cancel would
    // stop unrelated work.
    none.Cancel();
    EXPECT_FALSE(none.IsCancelled());
    EXPECT_EQ(none.GetSubProgressManager(), &none);
    EXPECT_EQ(none.GetThreadManager(2), &none);

    RecordingProgress progress(0);
    ProgressManager* level = &progress;
    // Two rounds lead from depth 0 to -2. Below that the chain ends in the null manager, so deeper
    // nesting creates no further levels.
    for (int depth = 0; depth > -2; --depth)
        level = level->GetSubProgressManager();
    EXPECT_EQ(level->GetDepth(), -2);
    EXPECT_EQ(level->GetSubProgressManager(), &none);
    EXPECT_EQ(level->GetSubProgressManager(), &none);
}

// Threads that were given no manager all report to the one null manager at once (clean under the thread sanitizer).
TEST(Progress, TheNullManagerServesManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                ProgressManager& none = NullProgressManager::GetInstance();
                none.Reset(3);
                EXPECT_TRUE(none.SetStatusText("step %d", i));
                none.Finish();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
}

TEST(Progress, TheRemainingTimeIsEstimatedFromTimedSamples)
{
    // Time stands still except for Advance, which makes the estimate exact.
    HeldClock clock;
    RecordingProgress progress(3, 10);
    uint32_t left = 0;
    progress.Reset(2);
    progress.Increment();
    // One sample at position 0 gives no speed yet. The second, 30 ms later at position 5, does.
    EXPECT_FALSE(progress.EstimateRemainingTime(left));
    clock.Advance(30);
    progress.Increment();
    ASSERT_TRUE(progress.EstimateRemainingTime(left));
    EXPECT_EQ(left, 30u) << "6 ms per unit, 5 units left";
    // A new run discards the samples, as the old speed says nothing about it.
    progress.Reset(2);
    EXPECT_FALSE(progress.EstimateRemainingTime(left));
}
