/*
 * Exercises cropping of a volume by six voxel bounds that are kept as selections in a workflow
 * context. The fixture attaches the cropping behaviour and a slicing avatar to one context and
 * gives that context to a window. Mouse positions then pass through a fixed orthographic view to
 * picking, which reports the face near the mouse, and to dragging, which moves the bound of the
 * hovered face. Results are read back from the selection sets, the pick results or the list of
 * calls heard.
 */
#include "GL/ViewingState.h"
#include "Medical/Viewing/CroppingBehavior.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarin;
using Medical::CroppingBehavior;
using Tools::Box3D;
using Tools::Point3D;

namespace {

namespace Crop = ::SelectionSet_CroppingBehavior;

// 200 x 200 pixels, one world unit a pixel, looking down -Z: window x = world x + 50, window y = world y + 50
// (so a mouse y, counted downwards, is 150 - world y). The near plane lies at z = 1000.
class CropOrthoView : public GL::ViewingMatrices {
public:
    CropOrthoView()
    {
        // The arrays are column by column, as OpenGL keeps them, so the translation stands in
        // elements 12 to 14. For world x = 35 the projection gives 35 * 0.01 - 0.5 = -0.15, and
        // the viewport turns that into (-0.15 + 1) * 100 = 85, which is 35 + 50.
        const int32_t viewport[4] = {0, 0, 200, 200};
        std::copy(std::begin(viewport), std::end(viewport), m_viewport);
        const double left = -50, right = 150, bottom = -50, top = 150, nearZ = -1000, farZ = 1000;
        const double projection[16] = {2 / (right - left), 0, 0, 0, 0, 2 / (top - bottom), 0, 0,
                                       0, 0, -2 / (farZ - nearZ), 0,
                                       -(right + left) / (right - left), -(top + bottom) / (top - bottom),
                                       -(farZ + nearZ) / (farZ - nearZ), 1};
        std::copy(std::begin(projection), std::end(projection), m_projectionArray);
        // Every fifth element lies on the diagonal, so the modelview is the identity and eye space
        // equals world space.
        for (int i = 0; i < 16; ++i)
            m_modelviewArray[i] = i % 5 == 0 ? 1.0 : 0.0;
    }
};

// A cropping behaviour that picks and drags under the view above and records the planes its input reaches.
class TestCropping : public CroppingBehavior {
public:
    // Writes the rendering parameter of one plane directly. The pick tolerance grows with it, as
    // the pick test shows.
    void SetDetailLevel(int32_t plane, float level) { m_renderingParams[size_t(plane)].detailLevel = level; }
    std::vector<std::string> heard;
    bool recordInput = false;

    // While input is recorded the move stops here, so no bound changes. Otherwise the real drag
    // code runs.
    void OnMouseMove(const UI::MouseEvent& event, bool& handled, int32_t plane) override
    {
        if (recordInput)
            heard.push_back("move " + std::to_string(plane));
        else
            CroppingBehavior::OnMouseMove(event, handled, plane);
    }
    // Unlike a move, a start is passed on even while recording, so the returned value is still the
    // real decision on the event's flags.
    bool OnStartDrag(const UI::MouseEvent& event, bool& redraw, int32_t plane) override
    {
        if (recordInput)
            heard.push_back("start " + std::to_string(plane));
        return CroppingBehavior::OnStartDrag(event, redraw, plane);
    }
    // Recorded whether or not recordInput is set, and not passed on to the base class.
    void OnEndDrag(const UI::MouseEvent&, bool&, int32_t plane) override
    {
        heard.push_back("end " + std::to_string(plane));
    }
    // The note tells whether a GL window arrived. The real pick runs in either case, so results
    // are filled as usual.
    void Pick(UI::IGLWindow* window, int32_t plane, const Tools::Vector2D<int>& position,
              UI::PickResults& results) override
    {
        if (recordInput)
            heard.push_back("pick " + std::to_string(plane) + (window != nullptr ? " gl" : " none"));
        CroppingBehavior::Pick(window, plane, position, results);
    }

protected:
    // Supplies the fixed view in place of one read from a window, so the tests need no GL state.
    void ReadViewingState(GL::ViewingState& viewing) override
    {
        viewing.SetFrom(CropOrthoView(), Math::Matrix4x4<double>(nullptr));
    }
};

// A slicing avatar whose frame the test sets; it cuts no volume.
class CropAvatar : public Medical::ISlicingAvatarBehavior {
public:
    // Volume size and region therefore reach the cropping code only through SetVolumeDimensions
    // and the window.
    GL::ISlicing3D* GetActiveVolume() override { return nullptr; }
    bool OnGetInternal(Tools::Frame3D<float>& f, Point3D<float>& s) override
    {
        f = frame;
        s = Point3D<float>(1, 1, 1);
        return true;
    }
    Tools::Frame3D<float> frame;
};

// The product's multi-volume avatar stands under its own id.
class MultiCropAvatar : public CropAvatar {
public:
    Type::BaseID& GetClassID(Type::BaseID& out) override
    {
        out = ClassID_MultiSlicingBehavior();
        return out;
    }
};

// Offers a region the test can change and remembers the behaviours added to it, without owning
// them.
class CropWindow : public UI::IGLWindow {
public:
    void GetRegion(Box3D<float>& box) override { box = region; }
    void AddBehavior(UI::IWindowBehavior* behavior) override { added.push_back(behavior); }
    Box3D<float> region{0, 0, 0, 100, 80, 60};
    std::vector<UI::IWindowBehavior*> added;
};

// The order carries meaning: index / 2 is the axis and an odd index is the maximum, so f | 1 is
// the maximum of the axis of f. The same index is the item of CropLine that stands for the face.
const Type::SelectionSet kFaces[6] = {Crop::CropXMin(), Crop::CropXMax(), Crop::CropYMin(),
                                      Crop::CropYMax(), Crop::CropZMin(), Crop::CropZMax()};

struct Range {
    int low, high;
    bool operator==(const Range&) const = default;
};

// A region of 100 x 80 x 60 units over 101 x 81 x 61 voxels, so that one index is one unit, and an avatar at
// (50, 40, 30) in the window's workflow.
class Cropping : public testing::Test {
protected:
    // The cropping behaviour is attached before the dimensions are set, because the bounds are
    // stored in the context that owns it. After this they span 0 to 100, 0 to 80 and 0 to 60.
    void SetUp() override
    {
        ASSERT_TRUE(context.AttachBehavior(&crop).IsTrue());
        avatar.frame.origin = Point3D<float>(50, 40, 30);
        ASSERT_TRUE(context.AttachBehavior(&avatar).IsTrue());
        window.SetWorkflow(&context);
        crop.SetVolumeDimensions(101, 81, 61);
    }
    // Lists the bounds in the order of kFaces. A set without a selection shows as -1.
    std::vector<int> Bounds()
    {
        std::vector<int> values;
        for (const Type::SelectionSet& set : kFaces)
            values.push_back(context.GetSelection(set));
        return values;
    }
    Range RangeOf(const Type::SelectionSet& set)
    {
        Range r{-7, -7};
        context.GetSelectionSetRange(set, r.low, r.high).IsTrue();
        return r;
    }
    // Expects six values in the order of kFaces, minimum before maximum on each axis. {20, 80, 10,
    // 70, 0, 60} crops X to 20..80 and Y to 10..70 and leaves Z whole.
    void SetBounds(std::vector<int> values)
    {
        for (int f = 0; f < 6; ++f)
            context.Select(kFaces[f], values[size_t(f)], true).IsTrue();
    }
    // A mouse at a world point of the XY view, as window pixels with y downwards.
    static Tools::Vector2D<int> MouseAt(float x, float y) { return {int(x + 50), int(150 - y)}; }
    // World (35, 40) becomes the mouse position (85, 110), since y is counted downwards.
    UI::MouseEvent Event(float x, float y, int32_t flags = UI::kLeftButtonFlag)
    {
        UI::MouseEvent event;
        event.window = &window;
        event.flags = flags;
        event.position = MouseAt(x, y);
        return event;
    }
    // The hovered face dragged to the world point; whether the move was handled.
    bool DragFace(int face, float x, float y, int32_t flags = UI::kLeftButtonFlag)
    {
        // The hover has to be set first: a drag takes its face from the hovered item of CropLine,
        // not from where the mouse is.
        context.SelectHover(Crop::CropLine(), face).IsTrue();
        bool handled = false;
        crop.GetSliceBehavior(0).OnMouseMove(Event(x, y, flags), handled);
        return handled;
    }

    Workflow::SelectionContext context;
    TestCropping crop;
    CropAvatar avatar;
    CropWindow window;
};

}  // namespace

TEST_F(Cropping, VolumeDimensionsSetRangesAndRepairOnlyBoundsThatNoLongerFit)
{
    Workflow::SelectionContext fresh;
    CroppingBehavior other;
    ASSERT_TRUE(fresh.AttachBehavior(&other).IsTrue());
    other.SetVolumeDimensions(100, 80, 60);
    // An axis of n voxels has the indices 0 to n - 1, and both of its sets share that range. For a
    // minimum set such as f = 2, f | 1 is 3 and the upper end is 79.
    const int expected[6] = {0, 99, 0, 79, 0, 59};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(fresh.GetSelection(kFaces[f]), expected[f]) << f;
        Range r{-7, -7};
        fresh.GetSelectionSetRange(kFaces[f], r.low, r.high).IsTrue();
        EXPECT_EQ(r, (Range{0, expected[f | 1]})) << f;
    }

    // Growing keeps the user's bounds; shrinking keeps a minimum that fits and moves the maximum to the end.
    fresh.Select(Crop::CropXMin(), 10, true).IsTrue();
    fresh.Select(Crop::CropXMax(), 90, true).IsTrue();
    other.SetVolumeDimensions(120, 80, 60);
    EXPECT_EQ(fresh.GetSelection(Crop::CropXMin()), 10);
    EXPECT_EQ(fresh.GetSelection(Crop::CropXMax()), 90);
    // The last index is now 49, so the minimum of 10 still fits while the maximum of 90 does not
    // and becomes 49.
    other.SetVolumeDimensions(50, 80, 60);
    EXPECT_EQ(fresh.GetSelection(Crop::CropXMin()), 10);
    EXPECT_EQ(fresh.GetSelection(Crop::CropXMax()), 49);
    fresh.Select(Crop::CropXMin(), 40, true).IsTrue();
    // With a last index of 19 neither 40 nor 49 fits. The minimum returns to 0 and the maximum
    // goes to 19.
    other.SetVolumeDimensions(20, 80, 60);
    EXPECT_EQ(fresh.GetSelection(Crop::CropXMin()), 0);
    EXPECT_EQ(fresh.GetSelection(Crop::CropXMax()), 19);

    // One voxel along X: no X bounds, the range [0, 0], and no crop box.
    other.SetVolumeDimensions(1, 80, 60);
    EXPECT_EQ(fresh.GetSelection(Crop::CropXMin()), -1);
    EXPECT_EQ(fresh.GetSelection(Crop::CropXMax()), -1);
    Range r{-7, -7};
    fresh.GetSelectionSetRange(Crop::CropXMin(), r.low, r.high).IsTrue();
    EXPECT_EQ(r, (Range{0, 0}));
    // The box starts with other values to show that a failed call resets it when the behaviour has
    // an owner.
    Box3D<float> box(1, 2, 3, 4, 5, 6);
    EXPECT_FALSE(other.GetCropBox(Box3D<float>(0, 0, 0, 10, 20, 30), box));
    EXPECT_EQ(box, Box3D<float>());
    EXPECT_EQ(fresh.GetSelection(Crop::CropYMax()), 79);
}

TEST_F(Cropping, TheCropBoxMapsIndicesOntoTheRegionWithoutReordering)
{
    Workflow::SelectionContext fresh;
    CroppingBehavior other;
    ASSERT_TRUE(fresh.AttachBehavior(&other).IsTrue());
    other.SetVolumeDimensions(100, 80, 60);
    fresh.Select(Crop::CropYMin(), 10, true).IsTrue();
    fresh.Select(Crop::CropYMax(), 69, true).IsTrue();
    Box3D<float> box;
    ASSERT_TRUE(other.GetCropBox(Box3D<float>(0, 0, 0, 10, 20, 30), box));
    EXPECT_FLOAT_EQ(box.position.x, 0.0f);
    // An index maps to index / (n - 1) of the region's size. Index 10 of 80 voxels over 20 units
    // lies at 10 * 20 / 79 = 200 / 79, and the size is (69 - 10) * 20 / 79 = 1180 / 79.
    EXPECT_FLOAT_EQ(box.position.y, 200.0f / 79.0f);
    EXPECT_FLOAT_EQ(box.position.z, 0.0f);
    EXPECT_FLOAT_EQ(box.size.x, 10.0f);
    EXPECT_NEAR(box.size.y, 1180.0f / 79.0f, 1e-5f);
    EXPECT_FLOAT_EQ(box.size.z, 30.0f);

    // Crossed bounds are passed through as they are. With 99 units over 100 voxels one index is
    // one unit, so the box starts at 5 + 60 = 65 and its size is 30 - 60 = -30.
    fresh.Select(Crop::CropXMin(), 60, true).IsTrue();
    fresh.Select(Crop::CropXMax(), 30, true).IsTrue();
    ASSERT_TRUE(other.GetCropBox(Box3D<float>(5, 0, 0, 99, 20, 30), box));
    EXPECT_FLOAT_EQ(box.position.x, 65.0f);
    EXPECT_FLOAT_EQ(box.size.x, -30.0f);

    // Without an owner nothing is read and the box stays as it was.
    CroppingBehavior alone;
    box = Box3D<float>(1, 2, 3, 4, 5, 6);
    EXPECT_FALSE(alone.GetCropBox(Box3D<float>(0, 0, 0, 10, 20, 30), box));
    EXPECT_EQ(box, Box3D<float>(1, 2, 3, 4, 5, 6));
    // Setting dimensions without an owner must be harmless too, and initialising then reports
    // failure.
    alone.SetVolumeDimensions(10, 10, 10);
    EXPECT_FALSE(alone.Initialize());
}

TEST_F(Cropping, SetsHandleScaleAndSelectionStateOfTheCropSets)
{
    struct Case {
        float value, stored;
    };
    // Scales beyond the limits are stored as the nearest limit, so 5 becomes 2 and -3 becomes -1,
    // while 0.5 and 2 are kept.
    for (const Case c : {Case{5, 2}, Case{-3, -1}, Case{0.5f, 0.5f}, Case{2, 2}}) {
        crop.SetHandleScale(c.value);
        EXPECT_FLOAT_EQ(crop.GetHandleScale(), c.stored) << c.value;
    }

    std::set<Type::BaseID> ids;
    CroppingBehavior::AppendCropItems(ids);
    // The seven are the six face sets and CropLine.
    EXPECT_EQ(ids.size(), 7u);
    EXPECT_EQ(ids.count(Crop::CropLine()), 1u);

    bool selected = false;
    // The return value says whether the set is one of the cropping sets, and the output says
    // whether the item is selected. With 101 voxels the X maximum stands at 100.
    EXPECT_TRUE(crop.GetSelectionState(Crop::CropXMax(), 100, selected, 0));
    EXPECT_TRUE(selected);
    // An id built separately under the same name still counts as the crop set. Index 99 is not the
    // selected one, so only the output turns false.
    EXPECT_TRUE(crop.GetSelectionState(Type::BaseID("SelectionSet_CroppingBehavior::CropXMax", "elsewhere", 3), 99,
                                       selected, 0));
    EXPECT_FALSE(selected);
    // For a foreign set the call answers false and must leave the output alone, hence the value of
    // true beforehand.
    selected = true;
    EXPECT_FALSE(crop.GetSelectionState(SelectionSet_ISlicingAvatarBehavior::XYSlicePlane(), 0, selected, 0));
    EXPECT_TRUE(selected);
    CroppingBehavior alone;
    EXPECT_FALSE(alone.GetSelectionState(Crop::CropXMin(), 0, selected, 0));
}

TEST_F(Cropping, FindsTheSlicingAvatarOfTheWindowsWorkflow)
{
    EXPECT_EQ(crop.GetSlicingAvatar(&window), &avatar);
    EXPECT_EQ(crop.GetSlicingAvatar(nullptr), nullptr);
    CropWindow unattached;
    EXPECT_EQ(crop.GetSlicingAvatar(&unattached), nullptr);

    // The second workflow holds only the avatar with the other class id, so finding it proves that
    // this id is looked up as well.
    Workflow::SelectionContext product;
    MultiCropAvatar multi;
    ASSERT_TRUE(product.AttachBehavior(&multi).IsTrue());
    CropWindow productWindow;
    productWindow.SetWorkflow(&product);
    EXPECT_EQ(crop.GetSlicingAvatar(&productWindow), &multi);

    // Planes run from 0 to 2. Plane 3 and a null window are refused, and the window must end up
    // with just the one behaviour of plane 2.
    EXPECT_TRUE(crop.AttachToSliceWindow(&window, 2));
    EXPECT_FALSE(crop.AttachToSliceWindow(&window, 3));
    EXPECT_FALSE(crop.AttachToSliceWindow(nullptr, 0));
    ASSERT_EQ(window.added.size(), 1u);
    EXPECT_EQ(window.added[0], &crop.GetSliceBehavior(2));
}

// The view has one pixel per world unit, so the distances noted in the cases are both units and
// pixels. The tolerance is 5 pixels times the detail level: a mouse 6 away misses at level 1 and
// hits at level 2. Of two faces equally near, the lower index wins.
TEST_F(Cropping, APickChoosesTheNearestCropLineWithinFivePixels)
{
    SetBounds({20, 80, 10, 70, 0, 60});
    struct Case {
        float x, y, z;  // the mouse in world x and y, the avatar's z
        float detail;
        int face;       // -1: no hit
    };
    const Case cases[] = {
        {23, 66, 30, 1, 0},   // 3 from XMin, 4 from YMax
        {23, 67, 30, 1, 0},   // 3 from both: the lower face
        {83, 13, 30, 1, 1},   // 3 from XMax and YMin
        {77, 12, 30, 1, 2},   // 3 from XMax, 2 from YMin
        {26, 64, 30, 1, -1},  // 6 from XMin and YMax
        {26, 64, 30, 2, 0},   // ten pixels' tolerance at detail level 2
        {50, 40, 58, 1, 5},   // the slice lies 2 from the ZMax face
        {50, 40, 30, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        crop.SetDetailLevel(0, c.detail);
        // The slice's height decides the distance to the Z faces, which are parallel to this
        // view's plane. At z = 58 the ZMax face at 60 is 2 away, and at 30 both Z faces are out of
        // reach.
        avatar.frame.origin.z = c.z;
        UI::PickResults results;
        crop.Pick(&window, 0, MouseAt(c.x, c.y), results);
        // The set is registered with the results whether or not a face is hit, so this is checked
        // before the misses leave the loop.
        EXPECT_EQ(results.GetSelectionSets(0).count(Crop::CropLine()), 1u);
        EXPECT_EQ(results.GetSelectionSets(3).count(Crop::CropLine()), 1u);
        if (c.face == -1) {
            EXPECT_TRUE(results.GetHits().empty());
            continue;
        }
        ASSERT_EQ(results.GetHits().size(), 1u);
        const UI::PickInfo& hit = results.GetHits()[0];
        ASSERT_EQ(hit.selection.size(), 1u);
        EXPECT_EQ(hit.selection[0].GetSet(), Crop::CropLine());
        EXPECT_EQ(hit.selection[0].GetItem(), c.face);
        EXPECT_EQ(hit.selection[0].GetMode(), 9);
        EXPECT_EQ(hit.eventMask, 13);
        EXPECT_EQ(hit.group, 0);
        EXPECT_EQ(hit.subgroup, 1);
        EXPECT_EQ(hit.behavior, &crop.GetSliceBehavior(0));
        // The hit point lies on the slice under the mouse, not on the face that was found.
        EXPECT_NEAR(hit.point.x, c.x, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.z, 1e-3f);
        // Distance is measured from the near plane at z = 1000, so a slice at z = 30 gives 970.
        EXPECT_NEAR(hit.distance, 1000.0f - c.z, 1e-2f);
    }
}

TEST_F(Cropping, APickFindsNothingWithoutWorkflowAvatarVolumeOrRegion)
{
    SetBounds({20, 80, 10, 70, 0, 60});
    auto hits = [&](UI::IGLWindow* target) {
        UI::PickResults results;
        crop.Pick(target, 0, MouseAt(20, 40), results);
        EXPECT_EQ(results.GetSelectionSets(1).count(Crop::CropLine()), 1u);
        return results.GetHits().size();
    };
    // The mouse stands exactly on the XMin line. This hit is the control that gives the zeros
    // below their meaning.
    EXPECT_EQ(hits(&window), 1u);
    EXPECT_EQ(hits(nullptr), 0u);
    CropWindow unattached;
    EXPECT_EQ(hits(&unattached), 0u);
    // A region flat along Y.
    window.region = Box3D<float>(0, 0, 0, 100, 0, 60);
    EXPECT_EQ(hits(&window), 0u);
    window.region = Box3D<float>(0, 0, 0, 100, 80, 60);
    // A single voxel along Y removes the Y bounds, so after the dimensions are restored the bounds
    // are set anew before the control is repeated.
    crop.SetVolumeDimensions(101, 1, 61);
    EXPECT_EQ(hits(&window), 0u);
    crop.SetVolumeDimensions(101, 81, 61);
    SetBounds({20, 80, 10, 70, 0, 60});
    EXPECT_EQ(hits(&window), 1u);
    // A workflow without slicing avatar.
    Workflow::SelectionContext bare;
    CropWindow elsewhere;
    elsewhere.SetWorkflow(&bare);
    EXPECT_EQ(hits(&elsewhere), 0u);
}

// A minimum stays at least one below its maximum and a maximum at least one above its minimum.
// Dragging XMax to 10 with XMin at 20 gives 21, and dragging XMin to 140 with XMax at 80 gives 79.
// Within that limit the voxel is the one under the mouse, clamped to the volume.
TEST_F(Cropping, DraggingAFaceSelectsTheVoxelUnderTheMouseKeepingOneIntervalToItsOpposite)
{
    struct Case {
        int face;
        float x, y;
        std::vector<int> bounds;
    };
    const Case cases[] = {
        {0, 35, 40, {35, 80, 10, 70, 0, 60}},
        {1, 10, 40, {20, 21, 10, 70, 0, 60}},   // below XMin
        {0, 140, 40, {79, 80, 10, 70, 0, 60}},  // past the far end
        {2, 50, -30, {20, 80, 0, 70, 0, 60}},   // below the region
        {3, 50, 50, {20, 80, 10, 50, 0, 60}},
        {4, 50, 40, {20, 80, 10, 70, 30, 60}},  // parallel to the slice: the voxel of the slice, z = 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " " << c.x);
        // The bounds are reset for each case because the previous drag has moved one of them.
        SetBounds({20, 80, 10, 70, 0, 60});
        EXPECT_TRUE(DragFace(c.face, c.x, c.y));
        EXPECT_EQ(Bounds(), c.bounds);
    }
}

TEST_F(Cropping, ADragClampsIntoTheRangeWhenTheOppositeBoundIsUnselected)
{
    SetBounds({20, 80, 10, 70, 0, 60});
    // With no opposite bound to stay clear of, only the range 0 to 100 limits the drag. That is
    // why 180 ends at 100 here and not one voxel earlier.
    context.UnSelectAll(Crop::CropXMax(), true, true).IsTrue();
    DragFace(0, 35, 40);
    EXPECT_EQ(context.GetSelection(Crop::CropXMin()), 35);
    DragFace(0, 180, 40);
    EXPECT_EQ(context.GetSelection(Crop::CropXMin()), 100);
    // The roles are swapped so that the lower end is covered too: with no XMin, dragging XMax to
    // -20 gives 0.
    context.UnSelectAll(Crop::CropXMin(), true, true).IsTrue();
    context.Select(Crop::CropXMax(), 80, true).IsTrue();
    DragFace(1, -20, 40);
    EXPECT_EQ(context.GetSelection(Crop::CropXMax()), 0);
}

// A drag needs at least one mouse button and no key flag, and which button it is does not matter.
// Moves and drag starts must agree on this.
TEST_F(Cropping, MovesWithAKeyOrWithoutAButtonAreNotDrags)
{
    SetBounds({20, 80, 10, 70, 0, 60});
    struct Case {
        int32_t flags;
        bool drags;
    };
    const Case cases[] = {{UI::kLeftButtonFlag, true},
                          {UI::kMiddleButtonFlag | UI::kRightButtonFlag, true},
                          {UI::kLeftButtonFlag | UI::kControlFlag, false},
                          {UI::kRightButtonFlag | UI::kShiftFlag, false},
                          {UI::kLeftButtonFlag | 0x08, false},
                          {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SetBounds({20, 80, 10, 70, 0, 60});
        EXPECT_EQ(DragFace(0, 30, 40, c.flags), c.drags);
        // A refused move leaves XMin at 20, while an accepted one takes it to the mouse at 30.
        EXPECT_EQ(context.GetSelection(Crop::CropXMin()), c.drags ? 30 : 20);
        bool redraw = false;
        EXPECT_EQ(crop.OnStartDrag(Event(30, 40, c.flags), redraw, 0), c.drags);
    }
}

TEST_F(Cropping, ADragChangesNothingWithoutAHoveredFaceAvatarOrRegion)
{
    SetBounds({20, 80, 10, 70, 0, 60});
    const std::vector<int> before = Bounds();
    GL::ViewingState viewing;
    viewing.SetFrom(CropOrthoView(), Math::Matrix4x4<double>(nullptr));
    // Drag takes window coordinates with y upwards, so world (30, 40) is (80, 90) here, whereas a
    // mouse event would carry y = 110.
    const Tools::Vector2D<float> at(50 + 30, 50 + 40);
    context.SelectHover(Crop::CropLine(), 0).IsTrue();
    // The calls down to the check each lack one thing: the avatar, a width along X, a valid face
    // (6 is past the last index, 5) and finally any hover at all.
    crop.Drag(window.region, 0, at, viewing, nullptr);
    crop.Drag(Box3D<float>(0, 0, 0, 0, 80, 60), 0, at, viewing, &avatar);
    context.SelectHover(Crop::CropLine(), 6).IsTrue();
    crop.Drag(window.region, 0, at, viewing, &avatar);
    context.UnSelectAllHover(Crop::CropLine()).IsTrue();
    crop.Drag(window.region, 0, at, viewing, &avatar);
    EXPECT_EQ(Bounds(), before);
    // A view looking along the XY plane's slice never meets it.
    context.SelectHover(Crop::CropLine(), 0).IsTrue();
    crop.Drag(window.region, 1, at, viewing, &avatar);
    EXPECT_EQ(Bounds(), before);
    // The same arguments with plane 0 do move XMin, so the calls before were stopped by what they
    // lacked and not by the position.
    crop.Drag(window.region, 0, at, viewing, &avatar);
    EXPECT_EQ(context.GetSelection(Crop::CropXMin()), 30);
}

TEST_F(Cropping, SliceBehavioursForwardTheirPlaneAndIgnoreEverythingUntilBound)
{
    // Recording keeps the forwarded move from dragging, so only the plane numbers matter here.
    crop.recordInput = true;
    UI::MouseEvent event = Event(30, 40);
    bool flag = false;
    UI::PickResults results;
    crop.GetSliceBehavior(1).OnMouseMove(event, flag);
    // True comes from the real start decision, as the event carries the left button alone.
    EXPECT_TRUE(crop.GetSliceBehavior(2).OnStartDrag(event, flag));
    crop.GetSliceBehavior(0).OnEndDrag(event, flag);
    crop.GetSliceBehavior(2).OnPickScene(&window, {0, 0}, results);
    bool selected = false;
    EXPECT_TRUE(crop.GetSliceBehavior(1).GetSelectionState(Crop::CropYMin(), 0, selected));
    EXPECT_TRUE(selected);
    // A window that is not a GL window reaches the pick as none: the set is registered, nothing is hit.
    UI::IWindow plain;
    plain.SetWorkflow(&context);
    UI::PickResults plainResults;
    crop.GetSliceBehavior(0).OnPickScene(&plain, MouseAt(20, 40), plainResults);
    EXPECT_EQ(plainResults.GetSelectionSets(3).count(Crop::CropLine()), 1u);
    EXPECT_TRUE(plainResults.GetHits().empty());
    // The order of the entries is the order of the calls. Each number is the plane of the slice
    // behaviour that was used, which shows that none of them is mixed up.
    EXPECT_EQ(crop.heard, (std::vector<std::string>{"move 1", "start 2", "end 0", "pick 2 gl", "pick 0 none"}));

    // A slice behaviour that no cropping behaviour has bound must answer false, leave the flag
    // alone and add nothing to the pick results, not even the CropLine set.
    CroppingBehavior::SliceBehavior unbound;
    flag = false;
    EXPECT_FALSE(unbound.OnStartDrag(event, flag));
    EXPECT_FALSE(unbound.GetSelectionState(Crop::CropYMin(), 0, selected));
    unbound.OnMouseMove(event, flag);
    unbound.OnEndDrag(event, flag);
    UI::PickResults none;
    unbound.OnPickScene(&window, {0, 0}, none);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(none.GetSelectionSets(3).empty());
    EXPECT_EQ(unbound.GetCroppingBehavior(), nullptr);
}
