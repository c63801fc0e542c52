// The product's landmark manager: its landmark factory, the three ordered primitive lists (adding, deleting,
// moving, swapping), their stored form, the unknown-class message and the default landmark colours.
#include "StandInPrimitives.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Platform/Testing.h"
#include "Scan/Scan.h"
#include "Type/Color.h"

#include <gtest/gtest.h>

using namespace StandIns;
using Tessarin::Tools::ColorRgba;
using Tessarin::Type::ClassID;

namespace {

// The list starts with a made-up id, -99, because an answer has to replace what the caller's
// vector holds. If GetSortedPrimitives appended to the vector or left it alone for an empty list,
// the -99 would show up in the exact comparisons below.
std::vector<int32_t> Sorted(const OrbelleLandmarkManager& manager, const ClassID& classId)
{
    std::vector<int32_t> ids{-99};
    manager.GetSortedPrimitives(ids, classId);
    return ids;
}

// A manager whose next single points get the ids 5, 6 and 7, on three landmarks of their own.
std::vector<int32_t> PointsFiveSixSeven(StandInManager& manager)
{
    // Adding and removing four points uses up four ids, which are not handed out again. The next
    // points therefore start at 5, well away from the list positions 0 to 2, so code that mixes up
    // an id with a position fails the tests.
    for (int i = 0; i < 4; ++i)
        manager.RemovePrimitive(manager.AddPrimitive(StandInSinglePoint(AddScanLandmark(manager, float(i)))), false);
    std::vector<int32_t> ids;
    // Each point needs a landmark of its own, since a second single point on the same landmark is
    // refused with -1.
    for (int i = 0; i < 3; ++i)
        ids.push_back(manager.AddPrimitive(StandInSinglePoint(AddScanLandmark(manager, float(10 + i)))));
    return ids;
}

// A failed write is reported but does not stop the test: the helper still returns whatever bytes
// reached the stream. With leaveOutTemporary set, temporary primitives are not stored, though
// their ids stay in the lists.
std::string WrittenManager(OrbelleLandmarkManager& manager, bool leaveOutTemporary)
{
    auto file = Stream();
    EXPECT_TRUE(manager.Write(*file, leaveOutTemporary));
    return Contents(*file);
}

// Builds the expected bytes of one list independently of the product's writer: a 64-bit count,
// then each id as a 32-bit integer. For {5, 6, 7} that is 8 + 3 * 4 = 20 bytes; an empty list is
// just the 8 bytes of a zero count.
std::string StoredList(const std::vector<int32_t>& ids)
{
    std::string bytes = UInt64(ids.size());
    for (int32_t id : ids)
        bytes += Int(id);
    return bytes;
}

// Turns channels of 0 to 255 into floats of 0 to 1 with full alpha. The results are compared for
// exact equality, so the division has to be done in float here, not in double and rounded
// afterwards.
ColorRgba<float> Opaque(int red, int green, int blue)
{
    return ColorRgba<float>(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, 1.0f);
}

// A rough brightness without alpha, used to order derived colours whose exact values the tests do
// not fix. For 90, 132, 170 it gives 392 / 255, about 1.54.
float Sum(const ColorRgba<float>& c)
{
    return c.red + c.green + c.blue;
}

}  // namespace

// The factory falls back to a ScanLandmark: the general landmark class, a name it has never heard
// of and an empty class id all end there. Just the plain 3D class is made as itself.
TEST(OrbelleLandmarkManagerFactories, EveryLandmarkClassButThePlain3DOneGivesAScanLandmark)
{
    OrbelleLandmarkManager manager;
    const ClassID scanLandmarks[] = {ClassID_ScanLandmark(), Tessarin::Corlune::ClassID_Landmark(),
                                     ClassID("ClassID_Unheard", "", 0), ClassID()};
    for (const ClassID& classId : scanLandmarks) {
        SCOPED_TRACE(classId.GetName());
        std::unique_ptr<Tessarin::Corlune::Landmark> made = manager.CreateLandmark(classId);
        EXPECT_NE(dynamic_cast<ScanLandmark*>(made.get()), nullptr);
    }
    std::unique_ptr<Tessarin::Corlune::Landmark> plain =
        manager.CreateLandmark(Tessarin::Corlune::ClassID_Landmark3D());
    // The null check has to come first, because a dynamic_cast of a null pointer also gives null
    // and the next expectation would then pass without any landmark having been made.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<ScanLandmark*>(plain.get()), nullptr);
    EXPECT_EQ(plain->GetClassID().GetName(), "ClassID_Landmark3D");
}

// Follows one list through moves and swaps by id. A successful move announces once, while refused
// calls and swaps announce nothing, so the running count is checked along with the order.
TEST(OrbelleLandmarkManagerLists, MovesExchangeNeighboursAndAnnounceEachChange)
{
    StandInManager manager;
    ASSERT_EQ(PointsFiveSixSeven(manager), (std::vector<int32_t>{5, 6, 7}));
    EXPECT_EQ(Sorted(manager, ClassID_SinglePoint()), (std::vector<int32_t>{5, 6, 7}));
    // Attached after the three points were added, so their own announcements are not counted and
    // the count starts from zero.
    PrimitiveAnnouncements announced(manager);
    // Up means towards the front, one place per call: {5, 6, 7} becomes {5, 7, 6}, and the second
    // call makes it {7, 5, 6}.
    EXPECT_TRUE(manager.MoveSortedPrimitiveUp(7, ClassID_SinglePoint()));
    EXPECT_EQ(announced.count, 1);
    EXPECT_TRUE(manager.MoveSortedPrimitiveUp(7, ClassID_SinglePoint()));
    EXPECT_EQ(announced.count, 2);
    EXPECT_EQ(Sorted(manager, ClassID_SinglePoint()), (std::vector<int32_t>{7, 5, 6}));
    // At the front, at the back, not listed, swapped with itself, a class without a list: nothing changes.
    EXPECT_FALSE(manager.MoveSortedPrimitiveUp(7, ClassID_SinglePoint()));
    EXPECT_FALSE(manager.MoveSortedPrimitiveDown(6, ClassID_SinglePoint()));
    EXPECT_FALSE(manager.MoveSortedPrimitiveDown(42, ClassID_SinglePoint()));
    // Id 5 exists, but in the list of single points; the class passed in decides which list is
    // searched, so the curve list does not find it.
    EXPECT_FALSE(manager.MoveSortedPrimitiveDown(5, ClassID_Curve()));
    EXPECT_FALSE(manager.MoveSortedPrimitiveUp(6, Tessarin::Corlune::ClassID_LengthPrimitive()));
    EXPECT_FALSE(manager.SwapSortedPrimitives(5, 5, ClassID_SinglePoint()));
    EXPECT_FALSE(manager.SwapSortedPrimitives(5, 42, ClassID_SinglePoint()));
    EXPECT_EQ(announced.count, 2);
    EXPECT_EQ(Sorted(manager, ClassID_SinglePoint()), (std::vector<int32_t>{7, 5, 6}));
    // A swap exchanges places without an announcement.
    EXPECT_TRUE(manager.SwapSortedPrimitives(6, 7, ClassID_SinglePoint()));
    EXPECT_EQ(Sorted(manager, ClassID_SinglePoint()), (std::vector<int32_t>{6, 5, 7}));
    EXPECT_EQ(announced.count, 2);
    EXPECT_TRUE(manager.MoveSortedPrimitiveDown(5, ClassID_SinglePoint()));
    EXPECT_EQ(Sorted(manager, ClassID_SinglePoint()), (std::vector<int32_t>{6, 7, 5}));
}

// Single points, curves and patches have a stored order; lengths, angles and planes are gathered
// by class from the manager's primitives. The kinds are added in mixed order, so each answer has
// to filter by class and not just return a run of neighbouring ids.
TEST(OrbelleLandmarkManagerLists, OnlyTheThreeKindsAreListedAndOthersComeInIdOrder)
{
    StandInManager manager;
    int32_t l[5];
    for (int i = 0; i < 5; ++i)
        l[i] = AddScanLandmark(manager, float(i));
    Tessarin::Corlune::LengthPrimitive first, second;
    first.SetMarks(l[0], l[1]);
    second.SetMarks(l[2], l[3]);
    Tessarin::Corlune::AnglePrimitive angle;
    angle.SetMarks(l[0], l[1], l[1], l[2]);
    Tessarin::Corlune::PlanePrimitive plane;
    for (int i = 0; i < 4; ++i)
        plane.AppendMark(l[i]);
    // The patch goes in first and the point last, and the two lengths are parted by a curve and an
    // angle. The lengths must still come out together, lengthA before lengthB, because that is the
    // order of their ids.
    const int32_t patch = manager.AddPrimitive(StandInPatch({l[0], l[1], l[2]}));
    const int32_t lengthA = manager.AddPrimitive(first);
    const int32_t curve = manager.AddPrimitive(StandInCurve({l[3], l[4]}));
    const int32_t anglePrimitive = manager.AddPrimitive(angle);
    const int32_t lengthB = manager.AddPrimitive(second);
    const int32_t planePrimitive = manager.AddPrimitive(plane);
    const int32_t point = manager.AddPrimitive(StandInSinglePoint(l[4]));
    // A refused primitive has the id -1. Stopping here keeps such a refusal from turning up later
    // as a puzzling difference between lists.
    for (int32_t id : {patch, lengthA, curve, anglePrimitive, lengthB, planePrimitive, point})
        ASSERT_NE(id, -1);
    EXPECT_EQ(Sorted(manager, ClassID_SinglePoint()), (std::vector<int32_t>{point}));
    EXPECT_EQ(Sorted(manager, ClassID_Curve()), (std::vector<int32_t>{curve}));
    EXPECT_EQ(Sorted(manager, ClassID_Patch()), (std::vector<int32_t>{patch}));
    EXPECT_EQ(Sorted(manager, Tessarin::Corlune::ClassID_LengthPrimitive()), (std::vector<int32_t>{lengthA, lengthB}));
    EXPECT_EQ(Sorted(manager, Tessarin::Corlune::ClassID_AnglePrimitive()), (std::vector<int32_t>{anglePrimitive}));
    EXPECT_EQ(Sorted(manager, Tessarin::Corlune::ClassID_PlanePrimitive()), (std::vector<int32_t>{planePrimitive}));
}

// The second point uses a landmark that already carries one, so it is refused. The size of 1 shows
// that neither a second entry nor the returned -1 was put into the list.
TEST(OrbelleLandmarkManagerLists, ARefusedPrimitiveJoinsNoList)
{
    StandInManager manager;
    const int32_t landmark = AddScanLandmark(manager, 1.0f);
    ASSERT_NE(manager.AddPrimitive(StandInSinglePoint(landmark)), -1);
    EXPECT_EQ(manager.AddPrimitive(StandInSinglePoint(landmark)), -1);
    EXPECT_EQ(Sorted(manager, ClassID_SinglePoint()).size(), 1u);
}

// Removal clears the list entry separately from the primitive. The return value tells whether a
// primitive was removed, so it can be false although the list did change.
TEST(OrbelleLandmarkManagerLists, DeletingTakesTheIdOutEvenWhenNoPrimitiveHasIt)
{
    // A temporary curve left out of a save comes back as a listed id without a primitive.
    StandInManager source;
    const int32_t a = AddScanLandmark(source, 0.0f), b = AddScanLandmark(source, 1.0f);
    const int32_t c = AddScanLandmark(source, 2.0f);
    const int32_t kept = source.AddPrimitive(StandInCurve({a, b}));
    StandInMarks temporary = StandInCurve({b, c});
    temporary.SetTemporary(true);
    const int32_t left = source.AddPrimitive(temporary);
    ASSERT_NE(left, -1);
    StandInManager manager;
    // The temporary curve is dropped from the stored primitives, but the list of curves is written
    // whole. After reading, the list names both ids while just one of them leads to a primitive.
    auto file = Stream(WrittenManager(source, true));
    ASSERT_TRUE(manager.Read(*file));
    ASSERT_EQ(manager.GetPrimitive(left), nullptr);
    EXPECT_EQ(Sorted(manager, ClassID_Curve()), (std::vector<int32_t>{kept, left}));
    // False, since no primitive has this id, yet the entry goes. Without that the stale id would
    // stay in the list and be written again with the next save.
    EXPECT_FALSE(manager.RemovePrimitive(left, false));
    EXPECT_EQ(Sorted(manager, ClassID_Curve()), (std::vector<int32_t>{kept}));
    EXPECT_TRUE(manager.RemovePrimitive(kept, false));
    EXPECT_TRUE(Sorted(manager, ClassID_Curve()).empty());
}

// The deleted landmark is used by the first and third patch but not by the one between them. The
// list has to lose entries on both sides of one that stays, and the primitives themselves have to
// go too.
TEST(OrbelleLandmarkManagerLists, DeletingALandmarkTakesOutEveryPatchThatUsedIt)
{
    StandInManager manager;
    int32_t l[5];
    for (int i = 0; i < 5; ++i)
        l[i] = AddScanLandmark(manager, float(i));
    const int32_t first = manager.AddPrimitive(StandInPatch({l[0], l[1], l[2]}));
    const int32_t other = manager.AddPrimitive(StandInPatch({l[1], l[2], l[3]}));
    const int32_t second = manager.AddPrimitive(StandInPatch({l[4], l[0], l[3]}));
    ASSERT_EQ(Sorted(manager, ClassID_Patch()), (std::vector<int32_t>{first, other, second}));
    EXPECT_TRUE(manager.DeleteLandmark(l[0]));
    EXPECT_EQ(Sorted(manager, ClassID_Patch()), (std::vector<int32_t>{other}));
    EXPECT_EQ(manager.GetPrimitive(first), nullptr);
    EXPECT_EQ(manager.GetPrimitive(second), nullptr);
}

// Assignment copies landmarks and primitives but neither the ordered lists nor the scan pointer.
// The target ends up with two points that its point list does not name, and with a curve list that
// still holds the id from before.
TEST(OrbelleLandmarkManagerLists, AssignmentTakesTheLandmarksAndKeepsTheListsAndTheScan)
{
    StandInManager source;
    source.AddPrimitive(StandInSinglePoint(AddScanLandmark(source, 0.0f)));
    source.AddPrimitive(StandInSinglePoint(AddScanLandmark(source, 1.0f)));
    // Declared before the target so that it is destroyed after it; the target holds a plain
    // pointer to this scan.
    Scan scan;
    StandInManager target;
    target.SetScan(&scan);
    const int32_t a = AddScanLandmark(target, 5.0f), b = AddScanLandmark(target, 6.0f);
    const int32_t curve = target.AddPrimitive(StandInCurve({a, b}));
    target = source;
    EXPECT_EQ(target.GetNumberOfLandmarks(), 2u);
    EXPECT_EQ(target.GetNumberOfPrimitives(), 2u);
    EXPECT_EQ(target.GetScan(), &scan);
    EXPECT_TRUE(Sorted(target, ClassID_SinglePoint()).empty());
    EXPECT_EQ(Sorted(target, ClassID_Curve()), (std::vector<int32_t>{curve}));
}

TEST(OrbelleLandmarkManagerStoredForm, TheListsComeFirstWholeAndReadBackAsWritten)
{
    StandInManager source;
    int32_t l[4];
    for (int i = 0; i < 4; ++i)
        l[i] = AddScanLandmark(source, float(i));
    const int32_t p1 = source.AddPrimitive(StandInSinglePoint(l[0]));
    const int32_t c1 = source.AddPrimitive(StandInCurve({l[0], l[1]}));
    StandInSinglePoint temporaryPoint(l[1]);
    temporaryPoint.SetTemporary(true);
    const int32_t p2 = source.AddPrimitive(temporaryPoint);
    const int32_t s1 = source.AddPrimitive(StandInPatch({l[1], l[2], l[3]}));
    const int32_t p3 = source.AddPrimitive(StandInSinglePoint(l[3]));
    // The points were added as p1, p2, p3. Moving p3 up once gives {p1, p3, p2}, an order that
    // sorting by id cannot produce, so reading it back proves that the order itself is stored.
    ASSERT_TRUE(source.MoveSortedPrimitiveUp(p3, ClassID_SinglePoint()));
    const std::vector<int32_t> points{p1, p3, p2};
    ASSERT_EQ(Sorted(source, ClassID_SinglePoint()), points);

    const std::string stored = WrittenManager(source, true);
    // The order on disk is points, curves, patches. Here that is 20 + 12 + 12 = 44 bytes, and the
    // point list still includes the temporary p2, which is left out of the stored primitives.
    const std::string lists = StoredList(points) + StoredList({c1}) + StoredList({s1});
    // Needed before the version check below: substr throws when its start lies past the end of the
    // string.
    ASSERT_GE(stored.size(), lists.size());
    EXPECT_EQ(stored.substr(0, lists.size()), lists);
    // The landmark manager's own form follows, its version first.
    EXPECT_EQ(stored.substr(lists.size(), 4), Int(256));

    StandInManager read;
    auto file = Stream(stored);
    ASSERT_TRUE(read.Read(*file));
    EXPECT_EQ(Sorted(read, ClassID_SinglePoint()), points);
    EXPECT_EQ(Sorted(read, ClassID_Curve()), (std::vector<int32_t>{c1}));
    EXPECT_EQ(Sorted(read, ClassID_Patch()), (std::vector<int32_t>{s1}));
    EXPECT_EQ(read.GetPrimitive(p2), nullptr);
    EXPECT_NE(read.GetPrimitive(p3), nullptr);
    EXPECT_EQ(read.GetNumberOfLandmarks(), 4u);
    // All four landmarks come back, including the one whose point was left out, and they are
    // ScanLandmarks again rather than plain ones.
    EXPECT_NE(dynamic_cast<ScanLandmark*>(read.GetLandmark(l[2])), nullptr);
}

TEST(OrbelleLandmarkManagerStoredForm, ACutOrOversizedFirstListFailsTheRead)
{
    StandInManager source;
    source.AddPrimitive(StandInSinglePoint(AddScanLandmark(source, 0.0f)));
    const std::string stored = WrittenManager(source, false);
    // Three kinds of bad start: no bytes at all, a count of 3 followed by a single id, and a count
    // of 2^40 in front of a valid form. At four bytes an id that last list would take 4 TiB, and
    // Read has to answer false.
    for (const std::string& bytes : {std::string(), UInt64(3) + Int(1), UInt64(uint64_t(1) << 40) + stored}) {
        StandInManager manager;
        auto file = Stream(bytes);
        EXPECT_FALSE(manager.Read(*file));
    }
}

TEST(OrbelleLandmarkManagerStoredForm, AnUnknownPrimitiveClassIsToldOnceAndFailsTheRead)
{
    StandInManager source;
    const int32_t a = AddScanLandmark(source, 0.0f), b = AddScanLandmark(source, 1.0f);
    ASSERT_NE(source.AddPrimitive(StandInMarks(ClassID("ClassID_Stranger", "", 0), {a, b})), -1);
    auto file = Stream(WrittenManager(source, false));
    // Answers left by an earlier test would upset the count below. Two are queued although one box
    // is expected: one left over means exactly one box, none would mean that the message was shown
    // twice.
    Platform::Testing::ClearAnswers();
    Platform::Testing::QueueButtonAnswer(IDOK);
    Platform::Testing::QueueButtonAnswer(IDOK);
    StandInManager manager;
    EXPECT_FALSE(manager.Read(*file));
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u) << "one message box";
    const Platform::Testing::MessageBoxRecord box = Platform::Testing::LastMessageBox();
    EXPECT_EQ(box.text, "Could not allocate primitive: ClassID_Stranger");
    // The type also carries icon and default button bits, so it is masked down to the button set
    // before comparing.
    EXPECT_EQ(box.type & MB_TYPEMASK, UINT(MB_OK));
    // The unused answer has to go, or the next test to show a message box would receive it.
    Platform::Testing::ClearAnswers();
}

// The counterpart of the unknown class: the queued answer is still there afterwards, so no message
// box was shown while making a kind the library provides.
TEST(OrbelleLandmarkManagerStoredForm, TheLibrarysKindsAreMadeWithoutAMessage)
{
    Platform::Testing::ClearAnswers();
    Platform::Testing::QueueButtonAnswer(IDOK);
    OrbelleLandmarkManager manager;
    EXPECT_NE(manager.CreatePrimitive(Tessarin::Corlune::ClassID_LengthPrimitive()), nullptr);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u);
    Platform::Testing::ClearAnswers();
}

TEST(OrbelleLandmarkManagerColors, TheDefaultsAreSetInOrderWithTheDerivedOnes)
{
    // Odd values go in first, so the test cannot pass on colours that were already right. The
    // landmark colour matters most: colours derived from it before it is reset would start from
    // the old red, which sums to 1.0 and has an alpha of 0.25.
    Color_OrbelleLandmarkManager::DefaultHover().Set(ColorRgba<float>(0, 0, 0, 0.5f));
    Color_OrbelleLandmarkManager::LandmarkNormal().Set(ColorRgba<float>(1, 0, 0, 0.25f));
    OrbelleLandmarkManager::SetDefaultColors();
    // Holds the colours with fixed values. DefaultFocus, LandmarkSelected and LandmarkFocus are
    // missing because they are derived, and are checked further down by comparing brightness.
    const struct {
        Tessarin::Type::Color id;
        ColorRgba<float> value;
    } fixed[] = {
        {Color_OrbelleLandmarkManager::DefaultNormal(), Opaque(192, 192, 192)},
        {Color_OrbelleLandmarkManager::DefaultSelected(), Opaque(90, 132, 170)},
        {Color_OrbelleLandmarkManager::DefaultHover(), Opaque(251, 241, 66)},
        {Color_OrbelleLandmarkManager::LandmarkNormal(), Opaque(90, 132, 170)},
        {Color_OrbelleLandmarkManager::LandmarkHover(), Opaque(251, 241, 66)},
        {Color_OrbelleLandmarkManager::LandmarkRed(), Opaque(179, 61, 30)},
        {Color_OrbelleLandmarkManager::LandmarkWhite(), Opaque(225, 225, 225)},
        {Color_OrbelleLandmarkManager::LandmarkBlue(), Opaque(90, 132, 170)},
        {Color_OrbelleLandmarkManager::LandmarkGreen(), Opaque(80, 225, 30)},
        {Color_OrbelleLandmarkManager::LandmarkOrange(), Opaque(246, 173, 70)},
    };
    for (const auto& colour : fixed) {
        SCOPED_TRACE(colour.id.GetName());
        const ColorRgba<float> stored = colour.id.Get();
        // Exact equality is intended; Opaque does the same float division, so no tolerance is
        // needed.
        EXPECT_EQ(stored.red, colour.value.red);
        EXPECT_EQ(stored.green, colour.value.green);
        EXPECT_EQ(stored.blue, colour.value.blue);
        EXPECT_EQ(stored.alpha, 1.0f);
    }
    const ColorRgba<float> normal = Color_OrbelleLandmarkManager::LandmarkNormal().Get();
    const ColorRgba<float> selected = Color_OrbelleLandmarkManager::LandmarkSelected().Get();
    const ColorRgba<float> focus = Color_OrbelleLandmarkManager::LandmarkFocus().Get();
    // The derived pair lies on either side of the normal colour, whose sum is about 1.54: selected
    // is darker, focus brighter. For the default colours the focus goes the other way and is
    // darker than the selected one.
    EXPECT_LT(Sum(selected), Sum(normal));
    EXPECT_GT(Sum(focus), Sum(normal));
    EXPECT_EQ(selected.alpha, 1.0f);
    EXPECT_EQ(focus.alpha, 1.0f);
    EXPECT_LT(Sum(Color_OrbelleLandmarkManager::DefaultFocus().Get()),
              Sum(Color_OrbelleLandmarkManager::DefaultSelected().Get()));
}
