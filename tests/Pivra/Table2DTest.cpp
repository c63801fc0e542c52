/*
 * Exercises a grid whose stored sizes carry two facts: the magnitude is the width or height, and
 * the sign tells fixed (positive) from stretchable (negative). ReadColumns sets up exact mixtures
 * of both through the stored form, while SetSize gives stretchable sizes. Picked supplies the
 * selection that column and row access depends on. The cases run from plain geometry and blending
 * between designs to data access, undo through the script and the refusal of bad records.
 */
#include "LayoutStreams.h"
#include "Pivra/Table2D.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextSnapshot.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Tessarin::Pivra;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::MemoryFile;
using Tessarin::Workflow::SelectionContext;
using LumivaneTest::Fill;

namespace {

// A table of fixed and stretchable columns as the stored form gives them, one row of height 10.
void ReadColumns(Table2D& table, float x, float y, const std::vector<float>& widths)
{
    MemoryFile file;
    Fill(file, [&](MemoryFile& stream) {
        // The order is that of the stored form: version, origin, both counts, then the widths
        // followed by the heights. Swapping two values would still give a readable record, but of
        // another table.
        stream.WriteInt(256, "version");
        stream.WriteFloat(x, "x");
        stream.WriteFloat(y, "y");
        stream.WriteInt(static_cast<int32_t>(widths.size()), "columns");
        stream.WriteInt(1, "rows");
        for (float width : widths)
            stream.WriteFloat(width, "width");
        stream.WriteFloat(10, "height");
    });
    // A failed ASSERT leaves only this helper; the calling test carries on with the table as it
    // is.
    ASSERT_TRUE(table.Read(file));
}

// The selection sets of a table in a context, with the column and row given.
struct Picked {
    // A negative index leaves that set without a selection, so Picked(-1, -1) stands for nothing
    // chosen.
    Picked(int column, int row)
    {
        // The sets have to exist in the context before a column or row can be selected in them.
        Table2D::CreateSelectionSets(&context, Tessarin::Type::BaseID());
        if (column >= 0)
            context.Select(SelectionSet_Table2D::Column(), column, false);
        if (row >= 0)
            context.Select(SelectionSet_Table2D::Row(), row, false);
    }
    SelectionContext context;
};

}  // namespace

TEST(Table2D, SetSizeMakesAnEvenStretchableGridThatAddsUpExactly)
{
    Table2D table;
    table.SetSize(3, 2, Box2D<float>(10, 20, 100, 50));
    EXPECT_EQ(table.GetOrigin().x, 10.0f);
    EXPECT_EQ(table.GetOrigin().y, 20.0f);
    ASSERT_EQ(table.GetNumberOfColumns(), 3);
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(table.IsColumnFixed(i));
        EXPECT_NEAR(table.GetColumnWidth(i), 33.333f, 0.001f);
        sum += table.GetColumnWidth(i);
    }
    // Compared exactly although 100 / 3 has no exact float: the columns together must absorb the
    // rounding, or tables would end short of their rectangle.
    EXPECT_EQ(sum, 100.0f);
    // 50 / 2 = 25 for each row, negative because the rows are stretchable.
    EXPECT_EQ(table.GetGrid().heights, (std::vector<float>{-25, -25}));

    // No columns and no width still give one column of size 1, so a table never ends up without a
    // cell here.
    table.SetSize(0, 1, Box2D<float>(0, 0, 0, 7));
    EXPECT_EQ(table.GetGrid().widths, std::vector<float>{-1});
    // Widths that don't divide evenly repeat the exactness check, this time through the table's
    // rectangle.
    for (int columns : {7, 9, 13}) {
        table.SetSize(columns, 1, Box2D<float>(0, 0, 997.3f, 1));
        EXPECT_EQ(table.GetTableRectangle().GetWidth(), 997.3f) << columns;
    }
}

TEST(Table2D, CellsGiveHalfTheDividerToEachInnerSide)
{
    Table2D table;
    ReadColumns(table, 0, 0, {30, 30, 30});
    // The edges lie at 0, 30, 60 and 90, and half the divider is 2. The cells become 0 to 28, 32
    // to 58 and 62 to 90: outer sides give up nothing, and the middle cell loses 2 on both sides.
    const Box2D<float> first = table.GetCellRectangle(0, 0, 4);
    const Box2D<float> middle = table.GetCellRectangle(1, 0, 4);
    const Box2D<float> last = table.GetCellRectangle(2, 0, 4);
    EXPECT_EQ(first.GetX(), 0.0f);
    EXPECT_EQ(first.GetWidth(), 28.0f);
    EXPECT_EQ(middle.GetX(), 32.0f);
    EXPECT_EQ(middle.GetWidth(), 26.0f);
    EXPECT_EQ(last.GetX(), 62.0f);
    EXPECT_EQ(last.GetWidth(), 28.0f);
    EXPECT_EQ(middle.GetHeight(), 10.0f);
    // A divider wider than the column would make the width negative; it is held at 1 instead.
    EXPECT_EQ(table.GetCellRectangle(1, 0, 100).GetWidth(), 1.0f);
    // Column 3 doesn't exist and gives an empty cell, not one held at 1.
    EXPECT_EQ(table.GetCellRectangle(3, 0, 4).GetWidth(), 0.0f);
    // The edge of a column is its right side, 30 + 30 = 60. Past the end it stays at the table's
    // width, and before the start it is 0.
    EXPECT_EQ(table.GetColumnEdge(1), 60.0f);
    EXPECT_EQ(table.GetColumnEdge(9), 90.0f);
    EXPECT_EQ(table.GetColumnEdge(-1), 0.0f);
}

TEST(Table2D, DraggingADividerLeavesNoColumnBelowFive)
{
    Table2D table;
    ReadColumns(table, 0, 0, {30, -30, 30});
    // Column 0 would be 3 wide and is raised to 5. Its neighbour is worked out from the requested
    // position, 60 - 3 = 57, so the total grows from 90 to 92. The signs are kept.
    table.MoveColumnDivider(0, 3);
    EXPECT_EQ(table.GetGrid().widths[0], 5.0f);
    EXPECT_EQ(table.GetGrid().widths[1], -57.0f);
    EXPECT_TRUE(table.IsChanged());
    // Column 1 starts at 5 and now reaches to 200, which gives 195. Nothing is left for column 2,
    // whose right edge was at 92, so it gets the minimum of 5.
    table.MoveColumnDivider(1, 200);
    EXPECT_EQ(table.GetGrid().widths[1], -195.0f);
    EXPECT_EQ(table.GetGrid().widths[2], 5.0f);
}

TEST(Table2D, SizesSetThroughTheTableShrinkIntoTheNextStretchableColumn)
{
    Table2D table;
    ReadColumns(table, 0, 0, {30, 20, -10});
    // Column 0 goes from 30 to 25, and the same 5 comes off column 2, the next stretchable one.
    // The fixed column 1 between them is passed over.
    table.SetColumnWidth(0, 25);
    EXPECT_EQ(table.GetGrid().widths, (std::vector<float>{25, 20, -5}));
    EXPECT_FALSE(table.IsChanged());
    // A width of 0 keeps the magnitude and only turns the column stretchable.
    table.SetColumnWidth(1, 0);
    EXPECT_EQ(table.GetGrid().widths[1], -20.0f);
    Table2D fixedOnly;
    ReadColumns(fixedOnly, 0, 0, {30, 20});
    fixedOnly.SetColumnWidth(0, 10);
    EXPECT_TRUE(fixedOnly.IsChanged());
}

TEST(Table2D, BlendFollowsTheTwoReferencesAndTheFontScale)
{
    struct Case {
        float r0, r1, x, t, expected;
    };
    // The design values are 10, 20 and 30. Between the references the result is linear: 150 lies
    // halfway from 100 to 200 and gives 15, and 300 carries the line on to 30. A factor of 0.5
    // first moves the second value to 25. Below the smaller reference the result stays at 10.
    for (const Case& c : {Case{100, 200, 150, 0, 15}, Case{100, 200, 300, 0, 30}, Case{100, 200, 200, 0.5f, 25},
                          Case{100, 200, 100, 0, 10}, Case{100, 200, 50, 0.5f, 10}, Case{200, 100, 150, 0, 15},
                          Case{200, 100, 100, 0, 20}, Case{100, 100, 100, 0, 10}, Case{100, 100, 101, 0, 20}}) {
        const float blended = Table2D::BlendDesignValue(10, 20, 30, c.r0, c.r1, c.x, c.t);
        EXPECT_EQ(blended, c.expected) << c.r0 << " " << c.r1 << " " << c.x << " " << c.t;
        // Equal references leave no span to divide by. The value at the reference is then the
        // first design's, and just above it the second's.
        EXPECT_TRUE(std::isfinite(blended));
    }
}

TEST(Table2D, InterpolateBlendsOriginAndMagnitudes)
{
    Table2D small, large, big, runtime;
    ReadColumns(small, 10, 5, {-40, 60});
    ReadColumns(large, 20, 5, {-80, 120});
    // Differs from the second design in one column only. With a factor of 0 it must not count; if
    // it did, the first width would be 70 and not 60.
    ReadColumns(big, 20, 5, {-100, 120});
    const Box2D<float> references[3] = {Box2D<float>(0, 0, 100, 50), Box2D<float>(0, 0, 200, 50),
                                        Box2D<float>(0, 0, 200, 50)};
    const Table2D* designs[3] = {&small, &large, &big};
    Table2D::Interpolate(Box2D<float>(1000, 2000, 150, 50), references, designs, 0, runtime);
    // The width 150 is halfway between 100 and 200, so the origin is halfway between 10 and 20,
    // and the rectangle's own 1000 is added: 1015.
    EXPECT_EQ(runtime.GetOrigin().x, 1015.0f);
    EXPECT_EQ(runtime.GetOrigin().y, 2005.0f);
    // Magnitudes are blended, 40 with 80 and 60 with 120, and the result carries no stretchable
    // sign.
    EXPECT_EQ(runtime.GetGrid().widths, (std::vector<float>{60, 90}));
    EXPECT_EQ(runtime.GetGrid().heights, std::vector<float>{10});
}

TEST(Table2D, DataAccessReadsTheSelectedColumnAndRow)
{
    Table2D table;
    ReadColumns(table, 3, 4, {30, -20});
    Picked none(-1, -1);
    // A value no column has, to show that a failed Get leaves the caller's variable alone.
    float value = -7;
    EXPECT_FALSE(table.Get(none.context, Datum_Table2D::ColumnWidth(), value));
    EXPECT_EQ(value, -7.0f);
    EXPECT_TRUE(table.Get(none.context, Datum_Table2D::TableOriginTop(), value));
    EXPECT_EQ(value, 4.0f);

    Picked second(1, 0);
    EXPECT_TRUE(table.Get(second.context, Datum_Table2D::ColumnWidth(), value));
    // The column is stored as -20; readers get the magnitude.
    EXPECT_EQ(value, 20.0f);
    EXPECT_TRUE(table.Set(second.context, Datum_Table2D::RowHeight(), 12));
    EXPECT_EQ(table.GetRowHeight(0), 12.0f);
    EXPECT_TRUE(table.IsChanged());

    // A width of 0 keeps the size and makes the column stretchable.
    Picked first(0, 0);
    EXPECT_TRUE(table.Set(first.context, Datum_Table2D::ColumnWidth(), 0));
    EXPECT_EQ(table.GetGrid().widths[0], -30.0f);
    // Values that aren't finite are refused, for sizes and for the origin alike, since they would
    // spoil each sum they enter.
    EXPECT_FALSE(table.Set(first.context, Datum_Table2D::ColumnWidth(), std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(table.Set(first.context, Datum_Table2D::TableOriginLeft(), INFINITY));
    EXPECT_FALSE(table.Set(first.context, Datum_Table2D::ColumnWidth(), INFINITY));
    EXPECT_FALSE(table.Set(none.context, Datum_Table2D::ColumnWidth(), 5));
    EXPECT_FALSE(table.Get(first.context, Tessarin::Type::BaseID("Datum_Other", "", 0), value));
}

TEST(Table2D, OriginsCompareWithToleranceAndSizesExactly)
{
    Table2D a, b, c;
    ReadColumns(a, 1, 1, {30});
    ReadColumns(b, 1.000001f, 1, {30});
    // Floats near 30 are about 0.0000019 apart, so this literal becomes the very next one. Even
    // the smallest difference in a size counts, while 0.000001 in the origin doesn't.
    ReadColumns(c, 1, 1, {30.000001f});
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
}

TEST(Table2D, SetDesignPositionIsUndoneExactlyThroughTheScript)
{
    SelectionContext selection;
    Table2D table;
    ReadColumns(table, 0, 0, {30, -20, -10});
    // Starts from a known unchanged state, so that the undo can be seen to bring it back.
    table.SetChanged(false);
    const Table2D::Grid before = table.GetGrid();

    // The fixed 30 stays. The table grows from 60 to 80, and the extra 20 is shared equally by the
    // two stretchable columns: 20 + 10 and 10 + 10.
    table.SetDesignPosition(&selection, Box2D<float>(5, 6, 80, 10));
    EXPECT_EQ(table.GetOrigin().x, 5.0f);
    EXPECT_EQ(table.GetOrigin().y, 6.0f);
    EXPECT_EQ(table.GetGrid().widths, (std::vector<float>{30, -30, -20}));
    EXPECT_TRUE(table.IsChanged());

    Tessarin::Zephrin::Script& script = *table.GetScript();
    std::vector<std::string> actions;
    script.GetActionList(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_NE(actions[0].find("Set Design Position"), std::string::npos);
    std::vector<std::string> records;
    script.GetOperationList(0, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("ClassID_Table2D [0x100] CommandID: 1"), std::string::npos);

    // The undo restores the old sizes to the bit and the unchanged state with them; Do then
    // applies the same operation again.
    ASSERT_TRUE(script.Undo(&selection, &table).IsTrue());
    EXPECT_TRUE(table.GetGrid().origin == before.origin);
    EXPECT_EQ(table.GetGrid().widths, before.widths);
    EXPECT_EQ(table.GetGrid().heights, before.heights);
    EXPECT_FALSE(table.IsChanged());
    ASSERT_TRUE(script.Do(&selection, &table).IsTrue());
    EXPECT_EQ(table.GetGrid().widths, (std::vector<float>{30, -30, -20}));

    // A record without the table's class and command is not the table's own and has to be turned
    // down.
    Tessarin::Workflow::OperationInformation foreign;
    EXPECT_FALSE(table.OnOperation(&selection, 1, foreign).IsTrue());
}

TEST(Table2D, StoredFormOfOneCellIs28BytesAndBadRecordsAreRefused)
{
    Table2D one;
    one.SetSize(1, 1, Box2D<float>(1, 2, 3, 4));
    MemoryFile file;
    Fill(file, [&](MemoryFile& stream) { EXPECT_TRUE(one.Write(stream)); });
    // Seven values of four bytes: version, two for the origin, two counts, one width and one
    // height.
    EXPECT_EQ(file.GetLength(), 28u);
    Table2D read;
    ASSERT_TRUE(read.Read(file));
    EXPECT_TRUE(read == one);

    struct Case {
        const char* what;
        int32_t version, columns, rows;
        // Counts widths and heights together, since both are written with the same value.
        int widthsWritten;
        float width;
    };
    // In the truncated case, 3 columns and 1 row need four sizes, but only two follow. The newer
    // version is one above the accepted 256.
    for (const Case& c : {Case{"newer", 257, 1, 1, 2, 1}, Case{"negative", 256, -1, 1, 1, 1},
                          Case{"huge", 256, 0x7fffffff, 1, 2, 1}, Case{"truncated", 256, 3, 1, 2, 1},
                          Case{"not a number", 256, 1, 1, 2, NAN}, Case{"infinite", 256, 1, 1, 2, INFINITY}}) {
        MemoryFile bad;
        Fill(bad, [&](MemoryFile& stream) {
            stream.WriteInt(c.version, "version");
            stream.WriteFloat(0, "x");
            stream.WriteFloat(0, "y");
            stream.WriteInt(c.columns, "columns");
            stream.WriteInt(c.rows, "rows");
            for (int i = 0; i < c.widthsWritten; ++i)
                stream.WriteFloat(c.width, "size");
        });
        // The target starts as a good table, so a read that stored part of a bad record before
        // failing would show.
        Table2D target = one;
        EXPECT_FALSE(target.Read(bad)) << c.what;
        EXPECT_TRUE(target == one) << c.what;
    }
}
