/*
 * Pins the behaviour of the landmark primitives: single point, ball, line, length, angle and
 * plane. Primitives are built on bare mark numbers or on landmarks of a TestManager, then checked
 * for sameness, measured values, labels and stored bytes. The storage tests go through in-memory
 * streams and cut or patch the bytes at fixed offsets, so a change of layout must be matched here.
 * Labels and lengths are derived values that the manager's deferred batch refreshes, which is why
 * tests settle the manager before reading or storing them. The last test runs that batch against
 * two drawing threads.
 */
#include "LandmarkManagerTestSupport.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/BallPrimitive.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/LinePrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Tools/Matrix4x4.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"
#include "Workflow/SelectionContextState.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

using namespace CorluneTest;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;

namespace {

constexpr float kKindsPi = 3.14159265358979f;

// Writing also clears the primitive's modified flag, so callers that care about the flag must set
// or check it around this call.
std::string KindBytes(LandmarkPrimitive& primitive)
{
    auto file = Stream();
    EXPECT_TRUE(primitive.Write(*file));
    return Contents(*file);
}

// Copies the bytes instead of casting the pointer because a stored float need not be aligned. The
// caller must leave four bytes from the offset to the end.
float StoredFloatAt(const std::string& bytes, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Passing through a set sorts the marks and drops repeats, so an angle on 1, 2, 2, 3 yields 1, 2,
// 3. A mark that was never set shows up as -1.
std::vector<int32_t> KindMarks(const LandmarkPrimitive& primitive)
{
    std::set<int32_t> marks;
    primitive.GetLandmarksInUse(marks);
    return {marks.begin(), marks.end()};
}

}  // namespace

TEST(BallPrimitive, ANewBallShowsItsDiameterInItsOwnColours)
{
    BallPrimitive ball;
    EXPECT_EQ(ball.GetRadius(), 14.0f);
    EXPECT_EQ(ball.GetDiameter(), 28.0f);
    EXPECT_EQ(ball.GetAnnotationFormat(), "\xF8%s mm");
    // The literal is split because a hex escape takes in every hex digit that follows; unsplit,
    // the 28 would become part of the escape.
    EXPECT_EQ(ball.GetAnnotationString(), "\xF8" "28.0 mm");
    const auto& colors = ball.GetTheme().colors;
    EXPECT_NEAR(colors[0].red, 90.0f / 255, 1e-6f);
    EXPECT_NEAR(colors[0].green, 132.0f / 255, 1e-6f);
    EXPECT_NEAR(colors[0].blue, 170.0f / 255, 1e-6f);
    for (int state = 0; state < 4; ++state)
        EXPECT_EQ(colors[state].alpha, 0.85f) << state;
    EXPECT_EQ(SinglePointPrimitive().GetTheme().colors[0].alpha, 1.0f) << "a point keeps the theme's colours";
}

TEST(BallPrimitive, RadiusStepsStopAtTheirLimitsAndRelabel)
{
    struct Case {
        std::function<void(BallPrimitive&)> step;
        float radius;
        const char* label;
    };
    // Labels show the diameter, so the radius limits of 100 and 0.5 appear as 200.0 and 1.0.
    const Case cases[] = {
        {[](BallPrimitive& b) { b.IncreaseRadius(); }, 100.0f, "\xF8" "200.0 mm"},
        {[](BallPrimitive& b) { b.DecreaseRadius(); }, 0.5f, "\xF8" "1.0 mm"},
    };
    for (const Case& c : cases) {
        BallPrimitive ball;
        RecordingPrimitiveListener listener;
        ball.SetListener(&listener);
        // Cleared first so that the flag checked below can only come from the steps.
        ball.SetModified(false);
        // More steps than either limit needs. One step up from 14 gives 14.05, and at that size
        // the 86 up to the upper limit takes 1720 steps and the 13.5 down to the lower one 270.
        for (int i = 0; i < 2100; ++i)
            c.step(ball);
        EXPECT_EQ(ball.GetRadius(), c.radius);
        EXPECT_EQ(ball.GetAnnotationString(), c.label);
        EXPECT_TRUE(ball.IsModified());
        EXPECT_FALSE(listener.calls.empty());
    }
}

TEST(SinglePointPrimitive, OneLandmarkAtIndexZeroAndAnyPointOrBallOnItIsTheSame)
{
    SinglePointPrimitive point;
    EXPECT_FALSE(point.IsValid());
    // The unset mark is reported as in use, so a caller that collects marks has to expect -1.
    EXPECT_EQ(KindMarks(point), (std::vector<int32_t>{-1}));
    RecordingPrimitiveListener listener;
    point.SetListener(&listener);
    // A point has only index 0. The refused call must not touch the modified flag, which is why
    // that is checked before the first accepted one.
    EXPECT_FALSE(point.SetMark(1, 7));
    EXPECT_FALSE(point.IsModified());
    EXPECT_TRUE(point.SetMark(0, 7));
    EXPECT_TRUE(point.SetLandmark(0, 8));
    EXPECT_TRUE(point.SetMark(0, 8));
    // Replacing 7 by 8 reports the removal before the addition. Filling the unset mark reports no
    // removal, and setting 8 again succeeds without any report.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Added -1 7", "Removed -1 7", "Added -1 8"}));
    EXPECT_TRUE(point.IsValid());
    EXPECT_TRUE(point.IsModified());
    // The one-landmark form, on the point and on the ball.
    EXPECT_TRUE(point.SetLandmark(9));
    EXPECT_EQ(point.GetLandmarkIdentifier(), 9);
    // Back to 8, the landmark that the comparisons below share.
    EXPECT_TRUE(point.SetLandmark(8));

    BallPrimitive ball;
    EXPECT_TRUE(ball.SetLandmark(8));
    EXPECT_EQ(ball.GetLandmarkIdentifier(), 8);
    BallPrimitive larger;
    // Same landmark but another radius: size plays no part in sameness.
    larger.SetMark(0, 8);
    larger.IncreaseRadius();
    LinePrimitive line;
    line.SetMark(0, 8);
    EXPECT_TRUE(point.IsSame(ball));
    EXPECT_TRUE(ball.IsSame(point));
    EXPECT_TRUE(ball.IsSame(larger));
    // Sharing the landmark is not enough across kinds; only point and ball count as the same as
    // each other.
    EXPECT_FALSE(point.IsSame(line));
    ball.SetMark(0, 9);
    EXPECT_FALSE(point.IsSame(ball));
}

TEST(LinePrimitive, SamenessLooksForEachOwnMarkAmongTheOthersOfTheSameKind)
{
    auto line = [](int a, int b) {
        LinePrimitive l;
        l.SetMark(0, a);
        l.SetMark(1, b);
        return l;
    };
    // The test is one-sided. Both marks of (5, 5) are found in (5, 7), but the 7 of (5, 7) is not
    // found in (5, 5), so swapping the two lines can change the answer.
    EXPECT_TRUE(line(5, 5).IsSame(line(5, 7)));
    EXPECT_FALSE(line(5, 7).IsSame(line(5, 5)));
    EXPECT_TRUE(line(5, 7).IsSame(line(7, 5)));
    LengthPrimitive length;
    length.SetMarks(5, 7);
    // A length on the same two marks is another kind, and neither side accepts the other.
    EXPECT_FALSE(line(5, 7).IsSame(length));
    EXPECT_FALSE(length.IsSame(line(5, 7)));
    EXPECT_FALSE(line(5, 7).SetMark(2, 1));
    EXPECT_EQ(KindMarks(LinePrimitive()), (std::vector<int32_t>{-1}));
    EXPECT_EQ(KindMarks(length), (std::vector<int32_t>{5, 7}));
}

TEST(LengthPrimitive, UpdatesMeasureTheTransformedPositionsInThePreferredUnit)
{
    TestManager manager;
    const int32_t a = AddPoint(manager, 0, 0, 0);
    const int32_t b = AddPoint(manager, 3, 4, 0);
    const int32_t same = AddPoint(manager, 3, 4, 0);
    LengthPrimitive length;
    length.SetMarks(a, b);
    length.Update3D(manager, nullptr);
    // A 3-4-5 triangle. The length stays 5 while the label shows a tenth of it in cm, padded to
    // five characters before the unit.
    EXPECT_FLOAT_EQ(length.GetLength(), 5.0f);
    EXPECT_EQ(length.GetAnnotationString(), "  0.5 cm");

    Tessarin::Math::Matrix4x4<float> shift(nullptr);
    shift.Translate(Point3D<float>(0, 0, 12));
    // Only b carries a transform, which takes it to (3, 4, 12), and the root of 9 + 16 + 144 is
    // 13. The transform counts only while the manager is told to use transforms.
    manager.SetTransform3D(b, shift);
    manager.SetUseTransforms(true);
    length.Update3D(manager, nullptr);
    EXPECT_FLOAT_EQ(length.GetLength(), 13.0f);
    EXPECT_EQ(length.GetAnnotationString(), "  1.3 cm");

    LengthPrimitive coincident;
    coincident.SetMarks(b, same);
    // With transforms on, b would lie 12 away from its twin; off, the two coincide and the length
    // must be exactly zero.
    manager.SetUseTransforms(false);
    coincident.Update3D(manager, nullptr);
    EXPECT_EQ(coincident.GetLength(), 0.0f);
    EXPECT_EQ(coincident.GetAnnotationString(), "  0.0 cm");

    LengthPrimitive missing;
    // No landmark has the number 99, so the update finds only one end and leaves the label as it
    // was, empty.
    missing.SetMarks(a, 99);
    missing.Update3D(manager, nullptr);
    EXPECT_EQ(missing.GetAnnotationString(), "") << "a missing landmark updates nothing";
    missing.Update2D(manager, nullptr);
    EXPECT_EQ(missing.GetAnnotationString(), "");
}

TEST(LengthPrimitive, ACalibrationNeedsAUnitAndAPositiveValue)
{
    LengthPrimitive length;
    EXPECT_FALSE(length.HasCalibrationLength());
    // Unit 0 means no calibration whatever the value, yet the call still marks the length as
    // modified.
    length.SetCalibrationLength(Tessarin::Tools::Measurement(12.5, 0));
    EXPECT_FALSE(length.HasCalibrationLength());
    EXPECT_TRUE(length.IsModified());
    length.SetCalibrationLength(Tessarin::Tools::Measurement(0, 2));
    EXPECT_FALSE(length.HasCalibrationLength());
    length.SetCalibrationLength(Tessarin::Tools::Measurement(12.5, 2));
    EXPECT_TRUE(length.HasCalibrationLength());
}

TEST(AnglePrimitive, ComputeAngleIsUnsignedAndZeroForALineOfNoLength)
{
    const Point3D<float> o(0, 0, 0), x(1, 0, 0), y(0, 2, 0);
    // The arguments are two lines given as point pairs. The angle lies between first minus second
    // and fourth minus third, which is why x and its opposite seen from o give pi and not 0. The y
    // point lies 2 away, so lengths must cancel out.
    EXPECT_FLOAT_EQ(AnglePrimitive::ComputeAngle(x, o, o, y), kKindsPi / 2);
    EXPECT_FLOAT_EQ(AnglePrimitive::ComputeAngle(x, o, o, x * -1.0f), kKindsPi);
    // A pair of equal points has no direction. Either pair being so gives exactly 0 in place of a
    // division by zero.
    EXPECT_EQ(AnglePrimitive::ComputeAngle(o, o, o, y), 0.0f);
    EXPECT_EQ(AnglePrimitive::ComputeAngle(x, o, y, y), 0.0f);
}

// Worked by hand: the cosines are 1/2, -1/2, 0 and 1/sqrt(2).
TEST(AnglePrimitive, EveryUpdateMeasuresTheAngleOfTheLandmarksPlaces)
{
    const float r3 = std::sqrt(3.0f);
    struct Case {
        const char* what;
        std::array<Point3D<float>, 4> points;
        bool threeMarks;
        float degrees;
        const char* label;
    };
    // First case: A - B is (2, 0, 0) and D - C is (1, r3, 0), so the dot product 2 over lengths 2
    // and 2 gives 1/2. Second: (0, 0, 4) and (r3, 0, -1) give -4 over 8. Third: the directions are
    // (1, 0, 0) and (0, 4, 0). Fourth: (2, 0, 0) and (1, 0, 1) give 2 over 2 times the root of 2.
    // Only directions matter, so lines that never meet still have an angle.
    const Case cases[] = {
        {"three marks, 60 degrees at B", {{{3, 1, 0}, {1, 1, 0}, {1, 1, 0}, {2, 1 + r3, 0}}}, true, 60, " 60.0 deg"},
        {"three marks, 120 degrees at B", {{{0, 0, 4}, {0, 0, 0}, {0, 0, 0}, {r3, 0, -1}}}, true, 120, "120.0 deg"},
        {"four marks on lines far apart", {{{1, 1, 0}, {0, 1, 0}, {5, 5, 5}, {5, 9, 5}}}, false, 90, " 90.0 deg"},
        {"four marks on skew lines", {{{2, 0, 0}, {0, 0, 0}, {0, 7, 3}, {1, 7, 4}}}, false, 45, " 45.0 deg"},
    };
    for (const Case& test : cases) {
        TestManager manager;
        std::array<int32_t, 4> ids{};
        // With three marks the third slot reuses B's number instead of adding a second landmark at
        // the same place, so B and C are truly one landmark.
        for (size_t i = 0; i < ids.size(); ++i)
            ids[i] = test.threeMarks && i == 2
                         ? ids[1]
                         : AddPoint(manager, test.points[i].x, test.points[i].y, test.points[i].z);
        AnglePrimitive angle;
        angle.SetMarks(ids[0], ids[1], ids[2], ids[3]);
        // The deferred update of a new or dragged angle passes no selection state.
        angle.Update3D(manager, nullptr);
        const auto geometry = angle.GetGeometry();
        // The stored value is in radians, while the label below is in degrees.
        EXPECT_NEAR(float(geometry.angle.GetValue()), test.degrees * kKindsPi / 180.0f, 1e-5f) << test.what;
        EXPECT_EQ(geometry.angle.GetUnits(), 1) << test.what;
        EXPECT_EQ(angle.GetAnnotationString(), test.label) << test.what;
    }

    TestManager manager;
    const int32_t a = AddPoint(manager, 5, 0, 0), b = AddPoint(manager, 0, 0, 0), d = AddPoint(manager, 0, 7, 0);
    AnglePrimitive partial;
    partial.SetMarks(a, b, 99, d);
    // This time a selection state is passed, unlike above, so the missing landmark is met on that
    // path too.
    Tessarin::Workflow::SelectionContextState state;
    partial.Update3D(manager, &state);
    EXPECT_EQ(partial.GetAnnotationString(), "") << "a missing landmark measures nothing";
}

TEST(AnglePrimitive, SamenessComparesTheFourMarksAsAMultiset)
{
    auto angle = [](int a, int b, int c, int d) {
        AnglePrimitive p;
        p.SetMarks(a, b, c, d);
        return p;
    };
    // Order is free but repeats count: (2, 1, 3, 2) holds one 1, two 2s and one 3 as well. The
    // next two pairs share the set 1, 2, 3 and differ only in which mark is doubled, so a check
    // for mere presence would wrongly match them, in both directions.
    EXPECT_TRUE(angle(1, 2, 2, 3).IsSame(angle(2, 1, 3, 2)));
    EXPECT_FALSE(angle(1, 2, 2, 3).IsSame(angle(1, 2, 3, 3)));
    EXPECT_FALSE(angle(1, 2, 3, 3).IsSame(angle(1, 2, 2, 3)));
    EXPECT_FALSE(angle(1, 2, 2, 3).SetMark(4, 1));
    EXPECT_FALSE(AnglePrimitive().IsValid());
    EXPECT_EQ(KindMarks(angle(1, 2, 2, 3)), (std::vector<int32_t>{1, 2, 3}));
}

TEST(PrimitiveKinds, StoredFormsHaveTheirSizesAndRefuseNewerVersions)
{
    struct Case {
        std::function<std::unique_ptr<LandmarkPrimitive>()> make;
        size_t size;
        // The lowest version number the kind must refuse, one above the one it writes.
        int32_t newer;
    };
    // The angle is refused only from 258 on because its stored form is already one version past
    // 256, the layout with three marks that a later test reads.
    const Case cases[] = {
        {[] { return std::make_unique<SinglePointPrimitive>(); }, 111, 257},
        {[] { return std::make_unique<BallPrimitive>(); }, 131, 257},
        {[] { return std::make_unique<LinePrimitive>(); }, 115, 257},
        {[] { return std::make_unique<LengthPrimitive>(); }, 424, 257},
        {[] { return std::make_unique<AnglePrimitive>(); }, 428, 258},
        {[] { return std::make_unique<PlanePrimitive>(); }, 111, 257},
    };
    for (const Case& c : cases) {
        auto primitive = c.make();
        const std::string name = primitive->GetClassID().GetName();
        // Set so that the check after writing shows the write itself clearing the flag.
        primitive->SetModified(true);
        const std::string bytes = KindBytes(*primitive);
        EXPECT_EQ(bytes.size(), c.size) << name;
        EXPECT_FALSE(primitive->IsModified()) << name;

        auto read = c.make();
        auto file = Stream(bytes);
        EXPECT_TRUE(read->Read(*file)) << name;
        // Writing the read copy again and comparing bytes covers the stored values without naming
        // them one by one.
        EXPECT_EQ(KindBytes(*read), bytes) << name;
        // The version is the first four bytes, so replacing them alone leaves an otherwise sound
        // record.
        auto newer = Stream(Int(c.newer) + bytes.substr(4));
        EXPECT_FALSE(c.make()->Read(*newer)) << name;
        // Even one byte short must fail: a reader has to check its last value as well as the
        // earlier ones.
        auto cut = Stream(bytes.substr(0, bytes.size() - 1));
        EXPECT_FALSE(c.make()->Read(*cut)) << name;
    }
}

TEST(PrimitiveKinds, StoredFormsPutTheirOwnValuesWhereTheyBelong)
{
    BallPrimitive ball;
    ball.SetMark(0, 3);
    const std::string ballBytes = KindBytes(ball);
    EXPECT_EQ(ballBytes.substr(0, 8), Int(256) + Int(256)) << "its own version, then the point's";
    // The radius is the last value of a stored ball; another test overwrites these same four
    // bytes.
    EXPECT_EQ(StoredFloatAt(ballBytes, ballBytes.size() - 4), 14.0f);

    LengthPrimitive length;
    length.SetMarks(4, 6);
    length.SetCalibrationLength(Tessarin::Tools::Measurement(2.5, 3));
    const std::string lengthBytes = KindBytes(length);
    // Version 4 + base 23, then the marks, the calibration's double and unit, and the theme.
    EXPECT_EQ(lengthBytes.substr(27, 8), Int(4) + Int(6));
    // The marks fill bytes 27 to 34, so the calibration's double starts at 35. That offset is not
    // aligned for a double, hence the copy.
    double value = 0;
    std::memcpy(&value, lengthBytes.data() + 35, sizeof value);
    EXPECT_EQ(value, 2.5);
    // 35 plus the eight bytes of the double is 43, where the unit stands. The theme follows at 47
    // and starts with 256.
    EXPECT_EQ(lengthBytes.substr(43, 8), Int(3) + Int(256));
    LengthPrimitive readLength;
    auto lengthFile = Stream(lengthBytes);
    ASSERT_TRUE(readLength.Read(*lengthFile));
    EXPECT_EQ(readLength.GetCalibrationLength(), Tessarin::Tools::Measurement(2.5, 3));
    EXPECT_EQ(KindMarks(readLength), (std::vector<int32_t>{4, 6}));
}

TEST(PrimitiveKinds, AReadBallKeepsItsStoredLabel)
{
    BallPrimitive ball;
    ball.SetAnnotationFormat("%s");
    ball.UpdateAnnotation("my ball");
    ball.IncreaseRadius();
    // Stepping the radius rewrites the label, so the custom text has to be put back before
    // storing. A read that derived the label from the radius would then show a number instead.
    ball.UpdateAnnotation("my ball");
    const std::string bytes = KindBytes(ball);
    BallPrimitive read;
    auto file = Stream(bytes);
    ASSERT_TRUE(read.Read(*file));
    EXPECT_EQ(read.GetAnnotationString(), "my ball");
    EXPECT_FLOAT_EQ(read.GetRadius(), 14.05f);
    EXPECT_FALSE(read.IsModified());

    // A radius that is not a number is refused.
    std::string bad = bytes;
    const float nan = std::nanf("");
    // Overwrites the radius at the end of the record and leaves the rest as it was, so only the
    // value can cause the refusal.
    std::memcpy(bad.data() + bad.size() - 4, &nan, sizeof nan);
    auto badFile = Stream(bad);
    BallPrimitive refused;
    EXPECT_FALSE(refused.Read(*badFile));
    // The refused value must not reach the object, which still has the radius of a new ball.
    EXPECT_EQ(refused.GetRadius(), 14.0f);
}

TEST(PrimitiveKinds, AnAngleOfVersion256HeldOneVertex)
{
    AnglePrimitive angle;
    angle.SetMarks(10, 11, 12, 13);
    // Four bytes of version, 23 of base and four marks of four bytes put the theme at 43. The
    // older form is cut from these bytes with one mark fewer.
    const std::string current = KindBytes(angle);
    // Version, base, marks A, B, C, then (in place of D) the theme.
    const std::string old = Int(256) + current.substr(4, 23) + Int(10) + Int(11) + Int(12) + current.substr(43);
    AnglePrimitive read;
    auto file = Stream(old);
    ASSERT_TRUE(read.Read(*file));
    // The old marks 10, 11, 12 become 10, 11, 11, 12: the single vertex is doubled into B and C,
    // and the old third mark moves to D.
    EXPECT_EQ(std::vector<int32_t>({read.GetMarkA(), read.GetMarkB(), read.GetMarkC(), read.GetMarkD()}),
              (std::vector<int32_t>{10, 11, 11, 12}));
}

TEST(PrimitiveKinds, TheManagerMakesEveryKindByNameAndStoresThem)
{
    TestManager manager;
    const int32_t a = AddPoint(manager, 0, 0, 0);
    const int32_t b = AddPoint(manager, 1, 0, 0);
    const int32_t c = AddPoint(manager, 0, 1, 0);
    const std::vector<std::string> names = {"ClassID_SinglePointPrimitive", "ClassID_BallPrimitive",
                                            "ClassID_LinePrimitive",        "ClassID_LengthPrimitive",
                                            "ClassID_AnglePrimitive",       "ClassID_PlanePrimitive"};
    for (const std::string& name : names) {
        // The qualified name calls LandmarkManager3D's own function, whatever TestManager may
        // define over it.
        auto primitive = manager.LandmarkManager3D::CreatePrimitive(Tessarin::Type::ClassID(name, "", 0));
        ASSERT_NE(primitive, nullptr) << name;
        EXPECT_EQ(primitive->GetClassID().GetName(), name);
    }
    EXPECT_EQ(manager.LandmarkManager3D::CreatePrimitive(Tessarin::Type::ClassID("ClassID_Curve", "", 0)), nullptr);

    BallPrimitive ball;
    ball.SetMark(0, a);
    LinePrimitive line;
    line.SetMark(0, a);
    line.SetMark(1, b);
    LengthPrimitive length;
    length.SetMarks(a, b);
    AnglePrimitive angle;
    angle.SetMarks(b, a, a, c);
    PlanePrimitive plane;
    for (int32_t mark : {a, b, c})
        plane.AppendMark(mark);
    // The order here fixes the order of the numbers read back later, where the length is expected
    // third. Line and length share both marks and are still both accepted, since they are
    // different kinds.
    for (LandmarkPrimitive* primitive : std::initializer_list<LandmarkPrimitive*>{&ball, &line, &length, &angle, &plane})
        ASSERT_NE(manager.AddPrimitive(*primitive), -1) << primitive->GetClassID().GetName();
    SinglePointPrimitive point;
    point.SetMark(0, a);
    EXPECT_EQ(manager.AddPrimitive(point), -1) << "the ball stands on that landmark";
    // The length's label comes from the deferred update, so writing without waiting could store an
    // empty one.
    Settle(manager);

    auto file = Stream();
    ASSERT_TRUE(manager.Write(*file, false));
    TestManager read;
    // Writing leaves the stream at its end; without this the read would find nothing.
    file->Rewind();
    ASSERT_TRUE(read.Read(*file));
    ASSERT_EQ(read.GetNumberOfPrimitives(), 5u);
    std::vector<int32_t> ids;
    read.GetPrimitiveIDs(ids, false);
    // The same number is looked up in both managers, so this also shows that the numbers survive
    // storing.
    for (int32_t id : ids) {
        EXPECT_EQ(read.GetPrimitive(id)->GetClassID().GetName(), manager.GetPrimitive(id)->GetClassID().GetName());
        EXPECT_TRUE(read.GetPrimitive(id)->IsSame(*manager.GetPrimitive(id)));
    }
    const auto* readLength = dynamic_cast<const LengthPrimitive*>(read.GetPrimitive(ids[2]));
    ASSERT_NE(readLength, nullptr);
    EXPECT_EQ(readLength->GetAnnotationString(), "  0.1 cm") << "the batch measured it before it was written";
}

// The deferred update recomputes lengths, planes and labels on the manager's timer thread while drawing threads,
// which like it hold only the reader lock, draw them and re-derive an angle's arc and label. Without a GL context
// the drawing's GL calls go nowhere and no label is handed over; what is shared is the primitives' derived values.
TEST(LandmarkManagerDeferredPrimitives, ABatchAndTwoDrawingThreadsShareDerivedValues)
{
    TestManager manager;
    const int32_t a = AddPoint(manager, 0, 0, 0);
    const int32_t b = AddPoint(manager, 10, 0, 0);
    const int32_t c = AddPoint(manager, 0, 10, 0);
    const int32_t d = AddPoint(manager, 0, 0, 10);
    LengthPrimitive length;
    length.SetMarks(a, b);
    AnglePrimitive angle;
    angle.SetMarks(b, a, a, c);
    PlanePrimitive plane;
    for (int32_t mark : {a, b, c, d})
        plane.AppendMark(mark);
    BallPrimitive ball;
    ball.SetMark(0, b);
    std::vector<int32_t> ids;
    // The checks after the threads rely on this order: 0 is the length, 1 the angle, 2 the plane.
    for (LandmarkPrimitive* primitive : std::initializer_list<LandmarkPrimitive*>{&length, &angle, &plane, &ball})
        ids.push_back(manager.AddPrimitive(*primitive));
    Settle(manager);
    Tessarin::Workflow::SelectionContextState state;
    {
        // A full update gives the primitives their values before any drawing starts. The block
        // ends the writer lock first, since the drawing threads need the reader lock.
        Tessarin::Tools::WriterLock lock(&manager, "ABatchAndTwoDrawingThreads");
        manager.UpdateAllPrimitives(&state);
    }

    // Atomic because the main thread and both drawing threads touch these without a common lock.
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::atomic<int> labelled{0};
    // Captures by reference, so both threads must be joined before the locals it uses go away.
    auto draw = [&] {
        LandmarkRenderParams params;
        while (!stop) {
            // Taken anew for each frame, which leaves gaps where the writer lock of the moving
            // loop can get in.
            Tessarin::Tools::ReaderLock lock(&manager, "ABatchAndTwoDrawingThreads draw");
            for (int32_t id : ids) {
                LandmarkPrimitive* primitive = manager.GetPrimitive(id);
                primitive->Render3D(manager, params);
                labelled += primitive->GetAnnotationString().empty() ? 0 : 1;
            }
            ++frames;
        }
    };
    std::thread first(draw), second(draw);
    for (int i = 1; i <= 100; ++i) {
        {
            Tessarin::Tools::WriterLock lock(&manager, "ABatchAndTwoDrawingThreads move");
            // B travels along the x axis from 11 to 110, staying in line with A, and ends at 10 +
            // 100.
            manager.GetLandmark3D(b)->SetRay(Ray3D<float>(Point3D<float>(10.0f + float(i), 0, 0), {0, 0, 1}));
        }
        // Sleeps outside the writer lock, so the drawing threads and the timer can run between two
        // moves.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The values checked below must come from a batch that ran after the last move.
    Settle(manager);
    // The moves could be over before the threads have drawn much, so stopping waits until the two
    // have drawn more than ten frames together.
    WaitFor([&] { return frames.load() > 10; });
    // Must come before the joins, because the drawing loops end on nothing else.
    stop = true;
    first.join();
    second.join();
    const auto* measured = dynamic_cast<const LengthPrimitive*>(manager.GetPrimitive(ids[0]));
    EXPECT_FLOAT_EQ(measured->GetLength(), 110.0f);
    EXPECT_EQ(measured->GetAnnotationString(), " 11.0 cm");
    const auto* fitted = dynamic_cast<const PlanePrimitive*>(manager.GetPrimitive(ids[2]));
    // The plane's origin is the mean of its four marks, and only B has an x other than 0: 110 / 4
    // = 27.5.
    EXPECT_NEAR(fitted->GetFrame().origin.x, 110.0f / 4.0f, 1e-4f);
    const auto* drawnAngle = dynamic_cast<const AnglePrimitive*>(manager.GetPrimitive(ids[1]));
    EXPECT_EQ(drawnAngle->GetGeometry().arc.size(), 20u) << "the right angle, which moving B along its line keeps";
    EXPECT_GT(labelled.load(), 0);
}
