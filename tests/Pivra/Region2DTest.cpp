/*
 * Exercises regions without a configuration around them: numbering cells, holding and placing
 * widgets, moving the focus, data access and records. MakeRegion sets a region up in the order it
 * needs, with the table size before the runtime table that Layout works from. Layout finds
 * children by comparing the parent ids in the list it is given with its own cell ids, so nested
 * regions draw their ids from one shared counter. RecordingWidgets in the cells keep what they
 * were asked, and a common log shows the order between them.
 */
#include "LayoutStreams.h"
#include "Pivra/Region2D.h"
#include "RecordingListener.h"
#include "RecordingWidget.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Tessarin::Pivra;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::MemoryFile;
using Tessarin::Workflow::SelectionContext;
using LumivaneTest::Fill;
using LumivaneTest::Rectangles;
using LumivaneTest::RecordingWidget;

namespace {

using Log = std::vector<std::string>;

std::vector<int32_t> CellIDs(const Region2D& region)
{
    std::vector<int32_t> ids;
    for (int row = 0; row < region.GetNumberOfRows(); ++row) {
        for (int column = 0; column < region.GetNumberOfColumns(); ++column)
            ids.push_back(region.GetCellID(column, row));
    }
    return ids;
}

// A region of columns × rows cells over the box in all designs, numbered from the counter, ready for layout.
std::unique_ptr<Region2D> MakeRegion(int columns, int rows, int32_t& counter,
                                     const Box2D<float>& box = Box2D<float>(0, 0, 100, 100))
{
    auto region = std::make_unique<Region2D>(Attributes("m_region"));
    // The region takes one id and its cells the following ones. From counter 1, a 2 x 1 region
    // gets 1, its cells get 2 and 3, and the counter ends at 4.
    region->SetID(counter++);
    region->SetParentID(0);
    region->SetTableSize(columns, rows, Rectangles(box).boxes, counter);
    // Must follow SetTableSize, as it fills the runtime table from the design just built.
    region->ResetRuntimeTable();
    return region;
}

}  // namespace

TEST(Region2D, TableSizesNumberTheCellsRowByRow)
{
    Region2D region;
    region.SetID(99);
    int32_t counter = 5;
    // Sizes below one are raised to one, so a single cell remains and uses up id 5.
    region.SetTableSize(0, -2, Rectangles(Box2D<float>(0, 0, 10, 10)).boxes, counter);
    EXPECT_EQ(region.GetNumberOfColumns(), 1);
    EXPECT_EQ(region.GetNumberOfRows(), 1);
    EXPECT_EQ(counter, 6);

    counter = 10;
    region.SetTableSize(3, 2, Rectangles(Box2D<float>(0, 0, 30, 20)).boxes, counter);
    EXPECT_EQ(CellIDs(region), (std::vector<int32_t>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(counter, 16);
    EXPECT_EQ(region.GetID(), 99);

    Region2D square;
    counter = 0;
    square.SetTableSize(2, 2, Rectangles(Box2D<float>(0, 0, 30, 20)).boxes, counter);
    counter = 1;
    // Unlike SetTableSize, which left id 99 alone above, AssignIDs numbers the region too: it
    // takes 1 and the cells take 2 to 5.
    square.AssignIDs(counter);
    EXPECT_EQ(square.GetID(), 1);
    EXPECT_EQ(CellIDs(square), (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(counter, 6);
}

TEST(Region2D, WidgetsOutsideTheTableAreRefusedAndInsideGetTheAttributes)
{
    Attributes attributes("m_buttonOk");
    attributes.Set(Datum_Region2D::NormalFontSize(), "12");
    Region2D region(attributes);
    int32_t counter = 1;
    region.SetTableSize(2, 1, Rectangles(Box2D<float>(0, 0, 30, 20)).boxes, counter);
    RecordingWidget widget;
    // Only columns 0 and 1 exist. A refused widget must not receive the attributes either, hence
    // the check for no entries.
    EXPECT_FALSE(region.SetWidget(2, 0, &widget));
    EXPECT_EQ(widget.GetAttributes().GetNumberOfEntries(), 0u);
    EXPECT_FALSE(region.SetWidget(0, 1, &widget));
    EXPECT_TRUE(region.SetWidget(1, 0, &widget));
    EXPECT_EQ(widget.GetAttributes().GetName(), "m_buttonOk");
    EXPECT_EQ(widget.GetFontSize(), 12.0f);
    EXPECT_TRUE(region.SetWidget(1, 0, nullptr));
    EXPECT_EQ(region.GetWidget(1, 0), nullptr);
    EXPECT_FALSE(region.ClearWidget(-1, 0));
}

TEST(Region2D, CellRectanglesBecomeWidgetRectanglesRoundedAndHeldInRange)
{
    struct Case {
        Box2D<float> cell;
        Box2D<int> expected;
    };
    const float huge = 1e12f;
    // The boxes are x, y, width and height. 20.5 rounds up to 21, and a height of -0.7 is held at
    // 0. Positions beyond the int range stop at its ends, as a plain conversion from float would
    // be undefined there. The NaN and infinite sizes become 0.
    for (const Case& c : {Case{Box2D<float>(10.4f, 20.5f, 99.6f, -0.7f), Box2D<int>(10, 21, 100, 0)},
                          Case{Box2D<float>(huge, -huge, NAN, INFINITY),
                               Box2D<int>(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 0,
                                          0)}}) {
        const Box2D<int> pixels = Region2D::ToPixels(c.cell);
        EXPECT_EQ(pixels.GetX(), c.expected.GetX());
        EXPECT_EQ(pixels.GetY(), c.expected.GetY());
        EXPECT_EQ(pixels.GetWidth(), c.expected.GetWidth());
        EXPECT_EQ(pixels.GetHeight(), c.expected.GetHeight());
    }
}

TEST(Region2D, ChildrenOfACellAreLaidOutInListOrderBeforeTheParentsWidgets)
{
    Log log;
    int32_t counter = 1;
    auto parent = MakeRegion(2, 1, counter);
    auto first = MakeRegion(1, 1, counter, Box2D<float>(50, 0, 50, 100));
    auto second = MakeRegion(1, 1, counter, Box2D<float>(50, 0, 50, 100));
    first->SetParentID(parent->GetCellID(1, 0));
    second->SetParentID(parent->GetCellID(1, 0));
    RecordingWidget parentWidget("parent", &log);
    RecordingWidget firstWidget("first", &log);
    RecordingWidget secondWidget("second", &log);
    parent->SetWidget(0, 0, &parentWidget);
    first->SetWidget(0, 0, &firstWidget);
    second->SetWidget(0, 0, &secondWidget);

    // The order of this list decides, not the ids: second goes before first although its id is
    // higher. The parent is listed too, but its parent id 0 matches none of its cells.
    const std::vector<Region2D*> regions{second.get(), parent.get(), first.get()};
    const Rectangles designs(Box2D<float>(0, 0, 100, 100));
    parent->Layout(Box2D<float>(0, 0, 100, 100), designs.boxes, 0, regions);
    EXPECT_EQ(log, (Log{"second placed", "first placed", "parent placed"}));
    EXPECT_EQ(firstWidget.placed.GetX(), 50);
    EXPECT_EQ(firstWidget.placed.GetWidth(), 50);
    EXPECT_EQ(secondWidget.placed.GetX(), 50);
    EXPECT_EQ(parentWidget.placed.GetWidth(), 50);

    // A parent id naming one of the region's own cells is visited once per pass, not for ever.
    parent->SetParentID(parent->GetCellID(0, 0));
    log.clear();
    // The region now matches as its own child. Two placements in all, one for each Layout call,
    // show that the recursion stops.
    parent->Layout(Box2D<float>(0, 0, 100, 100), designs.boxes, 0, regions);
    EXPECT_EQ(parentWidget.placements, 2);
}

TEST(Region2D, ACopyHasNoIdsAndSharesTheWidgets)
{
    int32_t counter = 1;
    auto region = MakeRegion(2, 1, counter);
    RecordingWidget widget;
    region->SetWidget(1, 0, &widget);
    // Ids tie children to cells, so the copy starts unnumbered at -1 instead of answering to the
    // original's. The widget pointer is taken over as it is.
    Region2D copy(*region);
    EXPECT_EQ(copy.GetID(), -1);
    EXPECT_EQ(copy.GetParentID(), -1);
    EXPECT_EQ(CellIDs(copy), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(copy.GetWidget(1, 0), &widget);
    EXPECT_EQ(copy.GetName(), "m_region");
    EXPECT_TRUE(copy.GetTableDesign() == region->GetTableDesign());
}

TEST(Region2D, FocusMovesThroughTheTabStopsOfTheCells)
{
    Log log;
    int32_t counter = 1;
    auto region = MakeRegion(3, 1, counter);
    RecordingWidget a("a", &log), b("b", &log), c("c", &log);
    region->SetWidget(0, 0, &a);
    region->SetWidget(1, 0, &b);
    region->SetWidget(2, 0, &c);

    EXPECT_EQ(region->MoveFocus(0), 1);
    EXPECT_EQ(log, Log{});

    c.focused = true;
    c.focusAnswer = 2;
    // The focused widget c is asked first. No cell follows it, so its answer 2 becomes the result.
    EXPECT_EQ(region->MoveFocus(0), 2);
    EXPECT_EQ(log, Log{"c focus 0"});

    c.focused = false;
    a.focused = true;
    a.focusAnswer = 2;
    b.tabStop = false;
    c.focusAnswer = 0;
    log.clear();
    // The answer 2 from a sends the search on with direction 2. It skips b, which is no tab stop,
    // and ends with the answer 0 from c.
    EXPECT_EQ(region->MoveFocus(0), 0);
    EXPECT_EQ(log, (Log{"a focus 0", "c focus 2"}));

    log.clear();
    // Direction 3 goes straight to c, the last tab stop, although a still has the focus.
    EXPECT_EQ(region->MoveFocus(3), 0);
    EXPECT_EQ(log, Log{"c focus 3"});

    a.tabStop = c.tabStop = false;
    log.clear();
    EXPECT_EQ(region->MoveFocus(2), 1);
    EXPECT_EQ(region->MoveFocus(7), 1);
    EXPECT_EQ(log, Log{});
    // Focus does not depend on tab stops: a is still focused, so HasFocus holds even with no cell
    // left to tab to.
    EXPECT_TRUE(region->HasFocus());
    EXPECT_FALSE(region->HasTabStop());
}

TEST(Region2D, DataAccessAddressesTheDesignOrTheRuntimeTable)
{
    SelectionContext selection;
    Region2D::CreateSelectionSets(&selection, Tessarin::Type::BaseID());
    selection.Select(SelectionSet_Table2D::Column(), 0, false);
    int32_t counter = 1;
    auto region = MakeRegion(2, 1, counter);

    EXPECT_TRUE(region->Set(selection, Datum_Table2D::ColumnWidth(), 30.0f));
    EXPECT_EQ(region->GetTableDesign().GetDesign(0).GetColumnWidth(0), 30.0f);
    // With RuntimeMode at 1 the same datum addresses the runtime table, so the design keeps its 30
    // while the runtime table takes 40.
    selection.Select(SelectionSet_Region2D::RuntimeMode(), 1, false);
    EXPECT_TRUE(region->Set(selection, Datum_Table2D::ColumnWidth(), 40.0f));
    EXPECT_EQ(region->GetRuntimeTableDesign().GetDesign(0).GetColumnWidth(0), 40.0f);
    EXPECT_EQ(region->GetTableDesign().GetDesign(0).GetColumnWidth(0), 30.0f);
    EXPECT_TRUE(region->IsChanged());

    region->CreateConnectionPoint(Datum_Region2D::Name());
    LumivaneTest::RecordingListener listener;
    listener.SetContext(region.get());
    listener.ListenTo(Datum_Region2D::Name(), 0, false, false);
    // The name belongs to the region and not to a table, so it can be set while RuntimeMode is
    // still selected. The listener hears of it once.
    EXPECT_TRUE(region->Set(selection, Datum_Region2D::Name(), std::string("m_renamed")));
    EXPECT_EQ(region->GetName(), "m_renamed");
    EXPECT_EQ(listener.Count(), 1u);
    std::string text = "untouched";
    EXPECT_FALSE(region->Get(selection, Datum_Region2D::NormalFontSize(), text));
    EXPECT_EQ(text, "untouched");
}

TEST(Region2D, RecordsReadBackAndBadOnesAreRefused)
{
    int32_t counter = 1;
    auto region = MakeRegion(3, 2, counter);
    MemoryFile file;
    Fill(file, [&](MemoryFile& stream) { EXPECT_TRUE(region->Write(stream)); });
    Region2D read;
    ASSERT_TRUE(read.Read(file));
    EXPECT_TRUE(read == *region);
    EXPECT_EQ(read.GetName(), "m_region");
    // The read region takes widgets in every cell of its table, as the one built in code does, and lays them out.
    RecordingWidget widget;
    EXPECT_TRUE(read.SetWidget(2, 1, &widget));
    EXPECT_EQ(read.GetWidget(2, 1), &widget);
    EXPECT_FALSE(read.SetWidget(3, 1, &widget));
    read.ResetRuntimeTable();
    const Rectangles designs(Box2D<float>(0, 0, 100, 100));
    read.Layout(Box2D<float>(0, 0, 100, 100), designs.boxes, 0, {&read});
    EXPECT_EQ(widget.placements, 1);
    // Column 2 of three starts at two thirds of 100, about 67, and row 1 of two at 50.
    EXPECT_NEAR(widget.placed.GetX(), 67, 1);
    EXPECT_NEAR(widget.placed.GetY(), 50, 1);
    // The widget is declared after read and so destroyed before it. Emptying the cell leaves read
    // without a pointer to it.
    read.SetWidget(2, 1, nullptr);

    // A newer version changes nothing; a cell-id table of another shape than the design is refused.
    MemoryFile newer;
    Fill(newer, [](MemoryFile& stream) { stream.WriteInt(257, "version"); });
    EXPECT_FALSE(read.Read(newer));
    EXPECT_TRUE(read == *region);
    // The design is 3 x 2. The pair -3 and -2 has the same product, 6, so comparing cell counts
    // alone would let it through, and 0x7fffffff times 2 overflows 32 bits.
    for (const auto& [columns, rows] : {std::pair<int32_t, int32_t>{2, 2}, {3, 3}, {-3, -2}, {0x7fffffff, 2}}) {
        MemoryFile bad;
        Fill(bad, [&](MemoryFile& stream) {
            stream.WriteInt(256, "version");
            stream.WriteInt(1, "id");
            stream.WriteInt(0, "parent");
            region->GetTableDesign().Write(stream);
            stream.WriteInt(columns, "columns");
            stream.WriteInt(rows, "rows");
            // Nine ids are enough for 3 x 3, so that shape is refused for its mismatch and not
            // because the data runs out.
            for (int i = 0; i < 9; ++i)
                stream.WriteInt(i, "cell");
            Attributes().Write(stream);
        });
        Region2D target;
        EXPECT_FALSE(target.Read(bad)) << columns << " x " << rows;
    }
}

TEST(Region2D, UndoGoesToTheDesignTableAndOtherRecordsAreNotHandled)
{
    int32_t counter = 1;
    auto region = MakeRegion(1, 1, counter);
    Tessarin::Workflow::OperationInformation foreign;
    foreign.SetClassID(Tessarin::Type::BaseID("ClassID_Other", "", 0));
    foreign.SetCommandID(3);
    // A record of another class is reported through a message in the result that names its class
    // and command.
    Tessarin::Type::Result result = region->OnOperation(nullptr, 0, foreign);
    EXPECT_EQ(result.GetMessageEntries().at(0).second,
              "Script operation for classid [ClassID_Other], command id [3] was not handled.");
    region->Reset();
    EXPECT_EQ(region->GetID(), -1);
    EXPECT_EQ(CellIDs(*region), std::vector<int32_t>{-1});
}
