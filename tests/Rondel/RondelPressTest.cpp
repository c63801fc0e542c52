/*
 * Tests how a region grows from pressed voxels: a press measures one voxel, an accepted one stamps
 * a kernel into the press field and queues its neighbours, and threads repeat this until the queue
 * is empty. Some tests call Press themselves with no thread started, so the queue stands still and
 * can be counted. Others start the threads and must wait for IsSet before they read the fields.
 * The surface, sampling and dilation tests write the press and mark fields by hand and set the
 * region to match before they call the tool.
 */
#include "RondelFixtures.h"

#include "WaitUntil.h"
#include "ToolsGL/Polygon.h"
#include "Workflow/ContextListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

using namespace RondelTest;
using Tessarin::Tools::Rondel;

namespace {

using Item = Rondel::QPair;

// The mark a voxel carries once it is queued. The tests compare it exactly, so the tool has to
// store this very value.
constexpr float kQueued = 0.0001f;

// Voxels within radius of n / 2 hold 1000, the rest 0. With n = 24 and radius 8 the centre is 12,
// so (20, 12, 12) is inside, its squared distance 64 being equal to the limit, and (21, 12, 12) is
// outside.
Array3DLarge<short> Ball(int n, int radius)
{
    const int c = n / 2;
    return MakeVolume(n, n, n, [=](int x, int y, int z) {
        const int d = (x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c);
        return short(d <= radius * radius ? 1000 : 0);
    });
}

// Writes down what happens at the end of the growth, in order, from whichever thread.
struct EndRecorder : Tessarin::Workflow::ContextListener {
    void OnUpdate(int, int, const Tessarin::Type::BaseID&) override { Note("notified"); }
    void Note(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(what);
    }
    // Returns a copy, so a test can walk the list without the lock while another thread may still
    // add to it.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

// A tool on a 24-voxel ball, at its finest level, that tells its recorder when it finishes.
class GrowingRondel : public TestRondel {
public:
    // The volume is prepared before a level of it is selected. The listener is attached in the
    // body, when recorder has already been constructed.
    explicit GrowingRondel(Accept accept, int n = 24) : TestRondel(std::move(accept)), volume(Ball(n, 8))
    {
        PrepareWhole(*this, volume);
        SelectFinestLevel();
        AttachListener(Datum_Rondel::Segmentation(), &recorder, false);
    }
    // Stops the threads while recorder, final and volume still exist and OnBeforeFinish still
    // reaches this class. Left to the base destructor, the members would be gone before the
    // threads had ended.
    ~GrowingRondel() override { GetPressThread().Stop(); }

    // The surface has to be copied here because the preview is emptied when the growth finishes.
    // keepFinal is read without a lock, so a test sets it before it starts the threads.
    void OnBeforeFinish() override
    {
        recorder.Note("finish");
        if (keepFinal)
            CopyRenderMesh(final);
    }

    // Starts the threads and waits until the queue and the threads have nothing left.
    void GrowFrom(const Point3D<int>& seed, bool firstThreadOnly = false)
    {
        // The limit to one thread is set before Start, so that no second thread can take an item
        // first.
        if (firstThreadOnly)
            GetPressThread().SetFirstThreadOnly();
        // A failed ASSERT leaves only this function, not the test that called it, so the caller's
        // clean-up still runs.
        ASSERT_TRUE(GetPressThread().Start(nullptr).IsTrue());
        // The seed goes in before the wait: with nothing queued, the wait could end before any
        // growth.
        ASSERT_TRUE(AddSeed(seed, true, 0));
        ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return GetPressThread().IsSet(); }));
    }

    // A reference into the field of the current level, used to plant values before a press and to
    // read them afterwards. It takes no lock, so use it only while no press thread is working.
    float& PressAt(int x, int y, int z) { return At(Current().press, x, y, z); }
    float& MarkAt(int x, int y, int z) { return At(Current().marks, x, y, z); }

    Array3DLarge<short> volume;
    EndRecorder recorder;
    bool keepFinal = false;
    TriangleMesh final;
};

// Compares squares and includes the limit: for r = 5 an offset of (3, 4, 0) gives 25 and passes,
// while (4, 4, 0) gives 32 and fails.
bool Near(const Point3D<int>& p, const Point3D<int>& c, int r)
{
    return (p - c).LengthSquared() <= r * r;
}

const Point3D<int> kCentre(12, 12, 12);

// The verdict depends on the position alone, so the set of accepted voxels is the same in whatever
// order the threads take them. For r = 3, 4 and 5 the ball holds 123, 257 and 515 voxels; the
// press counts asked for below stay under these.
auto AcceptNear(int r)
{
    return [r](const Rondel::PressStatistics& s) { return Near(s.position, kCentre, r); };
}

}  // namespace

// Even a rejected press writes 10 at its own voxel. It is not counted, stamps no kernel and marks
// no neighbour, yet the growth still ends in the usual order, finish and then notified, without
// any extraction.
TEST(RondelPress, ARejectedSeedIsPressedAndNothingElse)
{
    GrowingRondel rondel([](const Rondel::PressStatistics&) { return false; });
    rondel.GrowFrom(kCentre);
    EXPECT_EQ(rondel.PressAt(12, 12, 12), 10.0f);
    int touched = 0;
    // The loops go beyond the 24 voxels of the level, to 32 on each axis, so a stray write past
    // the level's edge would be counted too.
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                touched += rondel.PressAt(x, y, z) != 0.0f ? 1 : 0;
    EXPECT_EQ(touched, 1);
    EXPECT_EQ(rondel.GetPressCount(), 0);
    EXPECT_EQ(rondel.GetPressThread().GetQueueSize(), 0);
    EXPECT_EQ(rondel.MarkAt(13, 12, 12), 0.0f);
    EXPECT_EQ(rondel.recorder.Events(), (std::vector<std::string>{"finish", "notified"}));
    EXPECT_EQ(rondel.extractions.load(), 0);
}

// One press by hand among planted values shows how a stamp merges: the larger of the old and the
// new value stays, and a negative voxel is left as it is.
TEST(RondelPress, AnAcceptedPressStampsQueuesAndGrowsTheRegion)
{
    GrowingRondel rondel([](const Rondel::PressStatistics&) { return true; });
    rondel.countOnly = true;
    rondel.PressAt(14, 12, 12) = 0.5f;  // a smaller value: the stamp wins
    rondel.PressAt(17, 13, 12) = 0.5f;  // larger than the soft edge's weight there: kept
    rondel.PressAt(15, 12, 12) = -1.0f; // never stamped over
    // This voxel and the next two are neighbours that must not be queued: one above the stamp's
    // full weight of 1, one negative, and one holding the 10 of a voxel already pressed.
    rondel.PressAt(13, 12, 12) = 2.0f;
    rondel.PressAt(11, 12, 12) = -0.5f;
    rondel.PressAt(12, 13, 12) = 10.0f;
    rondel.PressAt(12, 14, 12) = 0.2f; // not a neighbour
    rondel.MarkAt(12, 11, 12) = 0.3f;
    bool refreshed = false;
    rondel.Press(Item{kCentre, Point3D<int>(), rondel.GetCurrentLevel()}, refreshed);

    EXPECT_EQ(rondel.GetPressCount(), 1);
    EXPECT_EQ(rondel.PressAt(12, 12, 12), 10.0f);
    EXPECT_EQ(rondel.PressAt(14, 12, 12), 1.0f);
    EXPECT_EQ(rondel.PressAt(17, 12, 12), 1.0f) << "5 from the centre";
    EXPECT_EQ(rondel.PressAt(18, 12, 12), 0.0f);
    // The offset (5, 1, 0) is about 5.1 long, just outside the part with full weight, so only the
    // soft edge reaches this voxel.
    EXPECT_EQ(rondel.PressAt(17, 13, 12), 0.5f);
    EXPECT_EQ(rondel.PressAt(15, 12, 12), -1.0f);
    EXPECT_EQ(rondel.PressAt(11, 12, 12), -0.5f);
    // The region takes in the whole 13-voxel kernel, 6 to each side of 12, although the stamp
    // leaves 0 at distance 6.
    EXPECT_EQ(rondel.Current().regionMin, Point3D<int>(6, 6, 6));
    EXPECT_EQ(rondel.Current().regionMax, Point3D<int>(18, 18, 18));

    // Of the 26 neighbours, three are barred by their press value and one by its mark, which
    // leaves 22.
    EXPECT_EQ(rondel.GetPressThread().GetQueueSize(), 22);
    for (const Point3D<int>& barred : {Point3D<int>(13, 12, 12), Point3D<int>(11, 12, 12), Point3D<int>(12, 13, 12)})
        EXPECT_EQ(rondel.MarkAt(barred.x, barred.y, barred.z), 0.0f) << barred.x << barred.y << barred.z;
    EXPECT_EQ(rondel.MarkAt(12, 11, 12), 0.3f) << "a marked voxel is not queued again";
    EXPECT_EQ(rondel.MarkAt(11, 11, 11), kQueued);
    EXPECT_EQ(rondel.MarkAt(13, 13, 13), kQueued);
    EXPECT_FALSE(refreshed) << "the queue is not empty and this is not the 500th press";
}

TEST(RondelPress, TheLimitBoxBoundsTheQueue)
{
    GrowingRondel rondel([](const Rondel::PressStatistics&) { return true; });
    rondel.countOnly = true;
    // The box holds x = 10, 11 and 12. The nine neighbours at x = 13 fall away, so 26 - 9 = 17 are
    // queued.
    rondel.limitBox = Box3D<int>(10, 0, 0, 3, 24, 24);
    bool refreshed = false;
    rondel.Press(Item{kCentre, Point3D<int>(), rondel.GetCurrentLevel()}, refreshed);
    EXPECT_EQ(rondel.MarkAt(12, 13, 12), kQueued) << "x + w - 1";
    EXPECT_EQ(rondel.MarkAt(11, 13, 12), kQueued);
    EXPECT_EQ(rondel.MarkAt(13, 12, 12), 0.0f) << "x + w";
    EXPECT_EQ(rondel.GetPressThread().GetQueueSize(), 17);

    // The 17 items of the first press are still waiting, so an unchanged size means that this
    // press added none.
    rondel.limitBox = Box3D<int>(100, 100, 100, 5, 5, 5);
    rondel.Press(Item{Point3D<int>(5, 5, 5), Point3D<int>(), rondel.GetCurrentLevel()}, refreshed);
    EXPECT_EQ(rondel.GetPressThread().GetQueueSize(), 17) << "a limit box outside the level queues nothing";
}

// No thread takes items here, so the queue is never empty during the loop and the refreshes come
// from the count alone.
TEST(RondelPress, RefreshesComeEveryFiveHundredAndWhenTheQueueIsEmpty)
{
    std::vector<int> refreshedAt;
    GrowingRondel rondel([](const Rondel::PressStatistics&) { return true; });
    rondel.countOnly = true;
    int presses = 0;
    // Each loop tests the count, so all three stop after exactly 1000 presses: 576 fill z = 0 and
    // the other 424 end at (15, 17, 1).
    for (int z = 0; z < 24 && presses < 1000; ++z)
        for (int y = 0; y < 24 && presses < 1000; ++y)
            for (int x = 0; x < 24 && presses < 1000; ++x) {
                const int before = rondel.extractions.load();
                bool refreshed = false;
                rondel.Press(Item{Point3D<int>(x, y, z), Point3D<int>(), rondel.GetCurrentLevel()}, refreshed);
                ++presses;
                if (rondel.extractions.load() != before) {
                    refreshedAt.push_back(rondel.GetPressCount());
                    EXPECT_TRUE(refreshed);
                }
            }
    EXPECT_EQ(refreshedAt, (std::vector<int>{500, 1000}));

    // Empties the queue but leaves presses and marks in place. Press 1000 has just refreshed, so
    // the next one is not due by count and its extraction can only come from the empty queue.
    rondel.ClearPendingWork();
    bool refreshed = false;
    rondel.Press(Item{Point3D<int>(1, 1, 1), Point3D<int>(), rondel.GetCurrentLevel()}, refreshed);
    EXPECT_TRUE(refreshed) << "every neighbour is marked, so the queue stays empty";
    EXPECT_EQ(rondel.extractions.load(), 3);

    // A suppressed extraction reports false and leaves the counter alone.
    rondel.suppressExtraction = true;
    EXPECT_FALSE(rondel.TryExtractSurface(0.5f));
    EXPECT_EQ(rondel.extractions.load(), 3);
}

// The two fields must match exactly, not nearly. That can hold because stamps merge by the larger
// value, which does not depend on their order, and because the verdict looks at the position only.
TEST(RondelPressThreads, OneThreadAndManyGrowTheSameRegion)
{
    GrowingRondel single(AcceptNear(5));
    single.GrowFrom(kCentre, true);
    GrowingRondel many(AcceptNear(5));
    many.GrowFrom(kCentre);
    EXPECT_GT(single.GetPressCount(), 400);
    EXPECT_EQ(single.GetPressCount(), many.GetPressCount());
    int differences = 0;
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                differences += single.PressAt(x, y, z) != many.PressAt(x, y, z) ||
                               single.MarkAt(x, y, z) != many.MarkAt(x, y, z);
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(single.Current().regionMin, many.Current().regionMin);
    EXPECT_EQ(single.Current().regionMax, many.Current().regionMax);
    EXPECT_EQ(many.GetPressThread().GetQueueSize(), 0);
    EXPECT_EQ(many.GetPressThread().GetInProgressCount(), 0);
    // However many threads run out of work together, just one may finish the growth. Further
    // notified entries are allowed before the end, so the list is not compared as a whole.
    const std::vector<std::string> events = many.recorder.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "finish"), 1);
    EXPECT_EQ(events.back(), "notified");
}

TEST(RondelPressThreads, TheFinalSurfaceIsHandedOutBeforeThePreviewIsEmptied)
{
    GrowingRondel rondel(AcceptNear(4));
    rondel.keepFinal = true;
    // About 257 voxels are accepted, so an interval of 50 replaces the preview several times while
    // the reader is at work; 500 would not be reached.
    rondel.refreshInterval = 50;
    std::atomic<bool> growing{true};
    std::atomic<int> copies{0};
    // The drawing side reads the preview while it is replaced.
    std::thread reader([&] {
        while (growing.load()) {
            TriangleMesh copy;
            rondel.CopyRenderMesh(copy);
            Polygon cut;
            rondel.Intersect(Tessarin::Tools::Ray3D<float>(Point3D<float>(12, 12, 12), Point3D<float>(0, 0, 1)), cut);
            (void)rondel.GetSurfaceVolume();
            ++copies;
        }
    });
    // If an ASSERT in GrowFrom fails, control still comes back here, so the reader is told to stop
    // and is joined. Destroying a std::thread that is still joinable would end the program.
    rondel.GrowFrom(kCentre);
    growing = false;
    reader.join();
    EXPECT_GT(copies.load(), 0);
    EXPECT_GT(rondel.final.GetNumberOfTriangles(), 0) << "the last refresh, as OnBeforeFinish saw it";
    TriangleMesh after;
    rondel.CopyRenderMesh(after);
    EXPECT_EQ(after.GetNumberOfTriangles(), 0) << "OnFinish empties the preview";
    EXPECT_GT(rondel.GetSurfaceVolume(), 0.0f) << "the volume of the last extraction stays";
}

TEST(RondelPressThreads, ClearingPendingWorkLetsTheItemInHandFinish)
{
    // Declared ahead of rondel, so these outlive it: its destructor stops threads that may still
    // be using them through the lambda.
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> entered{0};
    GrowingRondel rondel([&](const Rondel::PressStatistics&) {
        ++entered;
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return open; });
        return false;
    });
    rondel.GetPressThread().SetFirstThreadOnly();
    ASSERT_TRUE(rondel.GetPressThread().Start(nullptr).IsTrue());
    // The seeds stand at x = 4, 7, 10, 13, 16 and 19. The single thread holds one of them, and the
    // other five are what the clearing drops.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(rondel.AddSeed(Point3D<int>(4 + 3 * i, 12, 12), false, 0));
    // An item has to be in hand before the queue is cleared, or it would be dropped with the rest.
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return entered.load() == 1; }));
    rondel.ClearPendingWork();
    EXPECT_EQ(rondel.GetPressThread().GetQueueSize(), 0);
    {
        // Changed under the mutex, so it cannot fall between the waiting thread's test of open and
        // its sleep, which would lose the wake-up.
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    released.notify_all();
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return rondel.GetPressThread().IsSet(); }));
    EXPECT_EQ(entered.load(), 1);
    EXPECT_EQ(rondel.PressAt(4, 12, 12), 10.0f);
    EXPECT_EQ(rondel.PressAt(7, 12, 12), 0.0f);
    EXPECT_EQ(rondel.recorder.Events(), (std::vector<std::string>{"finish", "notified"}));
}

// With true as its second argument AddWork blocks until the work is done, so the checks can follow
// without a wait of their own.
TEST(RondelPressThreads, WaitingAddWorkReturnsOnceTheQueueHasDrained)
{
    GrowingRondel rondel(AcceptNear(3));
    ASSERT_TRUE(rondel.GetPressThread().Start(nullptr).IsTrue());
    rondel.GetPressThread().AddWork(Item{kCentre, Point3D<int>(), rondel.GetCurrentLevel()}, true);
    EXPECT_TRUE(rondel.GetPressThread().IsSet());
    EXPECT_EQ(rondel.GetPressThread().GetQueueSize(), 0);
    EXPECT_GT(rondel.GetPressCount(), 50);
}

// Much of the check is that the calls return at all: a blocking AddWork must come back even when
// its item is dropped instead of pressed.
TEST(RondelPressThreads, BadSeedsAndStaleWorkNeitherCrashNorHang)
{
    // A level of 10 voxels under a kernel of 13, seeds at every corner and edge.
    GrowingRondel small([](const Rondel::PressStatistics&) { return true; }, 10);
    // Even from the middle, at 5, the kernel would span -1 to 11, so each stamp has to be cut off
    // at the edge of the level.
    ASSERT_EQ(small.GetLevelSize(), Point3D<int>(10, 10, 10));
    // The 27 seeds are queued before the threads start, so many fronts run into each other, and
    // still no voxel may be counted twice.
    for (int z : {0, 5, 9})
        for (int y : {0, 5, 9})
            for (int x : {0, 5, 9})
                ASSERT_TRUE(small.AddSeed(Point3D<int>(x, y, z), true, 0));
    for (const Point3D<int>& outside : {Point3D<int>(-1, 0, 0), Point3D<int>(10, 0, 0), Point3D<int>(0, 0, 16)})
        EXPECT_FALSE(small.AddSeed(outside, true, 0));
    ASSERT_TRUE(small.GetPressThread().Start(nullptr).IsTrue());
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return small.GetPressThread().IsSet(); }));
    EXPECT_EQ(small.GetPressCount(), 1000) << "every voxel of the level, once";

    // A level of 2 voxels on x.
    TestRondel thin;
    const Array3DLarge<short> volume = Ball(16, 8);
    // The box is only 0.2 wide on x, between 3 and 3.2, and still gives two voxels there.
    thin.PrepareVolume(volume, BoxOf(16, 16, 16), Box3D<float>(3, 0, 0, 0.2f, 15, 15), 1, nullptr, Point3D<float>());
    thin.DefineKernel("", nullptr);
    ASSERT_EQ(thin.GetLevelSize(), Point3D<int>(2, 16, 16));
    ASSERT_TRUE(thin.GetPressThread().Start(nullptr).IsTrue());
    thin.GetPressThread().AddWork(Item{Point3D<int>(0, 0, 15), Point3D<int>(), 0}, true);
    EXPECT_EQ(thin.GetPressCount(), 2 * 16 * 16);

    // Work from before a preparation, or before the kernel.
    TestRondel stale;
    ASSERT_TRUE(stale.GetPressThread().Start(nullptr).IsTrue());
    // Without a prepared volume AddSeed refuses at once, while AddWork accepts the item and lets
    // it come to nothing.
    EXPECT_FALSE(stale.AddSeed(Point3D<int>(1, 1, 1), true, 0));
    stale.GetPressThread().AddWork(Item{Point3D<int>(1, 1, 1), Point3D<int>(), 2}, true);
    const Array3DLarge<short> lumps = Ball(40, 8);
    stale.PrepareVolume(lumps, BoxOf(40, 40, 40), BoxOf(40, 40, 40), 1, nullptr, Point3D<float>());
    EXPECT_FALSE(stale.AddSeed(Point3D<int>(1, 1, 1), true, 0)) << "no kernel yet";
    stale.GetPressThread().AddWork(Item{Point3D<int>(1, 1, 1), Point3D<int>(), 2}, true);
    EXPECT_EQ(stale.GetPressValue(Point3D<int>(1, 1, 1)), 0.0f);
    stale.DefineKernel("", nullptr);
    stale.GetPressThread().AddWork(Item{Point3D<int>(1, 1, 1), Point3D<int>(), 5}, true);
    EXPECT_EQ(stale.GetPressCount(), 0) << "an item of a level that is gone is dropped";
}

TEST(RondelSeeds, SeedModes)
{
    GrowingRondel rondel([](const Rondel::PressStatistics&) { return true; });
    rondel.MarkAt(10, 12, 12) = kQueued;
    EXPECT_FALSE(rondel.AddSeed(Point3D<int>(10, 12, 12), true, 1)) << "mode 1 on a marked voxel";
    // Four voxels from the mark at x = 10, within the half kernel of 6.
    EXPECT_FALSE(rondel.AddSeed(Point3D<int>(14, 12, 12), true, 2)) << "mode 2 within half a kernel of a mark";
    EXPECT_TRUE(rondel.AddSeed(Point3D<int>(17, 12, 12), true, 2)) << "seven voxels away";
    EXPECT_EQ(rondel.MarkAt(17, 12, 12), kQueued);
    EXPECT_TRUE(rondel.AddSeed(Point3D<int>(10, 12, 12), true, 0)) << "mode 0 tests nothing";
    // With false as its second argument the seed is queued but its voxel stays unmarked.
    EXPECT_TRUE(rondel.AddSeed(Point3D<int>(3, 3, 3), false, 1));
    EXPECT_EQ(rondel.MarkAt(3, 3, 3), 0.0f);
    // No thread was started, so the three accepted seeds, at x = 17, 10 and 3, are all still
    // waiting.
    EXPECT_EQ(rondel.GetPressThread().GetQueueSize(), 3);
}

TEST(RondelSurface, TheGridClosesTheSurfaceAndMarksHideVoxels)
{
    GrowingRondel rondel([](const Rondel::PressStatistics&) { return true; });
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                rondel.PressAt(x, y, z) = x == 0 && y == 0 && z == 0 ? 10.0f : 1.0f;
    rondel.PressAt(20, 20, 20) = 1.0f;
    rondel.MarkAt(20, 20, 20) = 1.0f;
    rondel.Current().regionMin = Point3D<int>(0, 0, 0);
    rondel.Current().regionMax = Point3D<int>(21, 21, 21);
    // The grid reaches one voxel beyond the region on each side, even to -1 outside the level, so
    // that the block in the corner also gets a wall where it touches the border.
    EXPECT_EQ(rondel.GetMinimumIndex(), Point3D<int>(-1, -1, -1));
    EXPECT_EQ(rondel.GetMaximumIndex(), Point3D<int>(22, 22, 22));
    ASSERT_TRUE(rondel.ExtractSurface(0.5f));
    TriangleMesh mesh;
    rondel.CopyRenderMesh(mesh);
    ASSERT_GT(mesh.GetNumberOfTriangles(), 0);
    std::map<std::pair<int, int>, int> edges;
    Box3D<float> bounds;
    mesh.GetBoundingBox(bounds);
    for (int t = 0; t < mesh.GetNumberOfTriangles(); ++t) {
        TriangleMesh::Triangle triangle;
        ASSERT_TRUE(mesh.GetTriangle(t, triangle));
        for (int k = 0; k < 3; ++k) {
            const int a = triangle[k], b = triangle[(k + 1) % 3];
            // Sorting the two indices gives both triangles of an edge the same key, whichever way
            // they run along it. An edge counted once borders a hole.
            ++edges[std::make_pair(std::min(a, b), std::max(a, b))];
        }
    }
    for (const auto& [edge, uses] : edges)
        ASSERT_EQ(uses, 2) << "an open edge " << edge.first << "-" << edge.second;
    EXPECT_LT(bounds.GetMaxX(), 5.0f) << "the marked voxel adds nothing";
    // The block has 4 * 4 * 4 = 64 voxels, and the limits of 40 and 70 leave room for bevelled
    // edges and corners.
    EXPECT_GT(rondel.GetSurfaceVolume(), 40.0f);
    EXPECT_LT(rondel.GetSurfaceVolume(), 70.0f);
}

// A region that was never touched is not a failure: the extraction succeeds with an empty mesh and
// a volume of 0.
TEST(RondelSurface, AnEmptyRegionGivesNoSurface)
{
    GrowingRondel rondel([](const Rondel::PressStatistics&) { return true; });
    ASSERT_TRUE(rondel.ExtractSurface(0.5f));
    TriangleMesh mesh;
    rondel.CopyRenderMesh(mesh);
    EXPECT_EQ(mesh.GetNumberOfTriangles(), 0);
    EXPECT_EQ(rondel.GetSurfaceVolume(), 0.0f);
}

TEST(RondelAfterGrowth, SampleCommitAndDilation)
{
    GrowingRondel rondel([](const Rondel::PressStatistics&) { return true; });
    // The keyword struct is needed because Rondel also has a method named Sample, which hides the
    // type of that name.
    std::vector<struct Rondel::Sample> samples(1);
    // With nothing pressed the call returns false and also removes the entry that was already in
    // the vector.
    EXPECT_FALSE(rondel.Sample(samples));
    EXPECT_TRUE(samples.empty());

    rondel.PressAt(12, 12, 12) = 0.95f;
    rondel.PressAt(13, 12, 12) = 10.0f;
    rondel.PressAt(14, 12, 12) = 0.5f;
    rondel.Current().regionMin = Point3D<int>(12, 12, 12);
    rondel.Current().regionMax = Point3D<int>(14, 12, 12);
    EXPECT_TRUE(rondel.Sample(samples));
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].position, Point3D<int>(12, 12, 12));
    EXPECT_GT(samples[0].valueMean, 0.0f);
    EXPECT_EQ(rondel.GetPressCount(), 0) << "sampling only measures";

    // Commit keeps the larger of press and mark: 0.95 over 0.2 at x = 12, and 0.7 over 0.5 at x =
    // 14. The 10 at x = 13 flags a pressed centre and is not a weight, so the mark there stays.
    rondel.MarkAt(12, 12, 12) = 0.2f;
    rondel.MarkAt(13, 12, 12) = kQueued;
    rondel.MarkAt(14, 12, 12) = 0.7f;
    rondel.Commit();
    EXPECT_EQ(rondel.MarkAt(12, 12, 12), 0.95f);
    EXPECT_EQ(rondel.MarkAt(13, 12, 12), kQueued) << "a pressed centre is not merged";
    EXPECT_EQ(rondel.MarkAt(14, 12, 12), 0.7f);
    EXPECT_EQ(rondel.PressAt(12, 12, 12), 0.0f);
    EXPECT_EQ(rondel.PressAt(13, 12, 12), 0.0f);
    // An empty region is stored inside out, with its minimum at 32 and its maximum at 0, so the
    // first voxel added sets both ends.
    EXPECT_EQ(rondel.Current().regionMin, Point3D<int>(32, 32, 32));
    EXPECT_EQ(rondel.Current().regionMax, Point3D<int>());

    // In 2-D each z slice grows by itself, so z = 5 between two pressed slices stays 0; in 3-D it
    // is filled with 1. The region grows on z in both cases, from 4..6 to 3..7.
    for (const bool threeD : {false, true}) {
        rondel.FillPress(0.0f);
        rondel.PressAt(5, 5, 4) = 10.0f;
        rondel.PressAt(5, 5, 6) = 10.0f;
        rondel.Current().regionMin = Point3D<int>(5, 5, 4);
        rondel.Current().regionMax = Point3D<int>(5, 5, 6);
        if (threeD)
            rondel.Dilate3D(1);
        else
            EXPECT_EQ(rondel.Dilate2D(1), 1);
        EXPECT_EQ(rondel.PressAt(5, 5, 5), threeD ? 1.0f : 0.0f) << threeD;
        EXPECT_EQ(rondel.PressAt(5, 5, 4), 10.0f) << threeD;
        EXPECT_EQ(rondel.PressAt(6, 6, 4), threeD ? 10.0f : 1.0f) << threeD << ": 3-D takes the clamped copy's value";
        EXPECT_EQ(rondel.Current().regionMin, Point3D<int>(4, 4, 3)) << threeD;
        EXPECT_EQ(rondel.Current().regionMax, Point3D<int>(6, 6, 7)) << threeD;
    }

    // Commit leaves the region empty and inside out, so both dilations meet bounds that hold no
    // voxel. Coming back from them is the whole check.
    rondel.Commit();
    rondel.Dilate3D(1);
    rondel.Dilate2D(1);
}
