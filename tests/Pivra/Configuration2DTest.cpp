/*
 * Checks a layout configuration: its ids, tab orders, nesting, layout, stored records, data access
 * through a selection, undo and widget passes. Regions are mostly added with Add and found again
 * by id or name. Finalize works out which cell holds each region, and has to run again after
 * regions change before the parent ids can be relied on; Layout then starts from the regions at
 * the top level. The cells take plain pointers to widgets that the tests own, and these widgets
 * record what reaches them.
 */
#include "LayoutStreams.h"
#include "Pivra/Configuration2D.h"
#include "RecordingListener.h"
#include "RecordingWidget.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tessarin::Pivra;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::MemoryFile;
using Tessarin::Tools::Vector2D;
using Tessarin::Workflow::SelectionContext;
using LumivaneTest::Fill;
using LumivaneTest::Rectangles;
using LumivaneTest::RecordingWidget;

namespace {

// Returns the new region's id. The attributes carry only a name, so the configuration gives the
// region its tab order. The Rectangles object is a temporary and its boxes last only for the call.
int32_t Add(Configuration2D& configuration, const Box2D<float>& box, const std::string& name, int columns = 1,
            int rows = 1)
{
    return configuration.AddRegion(columns, rows, Rectangles(box).boxes, Attributes(name));
}

// Empty when the region has no tab order, since a failed Get leaves its output alone.
std::string TabOrder(const Region2D* region)
{
    std::string text;
    region->GetAttributes().Get(Datum_Configuration2D::TabOrder(), text);
    return text;
}

// A widget that writes each show and hide into a shared log, and can run a step when it is hidden.
class ShownWidget : public RecordingWidget {
public:
    ShownWidget(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    bool OnShow(bool show) override
    {
        // Logged before the step runs, so the hide comes ahead of whatever the step sets off.
        m_log.push_back(m_name + (show ? " show" : " hide"));
        if (!show && onHide)
            onHide();
        return show;
    }
    std::function<void()> onHide;

private:
    std::string m_name;
    // Shared by several widgets, so one list shows the order of calls across all of them; it must
    // outlive them.
    std::vector<std::string>& m_log;
};

using Log = std::vector<std::string>;

// A configuration with the editing sets of a workflow.
struct Edited {
    // The body runs after both members are built, so the sets go into a finished selection
    // context.
    Edited() { Configuration2D::CreateSelectionSets(&selection, Tessarin::Type::BaseID()); }
    SelectionContext selection;
    Configuration2D configuration{Attributes("Configuration 1")};
};

}  // namespace

TEST(Configuration2D, ANewConfigurationAndItsReferenceSizes)
{
    Configuration2D configuration;
    EXPECT_EQ(configuration.GetID(), -1);
    EXPECT_EQ(configuration.GetIDCounter(), 1);
    EXPECT_EQ(configuration.GetNumberOfRegions(), 0);
    Vector2D<float> size;
    ASSERT_TRUE(configuration.GetReferenceSize(0, size));
    EXPECT_TRUE(size == Vector2D<float>(500, 300));
    ASSERT_TRUE(configuration.GetReferenceSize(2, size));
    EXPECT_TRUE(size == Vector2D<float>(800, 600));
    // Indices 0 to 2 answer. A refused index does not mark the configuration as changed either.
    EXPECT_FALSE(configuration.GetReferenceSize(3, size));
    EXPECT_FALSE(configuration.SetReferenceSize(-1, size));
    EXPECT_FALSE(configuration.IsChanged());
    // An index outside the list gives null, not a failure, so callers have to check.
    EXPECT_EQ(configuration.GetRegionAt(0), nullptr);
    EXPECT_EQ(configuration.GetRegionAt(-1), nullptr);
}

TEST(Configuration2D, RegionsAndCellsShareOneCounter)
{
    Configuration2D configuration;
    // The region takes id 1 and its 2 x 3 cells take 2 to 7, row by row or column by column with
    // the last cell at 7, which leaves the counter at 8.
    EXPECT_EQ(Add(configuration, Box2D<float>(0, 0, 60, 60), "m_grid", 2, 3), 1);
    const Region2D* grid = configuration.FindRegion(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCellID(0, 0), 2);
    EXPECT_EQ(grid->GetCellID(1, 2), 7);
    EXPECT_EQ(configuration.GetIDCounter(), 8);
    // 0 stands for the top level, so it can never be an id; the counter starts at 1.
    EXPECT_EQ(grid->GetParentID(), 0);

    // Given only a size, the region is placed at 5, 5 in all three designs.
    const int32_t sized = configuration.AddRegion(1, 1, Vector2D<float>(40, 20), Attributes("m_sized"));
    const Region2D* region = configuration.FindRegionByName("m_sized");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->GetID(), sized);
    EXPECT_TRUE(region->GetTableDesign().GetDesign(0).GetTableRectangle() == Box2D<float>(5, 5, 40, 20));
    EXPECT_TRUE(region->GetTableDesign().GetDesign(1).GetTableRectangle() == Box2D<float>(5, 5, 40, 20));
    // Design 2 gets three times the given size: 40 x 20 becomes 120 x 60.
    EXPECT_TRUE(region->GetTableDesign().GetDesign(2).GetTableRectangle() == Box2D<float>(5, 5, 120, 60));
    // Names are compared with their case.
    EXPECT_EQ(configuration.FindRegionByName("M_SIZED"), nullptr);

    configuration.RemoveAllRegions();
    // Ids are not used again after a removal: m_sized and its cell had 8 and 9, so the next region
    // gets 10.
    EXPECT_EQ(Add(configuration, Box2D<float>(0, 0, 1, 1), "m_next"), 10);
}

TEST(Configuration2D, TabOrdersFillTheFirstGap)
{
    struct Case {
        std::vector<int> orders;
        int expected;
    };
    // The expected value is the lowest order from 0 up that no region has. Orders 1 and 2 leave 0
    // free, 0 and 2 leave 1, and the negative order fills no place.
    for (const Case& c : {Case{{}, 0}, Case{{0, 1, 2}, 3}, Case{{1, 2}, 0}, Case{{0, 2}, 1}, Case{{-4, 0}, 1}}) {
        Configuration2D configuration;
        for (int order : c.orders) {
            Attributes attributes("m_region");
            attributes.Set(Datum_Configuration2D::TabOrder(), std::to_string(order));
            configuration.AddRegion(1, 1, Rectangles(Box2D<float>(0, 0, 1, 1)).boxes, attributes);
        }
        EXPECT_EQ(configuration.GetNextFreeTabOrder(), c.expected) << c.orders.size();
    }

    Configuration2D configuration;
    for (const char* order : {"0", "1", "3"}) {
        Attributes attributes(std::string("m_") + order);
        attributes.Set(Datum_Configuration2D::TabOrder(), order);
        configuration.AddRegion(1, 1, Rectangles(Box2D<float>(0, 0, 1, 1)).boxes, attributes);
    }
    Add(configuration, Box2D<float>(0, 0, 1, 1), "m_without");
    // Orders 0, 1 and 3 are taken, so a region without one fills the gap at 2.
    EXPECT_EQ(TabOrder(configuration.FindRegionByName("m_without")), "2");
    Attributes bringing("m_bringing");
    bringing.Set(Datum_Configuration2D::TabOrder(), "5");
    configuration.AddRegion(1, 1, Rectangles(Box2D<float>(0, 0, 1, 1)).boxes, bringing);
    // An order that the region brings is kept, although 4 would have been the next free one.
    EXPECT_EQ(TabOrder(configuration.FindRegionByName("m_bringing")), "5");

    // Taking an order that is in use swaps the two: m_3 gets 1, and m_1, which had it, gets the
    // old 3.
    configuration.SetTabOrder(configuration.FindRegionByName("m_3")->GetID(), 1);
    EXPECT_EQ(TabOrder(configuration.FindRegionByName("m_3")), "1");
    EXPECT_EQ(TabOrder(configuration.FindRegionByName("m_1")), "3");
}

TEST(Configuration2D, TheNextTabRegionFollowsTheOrderAndSkipsRegionsWithoutTabStops)
{
    Configuration2D configuration;
    std::vector<RecordingWidget> widgets(4);
    const std::vector<int> orders{0, 2, 2, 7};
    for (int i = 0; i < 4; ++i) {
        // Orders with a gap and a repeat, as stored or hand-set orders may have.
        Attributes attributes("m_" + std::to_string(i));
        attributes.Set(Datum_Configuration2D::TabOrder(), std::to_string(orders[static_cast<size_t>(i)]));
        configuration.AddRegion(1, 1, Rectangles(Box2D<float>(0, 0, 1, 1)).boxes, attributes);
        configuration.GetRegionAt(i)->SetWidget(0, 0, &widgets[static_cast<size_t>(i)]);
    }
    // Region 3 has the highest order but takes no tab stop, so no search below may return it.
    widgets[3].tabStop = false;
    EXPECT_EQ(configuration.GetNextTabRegion(-1, true), configuration.GetRegionAt(0));
    // -1 stands for no starting place: going forward gives the first tab stop, going back the
    // last.
    EXPECT_EQ(configuration.GetNextTabRegion(-1, false), configuration.GetRegionAt(2));
    EXPECT_EQ(configuration.GetNextTabRegion(0, true), configuration.GetRegionAt(1));
    // From an order alone, the nearest other order answers. Forward from 1 meets the first of the
    // two regions with order 2; back from 7 meets the second.
    EXPECT_EQ(configuration.GetNextTabRegion(1, true), configuration.GetRegionAt(1));
    EXPECT_EQ(configuration.GetNextTabRegion(7, false), configuration.GetRegionAt(2));
    // Going back from order 2 passes both regions that have it.
    EXPECT_EQ(configuration.GetNextTabRegion(2, false), configuration.GetRegionAt(0));
    // The search does not wrap round; past the last tab stop it gives null.
    EXPECT_EQ(configuration.GetNextTabRegion(7, true), nullptr);
    EXPECT_EQ(configuration.GetNextTabRegion(40, true), nullptr);
    // From a region itself, its own place counts: the second of two equal orders moves on, not back.
    EXPECT_EQ(configuration.GetNextTabRegion(*configuration.GetRegionAt(1), true), configuration.GetRegionAt(2));
    EXPECT_EQ(configuration.GetNextTabRegion(*configuration.GetRegionAt(2), true), nullptr);
    EXPECT_EQ(configuration.GetNextTabRegion(*configuration.GetRegionAt(2), false), configuration.GetRegionAt(1));
    // A region without a tab stop can still be the starting place.
    EXPECT_EQ(configuration.GetNextTabRegion(*configuration.GetRegionAt(3), false), configuration.GetRegionAt(2));
}

TEST(Configuration2D, TheParentIsTheSmallestContainingCellOfAnotherRegion)
{
    Configuration2D configuration;
    const int32_t wide = Add(configuration, Box2D<float>(0, 0, 400, 200), "m_wide");
    // Two cells of 100 x 100 side by side, meeting at x = 100.
    const int32_t split = Add(configuration, Box2D<float>(0, 0, 200, 100), "m_split", 2, 1);
    const int32_t inner = Add(configuration, Box2D<float>(10, 10, 50, 50), "m_inner");
    // Spans x from 90 to 110 and so lies in neither cell of the split.
    const int32_t straddling = Add(configuration, Box2D<float>(90, 10, 20, 20), "m_straddling");
    // Starts at x = 400, just where the wide region ends, so it only shares an edge.
    const int32_t touching = Add(configuration, Box2D<float>(400, 0, 10, 10), "m_touching");
    const int32_t twinA = Add(configuration, Box2D<float>(600, 0, 50, 50), "m_twinA");
    const int32_t twinB = Add(configuration, Box2D<float>(600, 0, 50, 50), "m_twinB");
    // Works out the parents that are checked below.
    configuration.Finalize();

    const int32_t wideCell = configuration.FindRegion(wide)->GetCellID(0, 0);
    EXPECT_EQ(configuration.FindRegion(wide)->GetParentID(), 0);
    // The parent id is that of a cell, not of the region that owns the cell.
    EXPECT_EQ(configuration.FindRegion(split)->GetParentID(), wideCell);
    // The wide region's cell holds the inner region too, but the split's left cell is smaller and
    // wins.
    EXPECT_EQ(configuration.FindRegion(inner)->GetParentID(), configuration.FindRegion(split)->GetCellID(0, 0));
    // Across the split's two cells: only the wide region's cell holds it.
    EXPECT_EQ(configuration.FindRegion(straddling)->GetParentID(), wideCell);
    EXPECT_EQ(configuration.FindRegion(touching)->GetParentID(), 0);
    // Regions of one rectangle nest neither way: both stay top-level.
    EXPECT_EQ(configuration.FindRegion(twinA)->GetParentID(), 0);
    EXPECT_EQ(configuration.FindRegion(twinB)->GetParentID(), 0);

    // Without the split region its child finds the wide region's cell at the next Finalize.
    configuration.RemoveRegion(split);
    EXPECT_EQ(configuration.FindRegion(split), nullptr);
    configuration.Finalize();
    EXPECT_EQ(configuration.FindRegion(inner)->GetParentID(), wideCell);
}

TEST(Configuration2D, TwoStraddledCellsAndNoOtherGiveTopLevel)
{
    Configuration2D configuration;
    // The same split and straddling boxes as above but without the wide region: lying partly in
    // two cells counts for neither.
    Add(configuration, Box2D<float>(0, 0, 200, 100), "m_split", 2, 1);
    const int32_t straddling = Add(configuration, Box2D<float>(90, 10, 20, 20), "m_straddling");
    configuration.Finalize();
    EXPECT_EQ(configuration.FindRegion(straddling)->GetParentID(), 0);
}

TEST(Configuration2D, LayoutStartsAtTheTopLevelRegionsOverTheReferenceDesignAreas)
{
    Configuration2D configuration;
    // One box for each design, here as large as the area that the design is drawn for, so the
    // region should fill any target area.
    const Box2D<float> full[3] = {Box2D<float>(0, 0, 500, 300), Box2D<float>(0, 0, 800, 600),
                                  Box2D<float>(0, 0, 800, 600)};
    configuration.AddRegion(1, 1, full, Attributes("m_full"));
    RecordingWidget widget;
    configuration.GetRegionAt(0)->SetWidget(0, 0, &widget);

    // Before Finalize an added region is top level already.
    EXPECT_EQ(configuration.GetRegionAt(0)->GetParentID(), 0);
    configuration.Finalize();
    for (const auto& [width, height] : {std::pair<float, float>{650, 450}, {500, 300}, {1000, 900}}) {
        // The offset of 7, 9 shows that the area's origin is applied as well as its size. The size
        // equal to the reference comes between two larger ones, so a result kept from the pass
        // before would show.
        configuration.Layout(Box2D<float>(7, 9, width, height), 0);
        EXPECT_EQ(widget.placed.GetX(), 7);
        EXPECT_EQ(widget.placed.GetY(), 9);
        EXPECT_EQ(widget.placed.GetWidth(), static_cast<int>(width));
        EXPECT_EQ(widget.placed.GetHeight(), static_cast<int>(height));
    }

    // Copies have no parent until the next Finalize, and are not laid out.
    Configuration2D copy(configuration);
    // A widget of its own, so placements made through the copy are counted apart from the first
    // widget's.
    RecordingWidget other;
    copy.GetRegionAt(0)->SetWidget(0, 0, &other);
    copy.Layout(Box2D<float>(0, 0, 100, 100), 0);
    EXPECT_EQ(other.placements, 0);
    // -1 means that no parent has been worked out, unlike 0 for the top level.
    EXPECT_EQ(copy.GetRegionAt(0)->GetParentID(), -1);
    copy.Finalize();
    copy.Layout(Box2D<float>(0, 0, 100, 100), 0);
    EXPECT_EQ(other.placements, 1);
}

TEST(Configuration2D, RecordsReadBackWithFreshIdsAndBadOnesAreRefused)
{
    Configuration2D written(Attributes("Main3D"));
    written.SetID(4);
    Add(written, Box2D<float>(0, 0, 100, 50), "LandmarkPoints", 2, 1);
    Add(written, Box2D<float>(0, 50, 100, 50), "BottomLine");
    EXPECT_TRUE(written.IsChanged());
    MemoryFile file;
    Fill(file, [&](MemoryFile& stream) { EXPECT_TRUE(written.Write(stream)); });
    // Writing clears the changed flag, as it does for attributes.
    EXPECT_FALSE(written.IsChanged());

    Configuration2D read;
    // Uses up ids 1 and 2. The first region read therefore takes 3 with cells 4 and 5, the second
    // takes 6 with cell 7, and the counter ends at 8.
    Add(read, Box2D<float>(0, 0, 1, 1), "m_old");
    ASSERT_TRUE(read.Read(file));
    EXPECT_FALSE(read.IsChanged());
    // The configuration's own id comes from the record, while regions and cells get new ids.
    EXPECT_EQ(read.GetID(), 4);
    EXPECT_EQ(read.GetName(), "Main3D");
    ASSERT_EQ(read.GetNumberOfRegions(), 2);
    EXPECT_EQ(read.GetRegionAt(0)->GetName(), "LandmarkPoints");
    EXPECT_EQ(read.GetRegionAt(1)->GetName(), "BottomLine");
    EXPECT_EQ(read.GetRegionAt(0)->GetID(), 3);
    EXPECT_EQ(read.GetRegionAt(0)->GetCellID(1, 0), 5);
    EXPECT_EQ(read.GetIDCounter(), 8);

    // An edit deep inside a region's table design must count as a change of the configuration.
    read.GetRegionAt(1)->GetTableDesign().GetDesign(0).MoveColumnDivider(0, 10);
    EXPECT_TRUE(read.IsChanged());

    struct Case {
        const char* what;
        int32_t version, references, regions;
    };
    // Each case spoils one field of an otherwise usable record: the version, the number of sizes
    // or the number of regions.
    for (const Case& c : {Case{"newer", 257, 2, 0}, Case{"three sizes", 256, 3, 0}, Case{"negative", 256, 2, -1},
                          Case{"huge", 256, 2, 0x7fffffff}}) {
        MemoryFile bad;
        Fill(bad, [&](MemoryFile& stream) {
            stream.WriteInt(c.version, "version");
            stream.WriteInt(9, "id");
            stream.WriteInt(c.references, "references");
            // Two floats, width and height, for each size.
            for (int i = 0; i < 2 * c.references; ++i)
                stream.WriteFloat(100, "size");
            stream.WriteInt(c.regions, "regions");
            Attributes().Write(stream);
        });
        Configuration2D target;
        Add(target, Box2D<float>(0, 0, 1, 1), "m_kept");
        EXPECT_FALSE(target.Read(bad)) << c.what;
        // A refused record still empties the configuration, so m_kept is gone. This differs from
        // Attributes, whose refused Read keeps the old entries.
        EXPECT_EQ(target.GetNumberOfRegions(), 0) << c.what;
        // The id stands before the number of sizes in the record and has already been taken over
        // when that number is refused.
        if (c.references == 3) {
            EXPECT_EQ(target.GetID(), 9);
        }
    }
}

TEST(Configuration2D, DataAccessAnswersForItselfOrTheOneSelectedRegion)
{
    Edited edited;
    Configuration2D& configuration = edited.configuration;
    SelectionContext& selection = edited.selection;
    const int32_t first = Add(configuration, Box2D<float>(0, 0, 10, 10), "m_first");
    const int32_t second = Add(configuration, Box2D<float>(0, 0, 10, 10), "m_second");

    // Starts as a valid pointer, so the check for null shows that a failed Get resets it.
    Region2D unrelated;
    Region2D* region = &unrelated;
    // With two regions selected there is no single one to answer for.
    selection.Select(SelectionSet_Configuration2D::Region(), std::set<int>{first, second}, false);
    EXPECT_FALSE(configuration.Get(selection, Datum_Configuration2D::Region(), region));
    EXPECT_EQ(region, nullptr);
    // This set can hold several ids, so it is cleared before the next selection.
    selection.UnSelectAll(SelectionSet_Configuration2D::Region());
    // No region has this id, so a selection alone is not enough for an answer.
    selection.Select(SelectionSet_Configuration2D::Region(), 42, false);
    EXPECT_FALSE(configuration.Get(selection, Datum_Configuration2D::Region(), region));
    selection.UnSelectAll(SelectionSet_Configuration2D::Region());
    selection.Select(SelectionSet_Configuration2D::Region(), second, false);
    ASSERT_TRUE(configuration.Get(selection, Datum_Configuration2D::Region(), region));
    EXPECT_EQ(region, configuration.FindRegion(second));
    // The region itself can be read through the data access but not set.
    EXPECT_FALSE(configuration.Set(selection, Datum_Configuration2D::Region(), region));
    std::string name;
    // A datum of the region class is passed on to the selected region.
    EXPECT_TRUE(configuration.Get(selection, Datum_Region2D::Name(), name));
    EXPECT_EQ(name, "m_second");

    // Design 0 is selected as the sets are made; design 2 addresses reference size 1.
    float width = 0;
    EXPECT_TRUE(configuration.Get(selection, Datum_Configuration2D::DesignWidth(), width));
    EXPECT_EQ(width, 500.0f);
    selection.Select(SelectionSet_TableDesign2D::DesignMode(), 2, false);
    EXPECT_TRUE(configuration.Get(selection, Datum_Configuration2D::DesignWidth(), width));
    EXPECT_EQ(width, 800.0f);
    configuration.SetChanged(false);
    EXPECT_TRUE(configuration.Set(selection, Datum_Configuration2D::DesignWidth(), 1024.0f));
    Vector2D<float> size;
    configuration.GetReferenceSize(1, size);
    // The new width is stored for the reference size, so it holds for whatever uses that size and
    // not just for the selection.
    EXPECT_EQ(size.x, 1024.0f);
    EXPECT_TRUE(configuration.IsChanged());
    configuration.SetChanged(false);
    // Setting the value that is already there succeeds but does not count as a change.
    EXPECT_TRUE(configuration.Set(selection, Datum_Configuration2D::DesignWidth(), 1024.0f));
    EXPECT_FALSE(configuration.IsChanged());
    // No design has this number, so both reading and setting are refused.
    selection.Select(SelectionSet_TableDesign2D::DesignMode(), 5, false);
    EXPECT_FALSE(configuration.Get(selection, Datum_Configuration2D::DesignHeight(), width));
    EXPECT_FALSE(configuration.Set(selection, Datum_Configuration2D::DesignHeight(), 7.0f));

    configuration.CreateConnectionPoint(Datum_Configuration2D::Name());
    LumivaneTest::RecordingListener listener;
    listener.SetContext(&configuration);
    listener.ListenTo(Datum_Configuration2D::Name(), 0, false, false);
    EXPECT_TRUE(configuration.Set(selection, Datum_Configuration2D::Name(), std::string("Configuration 2")));
    EXPECT_EQ(configuration.GetName(), "Configuration 2");
    // One Set gives exactly one notice to the listener.
    EXPECT_EQ(listener.Count(), 1u);

    std::vector<std::pair<int, std::string>> items{{-5, "kept"}};
    EXPECT_TRUE(configuration.GetSelectionItems(selection, SelectionSet_Configuration2D::Region(), items));
    // The items are added behind those already in the list. They are labelled with the word
    // Region, not with the regions' names.
    EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{-5, "kept"}, {first, "Region"}, {second, "Region"}}));
    // A set that the configuration has no items for is refused.
    EXPECT_FALSE(configuration.GetSelectionItems(selection, SelectionSet_Region2D::RuntimeMode(), items));
    // Both calls have to accept null and simply return.
    Configuration2D::CreateSelectionSets(nullptr, Tessarin::Type::BaseID());
    Configuration2D::CreateConnectionPoints(nullptr);
}

TEST(Configuration2D, AnUndoReachesTheTableDesignOfTheRegionSelectedAtRecording)
{
    Edited edited;
    Configuration2D& configuration = edited.configuration;
    SelectionContext& selection = edited.selection;
    const int32_t id = Add(configuration, Box2D<float>(0, 0, 100, 10), "m_region", 2, 1);
    // Used again after the undo, which therefore has to change this design in place and not put a
    // new one there.
    Table2D& design = configuration.FindRegion(id)->GetTableDesign().GetDesign(0);
    selection.Select(SelectionSet_Configuration2D::Region(), id, false);
    // Passing the selection lets the step be recorded together with the region that is selected
    // now.
    design.SetDesignPosition(&selection, Box2D<float>(3, 4, 120, 10));
    EXPECT_EQ(design.GetOrigin().x, 3.0f);

    // With nothing selected, the undo can find the region only through what was recorded with the
    // step.
    selection.UnSelectAll(SelectionSet_Configuration2D::Region());
    Tessarin::Zephrin::Script& script = *configuration.GetScript();
    ASSERT_TRUE(script.Undo(&selection, &configuration).IsTrue());
    // The position and the size both come back: the x origin from 3 to 0 and the width from 120 to
    // 100.
    EXPECT_EQ(design.GetOrigin().x, 0.0f);
    EXPECT_EQ(design.GetTableRectangle().GetWidth(), 100.0f);

    // A record made by hand, with no more than a class id and a command id. It is not handled, and
    // the message names both.
    Tessarin::Workflow::OperationInformation record;
    record.SetClassID(ClassID_Table2D());
    record.SetCommandID(1);
    Tessarin::Type::Result unhandled = configuration.OnOperation(&selection, 1, record);
    EXPECT_EQ(unhandled.GetMessageEntries().at(0).second,
              "Script operation for classid [ClassID_Table2D], command id [1] was not handled.");
}

TEST(Configuration2D, WidgetPassesFollowEveryChangeOfTheGrids)
{
    Log log;
    ShownWidget a("a", log), b("b", log), c("c", log), d("d", log);
    Configuration2D configuration;
    // These pointers are used after further regions are added, so adding must not move the regions
    // that exist.
    Region2D* first = configuration.FindRegion(Add(configuration, Box2D<float>(0, 0, 100, 100), "first", 2, 1));
    Region2D* second = configuration.FindRegion(Add(configuration, Box2D<float>(0, 200, 100, 100), "second"));
    // Set before the cell to its left, yet the log has a first: a pass follows the order of the
    // cells, not the order in which widgets were set.
    first->SetWidget(1, 0, &b);
    first->SetWidget(0, 0, &a);
    second->SetWidget(0, 0, &c);
    configuration.ShowWidgets();
    EXPECT_EQ(log, (Log{"a show", "b show", "c show"}));

    // A cell cleared, a widget replaced, a region removed and one added: each next pass sees the grids as they are.
    first->ClearWidget(0, 0);
    second->SetWidget(0, 0, &d);
    log.clear();
    // Only d is in a cell and missing from the kept set. The widgets a and c have left the grids
    // and get no call.
    configuration.HideWidgetsNotIn({&b});
    EXPECT_EQ(log, (Log{"d hide"}));
    // The pointer second must not be used from here on.
    configuration.RemoveRegion(second->GetID());
    Region2D* third = configuration.FindRegion(Add(configuration, Box2D<float>(200, 0, 100, 100), "third"));
    // A widget that was replaced earlier can go into another region's cell and is then part of the
    // passes again.
    third->SetWidget(0, 0, &c);
    log.clear();
    configuration.ShowWidgets();
    EXPECT_EQ(log, (Log{"b show", "c show"}));
    std::set<IWidget2D*> collected;
    configuration.CollectWidgets(collected);
    EXPECT_EQ(collected, (std::set<IWidget2D*>{&b, &c}));

    // A copy walks its own regions.
    Configuration2D copy(configuration);
    // The copy took over the widget pointers, so emptying the cell in the original does not take b
    // out of the copy.
    first->ClearWidget(1, 0);
    log.clear();
    copy.ShowWidgets();
    EXPECT_EQ(log, (Log{"b show", "c show"}));

    // A hide that takes a later widget out of its cell leaves that widget alone.
    first->SetWidget(1, 0, &b);
    // The region of b comes before that of c, so this step empties c's cell before the pass
    // reaches it.
    b.onHide = [&] { third->ClearWidget(0, 0); };
    log.clear();
    // An empty set asks for every widget to be hidden. The pass must look at each cell only when
    // it gets there; a list gathered beforehand would still call c, which its owner might have
    // destroyed by then.
    configuration.HideWidgetsNotIn({});
    EXPECT_EQ(log, (Log{"b hide"}));
}
