/*
 * Checks when a result object reports itself to the trace and how its texts are built. Set adds an
 * entry, from which GetDetails builds the full line with file, line, method and code, and
 * GetMessages the bare text. A TraceRecorder collects what is traced, and results live in an inner
 * scope where the final count must include what their destructors report. The duty to report
 * passes from one object to the next by copy, assignment or Wrap.
 */
#include "Type/Result.h"

#include "TraceRecorder.h"

#include <gtest/gtest.h>

using namespace Tessarin::Type;
using LumivaneTest::TraceRecorder;

TEST(Result, EmptyKindsTestTrueAndAreNeverTraced)
{
    TraceRecorder trace;
    {
        Result plain;
        Error error;
        FatalError fatal;
        EXPECT_TRUE(plain.IsTrue());
        EXPECT_TRUE(error.IsTrue());
        EXPECT_TRUE(fatal.IsTrue());
    }
    EXPECT_EQ(trace.Count(), 0u);
}

TEST(Result, SetOnDefaultResultHasEmptyFilePartAndLineMinusOne)
{
    Result result;
    result.Set("C", "F", "m", 5);
    EXPECT_EQ(result.GetDetails(), "(-1) : [C::F](5) m\r\n");
    EXPECT_EQ(result.GetMessages(), "m\r\n\r\n");

    Result noClass;
    noClass.Set("", "F", "m", 5);
    EXPECT_EQ(noClass.GetDetails(), "(-1) : [F](5) m\r\n");
}

TEST(Result, CodeZeroAddsNothing)
{
    Error error("x.cpp", 3);
    error.Set("C", "F", "m", 0);
    EXPECT_TRUE(error.GetDetailEntries().empty());
    EXPECT_TRUE(error.GetMessageEntries().empty());
    EXPECT_TRUE(error.IsTrue());
}

TEST(Result, FalseIsQuietAndEndsInFalse)
{
    TraceRecorder trace;
    {
        False result("nowhere/none.cpp", 12);
        EXPECT_FALSE(result.IsTrue());
        EXPECT_FALSE(result.Evaluate());
        // A False starts out with one detail entry of code -1 and no message, so its details are
        // filled while its messages stay empty.
        EXPECT_EQ(result.GetDetails(), "nowhere/none.cpp(12) : [](-1) false\r\n");
        EXPECT_EQ(result.GetMessages(), "");
        EXPECT_EQ(result.GetLastCode(), -1);
    }
    EXPECT_EQ(trace.Count(), 0u);
}

TEST(Result, ErrorTestedIsNotTracedUntestedIsTracedOnce)
{
    TraceRecorder trace;
    {
        Error tested("a/b.cpp", 7);
        tested.Set("C", "F", "m", 5);
        EXPECT_FALSE(tested.IsTrue());
    }
    EXPECT_EQ(trace.Count(), 0u);

    std::string details;
    {
        Error untested("a/b.cpp", 7);
        untested.Set("C", "F", "m", 5);
        // The text is taken while the object lives, because the trace it is compared with is
        // written by the destructor.
        details = untested.GetDetails();
    }
    ASSERT_EQ(trace.Count(), 1u);
    EXPECT_EQ(trace.Lines()[0], details);
}

TEST(Result, FatalErrorIsTracedAtEveryTestAndAtDestruction)
{
    TraceRecorder trace;
    {
        FatalError fatal("Include/Tools/ITimer.h", 40);
        fatal.Set("ITimer", "", "Invalid bridge pointer", -4);
        EXPECT_FALSE(fatal.IsTrue());
        EXPECT_FALSE(fatal.IsTrue());
        // Testing does not settle a FatalError as it settles an Error: two tests give two lines,
        // and the destructor adds a third.
        EXPECT_EQ(trace.Count(), 2u);
    }
    ASSERT_EQ(trace.Count(), 3u);
    // The path is shortened to its last folder and name, and the empty method name still leaves
    // the two colons after the class.
    EXPECT_EQ(trace.Lines()[2], "Tools/ITimer.h(40) : [ITimer::](-4) Invalid bridge pointer\r\n");
}

TEST(Result, CopyMovesTheReportDuty)
{
    TraceRecorder trace;
    {
        Error source("s.cpp", 1);
        source.Set("C", "F", "m", 5);
        Result copy(source);
        EXPECT_FALSE(source.HasReportDuty());
        EXPECT_TRUE(copy.HasReportDuty());
        EXPECT_EQ(copy.GetDetails(), source.GetDetails());

        Result assigned;
        assigned = copy;
        EXPECT_FALSE(copy.HasReportDuty());
        // Assigning through a reference to the same object must not drop the duty it holds.
        Result& self = assigned;
        assigned = self;
        EXPECT_TRUE(assigned.HasReportDuty());
    }
    // Source, copy and assigned held the same error in turn; only the last still had the duty when
    // the scope ended.
    EXPECT_EQ(trace.Count(), 1u);
}

TEST(Result, WrapKeepsOnlyTheWrappedEntriesPlusItsOwn)
{
    TraceRecorder trace;
    Error inner("inner.cpp", 10);
    inner.Set("Reader", "Read", "Could not read.", 3);

    Error outer("outer.cpp", 20);
    outer.Set("Old", "Old", "dropped", 9);
    // Wrap discards the entries outer had, takes those of inner and then adds its own, so code 9
    // is gone and codes 3 and -3 follow in that order.
    outer.Wrap("Scan", "LoadImageStack", "Could not load TIF image stack.", inner, -3);

    ASSERT_EQ(outer.GetDetailEntries().size(), 2u);
    EXPECT_EQ(outer.GetDetailEntries()[0].first, 3);
    EXPECT_EQ(outer.GetDetailEntries()[1].first, -3);
    EXPECT_EQ(outer.GetMessages(), "Could not read.\r\n\r\nCould not load TIF image stack.\r\n\r\n");
    EXPECT_EQ(outer.GetDetailEntries()[1].second,
              "outer.cpp(20) : [Scan::LoadImageStack](-3) Could not load TIF image stack.");
    EXPECT_FALSE(inner.HasReportDuty());
    EXPECT_TRUE(outer.HasReportDuty());
    EXPECT_FALSE(outer.IsTrue());
}

TEST(Result, AWarningThatWrapsAnErrorKeepsTheDutyThroughItsTests)
{
    TraceRecorder trace;
    {
        Error inner("i.cpp", 1);
        inner.Set("C", "F", "m", 2);
        Warning outer("o.cpp", 2);
        EXPECT_FALSE(outer.HasReportDuty());
        outer.Wrap("C", "G", "n", inner, 4);
        EXPECT_FALSE(inner.HasReportDuty());
        EXPECT_FALSE(outer.IsTrue());
        // The duty taken from the Error is not ended by a test here: the test traces once and the
        // destructor a second time.
        EXPECT_EQ(trace.Count(), 1u);
    }
    EXPECT_EQ(trace.Count(), 2u);
}

TEST(Result, DetailsAndMessagesOfTwoEntries)
{
    True result("t.cpp", 5);
    // Set returns the result itself, which allows the chain. With entries added, even a True tests
    // false.
    result.Set("A", "B", "one", 1).Set("", "C", "two", 2);
    EXPECT_EQ(result.GetDetails(), "t.cpp(5) : [A::B](1) one\r\nt.cpp(5) : [C](2) two\r\n");
    EXPECT_EQ(result.GetMessages(), "one\r\n\r\ntwo\r\n\r\n");
    EXPECT_FALSE(result.IsTrue());
}

TEST(FormatDetail, FilePartOfAMissingFileIsItsLastFolderAndName)
{
    EXPECT_EQ(FormatDetail("Scan", "LoadImageStack", "Could not load TIF image stack.", "../Source/Scan.cpp", 1033, -3),
              "Source/Scan.cpp(1033) : [Scan::LoadImageStack](-3) Could not load TIF image stack.");
    EXPECT_EQ(FormatDetail("", "F", "m", "Scan.cpp", 1, 2), "Scan.cpp(1) : [F](2) m");
    EXPECT_EQ(FormatDetail("", "F", "m", "a\\b\\c.cpp", 1, 2), "b/c.cpp(1) : [F](2) m");
}

TEST(FormatDetail, AnExistingFileIsNamedInFull)
{
    std::string self = __FILE__;
    // The path must exist when the test runs, so the source file has to be reachable under the
    // path it was compiled with.
    EXPECT_EQ(FormatDetail("C", "F", "m", self, 9, 1), self + "(9) : [C::F](1) m");
}
