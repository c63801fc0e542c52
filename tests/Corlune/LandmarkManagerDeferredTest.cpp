// The deferred update runs on the manager's timer thread under its reader lock, so every change these tests make
// while a batch may run is made under the writer lock, as the manager's users do.
#include "LandmarkManagerTestSupport.h"

#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace CorluneTest;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::WriterLock;

namespace {

// Files three primitives over one shared landmark, each with a different mark list because the
// manager refuses a second primitive over the same landmarks. On a new manager the identifiers
// come out as 1, 2 and 3, the numbers the tests look for in the log. Filing also arms the timer,
// so tests that count updates clear the log first.
struct ThreeUsers {
    explicit ThreeUsers(TestManager& manager)
    {
        WriterLock lock(&manager, "ThreeUsers");
        shared = AddPoint(manager, 0, 0, 0);
        const int32_t b = AddPoint(manager, 1, 0, 0), c = AddPoint(manager, 0, 1, 0);
        for (const std::vector<int>& marks : {std::vector<int>{shared}, {shared, b}, {shared, b, c}})
            ids.push_back(manager.AddPrimitive(CountingPrimitive(marks, manager.log)));
    }
    int32_t shared = -1;
    std::vector<int32_t> ids;
};

}  // namespace

TEST(LandmarkManagerDeferred, ProcessArmsOneShortShot)
{
    TestManager manager;
    Announcements announced(manager);
    // With -1 for both the landmark and the primitive nothing is queued, yet the timer is still
    // armed.
    manager.Process(-1, -1);
    EXPECT_TRUE(manager.IsRunning());
    ASSERT_TRUE(WaitFor([&] { return announced.count.load() == 1; }));
    Settle(manager);
    EXPECT_EQ(manager.ticks.load(), 1);
    EXPECT_EQ(announced.count.load(), 1) << "an empty batch only announces";
    EXPECT_TRUE(manager.log->Calls().empty());

    manager.DisableProcessing();
    // While processing is disabled a request must not start the timer, even when it names a
    // landmark and a primitive.
    manager.Process(1, 1);
    EXPECT_FALSE(manager.IsRunning());
    manager.EnableProcessing();
}

TEST(LandmarkManagerDeferred, AMovedLandmarkUpdatesEachOfItsPrimitivesOnceWithOneAnnouncement)
{
    TestManager manager;
    ThreeUsers users(manager);
    Settle(manager);
    manager.log->Clear();
    Announcements announced(manager);
    {
        // All five moves fall under one writer lock, so the batch cannot begin between them. They
        // must collapse into one update for each primitive, three calls and not fifteen.
        WriterLock lock(&manager, "test");
        for (int i = 1; i <= 5; ++i)
            manager.SetPosition3D(users.shared, Point3D<float>(float(i), 0, 0));
    }
    ASSERT_TRUE(WaitFor([&] { return announced.count.load() >= 1; }));
    Settle(manager);
    EXPECT_EQ(manager.log->Calls(), (std::vector<std::string>{"3D 1", "3D 2", "3D 3"}));
    EXPECT_EQ(manager.log->updates2D.load(), 0);
    EXPECT_EQ(announced.count.load(), 1);
}

TEST(LandmarkManagerDeferred, APrimitiveRemovedBeforeTheBatchIsSkipped)
{
    TestManager manager;
    ThreeUsers users(manager);
    Settle(manager);
    manager.log->Clear();
    {
        WriterLock lock(&manager, "test");
        manager.SetPosition3D(users.shared, Point3D<float>(3, 0, 0));
        // The move already concerns all three primitives when the second one goes, so the batch
        // must pass over 2 and still reach 3.
        manager.RemovePrimitive(users.ids[1], false);
    }
    Settle(manager);
    EXPECT_EQ(manager.log->Calls(), (std::vector<std::string>{"3D 1", "3D 3"}));
}

TEST(LandmarkManagerDeferred, AMoveDuringABatchLandsInTheNext)
{
    TestManager manager;
    ThreeUsers users(manager);
    Settle(manager);
    manager.log->Clear();
    std::atomic<bool> inBatch{false};
    std::atomic<bool> release{false};
    // The first update of the batch waits until the test has moved a landmark from another thread.
    auto* first = dynamic_cast<CountingPrimitive*>(manager.GetPrimitive(users.ids[0]));
    ASSERT_NE(first, nullptr);
    first->onUpdate3D = [&] {
        // Only the first call finds false here and waits; a later update of the same primitive
        // passes straight through.
        if (inBatch.exchange(true))
            return;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    {
        WriterLock lock(&manager, "test");
        manager.Process(-1, users.ids[0]);
    }
    ASSERT_TRUE(WaitFor([&] { return inBatch.load(); }));
    // A batch holds only the reader lock; a second reader queues the next one, as the timer thread may.
    {
        // A writer lock would hang here: the batch keeps its reader lock until release is set, and
        // that happens only after this block.
        Tessarin::Tools::ReaderLock reader(&manager, "test");
        manager.Process(-1, users.ids[2]);
    }
    release = true;
    ASSERT_TRUE(WaitFor([&] { return manager.log->Calls().size() >= 2; }));
    Settle(manager);
    EXPECT_EQ(manager.log->Calls(), (std::vector<std::string>{"3D 1", "3D 3"}));
    // The hook refers to locals declared after the manager, which are destroyed before it, so it
    // is taken off while they still exist.
    first->onUpdate3D = nullptr;
}

TEST(LandmarkManagerDeferred, UpdatingEverythingStopsTheTimer)
{
    RecordingManager<PlainManager> plain;
    plain.AddPrimitive(CountingPrimitive({1}, plain.log));
    plain.AddPrimitive(CountingPrimitive({2}, plain.log));
    ASSERT_TRUE(plain.IsRunning());
    // Makes the updates before it returns, in order of identifier and 2D before 3D for each
    // primitive. The batch that was due is dropped, so the tick count stays at zero.
    plain.UpdateAllPrimitives(nullptr);
    EXPECT_FALSE(plain.IsRunning());
    EXPECT_EQ(plain.log->Calls(), (std::vector<std::string>{"2D 1", "3D 1", "2D 2", "3D 2"}));
    Settle(plain);
    EXPECT_EQ(plain.ticks.load(), 0);

    TestManager manager;
    ThreeUsers users(manager);
    manager.log->Clear();
    ASSERT_TRUE(manager.IsRunning());
    manager.UpdateAllPrimitives(nullptr);
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(manager.log->Calls(), (std::vector<std::string>{"3D 1", "3D 2", "3D 3"}));
    EXPECT_EQ(manager.log->updates2D.load(), 0);
}

// The undo holds the writer lock while the timer thread wants the reader lock. If the undo waited
// for that thread to finish, neither could go on.
TEST(LandmarkManagerDeferred, UndoWhileABatchWaitsForTheLockDoesNotHang)
{
    TestManager manager;
    LandmarkSelection selection(manager);
    int32_t moved = -1;
    {
        WriterLock lock(&manager, "test");
        moved = AddPoint(manager, 0, 0, 0);
        manager.AddPrimitive(CountingPrimitive({moved}, manager.log));
    }
    Settle(manager);
    {
        WriterLock lock(&manager, "test");
        manager.BeginEdit("Move", &selection.context);
        manager.SetPosition3D(moved, Point3D<float>(4, 0, 0));
        manager.EndEdit(&selection.context);
    }
    Settle(manager);
    const int ticksBefore = manager.ticks.load();

    // The undo holds the writer lock; while it reads, a batch comes due and waits for the reader lock.
    bool waited = false;
    bool first = true;
    manager.onRead = [&] {
        // The exchange yields true just once, so a further read does not queue another batch.
        if (!std::exchange(first, false))
            return;
        manager.Process(moved, -1);
        // The tick is counted before the batch gets its lock, which is why it can be seen while
        // the undo still holds the writer lock. The sleep then gives the timer thread time to
        // reach the lock.
        waited = WaitFor([&] { return manager.ticks.load() > ticksBefore; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    const size_t before = manager.log->Calls().size();
    ASSERT_TRUE(manager.GetScript()->Undo(&selection.context, &manager).IsTrue());
    EXPECT_TRUE(waited);
    EXPECT_EQ(manager.GetLandmark3D(moved)->origin, Point3D<float>(0, 0, 0));
    // The undo's own update, then the batch that waited, once the lock is free.
    ASSERT_TRUE(WaitFor([&] { return manager.log->Calls().size() >= before + 2; }));
    Settle(manager);
}

// Succeeds by ending without a crash or a hang. Rounds 0, 2 and 4 destroy the manager at once;
// rounds 1 and 3 first wait up to 30 ms for a tick, so the deletion may meet a batch at work.
TEST(LandmarkManagerDeferred, DestroyingAManagerWithABatchDueIsSafe)
{
    for (int i = 0; i < 5; ++i) {
        auto manager = std::make_unique<TestManager>();
        ThreeUsers users(*manager);
        {
            WriterLock lock(manager.get(), "test");
            manager->SetPosition3D(users.shared, Point3D<float>(1, 1, 1));
        }
        if (i % 2 == 1)
            WaitFor([&] { return manager->ticks.load() > 0; }, std::chrono::milliseconds(30));
        manager.reset();
    }
}

namespace {

// A manager of a deriving class that leaves the timer to its bases and notes what it finds when its own part goes.
class LateManager : public TestManager {
public:
    explicit LateManager(std::atomic<int>& runningAtDestruction) : m_running(runningAtDestruction) {}
    // Runs before the destructors of the bases, so a timer still running here could call an
    // override whose object is already going. The result goes to a variable outside the manager,
    // which can be read after the deletion.
    ~LateManager() override { m_running = IsRunning() ? 1 : 0; }

private:
    std::atomic<int>& m_running;
};

}  // namespace

TEST(LandmarkManagerDeferred, DeletionStopsTheTimerBeforeTheDerivedPartGoes)
{
    std::atomic<int> running{-1};
    std::unique_ptr<Tessarin::Corlune::LandmarkManager3D> manager = std::make_unique<LateManager>(running);
    // The long interval keeps the timer from expiring by itself, so only the deletion can have
    // stopped it. A remaining -1 would mean that this destructor never ran.
    manager->Start(60000, false);
    ASSERT_TRUE(manager->IsRunning());
    manager.reset();
    EXPECT_EQ(running.load(), 0) << "a batch could still have run the most-derived class's operations";
}
