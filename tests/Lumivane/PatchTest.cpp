// Patches: the control-point lists and their ordered form, the fixed and free control points, the stored form,
// the semi-landmark grid blended from the six curves and laid onto the surface, sliding side points, the area
// and its text, and the names of the grid.
#include "SemiLandmarkFixtures.h"
#include "StandInPrimitives.h"

#include "Landmark/Patch.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace StandIns;
using namespace SemiLandmarkFixtures;
using Grid = Patch::Grid;

namespace {

// In a patch built from these ids the id tells its place in the ordered list: with PatchIds(1, 17)
// position p holds p + 1, and position 16 holds 17. The expected lists in the tests below are read
// off in this way.
std::vector<int32_t> PatchIds(int from, int count)
{
    std::vector<int32_t> ids(static_cast<size_t>(count));
    std::iota(ids.begin(), ids.end(), from);
    return ids;
}

// The positions of the ordered list of a flat square patch from (0, 0) to (side, side) at height z: u along x
// (sides AB and DC), v along y (sides AD and BC).
std::vector<Point3D<float>> SquarePatchPositions(int n, int m, float side, float z)
{
    const Point3D<float> a(0, 0, z), b(side, 0, z), c(side, side, z), d(0, side, z);
    // Point k of count evenly spaced points. There are count - 1 gaps, so k = 0 gives the start
    // and k = count - 1 the end; count must be at least 2, or the divisor is zero.
    auto along = [](const Point3D<float>& from, const Point3D<float>& to, int k, int count) {
        return from + (to - from) * (float(k) / float(count - 1));
    };
    std::vector<Point3D<float>> positions;
    // The walk goes once round the square, A, B, C, D, and each side stops one short of its last
    // corner, which the next side brings. With n = 5 a side adds four positions, the four sides
    // 16.
    for (int k = 0; k <= n - 2; ++k)
        positions.push_back(along(a, b, k, n));
    for (int k = 0; k <= n - 2; ++k)
        positions.push_back(along(b, c, k, n));
    // Sides DC and AD are taken from their far ends, since the walk meets C before D and D before
    // A. Their lists in the patch run the other way, so the same marks stand there in reverse.
    for (int k = n - 1; k >= 1; --k)
        positions.push_back(along(d, c, k, n));
    for (int k = n - 1; k >= 1; --k)
        positions.push_back(along(a, d, k, n));
    // The centre lines join element n >> 1 of opposite sides. For n = 5 that is element 2 at 2 /
    // 4, the true middle; for n = 4 it is element 2 at 2 / 3.
    const Point3D<float> mad = along(a, d, n >> 1, n), mbc = along(b, c, n >> 1, n);
    const Point3D<float> mab = along(a, b, n >> 1, n), mdc = along(d, c, n >> 1, n);
    for (int k = 1; k <= m - 2; ++k)
        positions.push_back(along(mad, mbc, k, m));
    // The two centre lines share the landmark at element m >> 1, which the loop above has added.
    // The list thus holds 4(n - 1) + (m - 2) + (m - 3) positions: 17 for n = 5 and m = 3, 19 for n
    // = 5 and m = 4.
    for (int k = 1; k <= m - 2; ++k)
        if (k != (m >> 1))
            positions.push_back(along(mab, mdc, k, m));
    return positions;
}

// A square patch of ScanLandmarks on surface 0 of the manager.
std::vector<int32_t> SquarePatchLandmarks(CurveManager& manager, int n, int m, float side, float z = 0)
{
    // The landmarks are added in the order of the positions, so ids[p] is the landmark at position
    // p and the result can go straight to SetMarkInfo with the same n and m.
    std::vector<int32_t> ids;
    for (const Point3D<float>& p : SquarePatchPositions(n, m, side, z))
        ids.push_back(manager.Add(CurveRay(p.x, p.y, p.z), 0));
    return ids;
}

// A patch whose projection the test gives: one cell jumps.
class JumpingPatch : public Patch {
public:
    // Surface and scan are ignored and the cells moved by fixed amounts along z. Returning true
    // reports the grid as projected, so a test can see how ComputeAndProjectSemiLandmarkPoints
    // treats a small and a large move.
    bool ProjectSemiLandmarksToSurface(Grid& grid, int, Scan*) override
    {
        for (int k = 0; k < grid.GetHeight(); ++k)
            for (int j = 0; j < grid.GetWidth(); ++j)
                grid.GetRow(k)[j].origin.z += (k == jumpRow && j == jumpColumn) ? 5.0f : 0.001f;
        return true;
    }
    // Row 4, column 4 is the middle of the 9 by 9 grid that a patch of five marks per side has
    // when no density is set.
    int jumpRow = 4;
    int jumpColumn = 4;
};

// Counts what the patch tells its listener.
struct PatchListener : Tessarin::Corlune::LandmarkPrimitive::IListener {
    // Calls are counted, not ids, so a landmark announced twice would count as two. This lets a
    // test tell one announcement for a shared corner from one for each list it stands in.
    void OnMarkAdded(int, int) override { ++added; }
    void OnMarkRemoved(int, int) override { ++removed; }
    int added = 0;
    int removed = 0;
};

}  // namespace

// ---- Control points ----

TEST(PatchControlPoints, ANewPatchIsEmptyAndValid)
{
    CurveManager manager(nullptr);
    Patch patch;
    // The outputs start with values that a new patch must not give, so the checks pass only if
    // GetMarkInfo writes both counts and empties a list that already holds something.
    int n = -1, m = -1;
    std::vector<int32_t> ids{7};
    patch.GetMarkInfo(n, m, ids);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(m, 0);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(patch.GetNumberOfMarksPerSide(), 0);
    EXPECT_TRUE(patch.IsValid());
    EXPECT_EQ(patch.GetSurfaceID(manager), -1);
    EXPECT_FALSE(patch.IsFreeControlPoint(0));
}

TEST(PatchControlPoints, SetMarkInfoBuildsSixListsWithSharedCornersMiddlesAndCentre)
{
    CurveManager manager(nullptr);
    Patch patch;
    const std::vector<int32_t> ids = PatchIds(1, 17);
    ASSERT_TRUE(patch.SetMarkInfo(5, 3, ids, manager));
    // Traced for n = 5: ids 1 to 4 start side AB, B is 5, C is 9, D is 13, and 14 to 16 lead back
    // to A. Element 2 of the side lists gives the ends of the centre lines: 15 and 7 from lists 3
    // and 1, 3 and 11 from lists 0 and 2.
    const Patch::Lists lists = patch.GetControlPointLists();
    const std::vector<size_t> lengths = {5, 5, 5, 5, 3, 3};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(lists[i].size(), lengths[i]) << "list " << i;
    EXPECT_EQ(lists[0], (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(lists[1], (std::vector<int32_t>{5, 6, 7, 8, 9}));
    EXPECT_EQ(lists[2], (std::vector<int32_t>{13, 12, 11, 10, 9})) << "D to C";
    EXPECT_EQ(lists[3], (std::vector<int32_t>{1, 16, 15, 14, 13})) << "A to D";
    EXPECT_EQ(lists[4], (std::vector<int32_t>{15, 17, 7})) << "from the middle of AD to the middle of BC";
    EXPECT_EQ(lists[5], (std::vector<int32_t>{3, 17, 11})) << "the centre shared";
    int n = 0, m = 0;
    std::vector<int32_t> back;
    patch.GetMarkInfo(n, m, back);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(back, ids);
    EXPECT_TRUE(patch.IsFixedControlPoint(back[16])) << "the centre at position 16";
    EXPECT_TRUE(patch.IsModified());
}

TEST(PatchControlPoints, SideAndCentreCountsAreBroughtIntoRangeAndAWrongLengthChangesNothing)
{
    CurveManager manager(nullptr);
    Patch patch;
    PatchListener listener;
    patch.SetListener(&listener);
    // n = 2 is raised to 3 before the length is checked: 4 * 2 + 1 + 0 = 9 ids fit, while n = 2
    // itself would ask for 5. The listener gets nine calls for nine landmarks, although corners
    // stand in two lists.
    ASSERT_TRUE(patch.SetMarkInfo(2, 3, PatchIds(1, 9), manager)) << "taken as three marks per side";
    EXPECT_EQ(patch.GetNumberOfMarksPerSide(), 3);
    EXPECT_EQ(listener.added, 9);
    const Patch::Lists before = patch.GetControlPointLists();
    EXPECT_FALSE(patch.SetMarkInfo(5, 3, PatchIds(1, 16), manager));
    EXPECT_EQ(patch.GetControlPointLists(), before) << "the patch is left as it was";
    EXPECT_EQ(listener.removed, 0) << "and so is the manager's index";

    Patch four;
    // The 16 side ids are followed by two inner ids of the first centre line and one of the
    // second. The first line is therefore 15, 17, 18, 7, and its element 4 >> 1 = 2 is id 18.
    ASSERT_TRUE(four.SetMarkInfo(5, 4, PatchIds(1, 19), manager));
    const Patch::Lists lists = four.GetControlPointLists();
    EXPECT_EQ(lists[4][2], lists[5][2]) << "the centre is element 2 of both centre lines";
    EXPECT_EQ(lists[4][2], 18) << "position 4(n - 1) + 1 of the ordered list";
    EXPECT_TRUE(four.IsFixedControlPoint(18));
}

TEST(PatchControlPoints, FixedAndFreeControlPoints)
{
    CurveManager manager(nullptr);
    Patch patch;
    ASSERT_TRUE(patch.SetMarkInfo(5, 3, PatchIds(1, 17), manager));
    // Fixed and free are not opposites: -1 and 99 are outside the patch and are neither. Fixed are
    // the four corners and the centre. Landmark 15, the middle of side AD, is free although a
    // centre line ends in it.
    struct Case {
        int landmark;
        bool fixed;
        bool free;
    };
    for (const Case& c : {Case{1, true, false}, Case{5, true, false}, Case{9, true, false}, Case{13, true, false},
                          Case{17, true, false}, Case{2, false, true}, Case{15, false, true}, Case{-1, false, false},
                          Case{99, false, false}}) {
        EXPECT_EQ(patch.IsFixedControlPoint(c.landmark), c.fixed) << c.landmark;
        EXPECT_EQ(patch.IsFreeControlPoint(c.landmark), c.free) << c.landmark;
    }
}

TEST(PatchControlPoints, SameMeansTheSameLandmarksInListsOfTheSameLengths)
{
    CurveManager manager(nullptr);
    Patch patch, rearranged, otherShape, single;
    ASSERT_TRUE(patch.SetMarkInfo(4, 3, PatchIds(1, 13), manager));
    // The reversed ids give other lists of the same lengths, 4, 4, 4, 4, 3, 3, so order does not
    // matter to IsSame. With n = 3 and m = 5 the count is also 8 + 3 + 2 = 13, but the lengths are
    // 3, 3, 3, 3, 5, 5, and that is enough to differ.
    std::vector<int32_t> reversed = PatchIds(1, 13);
    std::reverse(reversed.begin(), reversed.end());
    ASSERT_TRUE(rearranged.SetMarkInfo(4, 3, reversed, manager));
    ASSERT_TRUE(otherShape.SetMarkInfo(3, 5, PatchIds(1, 13), manager));
    EXPECT_TRUE(patch.IsSame(patch));
    EXPECT_TRUE(patch.IsSame(rearranged));
    EXPECT_FALSE(patch.IsSame(otherShape));
    EXPECT_FALSE(patch.IsSame(StandInSinglePoint(1)));
    // GetLandmarksInUse adds to the set it is given: 100 stays, and the patch brings its 13 ids.
    std::set<int32_t> used{100};
    patch.GetLandmarksInUse(used);
    EXPECT_EQ(used.size(), 14u);
}

TEST(PatchControlPoints, TheStoredFormKeepsListsAndDensityAndRefusesWhatFormsNoPatch)
{
    CurveManager manager(nullptr);
    Patch patch;
    ASSERT_TRUE(patch.SetMarkInfo(5, 3, PatchIds(1, 17), manager));
    patch.SetDensity(3, 1);
    auto file = Stream();
    // Writing clears the modified mark. The check on the repeated density depends on this, as a
    // mark still set from before would hide whether SetDensity sets it again.
    ASSERT_TRUE(patch.Write(*file));
    EXPECT_FALSE(patch.IsModified());
    patch.SetDensity(3, 1);
    EXPECT_FALSE(patch.IsModified()) << "the same density again";
    file->Rewind();
    Patch read;
    ASSERT_TRUE(read.Read(*file));
    EXPECT_EQ(read.GetControlPointLists(), patch.GetControlPointLists());
    EXPECT_EQ(read.GetDensityX(), 3);
    EXPECT_EQ(read.GetDensityY(), 1);

    auto later = Stream(Int(257));
    EXPECT_FALSE(Patch().Read(*later));

    // Sides of 5, 5, 5, 4: the ordered walk would read past the short one.
    std::string bytes = Int(256);
    // Each list is stored as a 64-bit length followed by its ids, the six lists one after the
    // other.
    for (int length : {5, 5, 5, 4, 3, 3}) {
        bytes += UInt64(uint64_t(length));
        for (int i = 0; i < length; ++i)
            bytes += Int(i);
    }
    auto uneven = Stream(bytes + Int(2) + Int(2));
    Patch refused;
    EXPECT_FALSE(refused.Read(*uneven));
    int n = 0, m = 0;
    std::vector<int32_t> ids;
    refused.GetMarkInfo(n, m, ids);
    EXPECT_EQ(n, 0) << "the lists are not taken";
}

// ---- The semi-landmark grid ----

TEST(PatchGrid, TheGridHasDensityStepsPerGapAndItsNamesArePadded)
{
    CurveScan scan;
    CurveManager manager(&scan);
    const std::vector<int32_t> ids = SquarePatchLandmarks(manager, 5, 3, 8.0f);
    struct Case {
        int x, y;
        size_t count;
        const char* first;
        const char* last;
    };
    // A side of five marks has four gaps, so the grid is 4x + 1 wide and 4y + 1 high: 9 by 9 = 81
    // cells, or 13 by 5 = 65. A name is the prefix, then row and column from 1, filled to the same
    // number of digits: with 13 columns, row 5 becomes 05.
    for (const Case& c : {Case{2, 2, 81u, "P.4.1.1", "P.4.9.9"}, Case{3, 1, 65u, "P.4.01.01", "P.4.05.13"}}) {
        Patch patch;
        ASSERT_TRUE(patch.SetMarkInfo(5, 3, ids, manager));
        patch.SetDensity(c.x, c.y);
        // One element is put in beforehand. The refused call must leave it there, and the later
        // successful call must replace it, or the size would be one more than expected.
        std::vector<SemiLandmark> semis{SemiLandmark{}};
        EXPECT_FALSE(patch.GetSemiLandmarks(manager, "P.4", semis)) << "never computed";
        EXPECT_EQ(semis.size(), 1u);
        UpdateAndWait(patch, manager);
        ASSERT_TRUE(patch.GetSemiLandmarks(manager, "P.4", semis));
        ASSERT_EQ(semis.size(), c.count);
        EXPECT_EQ(semis.front().name, c.first);
        EXPECT_EQ(semis.back().name, c.last);
        EXPECT_EQ(patch.GetGrid().GetWidth(), c.x * 4 + 1);
        EXPECT_TRUE(Patch(patch).GetGrid().GetWidth() == 0) << "a copy starts without a grid";
    }
}

TEST(PatchGrid, BordersFollowTheSideCurvesAndTheCornersTheirEnds)
{
    CurveScan scan;
    CurveManager manager(&scan);
    Patch patch;
    ASSERT_TRUE(patch.SetMarkInfo(5, 3, SquarePatchLandmarks(manager, 5, 3, 8.0f), manager));
    patch.SetDensity(3, 2);
    Grid grid;
    // The blend is called directly, without an update and so without projection. The curves it
    // needs are there already, because SetMarkInfo computes them when the manager has a scan.
    patch.GenerateSemiLandmarks(grid);
    ASSERT_EQ(grid.GetWidth(), 13);
    ASSERT_EQ(grid.GetHeight(), 9);
    const int w = grid.GetWidth(), h = grid.GetHeight();
    // Column j stands at u = j / 12. Row 0 follows curve 0 and the last row curve 2; curve 2 runs
    // from D to C, the same way as AB, so one u serves both. The columns work alike with v = k / 8
    // on curves 3 and 1.
    for (int j = 0; j < w; ++j) {
        const float u = float(j) / float(w - 1);
        EXPECT_TRUE(SamePoint(grid.GetRow(0)[j].origin, patch.GetCurve(0).Evaluate(u, false).origin, 1e-3f)) << j;
        EXPECT_TRUE(SamePoint(grid.GetRow(h - 1)[j].origin, patch.GetCurve(2).Evaluate(u, false).origin, 1e-3f)) << j;
    }
    for (int k = 0; k < h; ++k) {
        const float v = float(k) / float(h - 1);
        EXPECT_TRUE(SamePoint(grid.GetRow(k)[0].origin, patch.GetCurve(3).Evaluate(v, false).origin, 1e-3f)) << k;
        EXPECT_TRUE(SamePoint(grid.GetRow(k)[w - 1].origin, patch.GetCurve(1).Evaluate(v, false).origin, 1e-3f)) << k;
    }
    EXPECT_TRUE(SamePoint(grid.GetRow(h - 1)[w - 1].origin, {8, 8, 0}));
    EXPECT_TRUE(SamePoint(grid.GetRow(4)[6].origin, {4, 4, 0}, 1e-3f)) << "the centre of a flat square";

    Patch small;
    ASSERT_TRUE(small.SetMarkInfo(3, 3, SquarePatchLandmarks(manager, 3, 3, 2.0f), manager));
    // With three marks per side and one step per gap the grid is 3 by 3, and its border cells fall
    // on control points, so their places can be given as exact numbers.
    small.SetDensity(1, 1);
    small.GenerateSemiLandmarks(grid);
    ASSERT_EQ(grid.GetWidth(), 3);
    EXPECT_TRUE(SamePoint(grid.GetRow(0)[1].origin, {1, 0, 0}));
    EXPECT_TRUE(SamePoint(grid.GetRow(1)[0].origin, {0, 1, 0}));
    EXPECT_TRUE(SamePoint(grid.GetRow(2)[1].origin, {1, 2, 0}));
    EXPECT_TRUE(SamePoint(grid.GetRow(1)[2].origin, {2, 1, 0}));

    // A density below 1 in either direction gives no grid, nor does one that asks for too many
    // cells: 1 << 20 steps over two gaps would be 2097153 columns. The grid passed in still has 3
    // columns from above, so a width of 0 shows that it was emptied.
    for (auto [x, y] : {std::pair{0, 2}, std::pair{2, -1}, std::pair{1 << 20, 1}}) {
        small.SetDensity(x, y);
        small.GenerateSemiLandmarks(grid);
        EXPECT_EQ(grid.GetWidth(), 0) << "density " << x << " x " << y;
    }
}

TEST(PatchGrid, WithoutSurfaceTheBlendStaysAndAFarJumpIsRejected)
{
    for (bool withVolume : {false, true}) {
        CurveScan scan;
        if (withVolume)
            scan.AddRampVolume();
        CurveManager manager(&scan);
        Patch plain;
        ASSERT_TRUE(plain.SetMarkInfo(5, 3, SquarePatchLandmarks(manager, 5, 3, 8.0f, 5.0f), manager));
        // The scan has no mesh yet, so there is nothing to project onto, and the stored grid must
        // keep the blended positions.
        UpdateAndWait(plain, manager);
        Grid blended;
        plain.GenerateSemiLandmarks(blended);
        const Grid grid = plain.GetGrid();
        ASSERT_EQ(grid.GetWidth(), 9);
        EXPECT_TRUE(SamePoint(grid.GetRow(3)[5].origin, blended.GetRow(3)[5].origin));
        EXPECT_NEAR(grid.GetRow(3)[5].direction.Length(), 1.0f, 1e-4f) << "normalised";

        scan.AddMesh(0, std::make_unique<TriangleMesh>());
        JumpingPatch jumping;
        ASSERT_TRUE(jumping.SetMarkInfo(5, 3, SquarePatchLandmarks(manager, 5, 3, 8.0f, 5.0f), manager));
        jumping.ComputeAndProjectSemiLandmarkPoints(manager);
        const Grid projected = jumping.GetGrid();
        // The cells start at z = 5. Column 3 moved by 0.001 and keeps its new place. Column 4
        // moved by 5 and would be at 10; such a jump is undone, and the cell is back at its
        // blended height.
        EXPECT_NEAR(projected.GetRow(4)[3].origin.z, 5.001f, 1e-4f) << "accepted";
        EXPECT_NEAR(projected.GetRow(4)[4].origin.z, 5.0f, 1e-4f) << "rejected";
        // A rejected cell gets its direction from the volume if there is one: for the ramp that is
        // (-3, -2, 0) over its length, sqrt(9 + 4). Without a volume it is (0, 0, 1).
        const Point3D<float> expected =
            withVolume ? Point3D<float>(-3, -2, 0) / std::sqrt(13.0f) : Point3D<float>(0, 0, 1);
        EXPECT_TRUE(SamePoint(projected.GetRow(4)[4].direction, expected, 1e-3f)) << withVolume;
    }
}

TEST(PatchGrid, OnAPlaneTheGridLiesOnTheSurface)
{
    CurveScan scan;
    scan.AddMesh(0, PlaneMesh(-5, -5, 15, 15, 0.0f, 8));
    CurveManager manager(&scan);
    Patch patch;
    // Landmarks a little above the plane: the projection presses the grid down onto it.
    ASSERT_TRUE(patch.SetMarkInfo(5, 3, SquarePatchLandmarks(manager, 5, 3, 8.0f, 0.2f), manager));
    UpdateAndWait(patch, manager);
    const Grid grid = patch.GetGrid();
    ASSERT_EQ(grid.GetWidth(), 9);
    for (int k = 0; k < 9; ++k)
        for (int j = 0; j < 9; ++j) {
            EXPECT_NEAR(grid.GetRow(k)[j].origin.z, 0.0f, 1e-4f) << k << ", " << j;
            EXPECT_TRUE(SamePoint(grid.GetRow(k)[j].direction, {0, 0, 1}));
        }
    EXPECT_NEAR(patch.GetArea(), 64.0f, 1e-2f);
}

TEST(PatchGrid, ACellOverAHoleTakesTheNearestPointOfItsRimInsteadOfTheFloorBelow)
{
    // A plate at z = 0 with the hole [2.5, 5.5]^2 in it, and 10 below it a floor facing up: cast upwards through the
    // hole, a cell meets only the floor, which faces the way the ray runs.
    auto mesh = std::make_unique<TriangleMesh>();
    const Vector3D<float> up(0, 0, 1);
    // Unit cells with their corners at half units, so that no grid cell falls on an edge of the hole.
    for (int i = -5; i < 15; ++i)
        for (int j = -5; j < 15; ++j) {
            // Cell i covers i + 0.5 to i + 1.5, so leaving out 2 to 4 opens the square from 2.5 to
            // 5.5. The grid cells of the patch lie on whole numbers, 8 / 8 = 1 apart.
            const float x = float(i) + 0.5f, y = float(j) + 0.5f;
            if (i >= 2 && i <= 4 && j >= 2 && j <= 4)
                continue;
            AddCurveTriangle(*mesh, {x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, up);
            AddCurveTriangle(*mesh, {x, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}, up);
        }
    AddCurveTriangle(*mesh, {-5, -5, -10}, {15, -5, -10}, {15, 15, -10}, up);
    AddCurveTriangle(*mesh, {-5, -5, -10}, {15, 15, -10}, {-5, 15, -10}, up);
    CurveScan scan;
    scan.AddMesh(0, std::move(mesh));
    CurveManager manager(&scan);
    Patch patch;
    // Nine of the 81 cells lie over the hole; the others land 0.2 down on the plate. The hole's rim lies within the
    // patch's reach of every cell over it.
    ASSERT_TRUE(patch.SetMarkInfo(5, 3, SquarePatchLandmarks(manager, 5, 3, 8.0f, 0.2f), manager));
    UpdateAndWait(patch, manager);
    const Grid grid = patch.GetGrid();
    ASSERT_EQ(grid.GetWidth(), 9);
    ASSERT_EQ(grid.GetHeight(), 9);
    for (int k = 0; k < 9; ++k)
        for (int j = 0; j < 9; ++j) {
            const Ray3D<float>& cell = grid.GetRow(k)[j];
            EXPECT_NEAR(cell.origin.z, 0.0f, 1e-3f) << k << ", " << j << ": on the plate, not on the floor";
            // These are the cells with x and y of 3, 4 or 5. The larger of the two distances from
            // (4, 4) is 1.5 just on the rim: the cell at (3, 4) goes to (2.5, 4), which gives
            // max(1.5, 0).
            if (k >= 3 && k <= 5 && j >= 3 && j <= 5) {
                EXPECT_NEAR(std::max(std::fabs(cell.origin.x - 4.0f), std::fabs(cell.origin.y - 4.0f)), 1.5f, 1e-3f)
                    << k << ", " << j << ": over the hole, on its rim";
            }
            EXPECT_TRUE(SamePoint(cell.direction, {0, 0, 1}));
        }
    // Nine cells have moved sideways to the rim, so the area need not be exactly 64; a tenth of it
    // is allowed either way.
    EXPECT_NEAR(patch.GetArea(), 64.0f, 6.4f);
}

TEST(PatchGrid, AManagerWithoutScanChangesNoCurveGridOrLandmark)
{
    CurveScan scan;
    CurveManager withScan(&scan);
    CurveManager without(nullptr);
    const std::vector<int32_t> ids = SquarePatchLandmarks(without, 5, 3, 8.0f);
    Patch patch;
    ASSERT_TRUE(patch.SetMarkInfo(5, 3, ids, without));
    UpdateAndWait(patch, without);
    EXPECT_EQ(patch.GetGrid().GetWidth(), 0);
    std::vector<BezierCurve::ParameterizedPoint> points;
    patch.GetCurve(0).GetParameterizedPoints(points);
    EXPECT_TRUE(points.empty());
    // The number is filled to five characters, and \xB2 is the superscript two in Latin-1. It has
    // to end the literal, since a hex escape takes in any hex digits that follow it.
    EXPECT_EQ(patch.GetAreaText(), "  0.0 cm\xB2") << "the area text is computed all the same";
}

TEST(PatchGrid, AnUnpinnedSidePointSlidesOntoItsSideAndAPinnedOneStays)
{
    CurveScan scan;
    scan.AddMesh(0, PlaneMesh(-5, -5, 15, 15, 0.0f, 8));
    CurveManager manager(&scan);
    std::vector<int32_t> ids = SquarePatchLandmarks(manager, 5, 3, 8.0f);
    // Side AB: positions 0 to 3 of the ordered list are elements 0 to 3 of list 0.
    auto* sliding = dynamic_cast<ScanLandmark*>(manager.GetLandmark(ids[3]));
    auto* pinned = dynamic_cast<ScanLandmark*>(manager.GetLandmark(ids[1]));
    ASSERT_NE(sliding, nullptr);
    // Both landmarks are moved off side AB before the patch gets them, because SetMarkInfo itself
    // does the sliding; nothing else is called before the checks.
    sliding->AssignRay(CurveRay(6.5f, 1.5f, 0.3f));
    sliding->SetCharacteristic(ScanLandmark::Unpinned);
    pinned->AssignRay(CurveRay(2.0f, 0.5f, 0.0f));
    pinned->SetCharacteristic(ScanLandmark::Pinned);
    Patch patch;
    ASSERT_TRUE(patch.SetMarkInfo(5, 3, ids, manager));
    // Landmark ids[3] belongs at 3 / 4 of the side. The pinned point bends the side away from the
    // line y = 0, so the expected place is asked of the curve.
    const Ray3D<float> side = patch.GetCurve(0).Evaluate(0.75f, true);
    EXPECT_TRUE(SamePoint(sliding->origin, side.origin, 1e-3f)) << "on its side at 3 / 4";
    EXPECT_NEAR(sliding->origin.z, 0.0f, 1e-4f) << "and on the surface";
    EXPECT_TRUE(SamePoint(pinned->origin, {2.0f, 0.5f, 0.0f})) << "where the user put it";
    EXPECT_TRUE(SamePoint(patch.GetCurve(0).Evaluate(0.25f, false).origin, {2.0f, 0.5f, 0.0f}, 1e-3f))
        << "the side runs through the pinned point";
}

TEST(PatchGrid, TheAreaTextIsInThePatchsUnitsWithTheSuperscriptTwo)
{
    CurveScan scan;
    CurveManager manager(&scan);
    Patch patch;
    // A side of sqrt(123) gives 123 square millimetres, which is 1.23 square centimetres and is
    // shown with one decimal. The patch starts out in centimetres; the value 2 set below selects
    // millimetres.
    ASSERT_TRUE(patch.SetMarkInfo(3, 3, SquarePatchLandmarks(manager, 3, 3, std::sqrt(123.0f)), manager));
    UpdateAndWait(patch, manager);
    EXPECT_NEAR(patch.GetArea(), 123.0f, 1e-2f);
    EXPECT_EQ(patch.GetAreaText(), "  1.2 cm\xB2");
    patch.SetModified(false);
    patch.SetPreferredLengthUnits(2);
    EXPECT_FALSE(patch.IsModified()) << "units mark nothing modified";
    UpdateAndWait(patch, manager);
    EXPECT_EQ(patch.GetAreaText(), "123.0 mm\xB2");
}

TEST(PatchGrid, ThePatchsArrowFloatsAboveItsHighestControlPoint)
{
    CurveScan scan;
    CurveManager manager(&scan);
    Patch empty;
    empty.ComputeArrowQuad(manager);
    for (const Point3D<float>& corner : empty.GetArrowCorners())
        EXPECT_TRUE(SamePoint(corner, {0, 0, 0})) << "no control points, zero corners";
    Patch patch;
    ASSERT_TRUE(patch.SetMarkInfo(5, 3, SquarePatchLandmarks(manager, 5, 3, 8.0f), manager));
    patch.ComputeArrowQuad(manager);
    const Patch::Corners corners = patch.GetArrowCorners();
    const float lift = 4.0f * manager.GetLandmarkSize();
    // e1 from side DC towards AB (-y), e2 from AD towards BC (+x); the side is the mean of the two diagonals and
    // the two middle lines.
    const float f = (2.0f * 8.0f * std::sqrt(2.0f) + 16.0f) / 8.0f;
    // The mean of the four lengths, twice 8 sqrt(2) and twice 8, is about 9.66, and f is half of
    // it, about 4.83. Corner 0 thus lies near (-0.83, -0.83), a little outside the patch, and the
    // quad has its centre at (4, 4).
    EXPECT_TRUE(SamePoint(corners[0], {4 - f, 4 - f, lift}, 1e-3f));
    EXPECT_TRUE(SamePoint(corners[1], {4 - f, 4 + f, lift}, 1e-3f));
    EXPECT_TRUE(SamePoint(corners[2], {4 + f, 4 + f, lift}, 1e-3f));
    EXPECT_TRUE(SamePoint(corners[3], {4 + f, 4 - f, lift}, 1e-3f));
}

// ---- Creation and editing ----

TEST(PatchEditing, APatchAroundALandmarkIsASquareAboveItWithUnpinnedInnerSidePoints)
{
    CurveScan scan;
    CurveManager manager(&scan);
    const float size = manager.GetLandmarkSize();
    const int32_t centre = manager.Add(CurveRay(10, 20, 30), 3);
    Patch patch;
    patch.CreateAroundLandmark(centre, manager, &scan);
    int n = 0, m = 0;
    std::vector<int32_t> ids;
    patch.GetMarkInfo(n, m, ids);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(m, 3);
    ASSERT_EQ(ids.size(), 17u);
    // The given landmark itself becomes the centre, at position 4(n - 1) = 16; no new one is made
    // for it.
    EXPECT_EQ(ids[16], centre);
    // e1 = (0, -1, 0), e2 = (1, 0, 0): corner 0 = W + s e2 - s e1 with s three landmark sizes.
    const float s = 3.0f * size;
    // The square floats three quarters of a landmark size above the centre. For corner 0 the
    // formula gives (s, 0, 0) - (0, -s, 0) = (s, s, 0).
    const Point3D<float> w(10, 20, 30 + 0.75f * size);
    const Point3D<float> expected[4] = {w + Point3D<float>(s, s, 0), w + Point3D<float>(s, -s, 0),
                                        w + Point3D<float>(-s, -s, 0), w + Point3D<float>(-s, s, 0)};
    for (int i = 0; i < 4; ++i) {
        const auto* corner = dynamic_cast<const ScanLandmark*>(manager.GetLandmark(ids[size_t(i * 4)]));
        ASSERT_NE(corner, nullptr);
        EXPECT_TRUE(SamePoint(corner->origin, expected[i], 1e-3f)) << "corner " << i;
        EXPECT_FALSE(corner->IsUnpinned());
        EXPECT_EQ(corner->GetSurfaceID(), 3);
    }
    // Seventeen landmarks less the four corners and the centre leave 12, three inner marks on each
    // side.
    int unpinned = 0;
    for (int32_t id : ids)
        unpinned += dynamic_cast<const ScanLandmark*>(manager.GetLandmark(id))->IsUnpinned() ? 1 : 0;
    EXPECT_EQ(unpinned, 12);
    EXPECT_TRUE(patch.IsValid());

    Patch none;
    none.CreateAroundLandmark(manager.AddPlain(CurveRay(0, 0, 0)), manager, &scan);
    EXPECT_EQ(none.GetNumberOfMarksPerSide(), 0) << "a centre that is no ScanLandmark";
}

TEST(PatchEditing, TheFrameOfADirectionOppositeToZOrOfNoneIsNeverEmpty)
{
    struct Case {
        Vector3D<float> normal;
        Vector3D<float> e1;
    };
    for (const Case& c : {Case{{0, 0, 1}, {0, -1, 0}}, Case{{0, 0, -1}, {0, 1, 0}}, Case{{0, 0, 0}, {0, -1, 0}}}) {
        Vector3D<float> normal = c.normal, e1, e2;
        Patch::MakeFrame(normal, e1, e2);
        EXPECT_TRUE(SamePoint(e1, c.e1)) << c.normal.z;
        EXPECT_NEAR(e2.Length(), 1.0f, 1e-5f) << c.normal.z;
        EXPECT_NEAR(e1.Dot(e2), 0.0f, 1e-5f);
    }
}

TEST(PatchEditing, ReplaceLandmarkPutsTheNewIdEverywhereAndAnnouncesOnce)
{
    CurveManager manager(nullptr);
    Patch patch;
    ASSERT_TRUE(patch.SetMarkInfo(5, 3, PatchIds(1, 17), manager));
    PatchListener listener;
    // The listener is set after SetMarkInfo, so its counts start without the 17 landmarks of the
    // setup.
    patch.SetListener(&listener);
    const Patch::Lists before = patch.GetControlPointLists();
    EXPECT_FALSE(patch.ReplaceLandmark(7, 7, manager));
    EXPECT_FALSE(patch.ReplaceLandmark(-1, 7, manager));
    EXPECT_EQ(patch.GetControlPointLists(), before);
    EXPECT_EQ(listener.removed, 0);
    // The call succeeds even so and announces the old id as removed, but nothing as added, since
    // 100 was put nowhere.
    EXPECT_TRUE(patch.ReplaceLandmark(99, 100, manager)) << "an id the patch does not use";
    EXPECT_EQ(listener.removed, 1);
    EXPECT_EQ(listener.added, 0);
    ASSERT_TRUE(patch.ReplaceLandmark(5, 50, manager)) << "corner B, in lists 0 and 1";
    EXPECT_EQ(listener.added, 1);
    const Patch::Lists lists = patch.GetControlPointLists();
    EXPECT_EQ(lists[0].back(), 50);
    EXPECT_EQ(lists[1].front(), 50);
}

TEST(PatchEditing, FlipAndRotateTurnTheCornersAndUndoThemselves)
{
    CurveScan scan;
    CurveManager manager(&scan);
    Patch patch;
    patch.CreateAroundLandmark(manager.Add(CurveRay(0, 0, 0)), manager, &scan);
    patch.ComputeArrowQuad(manager);
    int n = 0, m = 0;
    std::vector<int32_t> ids;
    patch.GetMarkInfo(n, m, ids);
    const int32_t a = ids[0], b = ids[4], c = ids[8], d = ids[12];
    auto corners = [&](Patch& p) {
        std::vector<int32_t> o;
        int pn = 0, pm = 0;
        p.GetMarkInfo(pn, pm, o);
        return std::vector<int32_t>{o[0], o[4], o[8], o[12]};
    };
    // Lists, arrow and curve are noted before the copies are made. The copies carry them along:
    // nothing below computes an arrow or a curve for them, yet both are compared.
    const Patch::Lists lists = patch.GetControlPointLists();
    const Patch::Corners arrow = patch.GetArrowCorners();
    std::vector<BezierCurve::ParameterizedPoint> curve0;
    patch.GetCurve(0).GetParameterizedPoints(curve0);

    Patch flipped(patch);
    flipped.Flip();
    // A and B change places, and so do D and C. The arrow's corners move with their landmarks, so
    // corner 0 is now where corner 1 was.
    EXPECT_EQ(corners(flipped), (std::vector<int32_t>{b, a, d, c}));
    EXPECT_TRUE(flipped.IsSame(patch));
    EXPECT_TRUE(SamePoint(flipped.GetArrowCorners()[0], arrow[1]));
    flipped.Flip();
    EXPECT_EQ(flipped.GetControlPointLists(), lists);
    EXPECT_TRUE(SamePoint(flipped.GetArrowCorners()[2], arrow[2]));
    std::vector<BezierCurve::ParameterizedPoint> back;
    // Equal lists would not show that the curves were turned back too. Point 1 lies next to the
    // start and would sit at the other end if the curve had stayed reversed.
    flipped.GetCurve(0).GetParameterizedPoints(back);
    ASSERT_EQ(back.size(), curve0.size());
    EXPECT_TRUE(SamePoint(back[1].second.origin, curve0[1].second.origin));

    Patch turned(patch);
    turned.Rotate(true);
    // Rotate(true) moves each corner one place on, so D comes first and the old side AD, read
    // backwards, becomes list 0. Rotate(false) goes the other way: it undoes this, and once more
    // brings B to the front.
    EXPECT_EQ(corners(turned), (std::vector<int32_t>{d, a, b, c}));
    EXPECT_EQ(turned.GetControlPointLists()[0].front(), d) << "list 0 runs from D to A";
    EXPECT_EQ(turned.GetControlPointLists()[0].back(), a);
    turned.Rotate(false);
    EXPECT_EQ(turned.GetControlPointLists(), lists);
    turned.GetCurve(0).GetParameterizedPoints(back);
    EXPECT_TRUE(SamePoint(back[1].second.origin, curve0[1].second.origin));
    turned.Rotate(false);
    EXPECT_EQ(corners(turned), (std::vector<int32_t>{b, c, d, a}));
}
