/*
 * Checks both directions of the test report: the functions that print result lines to standard
 * output, and ReadTestReport, which turns such lines back into passes and failures. The reader
 * needs a stream already open for reading and replaces both lists when it succeeds.
 */
#include "Tools/File.h"
#include "Tools/QATestReport.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace Tessarin::Tools;
using LumivaneTest::TempFolder;

TEST(QATestReport, LinesOnStandardOutput)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ReportTestResult(true, "open", "main.cpp", 10));
    // The result passed in is also returned, so a caller can report and go on deciding with it.
    EXPECT_FALSE(ReportTestResult(false, "load", "..\\Source\\Scan", 1033));
    // This variant prints failures only, so "quiet" is absent from the expected text.
    EXPECT_TRUE(ReportTestFailure(true, "quiet", "main.cpp", 11));
    // The percent sign must come out as written, which would go wrong if the message served as a
    // format.
    EXPECT_FALSE(ReportTestFailure(false, "save 100%", "a.cpp", 7));
    EXPECT_TRUE(ReportTestMessage("done"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[PASS] open\r\n[FAIL] load : ..\\Source\\Scan(1033)\r\n[FAIL] save 100% : a.cpp(7)\r\n[MSG] done\r\n");
}

TEST(QATestReport, ReaderGivesBackWhatWasWritten)
{
    TempFolder folder;
    folder.Write("report.txt", "[MSG] start\r\n[PASS] open\r\n[FAIL] load : ..\\Source\\Scan(1033)\r\n"
                               "[FAIL] ratio: 2 : Scan (copy).cpp(12)\r\n[PASS] close");
    File report;
    ASSERT_TRUE(report.OpenForRead(FilePath(folder.File("report.txt"))));
    // Old entries in both lists must be gone after a successful read.
    std::vector<std::string> passes{"stale"};
    std::vector<QATestFailure> failures(1);
    ASSERT_TRUE(ReadTestReport(report, passes, failures));

    // "close" is found although its line has no line end; the message line is in neither list.
    EXPECT_EQ(passes, (std::vector<std::string>{"open", "close"}));
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].message, "load");
    EXPECT_EQ(failures[0].sourceFile, "..\\Source\\Scan");
    EXPECT_EQ(failures[0].line, 1033);
    // A colon in the message and a parenthesis in the file name do not move the fields.
    EXPECT_EQ(failures[1].message, "ratio: 2");
    EXPECT_EQ(failures[1].sourceFile, "Scan (copy).cpp");
    EXPECT_EQ(failures[1].line, 12);
}

TEST(QATestReport, MalformedFailureLinesAndUnreadableStreams)
{
    TempFolder folder;
    folder.Write("report.txt", "[FAIL] crashed\r\n[FAIL]");
    File report;
    ASSERT_TRUE(report.OpenForRead(FilePath(folder.File("report.txt"))));
    std::vector<std::string> passes;
    std::vector<QATestFailure> failures;
    ASSERT_TRUE(ReadTestReport(report, passes, failures));
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].message, "crashed");
    EXPECT_EQ(failures[0].sourceFile, "");
    EXPECT_EQ(failures[0].line, 0);
    EXPECT_EQ(failures[1].message, "");

    File closed;
    // An unreadable stream must leave the lists as they were, unlike a successful read.
    passes = {"kept"};
    EXPECT_FALSE(ReadTestReport(closed, passes, failures));
    EXPECT_EQ(passes, (std::vector<std::string>{"kept"}));
}
