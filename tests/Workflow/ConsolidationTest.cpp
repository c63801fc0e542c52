#include "RecordingListener.h"
#include "WaitUntil.h"
#include "Tools/Clock.h"
#include "Workflow/Context.h"
#include "Workflow/ContextSingleton.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/UpdateConsolidationManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarin::Workflow;
using Tessarin::Type::BaseID;
using Tessarin::Type::Result;
using LumivaneTest::RecordingListener;

TESSARIN_DATUM(Held, A)
TESSARIN_DATUM(Held, B)
TESSARIN_DATUM(Held, Z)

namespace {

// A context with three points and a listener on channels 0 and 2 of each.
struct Fixture {
    Context context;
    RecordingListener listener;
    Fixture()
    {
        for (const BaseID& id : {Datum_Held::A(), Datum_Held::B(), Datum_Held::Z()})
            context.CreateConnectionPoint(id);
        listener.SetContext(&context);
        std::set<BaseID> ids{Datum_Held::A(), Datum_Held::B(), Datum_Held::Z()};
        listener.ListenTo(ids, 0, false, false);
        listener.ListenTo(ids, 2, false, false);
    }
};

// Another thread opens a scope on one context and holds it until EndScope; then a third thread deletes a context
// (the same or its container), publishing its id first so that the test can see it wait.
struct ScopeWhileDeleting {
    ScopeWhileDeleting(Context* scoped, Context* deleted)
    {
        holder = std::thread([this, scoped] {
            UpdateConsolidationManager scope(scoped);
            opened.set_value();
            close.get_future().wait();
        });
        opened.get_future().wait();
        deleting = std::thread([this, deleted] {
            remover = LumivaneTest::ThreadSystemId();
            delete deleted;
            this->deleted = true;
        });
    }
    void EndScope()
    {
        close.set_value();
        holder.join();
    }

    std::promise<void> opened;
    std::promise<void> close;
    std::thread holder;
    std::atomic<uint32_t> remover{0};
    std::atomic<bool> deleted{false};
    std::thread deleting;
};

void WaitOneMillisecond()
{
    int32_t start = Tessarin::Tools::GetClockMilliseconds();
    while (Tessarin::Tools::GetClockMilliseconds() == start)
        std::this_thread::yield();
}

}  // namespace

TEST(ContextConsolidation, RepeatedAnnouncementsReachEachChannelOnceAtTheOutermostEnd)
{
    Fixture f;
    f.context.BeginUpdateConsolidation();
    f.context.BeginUpdateConsolidation();
    f.context.UpdateListeners(Datum_Held::Z(), 0);
    WaitOneMillisecond();
    f.context.UpdateListeners(Datum_Held::A(), 0);
    f.context.UpdateListeners(Datum_Held::Z(), 0);
    EXPECT_TRUE(f.context.EndUpdateConsolidation().IsTrue());
    EXPECT_EQ(f.listener.Count(), 0u);
    EXPECT_TRUE(f.context.EndUpdateConsolidation().IsTrue());

    // Z keeps the stamp of its first announcement, so it comes before A whatever the names say.
    std::vector<RecordingListener::Call> calls = f.listener.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].id, "Datum_Held::Z");
    EXPECT_EQ(calls[1].id, "Datum_Held::Z");
    EXPECT_EQ(calls[2].id, "Datum_Held::A");
    EXPECT_EQ(calls[3].id, "Datum_Held::A");
    EXPECT_NE(calls[0].channel, calls[1].channel);
}

TEST(ContextConsolidation, DifferentFlagsAreDeliveredApartInAnnouncementOrder)
{
    Fixture f;
    {
        UpdateConsolidationManager scope(&f.context);
        f.context.UpdateListeners(Datum_Held::B(), 1);
        WaitOneMillisecond();
        f.context.UpdateListeners(Datum_Held::B(), 2);
        EXPECT_EQ(f.listener.Count(), 0u);
    }

    std::vector<RecordingListener::Call> calls = f.listener.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].flags, 1);
    EXPECT_EQ(calls[1].flags, 1);
    EXPECT_EQ(calls[2].flags, 2);
    EXPECT_EQ(calls[3].flags, 2);
}

namespace {

// A listener that reads the state afresh at every call, whatever was announced.
class AlikeListener : public RecordingListener {
public:
    bool AnswersEveryAnnouncementAlike() const override { return true; }
};

}  // namespace

// Held announcements reach such a listener once per channel, at the last of its works in the batch, while the
// other listeners still get one call for each; announcements made at once reach both as they are made.
TEST(ContextConsolidation, AListenerThatAnswersAllAlikeIsToldOncePerChannelAtItsLastWork)
{
    Fixture f;
    AlikeListener alike;
    alike.SetContext(&f.context);
    std::set<BaseID> ids{Datum_Held::A(), Datum_Held::B(), Datum_Held::Z()};
    alike.ListenTo(ids, 0, false, false);
    alike.ListenTo(ids, 2, false, false);
    {
        UpdateConsolidationManager scope(&f.context);
        for (const BaseID& id : {Datum_Held::B(), Datum_Held::A(), Datum_Held::Z()}) {
            f.context.UpdateListeners(id, 0);
            WaitOneMillisecond();
        }
    }
    EXPECT_EQ(f.listener.Count(), 6u);
    std::vector<RecordingListener::Call> calls = alike.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].channel, calls[1].channel);
    EXPECT_EQ(calls[0].id, "Datum_Held::Z");
    EXPECT_EQ(calls[1].id, "Datum_Held::Z");

    alike.Clear();
    f.context.UpdateListeners(Datum_Held::A(), 0);
    f.context.UpdateListeners(Datum_Held::B(), 0);
    EXPECT_EQ(alike.Ids(), (std::vector<std::string>{"Datum_Held::A", "Datum_Held::A", "Datum_Held::B",
                                                     "Datum_Held::B"}));
}

TEST(ContextConsolidation, AnUnmatchedEndIsAFatalError)
{
    Context context;
    context.BeginUpdateConsolidation();
    EXPECT_TRUE(context.EndUpdateConsolidation().IsTrue());
    Result result = context.EndUpdateConsolidation();
    ASSERT_FALSE(result.IsTrue());
    EXPECT_EQ(result.GetLastCode(), -4);
    EXPECT_EQ(result.GetMessageEntries()[0].second,
              "EndUpdateConsolidation() was unmatched with the number of times BeginUpdateConsolidation() has been "
              "called.");
    EXPECT_NE(result.GetDetails().find("[Workflow::Context::EndUpdateConsolidation()](-4)"), std::string::npos);
}

TEST(ContextConsolidation, AnExceptionIsDeliveredAtOnceWhileOthersWait)
{
    Fixture f;
    UpdateConsolidationManager scope(&f.context);
    scope.AddException(Datum_Held::A());
    EXPECT_FALSE(f.context.IsConsolidating(Datum_Held::A()));
    EXPECT_TRUE(f.context.IsConsolidating(Datum_Held::B()));

    f.context.UpdateListeners(Datum_Held::B(), 0);
    f.context.UpdateListeners(Datum_Held::A(), 0);
    EXPECT_EQ(f.listener.Ids(), (std::vector<std::string>{"Datum_Held::A", "Datum_Held::A"}));
}

TEST(ContextConsolidation, ScopesBelongToOneThreadAndToTheWholeChain)
{
    Fixture f;
    Context child;
    child.SetContainer(&f.context);
    child.BeginUpdateConsolidation();
    EXPECT_TRUE(f.context.IsConsolidating());
    EXPECT_TRUE(child.IsConsolidating());

    std::thread other([&] {
        EXPECT_FALSE(f.context.IsConsolidating());
        f.context.UpdateListeners(Datum_Held::A(), 0);
    });
    other.join();
    EXPECT_EQ(f.listener.Count(), 2u);

    f.context.UpdateListeners(Datum_Held::B(), 0);
    EXPECT_EQ(f.listener.Count(), 2u);
    child.EndUpdateConsolidation();
    EXPECT_EQ(f.listener.Count(), 4u);
    EXPECT_FALSE(f.context.IsConsolidating());
}

// A listener's update thread delivers inside a scope on the listener's context, and the scope's end reads the
// context's records: the context's destruction on another thread waits for that end.
TEST(ContextConsolidation, AContextGoesOnlyOnceAScopeAnotherThreadOpenedOnItHasEnded)
{
    auto* context = new Context;
    ScopeWhileDeleting run(context, context);
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(run.remover));
    EXPECT_FALSE(run.deleted.load()) << "the context went while the other thread's scope was open";
    run.EndScope();
    run.deleting.join();
    EXPECT_TRUE(run.deleted.load());
}

// A container that goes lets its children go before it waits for the other threads' scopes: a scope opened on a
// child is held by the container and ends there, though the child has no container any more by then.
TEST(ContextConsolidation, AContainerGoesOnceAScopeOpenedOnItsChildEndsAfterTheChildWasLetGo)
{
    auto* container = new Context;
    Context child;
    child.SetContainer(container);
    ScopeWhileDeleting run(&child, container);
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(run.remover));
    EXPECT_FALSE(run.deleted.load()) << "the container went while the scope it holds was open";
    run.EndScope();
    EXPECT_TRUE(LumivaneTest::WaitUntil([&] { return run.deleted.load(); }, std::chrono::seconds(10)))
        << "the scope's end never reached the container, which waits for it for good";
    if (!run.deleted.load()) {
        run.deleting.detach();
        return;
    }
    run.deleting.join();
    // Read once the deleting thread has ended: before, it writes the child's container while this thread reads it.
    EXPECT_EQ(child.GetContainer(), nullptr) << "the container did not let its child go";
    EXPECT_FALSE(child.IsConsolidating());
}

// A selection container whose answer to a child's question waits until the test lets it go. Its members are read
// before it says it is inside: from then on the test may begin to delete it, and its own part is gone first.
struct PausingContainer : SelectionContext {
    PausingContainer(std::promise<void>& inside, std::shared_future<void> leave) : inside(inside), leave(leave) {}
    bool IsConsolidating(const BaseID&) override
    {
        const std::shared_future<void> until = leave;
        inside.set_value();
        until.wait();
        return false;
    }
    std::promise<void>& inside;
    std::shared_future<void> leave;
};

// A question a child hands up runs in its container: the container that goes on another thread waits for it, rather
// than going between the child's read of its container and the call.
TEST(ContextConsolidation, AContainerGoesOnlyOnceACallHandedUpFromItsChildHasEnded)
{
    std::promise<void> inside;
    std::promise<void> leave;
    auto* container = new PausingContainer(inside, leave.get_future().share());
    SelectionContext child;
    child.SetContainer(container);
    std::thread asking([&] { child.IsConsolidating(Datum_Held::A()); });
    inside.get_future().wait();

    std::atomic<uint32_t> remover{0};
    std::atomic<bool> deleted{false};
    std::thread deleting([&] {
        remover = LumivaneTest::ThreadSystemId();
        delete container;
        deleted = true;
    });
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(remover));
    EXPECT_FALSE(deleted.load()) << "the container went while a call in it was still running";
    leave.set_value();
    asking.join();
    deleting.join();
    EXPECT_TRUE(deleted.load());
    EXPECT_EQ(child.GetContainer(), nullptr);
}

// The end of a scope held by a selection container reads the records that container keeps: the container waits
// for it while it is still whole, its children still held, so the end takes its full path there.
TEST(ContextConsolidation, ASelectionContainerWaitsWholeForAScopeOpenedOnItsChild)
{
    auto* container = new SelectionContext;
    SelectionContext child;
    child.SetContainer(container);
    ScopeWhileDeleting run(&child, container);
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(run.remover));
    EXPECT_EQ(child.GetContainer(), container) << "the container's own part went before the scope it holds ended";
    EXPECT_FALSE(run.deleted.load());
    run.EndScope();
    EXPECT_TRUE(LumivaneTest::WaitUntil([&] { return run.deleted.load(); }, std::chrono::seconds(10)));
    if (!run.deleted.load()) {
        run.deleting.detach();
        return;
    }
    run.deleting.join();
    EXPECT_EQ(child.GetContainer(), nullptr);
    EXPECT_FALSE(child.IsConsolidating());
}

TEST(ContextConsolidation, EveryIdentifierAnnouncementSkipsNobodyAndCarriesTheEmptyIdentifier)
{
    Context context;
    context.CreateConnectionPoint(Datum_Held::A());
    context.CreateConnectionPoint(Datum_Held::B());
    RecordingListener all;
    all.SetContext(&context);
    all.ListenToAll(0, false, false);
    all.DontListenTo(Datum_Held::A());
    RecordingListener both;
    both.SetContext(&context);
    both.ListenTo(std::set<BaseID>{Datum_Held::A(), Datum_Held::B()}, 0, false, false);

    context.UpdateListeners(Datum_Held::A(), 0);
    EXPECT_EQ(all.Count(), 0u);
    EXPECT_EQ(both.Count(), 1u);
    context.UpdateListeners(Datum_Held::B(), 0);
    EXPECT_EQ(all.Count(), 1u);

    all.Clear();
    both.Clear();
    context.UpdateListeners(5);
    EXPECT_EQ(all.Ids(), std::vector<std::string>{""});
    EXPECT_EQ(both.Ids(), std::vector<std::string>{""});
    EXPECT_EQ(both.Calls()[0].flags, 5);
}

TEST(ContextConsolidation, RegistrationChannelAndDisabledListenersGetNothing)
{
    Fixture f;
    RecordingListener registered;
    registered.SetContext(&f.context);
    f.context.AttachListener(Datum_Held::A(), &registered, Context::kRegistrationChannel, false);
    f.context.UpdateListeners(Datum_Held::A(), 0);
    f.context.UpdateListeners(0);
    EXPECT_EQ(registered.Count(), 0u);

    {
        UpdateConsolidationManager scope(&f.context);
        f.context.UpdateListeners(Datum_Held::A(), 0);
        f.listener.Clear();
        f.listener.SetEnabled(false);
    }
    EXPECT_EQ(f.listener.Count(), 0u);
}

TEST(ContextConsolidation, AnnouncingAMissingIdentifierFails)
{
    Fixture f;
    Result result = f.context.UpdateListeners(BaseID("Datum_Held::Missing", "", 0), 0);
    ASSERT_FALSE(result.IsTrue());
    EXPECT_EQ(result.GetMessageEntries()[0].second, "PrepareUpdateListeners() could not find [Datum_Held::Missing]\r\n");
}

TEST(ContextConsolidation, AListenerThatThrowsDoesNotStopTheBatch)
{
    Fixture f;
    f.listener.onUpdate = [](int channel, int, const BaseID&) {
        if (channel == 0)
            throw std::runtime_error("listener failed");
    };
    f.context.UpdateListeners(Datum_Held::A(), 0);
    ASSERT_EQ(f.listener.Count(), 1u);
    EXPECT_EQ(f.listener.Calls()[0].channel, 2);
}

TEST(ContextConsolidation, AListenerDestroyedWhileItsWorksAreHeldIsNeverCalled)
{
    Fixture f;
    auto doomed = std::make_unique<RecordingListener>();
    int calls = 0;
    doomed->onUpdate = [&calls](int, int, const BaseID&) { ++calls; };
    doomed->SetContext(&f.context);
    doomed->ListenTo(Datum_Held::A(), 0, false, false);

    f.context.BeginUpdateConsolidation();
    f.context.UpdateListeners(Datum_Held::A(), 0);
    doomed.reset();
    f.context.EndUpdateConsolidation();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(f.listener.Count(), 2u);
}

TEST(ContextConsolidation, ABatchTakenBeforeAListenerWentAwaySkipsIt)
{
    Context context;
    context.CreateConnectionPoint(Datum_Held::A());
    auto doomed = std::make_unique<RecordingListener>();
    RecordingListener killer;
    killer.SetContext(&context);
    killer.ListenTo(Datum_Held::A(), 0, false, false);
    doomed->SetContext(&context);
    doomed->ListenTo(Datum_Held::A(), 1, false, false);
    int doomedCalls = 0;
    doomed->onUpdate = [&doomedCalls](int, int, const BaseID&) { ++doomedCalls; };
    // The killer's channel 0 sorts before the doomed listener's channel 1 in the batch.
    killer.onUpdate = [&doomed](int, int, const BaseID&) { doomed.reset(); };

    context.UpdateListeners(Datum_Held::A(), 0);
    EXPECT_EQ(killer.Count(), 1u);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(doomedCalls, 0);
}
