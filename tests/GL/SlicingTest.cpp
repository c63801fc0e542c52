#include "GL/ISliceAvatar3D.h"
#include "GL/ISlicing3D.h"
#include "Workflow/ContextListener.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Tessarin;
using GL::ISliceAvatar3D;
using Tools::Box3D;
using Tools::Frame3D;
using Tools::Point3D;

namespace {

// Sections given as boxes; a missing index answers false.
class BoxSections : public GL::ISlicing3D {
public:
    // The position in the list is the section index, so the tests choose the order in which
    // sections are reported.
    explicit BoxSections(std::vector<Box3D<float>> boxes) : m_boxes(std::move(boxes)) {}
    bool GetDefaultSliceAvatar(Workflow::SelectionContextState&, Point3D<float>&) override { return false; }
    int32_t GetNumberOfSlicingSections(Workflow::SelectionContextState&) override { return int32_t(m_boxes.size()); }
    bool GetSectionBoundingBox(Workflow::SelectionContextState&, int32_t index, Box3D<float>& box) override
    {
        // The negative test comes before the cast: -1 turned into size_t would be a huge number.
        // On a false answer box keeps what the caller had in it.
        if (index < 0 || size_t(index) >= m_boxes.size())
            return false;
        box = m_boxes[size_t(index)];
        return true;
    }

private:
    std::vector<Box3D<float>> m_boxes;
};

// Records what the setters hand on and answers the change flags it is told.
class RecordingAvatar : public ISliceAvatar3D {
public:
    struct Stored {
        std::optional<Point3D<float>> origin, x, y, z, spacing;
    };

    bool UpdateAvatar(Point3D<float>* origin, Point3D<float>* x, Point3D<float>* y, Point3D<float>* z,
                      Point3D<float>* spacing) override
    {
        // Counted before the answer is known, so refused updates are counted too.
        ++updates;
        // The base runs first, whatever accept says. The update passes if both agree, so accept
        // can turn a yes into a no but not the reverse.
        return ISliceAvatar3D::UpdateAvatar(origin, x, y, z, spacing) && accept;
    }
    int32_t OnSetInternal(const Point3D<float>* origin, const Point3D<float>* x, const Point3D<float>* y,
                          const Point3D<float>* z, const Point3D<float>* spacing) override
    {
        // A null pointer becomes an empty optional, which keeps "not given" apart from a given
        // zero vector. The values are copied, so the record does not depend on how long the
        // caller's points live.
        auto keep = [](const Point3D<float>* p) { return p ? std::optional<Point3D<float>>(*p) : std::nullopt; };
        // The whole record is replaced, so a value left out of this call cannot linger from an
        // earlier one.
        stored = Stored{keep(origin), keep(x), keep(y), keep(z), keep(spacing)};
        ++sets;
        // The flags are bits: 1 leads to the point notice, 2 and 4 both lead to the frame notice.
        return changes;
    }
    bool OnGetInternal(Frame3D<float>& frame, Point3D<float>& spacing) override
    {
        // The axes are a permutation of the world axes and the three spacings differ, so a frame
        // that was never filled in would not pass for this one.
        frame = Frame3D<float>(Point3D<float>(1, 2, 3), Point3D<float>(0, 1, 0), Point3D<float>(0, 0, 1),
                               Point3D<float>(1, 0, 0));
        spacing = Point3D<float>(0.5f, 0.25f, 2.0f);
        // Frame and spacing are written even when the answer is false; hasFrame changes the answer
        // alone.
        return hasFrame;
    }

    bool accept = true;
    bool hasFrame = true;
    int32_t changes = 0;
    int updates = 0;
    int sets = 0;
    Stored stored;
};

class AvatarNotices : public Workflow::ContextListener {
public:
    // Names are appended in the order the notices arrive, which is what lets a test check that the
    // point comes before the frame.
    void OnUpdate(int, int, const Type::BaseID& id) override { ids.push_back(id.GetName()); }
    std::vector<std::string> ids;
};

class SliceAvatarTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a listener
        // that is half attached.
        ASSERT_TRUE(avatar.AttachListener(Datum_ISliceAvatar3D::AvatarPoint(), &notices, 0, false).IsTrue());
        ASSERT_TRUE(avatar.AttachListener(Datum_ISliceAvatar3D::AvatarFrame(), &notices, 0, false).IsTrue());
    }

    RecordingAvatar avatar;
    AvatarNotices notices;
};

const std::string kPoint = "Datum_ISliceAvatar3D::AvatarPoint";
const std::string kFrame = "Datum_ISliceAvatar3D::AvatarFrame";

TEST_F(SliceAvatarTest, AnnouncesWhatOnSetInternalReportsPointFirst)
{
    struct Case {
        int32_t flags;
        std::vector<std::string> announced;
    };
    // With 6 both frame bits are set and still one frame notice is expected; 7 adds the point bit,
    // and the point has to come first.
    const Case cases[] = {{0, {}}, {1, {kPoint}}, {2, {kFrame}}, {4, {kFrame}}, {6, {kFrame}}, {7, {kPoint, kFrame}}};
    for (const Case& c : cases) {
        // The avatar and the listener serve the whole loop, so names from the previous case would
        // otherwise count towards this one.
        notices.ids.clear();
        avatar.changes = c.flags;
        // True is expected for flags 0 as well: the answer tells that the update was accepted, not
        // that something changed.
        EXPECT_TRUE(avatar.SetAvatarPoint(Point3D<float>(1, 2, 3))) << c.flags;
        EXPECT_EQ(notices.ids, c.announced) << c.flags;
    }
}

TEST_F(SliceAvatarTest, RefusedUpdateStoresAndAnnouncesNothing)
{
    avatar.accept = false;
    // Flags 7 would announce both notices if OnSetInternal were reached, so the empty list below
    // is a real check.
    avatar.changes = 7;
    EXPECT_FALSE(avatar.SetAvatarPoint(Point3D<float>(1, 2, 3)));
    EXPECT_FALSE(avatar.SetAvatarFrame(Frame3D<float>(), 2.0f));
    // One update for each of the two setters, and no set: the refusal stops them before
    // OnSetInternal.
    EXPECT_EQ(avatar.updates, 2);
    EXPECT_EQ(avatar.sets, 0);
    EXPECT_TRUE(notices.ids.empty());
}

TEST_F(SliceAvatarTest, SettersHandOnUnitAxesAndTheirSpacing)
{
    avatar.SetAvatarPoint(Point3D<float>(1, 2, 3));
    EXPECT_EQ(avatar.stored.origin, Point3D<float>(1, 2, 3));
    // Setting a point hands on null for the axes and the spacing, not zeros.
    EXPECT_FALSE(avatar.stored.x || avatar.stored.y || avatar.stored.z || avatar.stored.spacing);

    // The axes have lengths 2, 0 and 5. They become (1, 0, 0), an unchanged zero vector, which has
    // no direction to scale, and (0, 3, 4) / 5 = (0, 0.6, 0.8).
    const Frame3D<float> frame(Point3D<float>(4, 5, 6), Point3D<float>(2, 0, 0), Point3D<float>(0, 0, 0),
                               Point3D<float>(0, 3, 4));
    avatar.SetAvatarFrame(frame);
    EXPECT_EQ(avatar.stored.origin, Point3D<float>(4, 5, 6));
    EXPECT_EQ(avatar.stored.x, Point3D<float>(1, 0, 0));
    EXPECT_EQ(avatar.stored.y, Point3D<float>(0, 0, 0));
    EXPECT_EQ(avatar.stored.z, Point3D<float>(0, 0.6f, 0.8f));
    EXPECT_FALSE(avatar.stored.spacing);

    // A single number is spread over the three axes, while the overload with a point passes its
    // values on as they are.
    avatar.SetAvatarFrame(frame, 0.5f);
    EXPECT_EQ(avatar.stored.spacing, Point3D<float>(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(avatar.stored.x, Point3D<float>(1, 0, 0));
    avatar.SetAvatarFrame(frame, Point3D<float>(1, 2, 3));
    EXPECT_EQ(avatar.stored.spacing, Point3D<float>(1, 2, 3));
}

TEST_F(SliceAvatarTest, FrameQueryIsTheImplementersAndAFrameDefaultsToTheWorld)
{
    Frame3D<float> frame;
    Point3D<float> spacing;
    EXPECT_TRUE(avatar.GetAvatarFrame(frame, spacing));
    EXPECT_EQ(frame.origin, Point3D<float>(1, 2, 3));
    EXPECT_EQ(spacing, Point3D<float>(0.5f, 0.25f, 2.0f));
    avatar.hasFrame = false;
    EXPECT_FALSE(avatar.GetAvatarFrame(frame, spacing));

    // The defaults matter to code that receives a record nobody filled in: no volume, the default
    // frame and a spacing of 1, not 0.
    const ISliceAvatar3D::AvatarFrame record;
    EXPECT_EQ(record.volume, nullptr);
    EXPECT_EQ(record.frame, Frame3D<float>());
    EXPECT_EQ(record.spacing, Point3D<float>(1, 1, 1));
}

TEST(SlicingSections, OverlapsAlongZAreSplitAtTheirMiddleAndTouchingOnesStay)
{
    Workflow::SelectionContext context;
    struct Case {
        float secondZ;
        float secondDepth;
        float firstMaxZ;
        float secondMinZ;
    };
    // The second section spans [8, 20] or [10, 20]; the first always [0, 10].
    const Case cases[] = {{8, 12, 9, 9}, {10, 10, 10, 10}};
    // A box is given as corner and size, so the first case spans z from 8 to 8 + 12 = 20. It
    // overlaps [0, 10] between 8 and 10, and both sections are cut at (8 + 10) / 2 = 9. In the
    // second case they meet at 10 and keep their ends.
    for (const Case& c : cases) {
        BoxSections sections({Box3D<float>(0, 0, 0, 5, 5, 10), Box3D<float>(1, 1, c.secondZ, 5, 5, c.secondDepth)});
        // The list starts with an unrelated box; a size of 2 afterwards shows that the call
        // replaces the contents and does not append.
        std::vector<Box3D<float>> boxes{Box3D<float>(9, 9, 9, 1, 1, 1)};
        sections.GetValidAvatarBounds(context, Frame3D<float>(), boxes);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_FLOAT_EQ(boxes[0].GetMinZ(), 0.0f);
        EXPECT_FLOAT_EQ(boxes[0].GetMaxZ(), c.firstMaxZ);
        EXPECT_FLOAT_EQ(boxes[1].GetMinZ(), c.secondMinZ);
        EXPECT_FLOAT_EQ(boxes[1].GetMaxZ(), 20.0f);
        EXPECT_FLOAT_EQ(boxes[1].GetMinX(), 1.0f);
    }
}

TEST(SlicingSections, BoxesFollowTheFrameAndSectionOrderIsKept)
{
    Workflow::SelectionContext context;
    // Turned an eighth about z, a 2 x 4 x 6 box keeps its centre and grows to 6 x 6 x 6; the frame's origin plays
    // no part.
    const float h = 0.70710678f;
    const Frame3D<float> turned(Point3D<float>(100, 100, 100), Point3D<float>(h, h, 0), Point3D<float>(-h, h, 0),
                                Point3D<float>(0, 0, 1));
    // The later section lies below the first: the boxes are not sorted.
    BoxSections sections({Box3D<float>(0, 0, 10, 2, 4, 6), Box3D<float>(0, 0, 0, 2, 4, 5)});
    std::vector<Box3D<float>> boxes;
    sections.GetValidAvatarBounds(context, turned, boxes);
    ASSERT_EQ(boxes.size(), 2u);
    // The centre is (1, 2, 13) and the half sizes in the plane are 1 and 2. Along either turned
    // axis the half extent is h * (1 + 2) = 2.12; bounding that turned square on the world axes
    // gives 2 * h * 2.12 = 3, hence x from -2 to 4 and y from -1 to 5.
    EXPECT_EQ(boxes[0], Box3D<float>(-2, -1, 10, 6, 6, 6));
    EXPECT_EQ(boxes[1], Box3D<float>(-2, -1, 0, 6, 6, 5));

    BoxSections none({});
    // The list still holds the two boxes from above, so a provider without sections has to clear
    // it.
    none.GetValidAvatarBounds(context, turned, boxes);
    EXPECT_TRUE(boxes.empty());
    // The default mappings hand the number back without a range check, even with no sections and
    // for negative handles.
    EXPECT_EQ(none.MapIndexToHandle(context, 7), 7);
    EXPECT_EQ(none.MapHandleToIndex(context, -3), -3);
}

TEST(SlicingSections, SelectedSectionSetIsCreatedSingleWithNothingSelected)
{
    Workflow::SelectionContext context;
    ASSERT_TRUE(GL::ISlicing3D::CreateSelectionSets(&context));
    EXPECT_TRUE(context.HasSelectionSet(SelectionSet_ISlicing3D::SelectedSection()));
    EXPECT_TRUE(context.IsSingleSelection(SelectionSet_ISlicing3D::SelectedSection()));
    EXPECT_EQ(context.GetSelection(SelectionSet_ISlicing3D::SelectedSection()), -1);
    // A second call on the same context is no error: it answers true again.
    EXPECT_TRUE(GL::ISlicing3D::CreateSelectionSets(&context));
    EXPECT_FALSE(GL::ISlicing3D::CreateSelectionSets(nullptr));
    EXPECT_EQ(SelectionSet_ISlicing3D::SelectedSection().GetName(), "SelectionSet_ISlicing3D::SelectedSection");
}

TEST(SliceCounting, ExtentAlongIsInUnitsOfTheDirection)
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    // The extent is measured from the box centre. The half depth 3 along (0, 0, 2) gives a dot
    // product of 6, and divided by the squared length 4 that is 1.5.
    Box3D<float>(0, 0, 0, 2, 4, 6).GetExtentAlong(Point3D<float>(0, 0, 2), minimum, maximum);
    EXPECT_FLOAT_EQ(minimum, -1.5f);
    EXPECT_FLOAT_EQ(maximum, 1.5f);
    // The box starts at x = 10, yet the result stays symmetric about 0. The half sizes 1 and 1
    // give (1 + 1) / 2 = 1.
    Box3D<float>(10, 0, 0, 2, 2, 2).GetExtentAlong(Point3D<float>(1, 1, 0), minimum, maximum);
    EXPECT_FLOAT_EQ(minimum, -1.0f);
    EXPECT_FLOAT_EQ(maximum, 1.0f);
}

TEST(SliceCounting, SlicesThroughTheUnitCube)
{
    struct Case {
        Point3D<float> direction;
        float spacing;
        int32_t slices;
    };
    // The regular cases fit extent over spacing, rounded to the nearest number, plus one: 1 / 0.25
    // = 4 gives 5, 1.414 / 0.5 = 2.83 gives 4 and 1 / 0.3 = 3.33 gives 4. The length of the
    // direction plays no part, as (0, 0, 7) shows. A zero or tiny spacing gives one slice, a
    // negative one none.
    const Case cases[] = {
        {{0, 0, 1}, 0.25f, 5},  {{0, 0, 1}, 0.0f, 1}, {{0, 0, 1}, 1e-6f, 1},   {{0, 0, 1}, -1.0f, 0},
        {{1, 1, 0}, 0.5f, 4},   {{0, 0, 7}, 0.25f, 5}, {{0, 0, 1}, 0.3f, 4},
    };
    const Box3D<float> cube(0, 0, 0, 1, 1, 1);
    for (const Case& c : cases)
        EXPECT_EQ(GL::ComputeNumberOfSlices(c.direction, c.spacing, cube), c.slices)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z << " at " << c.spacing;
}

}  // namespace
