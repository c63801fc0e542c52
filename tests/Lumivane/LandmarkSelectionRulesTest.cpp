// The landmark manager's selection rules: its selection sets, the selection cache, the state colours of the slice
// markers, which primitives are drawn and which landmarks picked, the density items and the landmark and chip
// colours.
#include "LandmarkSelectionSupport.h"

#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Landmark/Patch.h"
#include "Type/Color.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace StandIns;
using namespace LandmarkSelectionTest;
using Tessarin::Tools::ColorRgba;
using Tessarin::Tools::Ray3D;

namespace {

// Puts items into a selection context, then asks the landmark manager or the selection cache what
// follows from them: colours, drawing, picking and the density lists. The fixture supplies the
// context and the manager, and its Select and Hover helpers refresh the one cache instance after
// each change. Rules that take a snapshot are given one from the same context, usually retaken
// once the selections have changed. Within a test the steps build on each other, so an earlier
// selection stays in force until it is replaced or cleared, and reordering the steps changes what
// is expected.
const Ray3D<float> kRulesRay({1, 2, 3}, {0, 0, 1});

// Compares each channel on its own with a tolerance of 1e-6, since the colours are floats and may
// be computed. The checks do not stop the test, so one call can report several wrong channels. A
// failure names a line in here, not the calling line.
void ExpectColor(const ColorRgba<float>& actual, const ColorRgba<float>& expected)
{
    EXPECT_NEAR(actual.red, expected.red, 1e-6f);
    EXPECT_NEAR(actual.green, expected.green, 1e-6f);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-6f);
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-6f);
}

// GoogleTest builds a new fixture for each test, so landmarks and selections do not carry over.
// The order of the members matters: selections is constructed first, so the default colours, the
// sets and the refreshed cache are there before the manager is constructed, and the context
// outlives the manager.
class SelectionRules : public testing::Test {
protected:
    Selections selections;
    StandInManager manager;
};

}  // namespace

TEST_F(SelectionRules, TheNineSetsAreMadeInFrontOfTheManagersOwnWithTheirDefaults)
{
    // In these single-selection sets -1 reads as nothing selected, so a default of 1 or 4 means
    // that the set starts with an item chosen.
    const std::pair<SelectionSet, int> defaults[] = {
        {SelectionSet_OrbelleLandmarkManager::LandmarkRed(), -1},
        {SelectionSet_OrbelleLandmarkManager::LandmarkWhite(), -1},
        {SelectionSet_OrbelleLandmarkManager::LandmarkBlue(), -1},
        {SelectionSet_OrbelleLandmarkManager::LandmarkGreen(), -1},
        {SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded(), -1},
        {SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 1},
        {SelectionSet_OrbelleLandmarkManager::MissingData(), -1},
        {SelectionSet_OrbelleLandmarkManager::DensityX(), 1},
        {SelectionSet_OrbelleLandmarkManager::DensityY(), 1},
        {SelectionSet_LandmarkManager::Landmark(), -1},
        {SelectionSet_LandmarkManager::LandmarkPrimitive(), -1},
        {SelectionSet_LandmarkManager::LandmarkSize(), 4},
    };
    for (const auto& [set, item] : defaults) {
        SCOPED_TRACE(set.GetName());
        // A missing set ends the test here, before its selection is read; the trace names the set
        // concerned.
        ASSERT_TRUE(selections.context.HasSelectionSet(set));
        EXPECT_TRUE(selections.context.IsSingleSelection(set));
        EXPECT_EQ(selections.context.GetSelection(set), item);
    }
}

TEST_F(SelectionRules, TheCacheFollowsTheSelectionsAndThePrimitiveUpdateTouchesOnlyPrimitives)
{
    LandmarkSelectionCache& cache = LandmarkSelectionCache::Instance();
    // The numbers differ from one another, so a cache field filled from the wrong set shows up as
    // a wrong value.
    selections.Select(SelectionSet_LandmarkManager::Landmark(), 7);
    selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkRed(), 1);
    selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkWhite(), 2);
    selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkBlue(), 3);
    selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkGreen(), 4);
    selections.Hover(SelectionSet_LandmarkManager::Landmark(), 9);
    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), 11);
    selections.Hover(SelectionSet_LandmarkManager::LandmarkPrimitive(), 12);
    EXPECT_EQ(cache.GetLandmark(LandmarkSelectionCache::kSelected), 7);
    // Places 1 to 4 stand for red, white, blue and green, in the order of the selections above,
    // and each holds the number of its own place.
    for (int place = 1; place <= 4; ++place)
        EXPECT_EQ(cache.GetLandmark(place), place);
    EXPECT_EQ(cache.GetHoverLandmark(), 9);
    EXPECT_EQ(cache.GetSelectedPrimitive(), 11);
    EXPECT_EQ(cache.GetHoverPrimitive(), 12);

    // These calls go straight to the context and not through the helpers, so the cache is not
    // refreshed and still holds the old values. The mask has all its bits set, and the hover is
    // cleared along with the selection, as the -1 values below show.
    selections.context.UnSelectAll(0xFFFFFFFFu, SelectionSet_LandmarkManager::Landmark()).IsTrue();
    selections.context.UnSelectAll(0xFFFFFFFFu, SelectionSet_LandmarkManager::LandmarkPrimitive()).IsTrue();
    // Re-reads the primitives alone: the landmark fields keep 7 and 9 although the context no
    // longer holds them, until the full Update below brings them to -1.
    cache.UpdatePrimitives(selections.context);
    EXPECT_EQ(cache.GetLandmark(LandmarkSelectionCache::kSelected), 7);
    EXPECT_EQ(cache.GetHoverLandmark(), 9);
    EXPECT_EQ(cache.GetSelectedPrimitive(), -1);
    EXPECT_EQ(cache.GetHoverPrimitive(), -1);
    cache.Update(selections.context);
    EXPECT_EQ(cache.GetLandmark(LandmarkSelectionCache::kSelected), -1);
    EXPECT_EQ(cache.GetHoverLandmark(), -1);
}

TEST_F(SelectionRules, StateColoursFollowOperandsHoverAndSelection)
{
    namespace C = Color_OrbelleLandmarkManager;
    const int32_t id = AddLandmarkOnSurface(manager, kRulesRay, 0);
    // This one snapshot serves the whole test while the selections go on changing, so the changing
    // colours expected below do not depend on retaking it.
    auto snapshot = selections.Snapshot();
    const Tessarin::Corlune::Landmark& landmark = *manager.GetLandmark(id);
    auto state = [&](int s, bool& answer) {
        // Starts from a value that none of the expected colours has, so a call that leaves the
        // colour unwritten can be told from one that writes it.
        ColorRgba<float> color(9, 9, 9, 9);
        answer = manager.GetStateColor(landmark, snapshot, s, color);
        return color;
    };
    bool answer = false;
    ExpectColor(state(0, answer), C::LandmarkNormal().GetWithAlpha(0.25f));
    EXPECT_TRUE(answer);
    ExpectColor(state(1, answer), C::LandmarkNormal().GetWithAlpha(0.25f));
    EXPECT_TRUE(answer);
    // States 2 and 3 have nothing to show while the landmark is neither an operand nor selected,
    // and 4 and -1 are never answered. The answer is then false and the caller's colour stays as
    // it was.
    for (int s : {2, 3, 4, -1}) {
        SCOPED_TRACE(s);
        ExpectColor(state(s, answer), ColorRgba<float>(9, 9, 9, 9));
        EXPECT_FALSE(answer);
    }

    // The operand's colour wins over hover in state 0; state 1 shows the hover.
    selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkRed(), id);
    selections.Hover(SelectionSet_LandmarkManager::Landmark(), id);
    ExpectColor(state(0, answer), C::LandmarkRed().GetWithAlpha(0.25f));
    ExpectColor(state(1, answer), C::LandmarkHover().GetWithAlpha(0.25f));
    ExpectColor(state(2, answer), C::LandmarkRed().GetWithAlpha(0.35f));
    EXPECT_TRUE(answer);

    // Selecting -1 empties the red set, so that green is the one operand set still holding the
    // landmark.
    selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkRed(), -1);
    selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkGreen(), id);
    ExpectColor(state(2, answer), C::LandmarkGreen().GetWithAlpha(0.35f));
    // The landmark is now green operand, hovered and selected at once; state 3 still gives the
    // selected colour.
    selections.Select(SelectionSet_LandmarkManager::Landmark(), id);
    ExpectColor(state(3, answer), C::LandmarkSelected().GetWithAlpha(0.25f));
    EXPECT_TRUE(answer);

    // A temporary landmark has its colour written and answers false.
    manager.GetLandmark(id)->SetTemporary(true);
    // The flag was set on the manager's own object, which the reference taken at the start also
    // sees. A caller has to go by the answer and not by whether the colour was changed.
    ExpectColor(state(3, answer), C::LandmarkSelected().GetWithAlpha(0.25f));
    EXPECT_FALSE(answer);
    ExpectColor(state(0, answer), C::LandmarkGreen().GetWithAlpha(0.25f));
    EXPECT_FALSE(answer);
}

TEST_F(SelectionRules, LengthsAnglesAndPlanesAreShownOnTheSelectedSurfaceOrWithOtherSurfacesShown)
{
    const int32_t onTwo = AddLandmarkOnSurface(manager, kRulesRay, 2);
    const int32_t onOne = AddLandmarkOnSurface(manager, Ray3D<float>({5, 0, 0}, {0, 0, 1}), 1);
    Tessarin::Corlune::LengthPrimitive length;
    // The two ends lie on different surfaces. With surface 1 selected, the one mark on surface 2
    // is enough to hide the length.
    length.SetMarks(onTwo, onOne);
    // Has no marks at all, so nothing places it on the selected surface and it is hidden like a
    // primitive of another surface.
    Tessarin::Corlune::PlanePrimitive plane;
    Tessarin::Corlune::PlanePrimitive planeOnOne;
    planeOnOne.AppendMark(onOne);
    // Its mark is on surface 2, yet it is expected to be drawn while surface 1 is selected, unlike
    // the length.
    const StandInSinglePoint point(onTwo);
    Tessarin::Corlune::Landmark3D plain;

    selections.Select(SelectionSet_Scan::SelectedSurface(), 1);
    auto snapshot = selections.Snapshot();
    EXPECT_FALSE(manager.ShouldRenderPrimitive(length, snapshot));
    EXPECT_FALSE(manager.ShouldRenderPrimitive(plane, snapshot));
    EXPECT_TRUE(manager.ShouldRenderPrimitive(planeOnOne, snapshot));
    // Single points, curves and patches decide for themselves.
    EXPECT_TRUE(manager.ShouldRenderPrimitive(point, snapshot));

    selections.ViewOptions({111});
    // The option reaches the rule through the snapshot, so it has to be taken again; the old one
    // would still give the hidden answers.
    snapshot = selections.Snapshot();
    EXPECT_TRUE(manager.ShouldRenderPrimitive(length, snapshot));
    EXPECT_TRUE(manager.ShouldRenderPrimitive(plane, snapshot));
}

TEST_F(SelectionRules, LandmarksOfOtherSurfacesAndLandmarksBeingAddedCannotBePicked)
{
    const int32_t onTwo = AddLandmarkOnSurface(manager, kRulesRay, 2);
    const int32_t onOne = AddLandmarkOnSurface(manager, Ray3D<float>({5, 0, 0}, {0, 0, 1}), 1);
    Tessarin::Corlune::Landmark3D plain;
    // This landmark is never added to the manager and has no surface set, so its identifier is
    // given by hand. It can be picked whichever surface is selected.
    plain.SetIdentifier(40);
    selections.Select(SelectionSet_Scan::SelectedSurface(), 1);
    auto snapshot = selections.Snapshot();
    EXPECT_FALSE(manager.ShouldPickLandmark(*manager.GetLandmark(onTwo), snapshot, false));
    EXPECT_TRUE(manager.ShouldPickLandmark(*manager.GetLandmark(onOne), snapshot, true));
    EXPECT_TRUE(manager.ShouldPickLandmark(plain, snapshot, false));

    // Both landmarks could be picked a moment ago, so being added is what now rules them out. The
    // set holds one item, so selecting 40 replaces onOne.
    for (int32_t added : {onOne, int32_t(40)}) {
        selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded(), added);
        snapshot = selections.Snapshot();
        EXPECT_FALSE(manager.ShouldPickLandmark(added == 40 ? static_cast<const Tessarin::Corlune::Landmark&>(plain)
                                                            : *manager.GetLandmark(onOne),
                                                snapshot, false));
    }
}

TEST_F(SelectionRules, TheDensityItemsOfTheSelectedCurveAreAppended)
{
    std::vector<int> marks;
    for (int i = 0; i < 4; ++i)
        marks.push_back(AddScanLandmark(manager, float(i)));
    const int32_t curve = manager.AddPrimitive(StandInCurve(marks));
    // A curve with a single mark has no span between marks, the edge case checked at the end.
    const int32_t shortCurve = manager.AddPrimitive(StandInCurve({AddScanLandmark(manager, 9)}));
    using Items = std::vector<std::pair<int32_t, std::string>>;
    // An entry already in the list shows that the density items are appended and that a refused
    // call leaves the list alone.
    const Items before{{0, "kept"}};

    Items items = before;
    EXPECT_FALSE(manager.GetSelectionItems(selections.context, SelectionSet_OrbelleLandmarkManager::DensityX(), items));
    EXPECT_EQ(items, before);

    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve);
    ASSERT_TRUE(manager.GetSelectionItems(selections.context, SelectionSet_OrbelleLandmarkManager::DensityX(), items));
    // The kept entry plus 20 densities. The size is asserted so that the indexing below cannot run
    // past the end.
    ASSERT_EQ(items.size(), 21u);
    EXPECT_EQ(items[0], before[0]);
    // Four marks make three spans, and density k puts k steps in each, with one more point to
    // close: k = 1 gives 4 and k = 20 gives 61.
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(items[size_t(k)], Items::value_type(k, std::to_string(3 * k + 1)));
    EXPECT_EQ(items.back().second, "61");

    items = before;
    // A curve has densities in one direction only, so DensityY is refused, as is a set that is no
    // density set.
    EXPECT_FALSE(manager.GetSelectionItems(selections.context, SelectionSet_OrbelleLandmarkManager::DensityY(), items));
    EXPECT_FALSE(manager.GetSelectionItems(selections.context, SelectionSet_OrbelleLandmarkManager::MissingData(), items));
    EXPECT_EQ(items, before);

    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), shortCurve);
    items.clear();
    ASSERT_TRUE(manager.GetSelectionItems(selections.context, SelectionSet_OrbelleLandmarkManager::DensityX(), items));
    ASSERT_EQ(items.size(), 20u);
    // With no spans the count is 0 * k + 1, so each density reads "1". The list was cleared, so
    // item k sits at index k - 1.
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(items[size_t(k - 1)], Items::value_type(k, "1"));
}

TEST_F(SelectionRules, TheSelectedPatchHasDensitiesAlongBothSidesAndShowsItsCornersAndCentreInOrange)
{
    // Three marks a side: A, its middle, B, ... round the boundary, then the centre.
    std::vector<int32_t> marks;
    // Three marks a side give eight round the boundary, and the centre makes nine.
    for (int i = 0; i < 9; ++i)
        marks.push_back(AddScanLandmark(manager, float(i)));
    Patch made;
    ASSERT_TRUE(made.SetMarkInfo(3, 3, marks, manager));
    const int32_t patch = manager.AddPrimitive(made);
    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), patch);
    using Items = std::vector<std::pair<int32_t, std::string>>;
    for (const auto& set :
         {SelectionSet_OrbelleLandmarkManager::DensityX(), SelectionSet_OrbelleLandmarkManager::DensityY()}) {
        Items items;
        ASSERT_TRUE(manager.GetSelectionItems(selections.context, set, items));
        ASSERT_EQ(items.size(), 10u);
        // Three marks a side make two spans, so density k gives 2k + 1 points: 3 for k = 1 and 21
        // for k = 10, the same along both sides.
        for (int k = 1; k <= 10; ++k)
            EXPECT_EQ(items[size_t(k - 1)], Items::value_type(k, std::to_string(2 * k + 1)));
    }

    auto colour = [&](int32_t landmark) {
        auto snapshot = selections.Snapshot();
        ColorRgba<float> color;
        EXPECT_TRUE(OrbelleLandmarkManager::GetLandmarkColor(snapshot, landmark, color, false, &manager));
        return color;
    };
    const ColorRgba<float> orange(1.0f, 0.53f, 0.19f, 1.0f);
    // The even places 0 to 6 are the corners and 8 is the centre; place 1 is the middle of a side
    // and keeps the normal colour.
    for (size_t fixed : {0u, 2u, 4u, 6u, 8u})
        ExpectColor(colour(marks[fixed]), orange);
    ExpectColor(colour(marks[1]), Color_OrbelleLandmarkManager::LandmarkNormal().Get());
}

TEST_F(SelectionRules, LandmarkColoursFollowOperandsHoverDimmingAndTheSelectedCurve)
{
    namespace C = Color_OrbelleLandmarkManager;
    const int32_t pinned = AddLandmarkOnSurface(manager, kRulesRay, 0, "", ScanLandmark::Pinned);
    const int32_t loose = AddLandmarkOnSurface(manager, Ray3D<float>({5, 0, 0}, {0, 0, 1}), 0);
    const int32_t curve = manager.AddPrimitive(StandInCurve({pinned, loose}));
    // Takes a new snapshot on each call, so the colour reflects the selections made just before
    // it. The map may be null.
    auto colour = [&](int32_t landmark, bool dimmed, const Tessarin::Corlune::LandmarkManager* map) {
        auto snapshot = selections.Snapshot();
        ColorRgba<float> color;
        EXPECT_TRUE(OrbelleLandmarkManager::GetLandmarkColor(snapshot, landmark, color, dimmed, map));
        return color;
    };
    ExpectColor(colour(pinned, false, &manager), C::LandmarkNormal().Get());
    ExpectColor(colour(pinned, true, nullptr), ColorRgba<float>(0.5f, 0.5f, 0.5f, 0.5f));

    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve);
    // The pinned landmark gets its own colour only while a curve holding it is selected; the loose
    // mark of the same curve stays normal.
    ExpectColor(colour(pinned, false, &manager), ColorRgba<float>(0.59f, 0.98f, 0.0f, 1.0f));
    ExpectColor(colour(loose, false, &manager), C::LandmarkNormal().Get());
    // Without the map the pinned colour does not apply.
    ExpectColor(colour(pinned, false, nullptr), C::LandmarkNormal().Get());

    selections.Hover(SelectionSet_LandmarkManager::Landmark(), pinned);
    // Hover wins over the pinned colour; dimming then halves the alpha and keeps the hover colour.
    ExpectColor(colour(pinned, false, &manager), C::LandmarkHover().Get());
    ExpectColor(colour(pinned, true, nullptr), C::LandmarkHover().GetWithAlpha(0.5f));

    selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkRed(), pinned);
    // The operand's colour wins over the hover that is still set, and dimming makes it lighter
    // instead of half transparent.
    ExpectColor(colour(pinned, true, nullptr), C::LandmarkRed().GetLighter());
    selections.Select(SelectionSet_LandmarkManager::Landmark(), loose);
    // Here loose is the selected landmark and not the red operand, yet it is shown in the same
    // red. Making it the blue operand as well then overrides that.
    ExpectColor(colour(loose, false, &manager), C::LandmarkRed().Get());
    selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkBlue(), loose);
    ExpectColor(colour(loose, false, &manager), C::LandmarkBlue().Get());
}

TEST_F(SelectionRules, ChipColoursOfPrimitives)
{
    namespace C = Color_OrbelleLandmarkManager;
    auto chip = [&](int32_t primitive) {
        auto snapshot = selections.Snapshot();
        ColorRgba<float> color;
        OrbelleLandmarkManager::GetPrimitiveChipColor(snapshot, primitive, color);
        return color;
    };
    // No primitive is added to the manager in this test: the chip's colour follows from comparing
    // the number with the selected and hovered ones.
    ExpectColor(chip(3), ColorRgba<float>(0.5f, 0.5f, 0.5f, 0.5f));
    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), 3);
    ExpectColor(chip(3), C::LandmarkOrange().Get());
    selections.Hover(SelectionSet_LandmarkManager::LandmarkPrimitive(), 3);
    ExpectColor(chip(3), C::LandmarkOrange().GetLighter());
    // The hover moves from 3 to 4 while 3 stays selected, so 4 shows the colour of a chip that is
    // hovered but not selected.
    selections.Hover(SelectionSet_LandmarkManager::LandmarkPrimitive(), 4);
    ExpectColor(chip(4), C::LandmarkHover().GetWithAlpha(0.5f));
}
