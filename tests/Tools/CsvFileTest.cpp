/*
 * Checks CSV text against tables in both directions, through files in memory, and then the
 * wrappers that take a path, through a temporary folder. One helper loads a table from a text and
 * the other returns the exact bytes a save produces, so a test can pin the written form and also
 * require that it reads back as the same table.
 */
#include "TempFolder.h"

#include "Tools/CsvFile.h"
#include "Tools/MemoryFile.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarin::Tools;
using Table = CsvFile::Table;

namespace {

// A row limit of 0 reads every line. The checks in here are EXPECT because ASSERT cannot be used
// in a function that returns a value.
Table Read(const std::string& text, int rowLimit = 0)
{
    MemoryFile file;
    EXPECT_TRUE(file.OpenForReadWrite("csv"));
    if (!text.empty()) {
        EXPECT_TRUE(file.WriteRaw(text.data(), text.size()));
    }
    // Writing leaves the position at the end, so without this the load would find nothing to read.
    EXPECT_TRUE(file.Rewind());
    Table table;
    EXPECT_TRUE(CsvFile::Load(file, table, 0, rowLimit));
    return table;
}

std::string Written(const Table& table)
{
    MemoryFile file;
    EXPECT_TRUE(file.OpenForReadWrite("csv"));
    EXPECT_TRUE(CsvFile::Save(file, table, nullptr));
    return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
}

}  // namespace

TEST(CsvFile, RowsAreJoinedByCrLfWithoutAFinalLineEnd)
{
    EXPECT_EQ(Written({{"a", "b"}, {"c"}}), "a,b\r\nc");
    EXPECT_EQ(Written({{"a"}, {}, {"b"}}), "a\r\n\r\nb");
    EXPECT_EQ(Written({}), "");
}

TEST(CsvFile, CellsThatNeedQuotesAreQuotedAndReadBackAsThemselves)
{
    const Table table = {{"plain", "with,comma", "say \"hi\"", "two\nlines"}, {"x"}};
    const std::string text = Written(table);
    EXPECT_EQ(text, "plain,\"with,comma\",\"say \"\"hi\"\"\",\"two\nlines\"\r\nx");
    EXPECT_EQ(Read(text), table);

    // Carriage returns of a cell survive, alone, before a line feed or at the end of a line of the file.
    const Table returns = {{"a\rb", "c\r\nd", "e\r"}, {"\r", "f"}};
    // A cell ending in a carriage return needs its quotes: bare, the return would run into the
    // line end that follows.
    EXPECT_EQ(Written(returns), "\"a\rb\",\"c\r\nd\",\"e\r\"\r\n\"\r\",f");
    EXPECT_EQ(Read(Written(returns)), returns);
}

TEST(CsvFile, ReadingFollowsTheQuotingRules)
{
    struct Case {
        std::string text;
        Table expected;
    };
    // A comma at the end of a line adds no empty cell, a blank line is a row without cells, a
    // final line end starts no further row, and a cell whose quote is never closed is dropped
    // while the cells before it stay.
    const Case cases[] = {
        {"a,,b", {{"a", "", "b"}}},
        {"a,b,", {{"a", "b"}}},
        {"a\n\nb\n", {{"a"}, {}, {"b"}}},
        {"\"a,b\",c", {{"a,b", "c"}}},
        {"\"say \"\"x\"\"\"", {{"say \"x\""}}},
        {"\"\"", {{"\""}}},
        {"a,\"one\ntwo\",b\r\nc", {{"a", "one\ntwo", "b"}, {"c"}}},
        {"a,\"open", {{"a"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Read(c.text), c.expected);
    }
}

TEST(CsvFile, RowLimitCountsLines)
{
    EXPECT_EQ(Read("a\nb\nc\n", 2), (Table{{"a"}, {"b"}}));
}

TEST(CsvFile, PathWrappers)
{
    LumivaneTest::TempFolder folder;
    CsvFile csv;
    const FilePath path(folder.File("t.csv"));
    ASSERT_TRUE(csv.SaveToFile(path, {{"1", "2"}}, nullptr));
    EXPECT_EQ(folder.Read("t.csv"), "1,2");
    Table table;
    ASSERT_TRUE(csv.LoadFromFile(path, table, 0, 0));
    EXPECT_EQ(table, (Table{{"1", "2"}}));
    EXPECT_EQ(csv.GetFilePath(), path);
    table.clear();
    EXPECT_FALSE(csv.LoadFromFile(FilePath(folder.File("none.csv")), table, 0, 0));
    // A failed load also forgets the path of the earlier successful one.
    EXPECT_TRUE(csv.GetFilePath().IsEmpty());
}
