// The single-point primitive without drawing: its theme, mark, surface, visibility, colour and semi-landmark,
// its stored form through the manager, the typed queries of a manager and the removal of invalid primitives.
#include "LandmarkSelectionSupport.h"

#include "Corlune/Landmark/LengthPrimitive.h"
#include "Landmark/SinglePoint.h"
#include "Landmark/TypedLandmarkQueries.h"
#include "ProjectFile/OrbelleFile.h"

#include <gtest/gtest.h>

#include <vector>

using namespace StandIns;
using namespace LandmarkSelectionTest;
using Tessarin::Tools::ColorRgba;
using Tessarin::Tools::Ray3D;

namespace {

// The direction has unit length (0.36 + 0.64 = 1), and the origin's components all differ, so a
// swapped or rescaled component shows up in the exact comparisons below.
const Ray3D<float> kPointRay({1, 2, 3}, {0, 0.6f, 0.8f});

// Compares exactly, without a tolerance, so it only suits colours that are passed on or stored
// unchanged, not ones recomputed along another path.
bool SameColor(const ColorRgba<float>& a, const ColorRgba<float>& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

class SinglePoints : public testing::Test {
protected:
    // Sets mark 0 without asking a manager, so the identifier need not belong to an existing
    // landmark.
    SinglePoint PointOn(int32_t landmark)
    {
        SinglePoint point;
        point.SetMark(0, landmark);
        return point;
    }

    // GoogleTest builds a new fixture for each test, so neither selections nor landmarks carry
    // over from one test to the next.
    Selections selections;
    OrbelleLandmarkManager manager;
};

}  // namespace

TEST_F(SinglePoints, TheManagerMakesThemOrangeAndTheirMarkChangesOnlyToALandmark)
{
    auto made = manager.CreatePrimitive(ClassID_SinglePoint());
    auto* point = dynamic_cast<SinglePoint*>(made.get());
    // The cast gives null for any other type, so the test has to stop here before the pointer is
    // used.
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetClassID(), ClassID_SinglePoint());
    EXPECT_TRUE(SameColor(point->GetTheme().colors[0], ColorRgba<float>(246 / 255.0f, 173 / 255.0f, 70 / 255.0f, 1)));
    EXPECT_TRUE(SameColor(point->GetTheme().colors[1], Tessarin::Corlune::SinglePointTheme().colors[1]));

    // No landmark was added to the manager, so 5 is accepted on its value alone; the -1 that
    // follows is refused and leaves the 5 in place.
    point->SetLandmarkIfValid(5);
    EXPECT_EQ(point->GetLandmarkIdentifier(), 5);
    point->SetLandmarkIfValid(-1);
    EXPECT_EQ(point->GetLandmarkIdentifier(), 5);
    auto clone = point->Clone();
    EXPECT_EQ(dynamic_cast<SinglePoint&>(*clone).GetLandmarkIdentifier(), 5);
}

TEST_F(SinglePoints, ItsSemiLandmarkIsItsLandmarksOwnRayUnderTheBaseName)
{
    const int32_t id = AddLandmarkOnSurface(manager, kPointRay, 3);
    // Two stale entries show what a call does to the list it is given: a failing one must leave
    // both, a successful one must replace them.
    const std::vector<SemiLandmark> before{{Ray3D<float>({9, 9, 9}, {1, 0, 0}), "old"}, {}};

    SinglePoint unset;
    std::vector<SemiLandmark> list = before;
    EXPECT_FALSE(unset.GetSemiLandmarks(manager, "S.1", list));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "old");
    EXPECT_EQ(unset.GetSurfaceID(manager), -1);

    const SinglePoint point = PointOn(id);
    EXPECT_EQ(point.GetSurfaceID(manager), 3);
    // A display transform does not reach the exported ray.
    Tessarin::Math::Identity4x4<float> shift;
    shift.Translate(Tessarin::Tools::Point3D<float>(100, 0, 0));
    // The transform is both set and switched on before the query. Were it applied, the exported
    // origin would be (101, 2, 3) instead of (1, 2, 3).
    manager.SetTransform3D(id, shift);
    manager.SetUseTransforms(true);
    ASSERT_TRUE(point.GetSemiLandmarks(manager, "left tip, 1", list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "left tip, 1");
    EXPECT_EQ(list[0].ray.origin, kPointRay.origin);
    EXPECT_EQ(list[0].ray.direction, kPointRay.direction);

    // The point keeps its mark after this, but the ray is looked up through the manager, so the
    // same call that succeeded above now fails and leaves the list alone.
    manager.DeleteLandmark(id);
    list = before;
    EXPECT_FALSE(point.GetSemiLandmarks(manager, "S.1", list));
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(SinglePoints, OnTheLandmarksTabTheyAreShownOnlyWhileSinglePointsAreTheChosenClass)
{
    const SinglePoint point;
    const struct {
        int tab, primitiveClass;
        bool shown;
    } cases[] = {{0, 2, true}, {4, 1, true}, {4, 2, false}, {4, 6, false}, {3, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " class " << c.primitiveClass);
        // Both selections are set on every pass, so no case depends on what the previous one left
        // behind.
        selections.Select(SelectionSet_MainWorkflow::Tab(), c.tab);
        selections.Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), c.primitiveClass);
        auto snapshot = selections.Snapshot();
        EXPECT_EQ(point.IsShown(snapshot), c.shown);
    }
}

TEST_F(SinglePoints, TheLandmarksHoverFocusAndSelectionComeBeforeThePrimitivesOfTheSameKind)
{
    const int32_t id = AddLandmarkOnSurface(manager, kPointRay, 0);
    SinglePoint point = PointOn(id);
    // The point is never added to the manager, so it gets its identifier by hand; the primitive
    // selections below refer to it by this 20.
    point.SetIdentifier(20);
    Tessarin::Corlune::SinglePointTheme theme;
    // The four slots get different reds, about 0.1, 0.2, 0.3 and 0.4, so each expected colour
    // points to exactly one slot.
    for (int s = 0; s < 4; ++s)
        theme.colors[s] = ColorRgba<float>(0.1f * float(s + 1), 0, 0, 1);
    point.SetTheme(theme);
    // Takes a new snapshot on each call, so that it sees the selection made just before it.
    auto colour = [&] {
        auto snapshot = selections.Snapshot();
        return point.GetColor(snapshot);
    };
    EXPECT_TRUE(SameColor(colour(), theme.colors[0]));
    // From here on states are added and none is cleared, so each check shows that the newest state
    // outranks all the earlier ones: selected primitive, selected landmark, focused primitive,
    // hovered primitive, hovered landmark.
    selections.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), 20);
    EXPECT_TRUE(SameColor(colour(), theme.colors[1]));
    selections.Select(SelectionSet_OrbelleLandmarkManager::LandmarkBlue(), id);
    // A selected landmark colours the point as GetLandmarkColor does, not dimmed: the operand's blue.
    EXPECT_TRUE(SameColor(colour(), Color_OrbelleLandmarkManager::LandmarkBlue().Get()));
    selections.Focus(SelectionSet_LandmarkManager::LandmarkPrimitive(), 20);
    EXPECT_TRUE(SameColor(colour(), theme.colors[2]));
    selections.Hover(SelectionSet_LandmarkManager::LandmarkPrimitive(), 20);
    EXPECT_TRUE(SameColor(colour(), theme.colors[3]));
    // The hover goes through the white operand while the landmark is still selected as the blue
    // one, and the colour expected is blue.
    selections.Hover(SelectionSet_OrbelleLandmarkManager::LandmarkWhite(), id);
    EXPECT_TRUE(SameColor(colour(), Color_OrbelleLandmarkManager::LandmarkBlue().Get()));
}

TEST_F(SinglePoints, AWrittenAndReadPointKeepsItsMarkAndTheme)
{
    const int32_t id = AddLandmarkOnSurface(manager, kPointRay, 0);
    SinglePoint point = PointOn(id);
    Tessarin::Corlune::SinglePointTheme theme = point.GetTheme();
    // Slot 2 is changed and slot 0 left as it was, so the reading side is checked for both a
    // custom and a default colour. The values are exact in binary, which suits the exact
    // comparison.
    theme.colors[2] = ColorRgba<float>(0.25f, 0.5f, 0.75f, 1);
    theme.sizeMultiplier = 1.5f;
    point.SetTheme(theme);
    const int32_t stored = manager.AddPrimitive(point);
    auto file = Stream();
    ASSERT_TRUE(manager.Write(*file, false));

    // A separate manager does the reading, so whatever it returns can only have come from the
    // stream. The primitive must be found there under the identifier the first manager gave it.
    OrbelleLandmarkManager read;
    auto back = Stream(Contents(*file));
    ASSERT_TRUE(read.Read(*back));
    const auto* readPoint = dynamic_cast<const SinglePoint*>(read.GetPrimitive(stored));
    ASSERT_NE(readPoint, nullptr);
    EXPECT_EQ(readPoint->GetLandmarkIdentifier(), id);
    EXPECT_TRUE(SameColor(readPoint->GetTheme().colors[2], theme.colors[2]));
    EXPECT_TRUE(SameColor(readPoint->GetTheme().colors[0], SinglePoint::kNormalColor));
    EXPECT_EQ(readPoint->GetTheme().sizeMultiplier, 1.5f);
}

TEST_F(SinglePoints, TypedQueriesKeepTheirKindInTheManagersOrder)
{
    const int32_t a = AddLandmarkOnSurface(manager, kPointRay, 0);
    const int32_t b = AddLandmarkOnSurface(manager, Ray3D<float>({4, 0, 0}, {0, 0, 1}), 0);
    Tessarin::Corlune::Landmark3D plain;
    const int32_t c = manager.AddLandmark(plain);
    const int32_t first = manager.AddPrimitive(PointOn(a));
    const int32_t second = manager.AddPrimitive(PointOn(b));
    Tessarin::Corlune::LengthPrimitive length;
    length.SetMarks(a, c);
    manager.AddPrimitive(length);

    // The null entry must be gone afterwards: the query replaces the list's contents rather than
    // appending to them.
    std::vector<const SinglePoint*> points{nullptr};
    TypedLandmarkQueries::GetPrimitives(std::as_const(manager), points, ClassID_SinglePoint());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->GetIdentifier(), first);
    EXPECT_EQ(points[1]->GetIdentifier(), second);
    // A kind that none of the candidates is gives an empty list.
    std::vector<Tessarin::Corlune::LengthPrimitive*> lengths{nullptr};
    // An entry must match both the class identifier and the pointer type. The two single points
    // have the identifier but are not lengths, and the length has another identifier, so nothing
    // is left.
    TypedLandmarkQueries::GetPrimitives(manager, lengths, ClassID_SinglePoint());
    EXPECT_TRUE(lengths.empty());
    TypedLandmarkQueries::GetPrimitives(manager, lengths, Tessarin::Corlune::ClassID_LengthPrimitive());
    EXPECT_EQ(lengths.size(), 1u);

    std::vector<ScanLandmark*> landmarks;
    // The manager holds three landmarks, but the plain Landmark3D is not a ScanLandmark and is
    // left out.
    TypedLandmarkQueries::GetLandmarks(manager, landmarks, 0);
    ASSERT_EQ(landmarks.size(), 2u);
    EXPECT_EQ(landmarks[0]->GetIdentifier(), a);
    EXPECT_EQ(landmarks[1]->GetIdentifier(), b);
}

TEST_F(SinglePoints, InvalidPrimitivesAreDroppedKeepingTheOrderOfTheRest)
{
    SinglePoint valid[3];
    // Marks 1, 2 and 3 refer to no landmark, and the call below takes no manager, so validity here
    // rests on the mark alone.
    for (int i = 0; i < 3; ++i)
        valid[i].SetMark(0, i + 1);
    SinglePoint invalid;
    std::vector<const SinglePoint*> list{&valid[0], &valid[1], &valid[2]};
    OrbelleFile::RemoveInvalidPrimitives(list);
    EXPECT_EQ(list, (std::vector<const SinglePoint*>{&valid[0], &valid[1], &valid[2]}));
    // Covers an invalid entry at the front, the same one again in the middle, and a null. The
    // valid ones stand in the order 2, 0, 1, so sorting them by address would be noticed. All are
    // local objects, so the removal may only drop pointers, not delete what they point to.
    list = {&invalid, &valid[2], &invalid, &valid[0], nullptr, &valid[1]};
    OrbelleFile::RemoveInvalidPrimitives(list);
    EXPECT_EQ(list, (std::vector<const SinglePoint*>{&valid[2], &valid[0], &valid[1]}));
}
