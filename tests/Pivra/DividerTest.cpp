/*
 * Checks how dividers between table cells are found under a pointer and dragged. The tests that
 * need placed edges build a Screen, add regions, then call Finalize and Layout in that order. A
 * successful HitTestDivider fills a Hit, which DragDivider takes together with the new pointer
 * position and the area of the last layout. A drag alters the runtime designs and not the stored
 * ones, so another Layout must run before GetTable shows the moved edge.
 */
#include "LayoutStreams.h"
#include "Pivra/Specification2D.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarin::Pivra;
using LumivaneTest::Rectangles;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;

namespace {

using Hit = Specification2D::DividerHit;

// One configuration with reference sizes (400, 300) and (800, 600), laid out in an area once finalised.
struct Screen {
    Screen()
    {
        configuration = specification.FindConfiguration(specification.AddConfiguration(Attributes("screen")));
        configuration->SetReferenceSizes(Vector2D<float>(400, 300), Vector2D<float>(800, 600));
    }
    Region2D* Add(int columns, int rows, const Box2D<float>& design0, const Box2D<float>& design1)
    {
        // Designs 1 and 2 start out equal, so a region can differ only between design 0 and the
        // other two.
        const Box2D<float> boxes[3] = {design0, design1, design1};
        return configuration->FindRegion(configuration->AddRegion(columns, rows, boxes, Attributes()));
    }
    void Layout(const Box2D<float>& area)
    {
        configuration->Layout(area, 0);
    }
    Specification2D specification;
    Configuration2D* configuration = nullptr;
};

}  // namespace

TEST(Divider, APointerWithinFourPixelsGrabsTheDivider)
{
    Screen screen;
    Region2D* grid = screen.Add(2, 1, Box2D<float>(0, 0, 200, 100), Box2D<float>(0, 0, 200, 100));
    screen.specification.Finalize();
    // The area equals the small reference size, so the design 0 box is placed unscaled and pointer
    // positions can be read off it.
    screen.Layout(Box2D<float>(0, 0, 400, 300));
    const float edge = grid->GetTable().GetColumnEdge(0);
    Hit hit;
    ASSERT_TRUE(screen.specification.HitTestDivider(0, Vector2D<float>(edge + 4.0f, 50), hit));
    EXPECT_TRUE(hit.valid);
    EXPECT_EQ(hit.regionID, grid->GetID());
    EXPECT_EQ(hit.kind, Hit::kColumnDivider);
    EXPECT_EQ(hit.columnDivider, 0);
    EXPECT_EQ(hit.rowDivider, -1);
    EXPECT_FLOAT_EQ(hit.dividerPosition.x, edge);
    EXPECT_TRUE(hit.grabPoint == Vector2D<float>(edge + 4.0f, 50));
    // The reach ends at exactly 4 pixels. The miss must also clear the Hit filled above, or a
    // caller could go on dragging the old region.
    EXPECT_FALSE(screen.specification.HitTestDivider(0, Vector2D<float>(edge + 4.01f, 50), hit));
    EXPECT_FALSE(hit.valid);
    EXPECT_EQ(hit.regionID, -1);
    // Here the pointer is in line with the divider but below the region, which ends at y = 100.
    // The next call names a configuration that was never added.
    EXPECT_FALSE(screen.specification.HitTestDivider(0, Vector2D<float>(edge, 150), hit));
    EXPECT_FALSE(screen.specification.HitTestDivider(1, Vector2D<float>(edge, 50), hit));
}

TEST(Divider, OnlyTheInnerEdgesOfATableAreDividers)
{
    Screen screen;
    Region2D* column = screen.Add(1, 3, Box2D<float>(0, 0, 100, 300), Box2D<float>(0, 0, 100, 300));
    screen.Add(1, 1, Box2D<float>(150, 0, 100, 100), Box2D<float>(150, 0, 100, 100));
    screen.specification.Finalize();
    screen.Layout(Box2D<float>(0, 0, 400, 300));
    const Table2D& table = column->GetTable();
    Hit hit;
    // Three rows have edges 0 and 1 between them, while edge 2 is the bottom of the table and must
    // miss. The pointer at x = 0 shows that the region's border still counts as inside.
    for (int d = 0; d < 2; ++d) {
        ASSERT_TRUE(screen.specification.HitTestDivider(0, Vector2D<float>(0, table.GetRowEdge(d)), hit)) << d;
        EXPECT_EQ(hit.kind, Hit::kRowDivider);
        EXPECT_EQ(hit.rowDivider, d);
        EXPECT_EQ(hit.columnDivider, -1);
    }
    EXPECT_FALSE(screen.specification.HitTestDivider(0, Vector2D<float>(50, table.GetRowEdge(2)), hit));
    EXPECT_FALSE(screen.specification.HitTestDivider(0, Vector2D<float>(100, 50), hit));
    EXPECT_FALSE(screen.specification.HitTestDivider(0, Vector2D<float>(150, 50), hit));
}

TEST(Divider, TheEnclosingRegionWinsThenTheFirst)
{
    Screen screen;
    Region2D* outer = screen.Add(2, 2, Box2D<float>(0, 0, 400, 300), Box2D<float>(0, 0, 400, 300));
    Region2D* inner = screen.Add(2, 1, Box2D<float>(0, 150, 200, 150), Box2D<float>(0, 150, 200, 150));
    screen.specification.Finalize();
    screen.Layout(Box2D<float>(0, 0, 400, 300));
    ASSERT_NE(inner->GetParentID(), 0);
    const float row = outer->GetTable().GetRowEdge(0);
    const float column = inner->GetTable().GetColumnEdge(0);
    Hit hit;
    // Two pixels below the outer row edge the pointer is also exactly on the inner column divider.
    // Both are in reach, and the enclosing region wins.
    ASSERT_TRUE(screen.specification.HitTestDivider(0, Vector2D<float>(column, row + 2), hit));
    EXPECT_EQ(hit.regionID, outer->GetID());
    EXPECT_EQ(hit.kind, Hit::kRowDivider);
    // The outer row edge is now 50 pixels away and the outer column edge about 100, so just the
    // inner divider is left.
    ASSERT_TRUE(screen.specification.HitTestDivider(0, Vector2D<float>(column, row + 50), hit));
    EXPECT_EQ(hit.regionID, inner->GetID());
    EXPECT_EQ(hit.kind, Hit::kColumnDivider);

    Screen twins;
    Region2D* first = twins.Add(2, 1, Box2D<float>(0, 0, 200, 100), Box2D<float>(0, 0, 200, 100));
    twins.Add(2, 1, Box2D<float>(0, 0, 200, 100), Box2D<float>(0, 0, 200, 100));
    twins.specification.Finalize();
    twins.Layout(Box2D<float>(0, 0, 400, 300));
    ASSERT_TRUE(twins.specification.HitTestDivider(0, Vector2D<float>(first->GetTable().GetColumnEdge(0), 50), hit));
    EXPECT_EQ(hit.regionID, first->GetID());
}

TEST(Divider, ADragPutsTheDividerUnderThePointerInDesignsOneAndTwo)
{
    Screen screen;
    Region2D* grid = screen.Add(2, 2, Box2D<float>(0, 0, 200, 100), Box2D<float>(0, 0, 400, 200));
    screen.specification.Finalize();
    // This area is halfway between the reference sizes, so placed edges mix designs 0 and 1. As
    // design 0 stays fixed, moving an edge by 30 pixels takes a change of about 60 in design 1.
    const Box2D<float> area(0, 0, 600, 450);
    screen.Layout(area);
    const Table2D before[3] = {grid->GetRuntimeTableDesign().GetDesign(0), grid->GetRuntimeTableDesign().GetDesign(1),
                               grid->GetRuntimeTableDesign().GetDesign(2)};
    const Vector2D<float> grab(grid->GetTable().GetColumnEdge(0), grid->GetTable().GetRowEdge(0));
    Hit hit;
    ASSERT_TRUE(screen.specification.HitTestDivider(0, grab, hit));
    EXPECT_EQ(hit.kind, Hit::kColumnDivider | Hit::kRowDivider);

    // Grabbed at the origin, so that the moves are exactly 1e-5 in float.
    Hit still = hit;
    still.grabPoint = Vector2D<float>(0, 0);
    EXPECT_FALSE(screen.specification.DragDivider(0, Vector2D<float>(1e-5f, -1e-5f), still, area));
    EXPECT_TRUE(grid->GetRuntimeTableDesign().GetDesign(1) == before[1]);

    const Vector2D<float> pointer(grab.x + 30, grab.y - 12);
    ASSERT_TRUE(screen.specification.DragDivider(0, pointer, hit, area));
    EXPECT_TRUE(grid->GetRuntimeTableDesign().GetDesign(0) == before[0]);
    EXPECT_FALSE(grid->GetRuntimeTableDesign().GetDesign(1) == before[1]);
    EXPECT_TRUE(grid->GetRuntimeTableDesign().GetDesign(1) == grid->GetRuntimeTableDesign().GetDesign(2));
    EXPECT_TRUE(grid->GetTableDesign().GetDesign(1) == before[1]);
    // The drag changed the designs, not the placed table. This pass brings the edges to the
    // pointer, within half a pixel.
    screen.Layout(area);
    EXPECT_NEAR(grid->GetTable().GetColumnEdge(0), pointer.x, 0.5f);
    EXPECT_NEAR(grid->GetTable().GetRowEdge(0), pointer.y, 0.5f);

    // Finalize refills the runtime tables from the stored design, which the drag left alone, so
    // the dragged state is gone afterwards.
    screen.specification.Finalize();
    EXPECT_TRUE(grid->GetRuntimeTableDesign().GetDesign(1) == before[1]);
    hit.valid = false;
    EXPECT_FALSE(screen.specification.DragDivider(0, pointer, hit, area));
}

TEST(Divider, ADragWithoutABlendToInvertIsRefused)
{
    Screen screen;
    screen.Add(2, 2, Box2D<float>(0, 0, 400, 300), Box2D<float>(0, 0, 400, 300));
    Region2D* inner = screen.Add(2, 1, Box2D<float>(0, 150, 200, 150), Box2D<float>(0, 150, 200, 150));
    screen.specification.Finalize();
    const Box2D<float> area(0, 0, 600, 450);
    screen.Layout(area);
    const Table2D before = inner->GetRuntimeTableDesign().GetDesign(1);
    Hit hit;
    // Edge 0 of a single row is the region's bottom, so 40 less lies inside it, on its column
    // divider and clear of the outer row edge.
    const Vector2D<float> grab(inner->GetTable().GetColumnEdge(0), inner->GetTable().GetRowEdge(0) - 40);
    ASSERT_TRUE(screen.specification.HitTestDivider(0, grab, hit));
    ASSERT_EQ(hit.regionID, inner->GetID());
    EXPECT_FALSE(screen.specification.DragDivider(0, Vector2D<float>(grab.x + 20, grab.y), hit, area));
    EXPECT_TRUE(inner->GetRuntimeTableDesign().GetDesign(1) == before);

    // Equal reference widths leave the vertical dividers where they are.
    Screen flat;
    // Replaces the sizes from the constructor: the width now has no span, while the height still
    // blends halfway at 450.
    flat.configuration->SetReferenceSizes(Vector2D<float>(400, 300), Vector2D<float>(400, 600));
    Region2D* grid = flat.Add(2, 2, Box2D<float>(0, 0, 200, 100), Box2D<float>(0, 0, 400, 200));
    flat.specification.Finalize();
    flat.Layout(area);
    const Vector2D<float> corner(grid->GetTable().GetColumnEdge(0), grid->GetTable().GetRowEdge(0));
    ASSERT_TRUE(flat.specification.HitTestDivider(0, corner, hit));
    EXPECT_FALSE(flat.specification.DragDivider(0, Vector2D<float>(corner.x + 20, corner.y), hit, area));
    // The same hit is accepted once the pointer also moves vertically. The row edge follows, and
    // the column edge keeps its design value instead of becoming infinite or NaN through a
    // division by the zero width span.
    EXPECT_TRUE(flat.specification.DragDivider(0, Vector2D<float>(corner.x + 20, corner.y + 20), hit, area));
    const Table2D& moved = grid->GetRuntimeTableDesign().GetDesign(1);
    for (int d = 0; d < 2; ++d) {
        EXPECT_TRUE(std::isfinite(moved.GetColumnEdge(d)));
        EXPECT_TRUE(std::isfinite(moved.GetRowEdge(d)));
    }
    EXPECT_FLOAT_EQ(moved.GetColumnEdge(0), grid->GetTableDesign().GetDesign(1).GetColumnEdge(0));
}

TEST(Divider, InvertBlendUndoesTheBlend)
{
    // At or below the small reference the design-0 value stands, without a half unit.
    EXPECT_FLOAT_EQ(Specification2D::InvertBlend(10, 99, 400, 800, 400), 10);
    EXPECT_FLOAT_EQ(Specification2D::InvertBlend(10, 99, 400, 800, 300), 10);
    // At 600, halfway between 400 and 800, getting from 100 to 250 takes a design 1 value near
    // 400. Sent back through the blend, it must give 250 again.
    const float v = Specification2D::InvertBlend(100, 250, 400, 800, 600);
    EXPECT_FLOAT_EQ(Table2D::BlendDesignValue(100, v, v, 400, 800, 600, 0), 250);
}
