/*
 * Takes the recursive mutex, its scoped guard and the thread event through their states, on one
 * thread and across several. Holds are counted for the owning thread, and a hold gets a text in
 * GetLockInfo only while a LockDiagnosticsScope lives. Where a second thread reports back, it
 * writes captured locals that the test reads after the join. The event tests cover both modes of
 * the constructor's flag: with false the event stays set until Reset, with true one successful
 * wait or query uses the signal up.
 */
#include "Tools/Mutex.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/ThreadEvent.h"
#include "Tools/ThreadIdentity.h"

#include "LockDiagnosticsScope.h"
#include "TraceRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;
using Tessarin::Type::Result;

TEST(Mutex, RecursiveHoldsKeepOneTextEachAndTheLastHolderIsRemembered)
{
    LumivaneTest::LockDiagnosticsScope diagnostics;
    Mutex mutex;
    ASSERT_TRUE(mutex.Lock("First()").IsTrue());
    ASSERT_TRUE(mutex.Lock("Second()").IsTrue());
    ASSERT_EQ(mutex.GetLockInfo().size(), 2u);
    // An entry is the thread ID in decimal between brackets, a tab, a hexadecimal number with
    // upper-case digits, a space and the text given to Lock. The newest hold stands last, so index
    // 1 is the second one.
    std::regex form("\\[" + std::to_string(GetCurrentThreadID()) + "\\]\t0x[0-9A-F]+ Second\\(\\)");
    EXPECT_TRUE(std::regex_match(mutex.GetLockInfo()[1], form)) << mutex.GetLockInfo()[1];

    EXPECT_TRUE(mutex.Unlock().IsTrue());
    // Two holds need two unlocks: after the first, the outer hold still keeps the mutex locked.
    EXPECT_TRUE(mutex.IsLocked().IsTrue());
    EXPECT_TRUE(mutex.IsHeld());
    EXPECT_TRUE(mutex.Unlock().IsTrue());
    EXPECT_FALSE(mutex.IsLocked().IsTrue());
    EXPECT_FALSE(mutex.IsHeld());
    EXPECT_TRUE(mutex.GetLockInfo().empty());
    // The ID outlives the last unlock, so it names the last holder and does not tell whether the
    // mutex is held now; IsHeld answers that.
    EXPECT_EQ(mutex.GetLockingThreadID(), GetCurrentThreadID());
}

TEST(Mutex, HoldsKeepNoTextWithoutLockDiagnosticsAndAHoldTakenBeforeThemPopsNone)
{
    Mutex mutex;
    ASSERT_TRUE(mutex.Lock("Quiet()").IsTrue());
    EXPECT_TRUE(mutex.GetLockInfo().empty());
    {
        // The scope starts between the two holds, so two holds share a list of one text.
        LumivaneTest::LockDiagnosticsScope diagnostics;
        ASSERT_TRUE(mutex.Lock("Watched()").IsTrue());
        ASSERT_EQ(mutex.GetLockInfo().size(), 1u);
        EXPECT_TRUE(mutex.Unlock().IsTrue());
        EXPECT_TRUE(mutex.GetLockInfo().empty());
        // This ends the hold taken as Quiet(), which left no text; the unlock has to succeed on
        // the empty list instead of popping from it.
        EXPECT_TRUE(mutex.Unlock().IsTrue());
    }
    EXPECT_FALSE(mutex.IsHeld());
}

TEST(Mutex, UnlockingAnUnlockedMutexWarns)
{
    Mutex mutex;
    Result result = mutex.Unlock();
    EXPECT_FALSE(result.IsTrue());
    // The refusal carries a code and a text, and the text ends with two line breaks.
    EXPECT_EQ(result.GetLastCode(), -2);
    EXPECT_EQ(result.GetMessages(), "Mutex is currently unlocked\r\n\r\n");
}

TEST(Mutex, OnlyTheOwnerCanUnlock)
{
    LumivaneTest::TraceRecorder trace;
    Mutex mutex;
    ASSERT_TRUE(mutex.Lock("Owner").IsTrue());
    uint32_t owner = GetCurrentThreadID();
    uint32_t intruder = 0;
    int code = 0;
    std::string message;
    std::thread other([&] {
        intruder = GetCurrentThreadID();
        Result result = mutex.Unlock();
        code = result.GetLastCode();
        message = result.GetMessages();
    });
    // The join orders the thread's writes to intruder, code and message before the checks below,
    // so plain variables are enough.
    other.join();
    EXPECT_EQ(code, -4);
    EXPECT_EQ(message, FormatToString("Only the locking thread can unlock the mutex. Locking thread ID [0x%X] "
                                      "Unlocking thread ID [0x%X]\r\n\r\n",
                                      owner, intruder));
    EXPECT_EQ(trace.Count(), 1u) << "an unhandled fatal error is traced";
    // The refused unlock must not have taken away the owner's hold, which the next line then
    // releases properly.
    EXPECT_TRUE(mutex.IsLocked().IsTrue());
    EXPECT_TRUE(mutex.Unlock().IsTrue());
    EXPECT_FALSE(mutex.IsLocked().IsTrue());
}

TEST(Mutex, ExcludesOtherThreads)
{
    Mutex mutex;
    // A plain int on purpose: only the mutex keeps the increments apart. Four threads with 2000
    // rounds give 8000, and a lost update would leave less.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                MutexLock lock(&mutex, "Mutex::ExcludesOtherThreads");
                // A second hold by the same thread, which would block for good if the mutex were
                // not recursive. The guards end in reverse order, so the outer one releases last.
                MutexLock nested(&mutex, "Mutex::ExcludesOtherThreads nested");
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 8000);
    EXPECT_FALSE(mutex.IsLocked().IsTrue());
}

namespace {

// A mutex interface whose implementation is gone, as after the implementation was destroyed first.
class BareMutex : public IMutex {};

}  // namespace

TEST(Mutex, ForwardersWithoutImplementationFail)
{
    LumivaneTest::TraceRecorder trace;
    BareMutex mutex;
    Result locked = mutex.Lock("Nobody");
    EXPECT_FALSE(locked.IsTrue());
    EXPECT_EQ(locked.GetLastCode(), -4);
    EXPECT_FALSE(mutex.Unlock().IsTrue());
    EXPECT_FALSE(mutex.IsLocked().IsTrue());
    EXPECT_FALSE(mutex.IsHeld());
    EXPECT_EQ(mutex.GetLockingThreadID(), 0u);
    MutexLock guard(&mutex, "Guard");
    EXPECT_FALSE(guard.IsLocked());
    ASSERT_GE(trace.Count(), 1u);
    // Only the first traced line is compared, since the calls above may trace more than one.
    EXPECT_NE(trace.Lines()[0].find("[IMutex::](-4) Invalid bridge pointer"), std::string::npos);
}

TEST(Mutex, GuardsLockForTheirScopeAndIgnoreANullTarget)
{
    LumivaneTest::LockDiagnosticsScope diagnostics;
    Mutex mutex;
    {
        MutexLock lock(&mutex, "Scope");
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_TRUE(mutex.IsLocked().IsTrue());
        // The entry ends with the guard's text, and "Scope" has five characters.
        EXPECT_EQ(mutex.GetLockInfo().back().substr(mutex.GetLockInfo().back().size() - 5), "Scope");
    }
    EXPECT_FALSE(mutex.IsLocked().IsTrue());
    MutexLock none(nullptr, "Nothing");
    EXPECT_FALSE(none.IsLocked());
}

TEST(ThreadEvent, ManualResetWakesEveryWaiterAndStaysSet)
{
    ThreadEvent event(false);
    EXPECT_FALSE(event.IsSet());
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    // A waiter may reach Wait before or after Set. Both orders pass because the event stays set,
    // and Reset comes only after the joins, so no late waiter is left blocked.
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.Wait())
                ++woken;
        });
    EXPECT_TRUE(event.Set());
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 3);
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.Reset());
    EXPECT_FALSE(event.IsSet());
}

// A request made on the waiter's stack, as a call marshalled to another thread makes it: the waiter frees the
// event as soon as its wait returns, while the setting thread may still be inside Set.
TEST(ThreadEvent, AWaiterMayDestroyTheEventAsSoonAsItsWaitReturns)
{
    // The overlap of Set with the destruction depends on timing, so it is tried many times.
    for (int round = 0; round < 200; ++round) {
        auto event = std::make_unique<ThreadEvent>(false);
        std::atomic<bool> waiting{false};
        // The raw pointer is copied into the thread: reading the unique_ptr there would race with
        // the reset below.
        std::thread setter([&, raw = event.get()] {
            while (!waiting.load())
                std::this_thread::yield();
            raw->Set();
        });
        // Lets the setter go just before the wait. If Set comes first, the event stays set and
        // Wait still returns.
        waiting = true;
        ASSERT_TRUE(event->Wait());
        // Must stand before the join; after it, Set would have finished and nothing would be
        // tested.
        event.reset();
        setter.join();
    }
}

TEST(ThreadEvent, AutomaticResetReleasesOneWaitAndUnsetsItself)
{
    ThreadEvent event(true);
    EXPECT_FALSE(event.IsSet());
    event.Set();
    // In this mode asking is itself a wait that takes the signal, so the same question gives true
    // and then false.
    EXPECT_TRUE(event.IsSet());
    EXPECT_FALSE(event.IsSet());

    std::thread waiter([&] { event.Wait(); });
    event.Set();
    waiter.join();
    EXPECT_FALSE(event.IsSet()) << "the released wait consumed the signal";
}
