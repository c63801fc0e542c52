/*
 * Checks the functions that lay out and label a grid of recent activity, mostly by running tables
 * of cases through them. They take plain values, so no window is needed. The age links several of
 * them: it is capped at 60000 ms, and the text, fill and text colour are chosen from it.
 */
#include "Monitors/ActivityCells.h"

#include <gtest/gtest.h>

using namespace Tessarin::Workflow;
using Color = Tessarin::Tools::ColorRgba<float>;

TEST(ActivityCells, TheGridGrowsByColumnsAndRowsInTurnUntilTheEntriesFit)
{
    // The starting cell is half the shorter side: 400 x 200 gives 100, so 4 columns and 2 rows.
    // Columns grow first: 13 entries go from 4 x 2 to 5 x 2, then to 5 x 3, which holds 15.
    const struct {
        int width, height, entries, columns, rows;
    } cases[] = {
        {400, 200, 0, 4, 2},  {400, 200, 8, 4, 2},  {400, 200, 10, 5, 2}, {400, 200, 13, 5, 3},
        {400, 200, 16, 6, 3}, {200, 400, 9, 3, 4},  {300, 300, 1, 2, 2},  {301, 100, 0, 6, 2},
        // Under 2 pixels there is no half size to divide by: one column and one row to start from.
        {1, 100, 0, 1, 1},    {100, 1, 3, 2, 2},    {0, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        const ActivityGrid grid = GetActivityGrid(c.width, c.height, c.entries);
        EXPECT_EQ(grid.columns, c.columns) << c.width << " x " << c.height << ", " << c.entries;
        EXPECT_EQ(grid.rows, c.rows) << c.width << " x " << c.height << ", " << c.entries;
        EXPECT_FLOAT_EQ(grid.cellWidth, float(c.width) / float(c.columns));
        EXPECT_FLOAT_EQ(grid.cellHeight, float(c.height) / float(c.rows));
    }
    // The growth stops after a thousand steps whatever the number of entries.
    const ActivityGrid huge = GetActivityGrid(2, 2, 1 << 30);
    // The thousand steps split evenly, so each direction grows from 2 by 500.
    EXPECT_EQ(huge.columns, 502);
    EXPECT_EQ(huge.rows, 502);
}

TEST(ActivityCells, AgesAreUnsignedDifferencesOfAtMostAMinute)
{
    EXPECT_EQ(GetActivityAge(5000, 4000), 1000u);
    EXPECT_EQ(GetActivityAge(5000, 5000), 0u);
    EXPECT_EQ(GetActivityAge(100000, 1000), 60000u);
    // 5000 - 5001 wraps to 4294967295 as an unsigned value, and the cap brings it down to 60000.
    EXPECT_EQ(GetActivityAge(5000, 5001), 60000u) << "a time after now";
    // Across the wrap of the 32-bit clock.
    EXPECT_EQ(GetActivityAge(INT32_MIN + 10, INT32_MAX - 9), 20u);
}

TEST(ActivityCells, AgeTextsAndColoursFollowTheAge)
{
    // Below 1000 ms the fill is red, from there on grey, and its alpha falls evenly from 1 at age
    // 0 to 0 at 60000.
    const struct {
        uint32_t age;
        const char* text;
        Color fill;
        Color textColor;
    } cases[] = {
        {0, "0 ms", {1, 0, 0, 1}, {0, 0, 0, 1}},
        {999, "999 ms", {1, 0, 0, 1 - 999 / 60000.0f}, {0, 0, 0, 1}},
        {1000, "1.0 s", {0.5f, 0.5f, 0.5f, 1 - 1000 / 60000.0f}, {1, 1, 1, 1}},
        {1250, "1.2 s", {0.5f, 0.5f, 0.5f, 1 - 1250 / 60000.0f}, {1, 1, 1, 1}},
        {29999, "30.0 s", {0.5f, 0.5f, 0.5f, 1 - 29999 / 60000.0f}, {1, 1, 1, 1}},
        // From 30 s the grey is pale enough for black text again.
        {30001, "30.0 s", {0.5f, 0.5f, 0.5f, 1 - 30001 / 60000.0f}, {0, 0, 0, 1}},
        {59999, "60.0 s", {0.5f, 0.5f, 0.5f, 1 - 59999 / 60000.0f}, {0, 0, 0, 1}},
        {60000, "-", {0.5f, 0.5f, 0.5f, 0}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetActivityAgeText(c.age), c.text) << c.age;
        const Color fill = GetActivityFillColor(c.age);
        EXPECT_EQ(fill.red, c.fill.red) << c.age;
        EXPECT_EQ(fill.green, c.fill.green) << c.age;
        EXPECT_FLOAT_EQ(fill.alpha, c.fill.alpha) << c.age;
        EXPECT_EQ(GetActivityTextColor(fill, c.age), c.textColor) << c.age;
    }
}

TEST(ActivityCells, FlagsLinesNameTheSelectionParts)
{
    // Only the three lowest bits have names. 8 therefore names nothing, while -1 has every bit set
    // and names all three.
    const struct {
        int flags;
        const char* text;
    } cases[] = {{4, "(4: normal)"}, {3, "(3: hover focus)"}, {0, "(0:)"}, {7, "(7: hover focus normal)"},
                 {8, "(8:)"},        {-1, "(-1: hover focus normal)"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetActivityFlagsText(c.flags), c.text) << c.flags;
}

TEST(ActivityCells, LabelsAreTheClassAndMemberPartsOfTheName)
{
    // The kind ends at the first underscore, so Datum_A_B::C keeps A_B as its class. Without an
    // underscore both parts are empty.
    const struct {
        const char* name;
        const char* classPart;
        const char* memberPart;
    } cases[] = {
        {"SelectionSet_ActivityWindow::ConnectionPoint", "ActivityWindow", "ConnectionPoint"},
        {"Datum_Script::Changed", "Script", "Changed"},
        {"", "", ""},
        {"Datum_A_B::C", "A_B", "C"},
        {"NoKind::Member", "", ""},
        {"Datum_OnlyClass", "OnlyClass", ""},
    };
    for (const auto& c : cases) {
        // Starting from stale text shows that both outputs are overwritten even when the result is
        // empty.
        std::string classPart = "stale";
        std::string memberPart = "stale";
        GetActivityLabels(c.name, classPart, memberPart);
        EXPECT_EQ(classPart, c.classPart) << c.name;
        EXPECT_EQ(memberPart, c.memberPart) << c.name;
    }
}

TEST(ActivityCells, ThePointSizeFollowsTheCellWidthAndTheWindowsFont)
{
    EXPECT_EQ(GetActivityPointSize(100, 9), 7);   // 100 / 110 x 9 - 1 = 7.18
    EXPECT_EQ(GetActivityPointSize(220, 27), 53);
    // 10 / 110 x 9 - 1 is below zero, so the lower limit of 5 applies.
    EXPECT_EQ(GetActivityPointSize(10, 9), 5);
    EXPECT_EQ(GetActivityPointSize(0, 9), 5);
}
