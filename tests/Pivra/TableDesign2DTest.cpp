/*
 * Exercises a group of three table designs that share one numbering of dividers, one type for each
 * divider and one thickness. The designs are sized from three reference rectangles, and a
 * selection decides which design and which divider a data access reaches. DesignPicked prepares
 * that selection, and WriteTable supplies tables for records put together by hand. The cases cover
 * numbering, routing, announcements, the changed state and storage, and end with an undo that must
 * find its design after the selection has moved on.
 */
#include "LayoutStreams.h"
#include "Pivra/TableDesign2D.h"
#include "RecordingListener.h"
#include "Workflow/SelectionContext.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

using namespace Tessarin::Pivra;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::MemoryFile;
using Tessarin::Workflow::SelectionContext;
using LumivaneTest::Fill;

namespace {

// One rectangle for each design. The first differs in width from the other two, so a width read
// back tells whether the first design was reached.
const Box2D<float> kRectangles[3] = {Box2D<float>(0, 0, 100, 50), Box2D<float>(0, 0, 200, 80),
                                     Box2D<float>(0, 0, 200, 90)};

// The selection sets of a table design, with a design and a divider picked.
struct DesignPicked {
    // The design index is selected unchecked, which lets a test pick one that doesn't exist. A
    // negative divider leaves none selected.
    DesignPicked(int design, int divider)
    {
        TableDesign2D::CreateSelectionSets(&context, Tessarin::Type::BaseID());
        context.Select(SelectionSet_TableDesign2D::DesignMode(), design, false);
        if (divider >= 0)
            context.Select(SelectionSet_TableDesign2D::Divider(), divider, false);
    }
    SelectionContext context;
};

// Only the shape matters to the records that use this; the 10 x 10 rectangle is arbitrary.
void WriteTable(MemoryFile& stream, int columns, int rows)
{
    Table2D table;
    table.SetSize(columns, rows, Box2D<float>(0, 0, 10, 10));
    table.Write(stream);
}

}  // namespace

TEST(TableDesign2D, SizesAndDividerNumbers)
{
    TableDesign2D design;
    design.SetSize(3, 2, kRectangles);
    EXPECT_EQ(design.GetNumberOfColumns(), 3);
    EXPECT_EQ(design.GetNumberOfRows(), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(design.GetDesign(i).GetNumberOfColumns(), 3);
        EXPECT_EQ(design.GetDesign(i).GetNumberOfRows(), 2);
    }
    EXPECT_EQ(design.GetDesign(1).GetTableRectangle().GetWidth(), 200.0f);
    // Numbers start at 1 and run through the column dividers first: three columns give 1 and 2, so
    // the single divider between two rows is 3.
    EXPECT_TRUE(design.IsColumnDivider(1) && design.IsColumnDivider(2));
    EXPECT_TRUE(design.IsRowDivider(3));
    // The index counts within the divider's own kind, so number 3 is row divider 0.
    // GetRowDividerNumber goes the other way.
    EXPECT_EQ(design.GetDividerIndex(3), 0);
    EXPECT_EQ(design.GetRowDividerNumber(0), 3);
    for (int none : {0, 4})
        EXPECT_EQ(design.GetDividerIndex(none), -1) << none;
    EXPECT_EQ(design.GetDividerType(2), 0);

    design.SetDividerType(2, 1);
    // There are only three dividers, so number 4 must be ignored. It becomes the row divider's
    // number after the resize below, where a type kept for it by mistake would show up.
    design.SetDividerType(4, 1);
    design.SetSize(4, 2, kRectangles);
    // Types stay with their kind and index: number 2 was column divider 1 and still is. The added
    // column divider and the row divider have type 0.
    EXPECT_EQ(design.GetColumnDividerType(1), 1);
    EXPECT_EQ(design.GetColumnDividerType(2), 0);
    EXPECT_EQ(design.GetRowDividerType(0), 0);
    EXPECT_STREQ(TableDesign2D::GetDividerTypeText(1), "User can move divider during runtime");
    EXPECT_STREQ(TableDesign2D::GetDividerTypeText(0), "User cannot move divider during runtime");
}

TEST(TableDesign2D, DataAccessGoesToTheSelectedDesignAndDivider)
{
    TableDesign2D design;
    design.SetSize(3, 2, kRectangles);
    DesignPicked second(1, -1);
    // The column belongs to the table's own sets, so these are added to the same context as the
    // design's.
    Table2D::CreateSelectionSets(&second.context, Tessarin::Type::BaseID());
    second.context.Select(SelectionSet_Table2D::Column(), 0, false);
    float width = 0;
    ASSERT_TRUE(design.Get(second.context, Datum_Table2D::ColumnWidth(), width));
    // The second design is 200 wide, and 200 / 3 = 66.67. The first would have given 33.33.
    EXPECT_NEAR(width, 66.67f, 0.01f);

    // The type of no divider: nothing changes but the design is marked changed.
    EXPECT_FALSE(design.IsChanged());
    EXPECT_TRUE(design.Set(second.context, Datum_TableDesign2D::DividerType(), 1));
    EXPECT_TRUE(design.IsChanged());
    for (int number = 1; number <= 3; ++number)
        EXPECT_EQ(design.GetDividerType(number), 0);
    // Number 3 is the row divider of this 3 x 2 shape; the selected design plays no part, as types
    // are shared.
    DesignPicked divider(0, 3);
    EXPECT_TRUE(design.Set(divider.context, Datum_TableDesign2D::DividerType(), 1));
    int type = 0;
    EXPECT_TRUE(design.Get(divider.context, Datum_TableDesign2D::DividerType(), type));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(design.GetRowDividerType(0), 1);

    // No design has index 5, so what belongs to a table can't be reached, while the shared
    // thickness can still be set.
    DesignPicked outside(5, -1);
    EXPECT_FALSE(design.Get(outside.context, Datum_Table2D::ColumnWidth(), width));
    Table2D* table = nullptr;
    EXPECT_FALSE(design.Get(outside.context, Datum_TableDesign2D::LayoutTable(), table));
    EXPECT_TRUE(design.Set(outside.context, Datum_TableDesign2D::DividerThickness(), 4.0f));
    EXPECT_EQ(design.GetDividerThickness(), 4.0f);
}

TEST(TableDesign2D, AWholeDesignIsAnnouncedOnlyWhenItDiffers)
{
    TableDesign2D design;
    design.SetSize(2, 1, kRectangles);
    // The connection point has to exist before the listener asks for it.
    design.CreateConnectionPoint(Datum_TableDesign2D::LayoutTable());
    LumivaneTest::RecordingListener listener;
    listener.SetContext(&design);
    listener.ListenTo(Datum_TableDesign2D::LayoutTable(), 0, false, false);
    DesignPicked first(0, -1);

    // An equal copy at another address: the comparison is by content, so setting it announces
    // nothing and marks nothing changed.
    Table2D same = design.GetDesign(0);
    Table2D* given = &same;
    EXPECT_TRUE(design.Set(first.context, Datum_TableDesign2D::LayoutTable(), given));
    EXPECT_EQ(listener.Count(), 0u);
    EXPECT_FALSE(design.IsChanged());

    Table2D other;
    other.SetSize(5, 1, Box2D<float>(0, 0, 50, 10));
    given = &other;
    EXPECT_TRUE(design.Set(first.context, Datum_TableDesign2D::LayoutTable(), given));
    EXPECT_EQ(listener.Count(), 1u);
    EXPECT_EQ(design.GetDesign(0).GetNumberOfColumns(), 5);
    // A null table is refused, where the equal one above was accepted without effect.
    given = nullptr;
    EXPECT_FALSE(design.Set(first.context, Datum_TableDesign2D::LayoutTable(), given));
}

TEST(TableDesign2D, IsChangedWhenOneDesignChanged)
{
    TableDesign2D design;
    design.SetSize(2, 2, kRectangles);
    EXPECT_FALSE(design.IsChanged());
    // The call goes to the inner table alone, so the group has to ask its designs whether they
    // changed.
    design.GetDesign(2).MoveColumnDivider(0, 10);
    EXPECT_TRUE(design.IsChanged());
    MemoryFile file;
    Fill(file, [&](MemoryFile& stream) { design.Write(stream); });
    // Writing the group clears the state of the inner designs too, or this would still be true.
    EXPECT_FALSE(design.IsChanged());
}

TEST(TableDesign2D, StoredFormOfOneCellIs104BytesAndReadsBackEqual)
{
    TableDesign2D design;
    design.SetSize(1, 1, kRectangles);
    MemoryFile file;
    Fill(file, [&](MemoryFile& stream) { EXPECT_TRUE(design.Write(stream)); });
    // Three tables of 28 bytes make 84. Version, design count, two divider counts and the
    // thickness add 20. A single cell has no dividers, so no types are written.
    EXPECT_EQ(file.GetLength(), 104u);

    TableDesign2D wide;
    wide.SetSize(3, 2, kRectangles);
    // A type and a thickness other than the initial ones, so that the comparison after reading
    // would notice if either were lost.
    wide.SetDividerType(3, 1);
    wide.SetDividerThickness(6);
    MemoryFile wideFile;
    Fill(wideFile, [&](MemoryFile& stream) { wide.Write(stream); });
    TableDesign2D read;
    ASSERT_TRUE(read.Read(wideFile));
    EXPECT_TRUE(read == wide);
}

TEST(TableDesign2D, TwoStoredDesignsGiveTheThirdAsACopyOfTheSecond)
{
    MemoryFile file;
    Fill(file, [](MemoryFile& stream) {
        stream.WriteInt(256, "version");
        // A record may hold two designs; the reader then has to supply the third itself.
        stream.WriteInt(2, "designs");
        WriteTable(stream, 2, 1);
        Table2D second;
        second.SetSize(2, 1, Box2D<float>(5, 5, 40, 10));
        second.Write(stream);
        stream.WriteInt(1, "column dividers");
        stream.WriteInt(0, "row dividers");
        // One type follows, for the single column divider; the count of row dividers is zero.
        stream.WriteInt(1, "type");
        stream.WriteFloat(2, "thickness");
    });
    TableDesign2D design;
    // All three designs are filled beforehand, so a third one left as it was would start at x 0
    // and not at 5.
    design.SetSize(2, 1, kRectangles);
    ASSERT_TRUE(design.Read(file));
    EXPECT_TRUE(design.GetDesign(2) == design.GetDesign(1));
    EXPECT_EQ(design.GetDesign(2).GetOrigin().x, 5.0f);
    EXPECT_EQ(design.GetColumnDividerType(0), 1);
}

TEST(TableDesign2D, RecordsOfBadCountsOrShapesAreRefusedAndChangeNothing)
{
    struct Case {
        const char* what;
        int32_t version, designs;
        int columns[3];
        int32_t columnDividers, rowDividers;
    };
    // The divider counts must fit the shape: three columns need two dividers, so one is too few,
    // and a single row allows none. Each of the other cases spoils one value of an otherwise
    // fitting record.
    for (const Case& c : {Case{"newer", 257, 3, {2, 2, 2}, 1, 0}, Case{"four designs", 256, 4, {2, 2, 2}, 1, 0},
                          Case{"negative designs", 256, -1, {2, 2, 2}, 1, 0},
                          Case{"unequal shapes", 256, 3, {2, 3, 2}, 1, 0},
                          Case{"too few dividers", 256, 3, {3, 3, 3}, 1, 0},
                          Case{"row dividers of no row", 256, 3, {2, 2, 2}, 1, 1},
                          Case{"negative dividers", 256, 3, {2, 2, 2}, -1, 0},
                          Case{"huge dividers", 256, 3, {2, 2, 2}, 0x7fffffff, 0}}) {
        MemoryFile file;
        Fill(file, [&](MemoryFile& stream) {
            stream.WriteInt(c.version, "version");
            stream.WriteInt(c.designs, "designs");
            // At most three tables are written, so the record that claims four is one short, and a
            // negative count writes none.
            for (int i = 0; i < 3 && i < c.designs; ++i)
                WriteTable(stream, c.columns[i], 1);
            stream.WriteInt(c.columnDividers, "column dividers");
            stream.WriteInt(c.rowDividers, "row dividers");
            // The cap of four keeps the huge count from writing that many types.
            for (int i = 0; i < c.columnDividers + c.rowDividers && i < 4; ++i)
                stream.WriteInt(0, "type");
            stream.WriteFloat(0, "thickness");
        });
        TableDesign2D design;
        // Five columns is a shape none of the records has, so a design taken over before the
        // refusal would show in the comparison.
        design.SetSize(5, 1, kRectangles);
        const TableDesign2D before = design;
        EXPECT_FALSE(design.Read(file)) << c.what;
        EXPECT_TRUE(design == before) << c.what;
    }
}

TEST(TableDesign2D, AnUndoReachesTheDesignSelectedWhenItWasRecorded)
{
    TableDesign2D design;
    design.SetSize(2, 1, kRectangles);
    DesignPicked picked(1, -1);
    const Table2D::Grid before = design.GetDesign(1).GetGrid();
    // The context is passed in so that the record can keep the selection, design 1, along with the
    // change.
    design.GetDesign(1).SetDesignPosition(&picked.context, Box2D<float>(7, 8, 300, 80));
    EXPECT_EQ(design.GetDesign(1).GetOrigin().x, 7.0f);

    // The selection moves to another design before the undo. Following the current selection would
    // change design 2 and leave design 1 at x 7.
    picked.context.Select(SelectionSet_TableDesign2D::DesignMode(), 2, false);
    // The change was made on an inner table, yet it is undone through the script of the whole
    // group.
    Tessarin::Zephrin::Script& script = *design.GetScript();
    ASSERT_TRUE(script.Undo(&picked.context, &design).IsTrue());
    EXPECT_EQ(design.GetDesign(1).GetGrid().widths, before.widths);
    EXPECT_EQ(design.GetDesign(1).GetOrigin().x, 0.0f);

    // A record whose snapshot selects no design goes to the data context's own answer.
    Tessarin::Workflow::OperationInformation orphan;
    // Class and command are those of the table's set position operation, so only the empty
    // snapshot can keep it from being handled.
    orphan.SetClassID(ClassID_Table2D());
    orphan.SetCommandID(1);
    Tessarin::Type::Result unhandled = design.OnOperation(&picked.context, 0, orphan);
    EXPECT_EQ(unhandled.GetMessageEntries().at(0).second,
              "Script operation for classid [ClassID_Table2D], command id [1] was not handled.");
}
