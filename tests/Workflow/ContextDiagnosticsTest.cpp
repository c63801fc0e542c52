/*
 * Checks what a context can tell about its own announcements: the history kept while its monitor
 * is shown, the pairs of identifier and flags armed for a debug break, and the text lines that
 * name the listeners of an identifier. Tests announce on the fixture's context and then read the
 * answer back, as a snapshot for the history and as exact strings for the listener lines. Those
 * that measure time hold the clock first, so that ages come out to the millisecond. Contexts in a
 * container are expected to give the outermost context's answers.
 */
#include "RecordingListener.h"
#include "TraceRecorder.h"
#include "Tools/HeldClock.h"
#include "Workflow/Context.h"
#include "Workflow/DataContext.h"
#include "Monitors/MonitorScreens.h"

#include <gtest/gtest.h>


using namespace Tessarin::Workflow;
using LumivaneTest::RecordingListener;
using LumivaneTest::TraceRecorder;
using Tessarin::Type::BaseID;

TESSARIN_DATUM(Diagnostics, A)
TESSARIN_DATUM(Diagnostics, B)
TESSARIN_DATUM(Diagnostics, Missing)

namespace {

// A context with two points whose monitor the test opens; the monitor is closed again at the end.
class DiagnosedContext : public ::testing::Test {
protected:
    DiagnosedContext()
    {
        InstallMonitorScreens();
        context.CreateConnectionPoint(Datum_Diagnostics::A());
        context.CreateConnectionPoint(Datum_Diagnostics::B());
    }

    // Returns a copy, so a result taken earlier can still be compared after further announcements.
    // A maxAge of 0 sets no limit.
    std::vector<Context::UpdateHistory> History(unsigned maxAge = 0)
    {
        std::vector<Context::UpdateHistory> entries;
        context.GetUpdateHistory(entries, maxAge);
        return entries;
    }

    Context context;
};

// Joins the entries in the order given, without sorting, so one string comparison checks order and
// content together; an entry with the empty identifier and flags 2 reads "[ 2]". Times are left
// out and need their own check.
std::string DescribeHistory(const std::vector<Context::UpdateHistory>& entries)
{
    std::string text;
    for (const Context::UpdateHistory& entry : entries)
        text += "[" + entry.id.GetName() + " " + std::to_string(entry.flags) + "]";
    return text;
}

}  // namespace

TEST_F(DiagnosedContext, AClosedMonitorRecordsNothingAndAnArmedPairBreaksNothing)
{
    // Arming works without the monitor, and the pair is still armed after both kinds of
    // announcement below.
    context.SetDebugBreakOnNextChange(Datum_Diagnostics::A(), 0, true);
    ASSERT_FALSE(context.IsMonitorShown());
    EXPECT_TRUE(context.UpdateListeners(Datum_Diagnostics::A(), 0).IsTrue());
    EXPECT_TRUE(context.UpdateListeners(0).IsTrue());
    EXPECT_TRUE(History().empty());
    EXPECT_TRUE(context.DebugBreakOnNextChange(Datum_Diagnostics::A(), 0));
}

TEST_F(DiagnosedContext, AnOpenMonitorKeepsTheLatestTimeOfEachPair)
{
    Tessarin::Tools::HeldClock clock;
    context.ShowMonitor(true);
    ASSERT_TRUE(context.IsMonitorShown());
    context.UpdateListeners(Datum_Diagnostics::B(), 0);
    const std::vector<Context::UpdateHistory> first = History();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].time, clock.Now());
    clock.Advance(20);
    // The same identifier and flags again: the entry is restamped, not doubled, so the size stays
    // 1 and the time moves by exactly the 20 advanced.
    context.UpdateListeners(Datum_Diagnostics::B(), 0);
    const std::vector<Context::UpdateHistory> again = History();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].time - first[0].time, 20);

    context.UpdateListeners(Datum_Diagnostics::B(), 1);
    context.UpdateListeners(Datum_Diagnostics::A(), 4);
    context.UpdateListeners(2);
    // In identifier order, then by flags; the announcement of every point has the empty identifier.
    EXPECT_EQ(DescribeHistory(History()), "[ 2][Datum_Diagnostics::A 4][Datum_Diagnostics::B 0][Datum_Diagnostics::B 1]");

    // An armed pair stays armed while it is announced (no debugger here: nothing breaks).
    context.SetDebugBreakOnNextChange(Datum_Diagnostics::A(), 4, true);
    context.UpdateListeners(Datum_Diagnostics::A(), 4);
    EXPECT_TRUE(context.DebugBreakOnNextChange(Datum_Diagnostics::A(), 4));
    // The match takes in the flags: A is armed for 4, not for 0.
    EXPECT_FALSE(context.DebugBreakOnNextChange(Datum_Diagnostics::A(), 0));
    context.SetDebugBreakOnNextChange(Datum_Diagnostics::A(), 4, false);
    EXPECT_FALSE(context.DebugBreakOnNextChange(Datum_Diagnostics::A(), 4));

    // Hidden, it records nothing more; assigning the context clears the history.
    context.ShowMonitor(false);
    EXPECT_FALSE(context.IsMonitorShown());
    context.UpdateListeners(Datum_Diagnostics::A(), 8);
    // The four are the empty identifier with 2, A with 4, and B with 0 and 1. A with 8 came while
    // hidden and is absent, while the earlier entries outlive the hiding.
    EXPECT_EQ(History().size(), 4u);
    Context empty;
    context = empty;
    EXPECT_TRUE(History().empty());
}

TEST_F(DiagnosedContext, AMaximumAgeKeepsOnlyTheYoungerEntries)
{
    Tessarin::Tools::HeldClock clock;
    context.ShowMonitor(true);
    context.UpdateListeners(Datum_Diagnostics::A(), 0);
    clock.Advance(999);
    context.UpdateListeners(Datum_Diagnostics::B(), 0);
    // The limit is exclusive: at 999 ms A is still below 1000 and stays; one millisecond later it
    // equals the limit and is left out.
    EXPECT_EQ(DescribeHistory(History(1000)), "[Datum_Diagnostics::A 0][Datum_Diagnostics::B 0]") << "A is 999 ms old";
    clock.Advance(1);
    EXPECT_EQ(DescribeHistory(History(0)), "[Datum_Diagnostics::A 0][Datum_Diagnostics::B 0]");
    EXPECT_EQ(DescribeHistory(History(1000)), "[Datum_Diagnostics::B 0]") << "A is 1000 ms old";
}

TEST_F(DiagnosedContext, ListenerLinesNameEachListenerWithItsMarks)
{
    RecordingListener immediate;
    RecordingListener delayed;
    immediate.SetContext(&context);
    delayed.SetContext(&context);
    // Both subscribe to the same channel, so their lines differ in address and marks alone; a
    // disabled listener is listed too.
    ASSERT_TRUE(immediate.ListenTo(Datum_Diagnostics::A(), 0, false, false).IsTrue());
    ASSERT_TRUE(delayed.ListenTo(Datum_Diagnostics::A(), 0, true, false).IsTrue());
    delayed.SetEnabled(false);

    std::vector<std::string> lines;
    context.GetUpdateListenersText(Datum_Diagnostics::A(), 0, lines);
    char expected[2][128];
    // The address is narrowed to unsigned, so the expected text holds just its low bits where
    // pointers are wider.
    snprintf(expected[0], sizeof(expected[0]), "[0x%X] LumivaneTest::RecordingListener\r\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(&immediate)));
    snprintf(expected[1], sizeof(expected[1]), "[0x%X] LumivaneTest::RecordingListener (delayed) (disabled)\r\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(&delayed)));
    EXPECT_EQ(lines, (std::vector<std::string>{expected[0], expected[1]}));
    // The vector still holds two lines and ends with two, so the call replaces its content.
    // Without an identifier it covers the whole context, where nothing listens to B.
    context.GetUpdateListenersText(0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{expected[0], expected[1]}));
    context.GetUpdateListenersText(Datum_Diagnostics::B(), 0, lines);
    EXPECT_TRUE(lines.empty());

    TraceRecorder trace;
    context.TraceUpdateListeners(Datum_Diagnostics::A(), 0);
    context.TraceUpdateListeners(0);
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"TraceUpdateListeners [Datum_Diagnostics::A] (begin)\r\n",
                                                        std::string("\t") + expected[0], std::string("\t") + expected[1],
                                                        "TraceUpdateListeners [Datum_Diagnostics::A] (end)\r\n",
                                                        "TraceUpdateListeners [all] (begin)\r\n",
                                                        std::string("\t") + expected[0], std::string("\t") + expected[1],
                                                        "TraceUpdateListeners [all] (end)\r\n"}));
}

TEST_F(DiagnosedContext, AnIdentifierWithoutAPointGivesTheOneErrorLine)
{
    const BaseID missing = Datum_Diagnostics::Missing();
    std::vector<std::string> lines{"stale"};
    context.GetUpdateListenersText(missing, 0, lines);
    std::set<Context::Work> immediate;
    std::set<Context::Work> delayed;
    // The expected text is taken from the same failure made directly, so the test holds whatever
    // the details say; they must not be empty, or the comparison would prove little.
    const std::string details = context.PrepareUpdateListeners(missing, 0, immediate, delayed).GetDetails();
    ASSERT_FALSE(details.empty());
    EXPECT_EQ(lines, std::vector<std::string>{"Error while obtaining update listeners: " + details});

    TraceRecorder trace;
    context.TraceUpdateListeners(missing, 0);
    // A failure traces itself when it is made; of the monitor's own lines there is only the error.
    std::vector<std::string> own;
    for (const std::string& line : trace.Lines()) {
        // With position 0, rfind can match at the start alone, so this is a prefix test. Begin and
        // end lines would pass it too, so their absence is checked as well.
        if (line.rfind("TraceUpdateListeners", 0) == 0)
            own.push_back(line);
    }
    EXPECT_EQ(own, std::vector<std::string>{"TraceUpdateListeners error while obtaining update listeners: " + details +
                                            "\r\n"});
}

TEST_F(DiagnosedContext, AContainedContextHandsEverythingToTheOutermost)
{
    Context middle;
    Context inner;
    middle.SetContainer(&context);
    inner.SetContainer(&middle);
    inner.CreateConnectionPoint(Datum_Diagnostics::A());
    RecordingListener listener;
    listener.SetContext(&inner);
    ASSERT_TRUE(listener.ListenTo(Datum_Diagnostics::A(), 0, false, false).IsTrue());

    inner.ShowMonitor(true);
    EXPECT_TRUE(context.IsMonitorShown());
    EXPECT_TRUE(inner.IsMonitorShown());
    inner.UpdateListeners(Datum_Diagnostics::A(), 4);
    std::vector<Context::UpdateHistory> entries;
    inner.GetUpdateHistory(entries, 0);
    EXPECT_EQ(DescribeHistory(entries), "[Datum_Diagnostics::A 4]");
    EXPECT_EQ(DescribeHistory(History()), "[Datum_Diagnostics::A 4]");

    inner.SetDebugBreakOnNextChange(Datum_Diagnostics::A(), 4, true);
    EXPECT_TRUE(context.DebugBreakOnNextChange(Datum_Diagnostics::A(), 4));
    EXPECT_TRUE(middle.DebugBreakOnNextChange(Datum_Diagnostics::A(), 4));

    std::vector<std::string> inside;
    std::vector<std::string> outside;
    inner.GetUpdateListenersText(Datum_Diagnostics::A(), 0, inside);
    context.GetUpdateListenersText(Datum_Diagnostics::A(), 0, outside);
    // Checked first, since two empty results would also be equal.
    EXPECT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside, outside);

    inner.ShowMonitor(false);
    EXPECT_FALSE(context.IsMonitorShown());
}
