#include "RecordingListener.h"
#include "TraceRecorder.h"
#include "Workflow/Context.h"

#include <gtest/gtest.h>

using namespace Tessarin::Workflow;
using Tessarin::Type::BaseID;
using Tessarin::Type::Result;
using LumivaneTest::RecordingListener;

TESSARIN_DATUM(Test, A)
TESSARIN_DATUM(Test, B)
TESSARIN_DATUM(Test, P)

namespace {

std::vector<Context::ListenerChannel> ChannelsOf(Context& context, const BaseID& id)
{
    std::vector<Context::ListenerChannel> out;
    context.GetListenerChannels(id, out);
    return out;
}

}  // namespace

TEST(ContextPoints, AttachingToAMissingPointFailsAtTheOutermostContext)
{
    Context context;
    RecordingListener listener;
    Result result = context.AttachListener(Datum_Test::A(), &listener, 0, false);
    ASSERT_FALSE(result.IsTrue());
    ASSERT_EQ(result.GetMessageEntries().size(), 1u);
    EXPECT_EQ(result.GetMessageEntries()[0].first, 1);
    EXPECT_EQ(result.GetMessageEntries()[0].second,
              "Could not attach listener to [Datum_Test::A], perhaps it's not yet created\r\n");
    EXPECT_NE(result.GetDetails().find("[Workflow::Context::AttachListener](1)"), std::string::npos);
    EXPECT_FALSE(context.HasConnectionPoint(Datum_Test::A()));

    Result ignore = context.AttachIgnore(Datum_Test::A(), &listener);
    EXPECT_NE(ignore.GetDetails().find("[Workflow::Context::AttachIgnore](1)"), std::string::npos);
    EXPECT_TRUE(context.AttachListener(BaseID(), &listener, 0, false).IsTrue());
}

TEST(ContextPoints, AChildCreatesLocallyThePointsItsChainHas)
{
    // Declared first, so that it outlives the contexts it is attached to.
    RecordingListener listener;
    Context parent;
    Context child;
    parent.CreateConnectionPoint(Datum_Test::P());
    child.SetContainer(&parent);

    EXPECT_TRUE(child.AttachListener(Datum_Test::P(), &listener, 0, false).IsTrue());
    EXPECT_EQ(ChannelsOf(child, Datum_Test::P()).size(), 1u);
    EXPECT_EQ(ChannelsOf(parent, Datum_Test::P()).size(), 1u);
    EXPECT_FALSE(child.AttachListener(Datum_Test::A(), &listener, 0, false).IsTrue());

    child.UpdateListeners(Datum_Test::P(), 0);
    EXPECT_EQ(listener.Count(), 1u);
}

TEST(ContextPoints, ChannelEntriesKeepAttachmentOrderAndTheLastDelayedFlag)
{
    // Declared first, so that it outlives the contexts it is attached to.
    RecordingListener listener;
    Context context;
    context.CreateConnectionPoint(Datum_Test::A());
    context.AttachListener(Datum_Test::A(), &listener, 3, false);
    context.AttachListener(Datum_Test::A(), &listener, 1, false);
    context.AttachListener(Datum_Test::A(), &listener, 3, true);

    std::vector<Context::ListenerChannel> channels = ChannelsOf(context, Datum_Test::A());
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].channel, 3);
    EXPECT_TRUE(channels[0].delayed);
    EXPECT_EQ(channels[1].channel, 1);
    EXPECT_FALSE(channels[1].delayed);
}

TEST(ContextPoints, JoiningAContainerMirrorsPointsAndAttachmentsAndLeavingDetachesThem)
{
    // Declared first, so that it outlives the contexts it is attached to.
    RecordingListener listener;
    Context parent;
    Context child;
    child.CreateConnectionPoint(Datum_Test::A());
    listener.SetContext(&child);
    ASSERT_TRUE(listener.ListenTo(Datum_Test::A(), 0, false, false).IsTrue());

    child.SetContainer(&parent);
    EXPECT_TRUE(parent.HasConnectionPoint(Datum_Test::A()));
    EXPECT_EQ(ChannelsOf(parent, Datum_Test::A()).size(), 1u);
    parent.UpdateListeners(Datum_Test::A(), 4);
    ASSERT_EQ(listener.Count(), 1u);
    EXPECT_EQ(listener.Calls()[0].flags, 4);

    child.SetContainer(nullptr);
    EXPECT_TRUE(ChannelsOf(parent, Datum_Test::A()).empty());
    EXPECT_EQ(ChannelsOf(parent, BaseID(Context::kRegistrationPointName, "", -1)).size(), 1u);
    EXPECT_EQ(ChannelsOf(child, Datum_Test::A()).size(), 1u);
    EXPECT_TRUE(parent.HasConnectionPoint(Datum_Test::A()));
}

TEST(ContextPoints, AContainerCycleIsRefused)
{
    Context top;
    Context middle;
    Context bottom;
    middle.SetContainer(&top);
    bottom.SetContainer(&middle);
    top.SetContainer(&bottom);
    EXPECT_EQ(top.GetContainer(), nullptr);
    EXPECT_EQ(bottom.GetOutermostContext(), &top);
}

TEST(ContextPoints, ACopyHasTheIdentifiersButNoListeners)
{
    // Declared first, so that it outlives the contexts it is attached to.
    RecordingListener listener;
    Context source;
    source.CreateConnectionPoint(Datum_Test::A());
    source.AttachListener(Datum_Test::A(), &listener, 0, false);
    source.AttachListener2(&listener, 0, false);

    Context copy(source);
    EXPECT_TRUE(copy.HasConnectionPoint(Datum_Test::A()));
    EXPECT_TRUE(ChannelsOf(copy, Datum_Test::A()).empty());
    copy.UpdateListeners(Datum_Test::A(), 0);
    EXPECT_EQ(listener.Count(), 0u);
}

TEST(ContextPoints, DeletingAPointDetachesEveryListenerOfIt)
{
    Context context;
    context.CreateConnectionPoint(Datum_Test::A());
    RecordingListener first;
    RecordingListener second;
    first.SetContext(&context);
    second.SetContext(&context);
    first.ListenTo(Datum_Test::A(), 0, false, false);
    second.ListenToAll(0, false, false);
    second.DontListenTo(Datum_Test::A());

    context.DeleteConnectionPoint(Datum_Test::A());
    EXPECT_TRUE(ChannelsOf(context, Datum_Test::A()).empty());
    EXPECT_FALSE(first.DetachFrom(Datum_Test::A()).IsTrue());
    EXPECT_FALSE(second.DetachFrom(Datum_Test::A()).IsTrue());
}

TEST(ContextPoints, ASecondOwnerIsTracedAndTheFirstStays)
{
    LumivaneTest::TraceRecorder trace;
    Context one;
    Context two;
    one.CreateConnectionPoint(Datum_Test::A());
    RecordingListener listener;
    Context::ConnectionPoint point;
    point.Attach(&one, &listener, 0, false);
    point.AttachIgnore(&two, &listener);
    EXPECT_EQ(point.GetOwner(&listener), &one);
    ASSERT_EQ(trace.Count(), 1u);
    EXPECT_NE(trace.Lines()[0].find("is already connected to a different context"), std::string::npos);
}

TEST(ContextPoints, DetachingFromAMissingPointWarns)
{
    Context context;
    RecordingListener listener;
    Result result = context.DetachListener(Datum_Test::B(), &listener);
    ASSERT_FALSE(result.IsTrue());
    EXPECT_EQ(result.GetMessageEntries()[0].first, 1);
    EXPECT_EQ(result.GetMessageEntries()[0].second,
              "Connection point [Datum_Test::B] not found, perhaps it's not yet created\r\n");
}
