/*
 * Checks how a listener is attached, subscribed and called. The last two arguments of ListenTo
 * choose the way of delivery: both false calls on the announcing thread, the second of them true
 * calls in order on the listener's update thread, and the first of them true queues the work for a
 * timer tick that delivers a burst once. Tests of the timer pump messages while they wait. The
 * rest is about endings: a listener that moves or detaches, a context that goes, and deliveries
 * closed while an update is running.
 */
#include "MessagePump.h"
#include "Platform/TestClock.h"
#include "RecordingListener.h"
#include "WaitUntil.h"
#include "Tools/Clock.h"
#include "Tools/IThread.h"
#include "Workflow/Context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Tessarin::Workflow;
using Tessarin::Type::BaseID;
using Tessarin::Type::Result;
using LumivaneTest::PumpMessagesUntil;
using LumivaneTest::RecordingListener;
using LumivaneTest::WaitUntil;

TESSARIN_DATUM(Listened, A)
TESSARIN_DATUM(Listened, B)
TESSARIN_DATUM(Listened, Missing)

namespace {

// The period of delayed deliveries.
constexpr DWORD kDelayedListenerPeriod = 250;

// The listener is attached but subscribed to nothing, so each test picks its own delivery. Being
// declared last, it is destroyed before the context. Missing gets no point.
struct ListenerFixture {
    Context context;
    RecordingListener listener;
    ListenerFixture()
    {
        context.CreateConnectionPoint(Datum_Listened::A());
        context.CreateConnectionPoint(Datum_Listened::B());
        listener.SetContext(&context);
    }
};

}  // namespace

TEST(ContextListener, SubscriptionFailuresCarryTheirCodesAndTexts)
{
    RecordingListener lonely;
    Result noContext = lonely.ListenTo(Datum_Listened::A(), 0, false, false);
    EXPECT_EQ(noContext.GetLastCode(), 2);
    EXPECT_EQ(noContext.GetMessageEntries()[0].second,
              "Listener must first be attached to a context prior to listening to Datums.\r\n");
    EXPECT_EQ(lonely.ListenToAll(0, false, false).GetMessageEntries()[0].second,
              "Listener must first be attached to a Context prior to listening to Datums.\r\n");
    EXPECT_EQ(lonely.DetachFrom(Datum_Listened::A()).GetLastCode(), 2);
    EXPECT_TRUE(lonely.DetachFromAll().IsTrue());

    ListenerFixture f;
    Result partly = f.listener.ListenTo(std::set<BaseID>{Datum_Listened::A(), Datum_Listened::Missing()}, 0, false,
                                        false);
    EXPECT_EQ(partly.GetLastCode(), 1);
    EXPECT_EQ(partly.GetMessageEntries().back().second,
              "Connection point [Datum_Listened::Missing] not yet created within workflow.\r\n");
    // The set failed as a whole with code 1, yet A was subscribed: the announcement arrives.
    f.context.UpdateListeners(Datum_Listened::A(), 0);
    EXPECT_EQ(f.listener.Count(), 1u);

    // B has a point but no subscription from this listener, which is a different failure (3) from
    // having no context (2).
    Result notConnected = f.listener.DetachFrom(Datum_Listened::B());
    EXPECT_EQ(notConnected.GetLastCode(), 3);
    EXPECT_EQ(notConnected.GetMessageEntries()[0].second,
              "Listener is not connected to connection point [Datum_Listened::B].\r\n");
    EXPECT_TRUE(f.listener.DetachFrom(Datum_Listened::A()).IsTrue());
    f.context.UpdateListeners(Datum_Listened::A(), 0);
    EXPECT_EQ(f.listener.Count(), 1u);
}

TEST(ContextListener, OwnThreadCallsRunInOrderOnTheUpdateThread)
{
    ListenerFixture f;
    f.listener.ListenTo(Datum_Listened::A(), 0, false, true);
    f.listener.ListenTo(Datum_Listened::B(), 0, false, false);
    std::atomic<bool> release{false};
    std::string threadName;
    f.listener.onUpdate = [&](int, int flags, const BaseID&) {
        // Only the announcement with flags 1 blocks; 2 and 3 pass straight through.
        if (flags != 1)
            return;
        while (!release)
            std::this_thread::yield();
        threadName = Tessarin::Tools::IdentifyThread(0);
    };

    // The first call blocks on the update thread; Deliver must not wait for it.
    f.context.UpdateListeners(Datum_Listened::A(), 1);
    f.context.UpdateListeners(Datum_Listened::A(), 2);
    f.context.UpdateListeners(Datum_Listened::B(), 3);
    // A call is counted once onUpdate has returned, so the held one is not there yet: the single
    // entry is B's, made on this thread.
    ASSERT_EQ(f.listener.Count(), 1u);
    EXPECT_EQ(f.listener.Calls()[0].thread, std::this_thread::get_id());
    release = true;

    ASSERT_TRUE(f.listener.WaitFor(3));
    std::vector<RecordingListener::Call> calls = f.listener.Calls();
    EXPECT_EQ(calls[1].flags, 1);
    EXPECT_EQ(calls[2].flags, 2);
    EXPECT_NE(calls[1].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[1].threadName, std::string(ContextListener::UpdateThread::kName).substr(0, 15));
    EXPECT_NE(threadName.find(": ContextListener::UpdateThread"), std::string::npos) << threadName;
}

TEST(ContextListener, SetContextMovesTheListenerCompletely)
{
    ListenerFixture f;
    f.listener.ListenTo(Datum_Listened::A(), 0, false, false);
    Context other;
    f.listener.SetContext(&other);
    std::vector<Context::ListenerChannel> channels;
    // Attaching puts a listener on the registration point, so that point shows which context holds
    // it: none left in the old, one in the new. The subscription to A does not move along.
    f.context.GetListenerChannels(BaseID(Context::kRegistrationPointName, "", -1), channels);
    EXPECT_TRUE(channels.empty());
    other.GetListenerChannels(BaseID(Context::kRegistrationPointName, "", -1), channels);
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].channel, Context::kRegistrationChannel);
    f.context.UpdateListeners(Datum_Listened::A(), 0);
    EXPECT_EQ(f.listener.Count(), 0u);
}

TEST(ContextListener, AListenerForgetsAContextThatGoesAway)
{
    RecordingListener listener;
    {
        Context context;
        context.CreateConnectionPoint(Datum_Listened::A());
        listener.SetContext(&context);
        listener.ListenTo(Datum_Listened::A(), 0, false, true);
    }
    EXPECT_EQ(listener.GetContext(), nullptr);
    EXPECT_EQ(listener.ListenTo(Datum_Listened::A(), 0, false, false).GetLastCode(), 2);
}

TEST(ContextListener, AContextDestroyedOnTheUpdateThreadDoesNotWaitForItself)
{
    RecordingListener listener;
    auto context = std::make_unique<Context>();
    context->CreateConnectionPoint(Datum_Listened::A());
    listener.SetContext(context.get());
    listener.ListenTo(Datum_Listened::A(), 0, false, true);
    std::atomic<bool> destroyed{false};
    listener.onUpdate = [&](int, int, const BaseID&) {
        // This runs on the update thread. A destruction that waited here for the update under way
        // would wait for its own caller and never return.
        context.reset();
        destroyed = true;
    };
    // Read before the announcement, so that this thread does not touch the unique_ptr while the
    // update thread resets it.
    Context* raw = context.get();
    raw->UpdateListeners(Datum_Listened::A(), 0);
    ASSERT_TRUE(listener.WaitFor(1));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(listener.GetContext(), nullptr);
}

TEST(DelayedListener, ABurstIsDeliveredOnceOnePeriodLaterOnTheTimerThread)
{
    // The timers' clock moves only when the test says, so no tick falls inside the burst however busy the machine.
    Platform::Testing::HeldClock clock;
    // Made after the clock, so the clock is held before the fixture exists and until it is gone.
    ListenerFixture f;
    f.listener.ListenTo(Datum_Listened::A(), 0, true, false);
    std::string deliveringThread;
    f.listener.onUpdate = [&](int, int, const BaseID&) { deliveringThread = Tessarin::Tools::IdentifyThread(0); };
    for (int i = 0; i < 5; ++i)
        f.context.UpdateListeners(Datum_Listened::A(), 0);
    EXPECT_EQ(f.listener.Count(), 0u);
    // At 249 of 250 ms no tick is due. The pumping below lasts 200 ms of real time, to let a wrong
    // early one show.
    clock.Advance(kDelayedListenerPeriod - 1);
    EXPECT_FALSE(PumpMessagesUntil([&] { return f.listener.Count() >= 1; }, std::chrono::milliseconds(200)))
        << "nothing before one period";

    clock.Advance(1);
    ASSERT_TRUE(PumpMessagesUntil([&] { return f.listener.Count() >= 1; }));
    EXPECT_NE(deliveringThread.find(": SharedTimerThread"), std::string::npos) << deliveringThread;
    clock.Advance(kDelayedListenerPeriod);
    EXPECT_FALSE(PumpMessagesUntil([&] { return f.listener.Count() >= 2; }, std::chrono::milliseconds(400)))
        << "the burst is delivered once";
}

TEST(DelayedListener, DetachingBeforeTheTickDropsEverythingQueuedForIt)
{
    ListenerFixture f;
    // The keeper queues work for B as well, so its call shows that the tick came and that a silent
    // f.listener is not just early.
    RecordingListener keeper;
    keeper.SetContext(&f.context);
    keeper.ListenTo(Datum_Listened::B(), 0, true, false);
    f.listener.ListenTo(std::set<BaseID>{Datum_Listened::A(), Datum_Listened::B()}, 0, true, false);
    f.context.UpdateListeners(Datum_Listened::A(), 0);
    f.context.UpdateListeners(Datum_Listened::B(), 0);
    // This names A alone, but the queued work for B goes with it: no call at all is expected
    // below.
    f.listener.DetachFrom(Datum_Listened::A());

    ASSERT_TRUE(PumpMessagesUntil([&] { return keeper.Count() >= 1; }));
    EXPECT_FALSE(PumpMessagesUntil([&] { return f.listener.Count() >= 1; }, std::chrono::milliseconds(300)));
}

TEST(DelayedListener, AnAnnouncementMadeDuringATickIsDeliveredByTheNext)
{
    ListenerFixture f;
    f.listener.ListenTo(std::set<BaseID>{Datum_Listened::A(), Datum_Listened::B()}, 0, true, false);
    // Another thread announces while the batch is being delivered; it is in no scope, so its work is queued.
    f.listener.onUpdate = [&f](int, int, const BaseID& id) {
        // Joining makes the announcement complete before A's call returns, thus within the tick.
        // B's own call announces nothing, so the exchange ends after two.
        if (id == Datum_Listened::A())
            std::thread([&f] { f.context.UpdateListeners(Datum_Listened::B(), 0); }).join();
    };
    f.context.UpdateListeners(Datum_Listened::A(), 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return f.listener.Count() >= 2; }));
    EXPECT_EQ(f.listener.Ids(), (std::vector<std::string>{"Datum_Listened::A", "Datum_Listened::B"}));
}

TEST(DelayedListener, ClosingWaitsForTheUpdateUnderWayServingItAndNoOtherUpdateRuns)
{
    ListenerFixture f;
    f.listener.ListenTo(std::set<BaseID>{Datum_Listened::A(), Datum_Listened::B()}, 0, true, false);
    // A handshake: inside tells that A's update has begun, asked is its request, answered the
    // closing thread's reply, and finished is set only if that reply came.
    std::atomic<bool> inside{false};
    std::atomic<bool> asked{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> finished{false};
    // The update of A waits for the closing thread, as a refresh that sends to its window's thread does.
    f.listener.onUpdate = [&](int, int, const BaseID& id) {
        if (!(id == Datum_Listened::A()))
            return;
        inside = true;
        asked = true;
        if (WaitUntil([&] { return answered.load(); }))
            finished = true;
    };
    f.context.UpdateListeners(Datum_Listened::A(), 0);
    f.context.UpdateListeners(Datum_Listened::B(), 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return inside.load(); }));
    // The function is run while the close waits. Without that, A's update would get no answer and
    // finished would stay false; the exchange makes one request get one answer.
    f.listener.CloseDeliveries([&] {
        if (asked.exchange(false))
            answered = true;
    });
    EXPECT_TRUE(finished) << "the update under way ended before the close returned";
    EXPECT_TRUE(f.listener.AreDeliveriesClosed());

    // B was taken in the same batch but had not started; nothing announced later arrives either.
    f.context.UpdateListeners(Datum_Listened::A(), 0);
    // The wait of 400 ms is longer than the period of 250, so a tick still to come would show.
    EXPECT_FALSE(PumpMessagesUntil([&] { return f.listener.Count() >= 2; }, std::chrono::milliseconds(400)));
    EXPECT_EQ(f.listener.Ids(), (std::vector<std::string>{"Datum_Listened::A"}));
    // A direct call is refused as well, so closing covers more than the queue.
    f.listener.Deliver(0, 0, Datum_Listened::B());
    EXPECT_EQ(f.listener.Count(), 1u);
}
