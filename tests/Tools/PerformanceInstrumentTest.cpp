/*
 * Checks the table of measured times and the file it is written to. Times enter through LogResults
 * or through a PerformanceInstrument that measures a block, and GetResults turns them into text
 * with carriage returns. The file is written on destruction, into the folder that the registered
 * ApplicationInformation names.
 */
#include "Tools/ApplicationInformation.h"
#include "Tools/PerformanceInstrument.h"
#include "Tools/PerformanceInstrumentSingleton.h"
#include "Tools/SingletonRegistry.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using namespace Tessarin::Tools;
using LumivaneTest::TempFolder;

namespace {

// Directs the results file into the temporary folder instead of the folder of the test program.
class ProgramFolder : public ApplicationInformation {
public:
    explicit ProgramFolder(const TempFolder& folder) : m_folder(folder.Text()) {}
    Folder GetExecutableFolder() const override { return m_folder; }

private:
    Folder m_folder;
};

std::vector<std::string> ResultLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline cuts at the line feed and leaves the carriage return, which must be there and is
    // then removed: "A\r\n" gives "A". The check for an empty line comes first because back()
    // needs a character.
    for (std::string line; std::getline(in, line);) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "line without carriage return: " << line;
        lines.push_back(line.substr(0, line.size() - 1));
    }
    return lines;
}

}  // namespace

TEST(PerformanceInstrument, TableSortedByTotalWithTheNameColumnAsWideAsTheLongestName)
{
    PerformanceInstrumentSingleton statistics;
    EXPECT_EQ(statistics.GetResults(), "");
    statistics.LogResults("Load", 12.5);
    statistics.LogResults("Render the whole volume", 4);
    // 4 and 16 make a total of 20 and an average of 10, so this row ranks above the single 12.5
    // although it was logged later.
    statistics.LogResults("Render the whole volume", 16);

    std::vector<std::string> lines = ResultLines(statistics.GetResults());
    ASSERT_EQ(lines.size(), 10u);
    std::string equals(78, '=');
    EXPECT_EQ(lines[0], equals);
    EXPECT_EQ(lines[1], equals);
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("    Date: [0-9]{8} Time: [0-9]{6}"))) << lines[2];
    EXPECT_EQ(lines[3], "    Tessarin::Tools::PerformanceInstrument Results");
    EXPECT_EQ(lines[4], std::string(78, '-'));
    EXPECT_EQ(lines[5], "    Num Name                    Total    Average  Count    Min      Max     ");
    EXPECT_EQ(lines[6], "      1 Render the whole volume 20.00    10.00    2        4.00     16.00   ");
    EXPECT_EQ(lines[7], "      2 Load                    12.50    12.50    1        12.50    12.50   ");
    EXPECT_EQ(lines[8], equals);
    EXPECT_EQ(lines[9], equals);
}

TEST(PerformanceInstrument, ShortNamesKeepAThreeCharacterColumnAndNoCellIsCut)
{
    PerformanceInstrumentSingleton statistics;
    statistics.LogResults("A", 123456789.0);
    std::vector<std::string> lines = ResultLines(statistics.GetResults());
    ASSERT_GE(lines.size(), 7u);
    // "Name" is one character longer than its three-character column, so Total starts one place
    // further right here than the number in the row below.
    EXPECT_EQ(lines[5], "    Num Name Total    Average  Count    Min      Max     ");
    // A cell wider than its column is never cut.
    EXPECT_EQ(lines[6], "      1 A   123456789.00 123456789.00 1        123456789.00 123456789.00");
}

TEST(PerformanceInstrument, ResultsAreWrittenToTheProgramFolderAtExitOnlyWhenMeasured)
{
    TempFolder folder;
    ProgramFolder program(folder);
    SetApplicationInformation(&program);

    PerformanceInstrumentSingleton idle;
    // Nothing was logged, so no file may appear.
    idle.OnDestroy();
    EXPECT_FALSE(std::filesystem::exists(folder.File("performance.txt")));

    { PerformanceInstrument instrument("Measured stretch"); }
    // The time is logged when the block above ends. The text must be fetched before
    // DestroyAllSingletons, which writes it out.
    std::string results = PerformanceInstrument::GetResults();
    EXPECT_NE(results.find("      1 Measured stretch "), std::string::npos);
    DestroyAllSingletons();
    EXPECT_EQ(folder.Read("performance.txt"), results + "\r\n");

    // The registered object is a local one; its pointer must not outlive this function.
    SetApplicationInformation(nullptr);
}
