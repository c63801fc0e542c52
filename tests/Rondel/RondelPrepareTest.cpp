/*
 * Checks how a rondel turns a volume and a kernel into a pyramid of levels, and how press values,
 * marks and regions behave on them. Most cases follow one path: PrepareVolume builds the levels
 * and lands on the coarsest, DefineKernel fills each level's kernel lists, and a level selection
 * then moves towards the finest while carrying state down. The order matters, because kernel
 * lists, press and marks live inside the levels that preparation creates. Expected values come
 * from small synthetic volumes whose voxels are a formula of x, y and z, so results can be
 * recomputed by hand. Fixture members opened by TestRondel let the cases dirty internal state
 * directly and then look at what a later call kept or cleared.
 */
#include "RondelFixtures.h"

#include "Tools/LowMemoryNotice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace RondelTest;

namespace {

using Strings = std::vector<std::string>;

// Gives repeatable values from 0 to 49 that vary on all three axes; for example voxel (7, 1, 0)
// holds (49 + 3) % 50 = 2.
Array3DLarge<short> Lumps(int n)
{
    return MakeVolume(n, n, n, [](int x, int y, int z) { return short((x * 7 + y * 3 + z) % 50); });
}

// Compares two levels' kernels exactly, voxel by voxel in list order, so the same voxels in
// another order count as different. Weights are compared without tolerance, which suits a stored
// copy but would be too strict for two separate computations.
bool SameKernelLevel(const Rondel::KernelLevel& a, const Rondel::KernelLevel& b)
{
    if (!(a.size == b.size))
        return false;
    for (size_t i = 0; i < 27; ++i) {
        // The list lengths have to agree before the inner loop runs, since it indexes both lists
        // with the counter of the first.
        if (a.variantVoxels[i].size() != b.variantVoxels[i].size() || !(a.variantBoxes[i] == b.variantBoxes[i]))
            return false;
        for (size_t v = 0; v < a.variantVoxels[i].size(); ++v) {
            const auto& p = a.variantVoxels[i][v];
            const auto& q = b.variantVoxels[i][v];
            if (p.x != q.x || p.y != q.y || p.z != q.z || p.weight != q.weight)
                return false;
        }
    }
    return true;
}

// Captures the low-memory notice for one test.
struct NoticeCatcher {
    // The reset comes first because the notice is shown once per run: one already raised by an
    // earlier test would otherwise leave the count at zero. The sink holds this object's address,
    // so the catcher must stay in place while it is installed.
    NoticeCatcher()
    {
        ResetLowMemoryNoticeForTesting();
        previous = SetLowMemoryNoticeSink([this](const std::string&) { ++shown; });
    }
    // Puts the former sink back before the object dies, then clears the once-per-run state so that
    // the next test can raise its own notice.
    ~NoticeCatcher()
    {
        SetLowMemoryNoticeSink(previous);
        ResetLowMemoryNoticeForTesting();
    }
    int shown = 0;
    NoticeSink previous;
};

}  // namespace

TEST(RondelKernel, SphereKernelSizesAndWeights)
{
    Array3DLarge<float> k;
    // The outer radius of 5.1 voxels takes 6 whole voxels on each side of the centre, so a side is
    // 2 * 6 + 1 = 13.
    EXPECT_EQ(Rondel::MakeSphereKernel(k, Point3D<float>(1, 1, 1), 5.0f, 5.1f), 13);
    ASSERT_EQ(k.GetSize(), Point3D<int>(13, 13, 13));
    for (int z = 0; z < 13; ++z)
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) {
                // Index 6 is the centre of 13 voxels. Weights between the two radii are skipped by
                // this loop; the sample after it covers the ramp.
                const float r = Point3D<float>(float(x - 6), float(y - 6), float(z - 6)).Length();
                if (r <= 5.0f) {
                    ASSERT_EQ(At(k, x, y, z), 1.0f) << x << " " << y << " " << z;
                }
                if (r >= 5.1f) {
                    ASSERT_EQ(At(k, x, y, z), 0.0f) << x << " " << y << " " << z;
                }
            }
    // The voxel is offset by (5, 1, 0), a distance of sqrt(26) = 5.099. That is 0.099 into a ramp
    // 0.1 wide, which leaves a weight of about 0.0098.
    EXPECT_NEAR(At(k, 11, 7, 6), 1.0f - (std::sqrt(26.0f) - 5.0f) / 0.1f, 1e-4);
    EXPECT_NEAR(At(k, 11, 7, 6), 0.0098f, 1e-3);

    // The radii may come in either order.
    EXPECT_EQ(Rondel::MakeSphereKernel(k, Point3D<float>(0.5f, 0.5f, 1), 5.1f, 5.0f), 13);
    // Half the spacing doubles the reach in voxels: 5.1 / 0.5 = 10.2 takes 11 on each side, so 2 *
    // 11 + 1 = 23. The returned count matches the z side, which kept its spacing of 1.
    EXPECT_EQ(k.GetSize(), Point3D<int>(23, 23, 13));
    // A spacing of zero makes the kernel one voxel thick on that axis instead of dividing by zero.
    EXPECT_EQ(Rondel::MakeSphereKernel(k, Point3D<float>(0, 1, 1), 5.0f, 5.1f), 13);
    EXPECT_EQ(k.GetSize(), Point3D<int>(1, 13, 13));
}

TEST(RondelKernel, BoxKernelCountsUseTheOuterHalfSize)
{
    Array3DLarge<float> k;
    EXPECT_EQ(Rondel::MakeBoxKernel(k, Point3D<float>(1, 1, 1), Point3D<float>(4, 2, 2), Point3D<float>(2, 4, 6)), 9);
    ASSERT_EQ(k.GetSize(), Point3D<int>(7, 7, 9));
    // The centre is (3, 3, 4), half of each odd side rounded down. The samples that follow lie 2,
    // 3 and 4 voxels from it on z and weigh 1, 0.5 and 0.
    EXPECT_EQ(At(k, 3, 3, 4), 1.0f);
    EXPECT_EQ(At(k, 5, 5, 6), 1.0f) << "within the inner half sizes, whichever way they were given";
    EXPECT_FLOAT_EQ(At(k, 3, 3, 7), 0.5f) << "one voxel into a margin of 1 on z";
    EXPECT_EQ(At(k, 3, 3, 8), 0.0f) << "at the far end of the margin";
}

TEST(RondelKernel, ASpacingTooFineForMemoryGivesAnEmptyKernelAndTheNotice)
{
    NoticeCatcher notice;
    Array3DLarge<float> k;
    // At this spacing the radius alone spans about five million voxels, so the cube of the side is
    // far beyond any memory. The failure shows as a count of 0 and an empty array, not as an
    // exception.
    EXPECT_EQ(Rondel::MakeSphereKernel(k, Point3D<float>(1e-6f, 1e-6f, 1e-6f), 5.0f, 5.1f), 0);
    EXPECT_EQ(k.GetSize(), Point3D<int>());
    EXPECT_EQ(Rondel::MakeSphereKernel(k, Point3D<float>(1, 1, 1), 5.0f, std::numeric_limits<float>::quiet_NaN()),
              0);
    EXPECT_EQ(notice.shown, 1) << "the notice is shown once per run";
}

TEST(RondelKernel, DefineKernelStepsVariantsAndCache)
{
    TestRondel rondel;
    const Array3DLarge<short> volume = Lumps(40);
    // The levels must exist before the kernel is defined, since each level receives its own
    // version of it.
    rondel.PrepareVolume(volume, BoxOf(40, 40, 40), BoxOf(40, 40, 40), 1, nullptr, Point3D<float>());
    RecordingProgress progress;
    rondel.DefineKernel("ball", &progress);
    // The total given to Reset equals the number of working steps, three here; "Done." and Finish
    // follow outside that count. A step added to DefineKernel has to change both.
    EXPECT_EQ(progress.calls, (Strings{"Reset(3)", "Defining kernel shape", "Transforming kernel",
                                       "Optimizing kernel", "Done.", "Finish"}));
    EXPECT_EQ(rondel.GetKernelName(), "ball");
    ASSERT_EQ(rondel.kernel.GetSize(), Point3D<int>(13, 13, 13));

    const Rondel::KernelLevel& finest = rondel.levels[0].kernel;
    EXPECT_EQ(finest.size, Point3D<int>(13, 13, 13));
    // The centre variant should list just the voxels whose weight exceeds 1e-5, so the dense
    // kernel is counted with the same threshold.
    size_t nonZero = 0;
    for (int z = 0; z < 13; ++z)
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                nonZero += std::fabs(At(rondel.kernel, x, y, z)) > 1e-5f ? 1 : 0;
    EXPECT_EQ(finest.variantVoxels[Rondel::KernelLevel::kCentre].size(), nonZero);

    // Stepping along +x, the full-weight voxels that change lie on the far side of the ball.
    const auto& step = finest.variantVoxels[Rondel::KernelLevel::IndexOf(Point3D<int>(1, 0, 0))];
    ASSERT_FALSE(step.empty());
    EXPECT_LT(step.size(), nonZero / 2);
    for (const auto& v : step)
        if (v.weight == 1.0f) {
            EXPECT_GE(v.x, 6);
        }
    for (size_t level = 1; level < rondel.levels.size(); ++level)
        EXPECT_FALSE(rondel.levels[level].kernel.variantVoxels[Rondel::KernelLevel::kCentre].empty()) << level;

    // These are copies, needed because the next definition writes into the same level objects.
    std::vector<Rondel::KernelLevel> before;
    for (const auto& level : rondel.levels)
        before.push_back(level.kernel);
    RecordingProgress again;
    rondel.DefineKernel("ball", &again);
    EXPECT_TRUE(again.calls.empty()) << "a named kernel is taken from the cache";
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(SameKernelLevel(before[i], rondel.levels[i].kernel)) << i;

    RecordingProgress unnamed;
    // Each run reports six calls: Reset, three steps, "Done." and Finish. Two runs therefore give
    // 12, and neither adds a cache entry beside "ball".
    rondel.DefineKernel("", &unnamed);
    rondel.DefineKernel("", &unnamed);
    EXPECT_EQ(unnamed.calls.size(), 12u) << "an empty name is computed every time";
    EXPECT_EQ(rondel.kernelCache.size(), 1u);
}

// A coarse level's kernel is the kernel's pyramid level: each weight the mean of the finer weights of its block,
// the blocks beyond the kernel counting as zero. A press weighs every value by its kernel weight, so in a volume
// of one value it measures that value times the mean weight: for the default ball at a quarter of the finest
// resolution, 26 voxels of mean weight 0.31.
TEST(RondelKernel, CoarseKernelsAreBlockMeansAndWeighWhatAPressMeasures)
{
    // Declared before the rondel so that it outlives it, because the acceptance function writes to
    // it by reference. Returning false rejects the press once its statistics have been recorded.
    std::vector<Rondel::PressStatistics> presses;
    TestRondel rondel([&](const Rondel::PressStatistics& s) {
        presses.push_back(s);
        return false;
    });
    // With one value everywhere, the measured mean depends on the kernel weights and on nothing in
    // the volume.
    PrepareWhole(rondel, MakeVolume(64, 64, 64, [](int, int, int) { return short(1000); }));
    ASSERT_GE(rondel.GetNumberOfLevels(), 3);
    // Reads past the 13 kernel voxels give zero, because the blocks below run up to index 15.
    auto fine = [&](int x, int y, int z) {
        return x < 13 && y < 13 && z < 13 ? At(rondel.kernel, x, y, z) : 0.0f;
    };
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        // The block side is 2 at level 1 and 4 at level 2. Sixteen is a multiple of both and
        // covers the 13 voxels, which gives 8 and 4 blocks per side.
        const int b = 1 << level;
        std::vector<Rondel::KernelVoxel> expected;
        for (int z = 0; z < 16 / b; ++z)
            for (int y = 0; y < 16 / b; ++y)
                for (int x = 0; x < 16 / b; ++x) {
                    double sum = 0;
                    for (int k = 0; k < b; ++k)
                        for (int j = 0; j < b; ++j)
                            for (int i = 0; i < b; ++i)
                                sum += fine(b * x + i, b * y + j, b * z + k);
                    // Dividing by the full block volume, even where a block sticks out of the
                    // kernel, is what makes the missing voxels count as zero. Blocks at or below
                    // the threshold are left out, as in the level's own list.
                    if (sum / (b * b * b) > 1e-5)
                        expected.push_back({x, y, z, float(sum / (b * b * b))});
                }
        const auto& voxels = rondel.levels[size_t(level)].kernel.variantVoxels[Rondel::KernelLevel::kCentre];
        ASSERT_EQ(voxels.size(), expected.size());
        for (size_t v = 0; v < voxels.size(); ++v) {
            // Entries are matched by index, so the level's list must run in the same order as the
            // loops above: x fastest, then y, then z.
            EXPECT_EQ(Point3D<int>(voxels[v].x, voxels[v].y, voxels[v].z),
                      Point3D<int>(expected[v].x, expected[v].y, expected[v].z));
            EXPECT_NEAR(voxels[v].weight, expected[v].weight, 1e-5);
        }
    }
    const auto& quarter = rondel.levels[2].kernel.variantVoxels[Rondel::KernelLevel::kCentre];
    double weight = 0;
    for (const Rondel::KernelVoxel& v : quarter)
        weight += v.weight;
    // Blocks 0 to 2 on each axis reach the ball, which would make 27. Block (0, 0, 0) drops out:
    // its offsets run from -6 to -3, and its nearest voxel lies sqrt(27) = 5.196 from the centre,
    // outside the radius of 5.1.
    EXPECT_EQ(quarter.size(), 26u);
    EXPECT_NEAR(weight / double(quarter.size()), 0.31, 0.005);

    // Level 2 is 16 voxels wide (64 / 4), and the press below has to run on the level whose
    // weights were just summed.
    rondel.SelectLevelBySize(16);
    ASSERT_EQ(rondel.GetCurrentLevel(), 2);
    bool refreshed = false;
    // The zero direction makes the press weigh the whole ball rather than the sliver a step would
    // add. Position (8, 8, 8) keeps the small kernel well inside the 16 voxels, so no part of it
    // falls off the edge.
    rondel.Press(Rondel::QPair{Point3D<int>(8, 8, 8), Point3D<int>(), 2}, refreshed);
    ASSERT_EQ(presses.size(), 1u);
    // The weighted sum is divided by the number of voxels, not by the sum of the weights, so a
    // volume of 1000 measures about 310. The maximum is taken from the raw values and stays at
    // 1000.
    EXPECT_NEAR(presses[0].valueMean, 1000.0 * weight / double(quarter.size()), 0.05);
    EXPECT_EQ(presses[0].valueMax, 1000.0f);
}

TEST(RondelKernel, TransformsThatChangeNothing)
{
    TestRondel rondel;
    PrepareWhole(rondel, Lumps(40));
    const Array3DLarge<float> before(rondel.kernel);
    auto same = [&] {
        for (int z = 0; z < 13; ++z)
            for (int y = 0; y < 13; ++y)
                if (std::memcmp(before.GetSlice(z).GetRow(y), rondel.kernel.GetSlice(z).GetRow(y), 13 * sizeof(float)))
                    return false;
        return rondel.kernel.GetSize() == before.GetSize();
    };
    // A bitwise match is demanded, so the identity must leave the weights alone; interpolating
    // them again could alter the last bits.
    rondel.TransformKernel(Tessarin::Math::Matrix4x4<float>(nullptr), nullptr);
    EXPECT_TRUE(same()) << "the identity";
    Tessarin::Math::Matrix4x4<float> flat(nullptr);
    // Scaling x by zero flattens space and makes the determinant zero, so there is no inverse to
    // map voxels back through.
    flat.GetElement(0, 0) = 0.0f;
    rondel.TransformKernel(flat, nullptr);
    EXPECT_TRUE(same()) << "a transform that cannot be inverted";

    Tessarin::Math::Matrix4x4<float> stretch(nullptr);
    stretch.GetElement(0, 0) = 2.0f;
    rondel.TransformKernel(stretch, nullptr);
    // Thirteen voxels span 12 steps from corner to corner. Doubled on x that is 24, plus two at
    // either end makes 28; y and z give 12 + 4 = 16.
    EXPECT_EQ(rondel.kernel.GetSize(), Point3D<int>(28, 16, 16)) << "the stretched corners' box and two voxels round";
}

TEST(RondelPrepare, StepsLevelsAndTheReusePath)
{
    TestRondel rondel;
    const Array3DLarge<short> volume = Lumps(40);
    const Box3D<float> box = BoxOf(40, 40, 40);
    RecordingProgress progress;
    rondel.PrepareVolume(volume, box, box, 1, &progress, Point3D<float>());
    // Without resampling there are four working steps, and the total passed to Reset agrees with
    // them.
    EXPECT_EQ(progress.calls, (Strings{"Reset(4)", "Extracting Sub-volume", "Computing volume statistics",
                                       "Computing mipmap", "Processing mipmap", "Done.", "Finish"}));
    ASSERT_EQ(rondel.GetNumberOfLevels(), 3);
    EXPECT_EQ(rondel.levels[0].size, Point3D<int>(40, 40, 40));
    EXPECT_EQ(rondel.levels[1].size, Point3D<int>(20, 20, 20));
    EXPECT_EQ(rondel.levels[2].size, Point3D<int>(10, 10, 10));
    // The press array is larger than the level: its side of 64 is a power of two that holds the 40
    // voxels. Loops over press or marks must use this size and not the level's.
    EXPECT_EQ(rondel.levels[0].press.GetSize(), Point3D<int>(64, 64, 64));
    // Spacing is measured between the first and last voxel centres. The box is 39 long, and 20
    // voxels leave 19 gaps.
    EXPECT_FLOAT_EQ(rondel.levels[1].spacing.x, 39.0f / 19.0f);
    EXPECT_EQ(rondel.GetCurrentLevel(), 2);

    rondel.DefineKernel("", nullptr);
    const size_t kernelVoxels = rondel.levels[0].kernel.variantVoxels[Rondel::KernelLevel::kCentre].size();
    ASSERT_GT(kernelVoxels, 0u);
    rondel.SelectFinestLevel();
    // Press, marks, region and limit box are all made dirty here, so that the second preparation
    // has something to clear.
    At(rondel.levels[0].press, 3, 3, 3) = 0.7f;
    At(rondel.levels[0].marks, 4, 4, 4) = 0.2f;
    rondel.levels[0].regionMax = Point3D<int>(9, 9, 9);
    rondel.limitBox = Box3D<int>(1, 1, 1, 5, 5, 5);
    RecordingProgress again;
    rondel.PrepareVolume(volume, box, box, 1, &again, Point3D<float>());
    // The same inputs bring no progress calls at all, which shows that the levels were reused and
    // not rebuilt. Only their working state is reset.
    EXPECT_TRUE(again.calls.empty());
    EXPECT_EQ(rondel.GetCurrentLevel(), 2);
    EXPECT_EQ(At(rondel.levels[0].press, 3, 3, 3), 0.0f);
    EXPECT_EQ(At(rondel.levels[0].marks, 4, 4, 4), 0.0f);
    // An empty region is stored inverted, with the minimum at the last index (64 - 1) and the
    // maximum at 0, so the first voxel taken in by a minimum and maximum sets both ends.
    EXPECT_EQ(rondel.levels[0].regionMin, Point3D<int>(63, 63, 63));
    EXPECT_EQ(rondel.levels[0].regionMax, Point3D<int>());
    EXPECT_TRUE(rondel.limitBox.IsEmpty());
    // Kernel lists survive the reuse, so a caller need not define the kernel again after it.
    EXPECT_EQ(rondel.levels[0].kernel.variantVoxels[Rondel::KernelLevel::kCentre].size(), kernelVoxels);

    RecordingProgress resampling;
    // A changed spacing rules out the reuse and adds the resampling step, so the total rises to
    // five.
    rondel.PrepareVolume(volume, box, box, 1, &resampling, Point3D<float>(2, 2, 2));
    EXPECT_EQ(resampling.calls, (Strings{"Reset(5)", "Extracting Sub-volume", "Resampling volume",
                                         "Computing volume statistics", "Computing mipmap", "Processing mipmap",
                                         "Done.", "Finish"}));
    ASSERT_GE(rondel.GetNumberOfLevels(), 1);
    EXPECT_EQ(rondel.levels[0].size, Point3D<int>(20, 20, 20)) << "max(1, 39 / 2) + 1 voxels";
}

TEST(RondelPrepare, AStopEndsTheLaterStepsButTheInputsAreKept)
{
    TestRondel rondel;
    const Array3DLarge<short> volume = Lumps(40);
    RecordingProgress progress;
    // Reset is the first recorded call and the first status text the second, so that text already
    // returns false (2 < 2 fails). The later steps are skipped, yet "Done." and Finish are still
    // reported and no levels remain.
    progress.stopAfter = 2;
    rondel.PrepareVolume(volume, BoxOf(40, 40, 40), BoxOf(40, 40, 40), 1, &progress, Point3D<float>());
    EXPECT_EQ(progress.calls, (Strings{"Reset(4)", "Extracting Sub-volume", "Done.", "Finish"}));
    EXPECT_EQ(rondel.GetNumberOfLevels(), 0);
}

TEST(RondelPrepare, RequestBoxes)
{
    const Array3DLarge<short> volume = Lumps(40);
    const Box3D<float> box = BoxOf(40, 40, 40);
    // Boxes are an origin followed by a size. A request that misses the volume falls back to all
    // of it. A width of 0.4 at x = 10 widens to voxels 10 and 11, while y and z are clipped to 0
    // to 39. An origin of 20.2 snaps down to 20, and the far side stops at 39, giving 20 voxels
    // and a size of 19.
    struct Case {
        const char* name;
        Box3D<float> request;
        Point3D<int> size;
        Box3D<float> subVolume;
    } cases[] = {
        {"apart from the volume", Box3D<float>(100, 100, 100, 5, 5, 5), Point3D<int>(40, 40, 40), box},
        {"one voxel wide on x", Box3D<float>(10, -1, -1, 0.4f, 50, 50), Point3D<int>(2, 40, 40),
         Box3D<float>(10, 0, 0, 1, 39, 39)},
        {"a corner", Box3D<float>(20.2f, 20, 20, 30, 30, 30), Point3D<int>(20, 20, 20),
         Box3D<float>(20, 20, 20, 19, 19, 19)},
    };
    for (const Case& c : cases) {
        // A new rondel for each case keeps the levels of one request from being reused by the
        // next.
        TestRondel rondel;
        rondel.PrepareVolume(volume, box, c.request, 1, nullptr, Point3D<float>());
        ASSERT_GE(rondel.GetNumberOfLevels(), 1) << c.name;
        EXPECT_EQ(rondel.levels[0].size, c.size) << c.name;
        EXPECT_EQ(rondel.GetSubVolumeBox(), c.subVolume) << c.name;
    }
}

TEST(RondelPrepare, EightBitVolumesMatchTheirSixteenBitCopy)
{
    // The values stay below 200, so they fit an unsigned char as well as a short and both volumes
    // hold the same numbers.
    const auto value = [](int x, int y, int z) { return (x * 5 + y + z * 3) % 200; };
    const auto narrow = MakeVolume<unsigned char>(24, 20, 16, [&](int x, int y, int z) {
        return (unsigned char)(value(x, y, z));
    });
    const auto wide = MakeVolume<short>(24, 20, 16, [&](int x, int y, int z) { return short(value(x, y, z)); });
    TestRondel a, b;
    const Box3D<float> box = BoxOf(24, 20, 16);
    a.PrepareVolume(narrow, box, box, 1, nullptr, Point3D<float>());
    b.PrepareVolume(wide, box, box, 1, nullptr, Point3D<float>());
    float sa[5], sb[5];
    a.GetVolumeStatistics(sa[0], sa[1], sa[2], sa[3], sa[4]);
    b.GetVolumeStatistics(sb[0], sb[1], sb[2], sb[3], sb[4]);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(sa[i], sb[i]) << i;
    ASSERT_EQ(a.GetNumberOfLevels(), b.GetNumberOfLevels());
    for (int i = 0; i < a.GetNumberOfLevels(); ++i) {
        EXPECT_EQ(a.levels[size_t(i)].size, b.levels[size_t(i)].size);
        EXPECT_EQ(a.levels[size_t(i)].volume[3][2][1], b.levels[size_t(i)].volume[3][2][1]);
    }
}

TEST(RondelPrepare, BadVolumesAndBoxesPrepareNothing)
{
    const Array3DLarge<short> volume = Lumps(16);
    const Array3DLarge<short> empty = MakeVolume(16, 0, 16, [](int, int, int) { return short(0); });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Box3D<float> box = BoxOf(16, 16, 16);
    struct Case {
        const char* name;
        const Array3DLarge<short>* volume;
        Box3D<float> volumeBox;
        Box3D<float> request;
        Point3D<float> spacing;
    } cases[] = {
        {"a zero dimension", &empty, box, box, Point3D<float>()},
        {"a NaN volume box", &volume, Box3D<float>(0, 0, nan, 15, 15, 15), box, Point3D<float>()},
        {"an infinite request box", &volume, box, Box3D<float>(0, 0, 0, inf, 15, 15), Point3D<float>()},
        {"an inverted request box", &volume, box, Box3D<float>(15, 15, 15, -15, -15, -15), Point3D<float>()},
        {"a negative spacing", &volume, box, box, Point3D<float>(1, -1, 1)},
        {"a NaN spacing", &volume, box, box, Point3D<float>(1, nan, 1)},
    };
    for (const Case& c : cases) {
        TestRondel rondel;
        // Each case starts from a good preparation, so a refused one must also drop the earlier
        // levels. Were they kept, the seed and the press read below would work on stale data.
        PrepareWhole(rondel, volume);
        ASSERT_GT(rondel.GetNumberOfLevels(), 0);
        rondel.PrepareVolume(*c.volume, c.volumeBox, c.request, 1, nullptr, c.spacing);
        EXPECT_EQ(rondel.GetNumberOfLevels(), 0) << c.name;
        EXPECT_FALSE(rondel.AddSeed(Point3D<int>(1, 1, 1), true, 0)) << c.name;
        EXPECT_EQ(rondel.GetPressValue(Point3D<int>(1, 1, 1)), 0.0f) << c.name;
    }
}

TEST(RondelPrepare, AResamplingTooFineForMemoryKeepsTheVolume)
{
    NoticeCatcher notice;
    TestRondel rondel;
    // The box is 15 long, so this spacing asks for about 750,000 voxels per side. Preparation goes
    // on with the volume at its own resolution instead of failing.
    rondel.PrepareVolume(Lumps(16), BoxOf(16, 16, 16), BoxOf(16, 16, 16), 1, nullptr, Point3D<float>(2e-5f, 2e-5f, 2e-5f));
    ASSERT_GT(rondel.GetNumberOfLevels(), 0);
    EXPECT_EQ(rondel.levels[0].size, Point3D<int>(16, 16, 16));
    EXPECT_EQ(notice.shown, 1);
}

TEST(RondelVolume, StatisticsAreMeansOfSliceValues)
{
    // Slice 0 holds 0 and 10, slice 1 holds 100 twice. The slice means 5 and 100 average to 52.5,
    // the variances 25 and 0 to 12.5, and the deviations 5 and 0 to 2.5. The deviation is
    // therefore not the square root of the variance returned, which would be about 3.54.
    const auto volume = MakeVolume(2, 1, 2, [](int x, int, int z) { return short(z == 0 ? x * 10 : 100); });
    TestRondel rondel;
    float min, max, mean, variance, stdDev;
    rondel.ComputeVolumeStatistics(volume, min, max, mean, variance, stdDev, nullptr);
    EXPECT_FLOAT_EQ(min, 0.0f);
    EXPECT_FLOAT_EQ(max, 100.0f);
    EXPECT_FLOAT_EQ(mean, 52.5f);
    EXPECT_FLOAT_EQ(variance, 12.5f);
    EXPECT_FLOAT_EQ(stdDev, 2.5f);
}

TEST(RondelVolume, TrilinearSamplesAndResampledCounts)
{
    const auto ramp = MakeVolume(11, 11, 11, [](int x, int, int) { return short(10 * x); });
    EXPECT_EQ(Rondel::SampleTrilinearShort(ramp, Point3D<float>(1.5f, 1, 1)), 15);
    // Interpolation needs a next voxel on each axis, so the last index counts as outside and gives
    // 0, although the ramp holds 100 there.
    EXPECT_EQ(Rondel::SampleTrilinearShort(ramp, Point3D<float>(10, 1, 1)), 0) << "the last index";
    EXPECT_EQ(Rondel::SampleTrilinearShort(ramp, Point3D<float>(-0.5f, 1, 1)), 0);

    // The box is 10 long, and a side is max(1, 10 / spacing, rounded down) + 1. Spacing 3 gives 4
    // voxels, 2.5 gives 5, and 20 still gives 2. Zero keeps the source's 11 on that axis.
    struct Case {
        Point3D<float> spacing;
        Point3D<int> size;
    } cases[] = {
        {Point3D<float>(3, 3, 3), Point3D<int>(4, 4, 4)},
        {Point3D<float>(20, 2.5f, 1), Point3D<int>(2, 5, 11)},
        {Point3D<float>(0, 3, 3), Point3D<int>(11, 4, 4)},
    };
    TestRondel rondel;
    for (const Case& c : cases) {
        Array3DLarge<short> out;
        rondel.ResampleVolume(ramp, BoxOf(11, 11, 11), out, c.spacing, nullptr);
        EXPECT_EQ(out.GetSize(), c.size) << c.spacing.x << " " << c.spacing.y << " " << c.spacing.z;
    }
    // The spacing asked for equals the source's own, so nothing is written to the output. The 7
    // tells an untouched array from one that was filled or emptied.
    Array3DLarge<short> untouched = MakeVolume(1, 1, 1, [](int, int, int) { return short(7); });
    rondel.ResampleVolume(ramp, BoxOf(11, 11, 11), untouched, Point3D<float>(1, 1, 1), nullptr);
    EXPECT_EQ(untouched.GetSize(), Point3D<int>(1, 1, 1));
    EXPECT_EQ(untouched.GetSlice(0).GetRow(0)[0], 7);
}

TEST(RondelVolume, SubVolumeVoxelsBeyondTheSourceAreZero)
{
    const auto volume = MakeVolume(5, 5, 5, [](int, int, int) { return short(9); });
    TestRondel rondel;
    Array3DLarge<short> out;
    Box3D<float> outBox;
    // The request is widened to x = 4 and 5, but the source ends at 4. The second voxel exists in
    // the result and reads as zero.
    ASSERT_TRUE(rondel.ExtractSubVolume(volume, BoxOf(5, 5, 5), Box3D<float>(4, 0, 0, 0.2f, 4, 4), out, outBox));
    ASSERT_EQ(out.GetSize(), Point3D<int>(2, 5, 5));
    EXPECT_EQ(out.GetSlice(0).GetRow(0)[0], 9);
    EXPECT_EQ(out.GetSlice(0).GetRow(0)[1], 0);
    EXPECT_EQ(outBox, Box3D<float>(4, 0, 0, 1, 4, 4));
}

TEST(RondelLevels, SelectionRefinesOnlyAndCarriesThePress)
{
    TestRondel rondel;
    PrepareWhole(rondel, Lumps(40));
    ASSERT_EQ(rondel.GetCurrentLevel(), 2);
    Rondel::Level& coarse = rondel.levels[2];
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                At(coarse.press, x, y, z) = float(x);
    At(coarse.marks, 15, 0, 0) = 1.0f;
    // Region bounds are carried down even without a press. They scale by the level sizes less one,
    // so 5 becomes 5 * 19 / 9 + 0.5 = 11.06, cut to 11.
    coarse.regionMin = Point3D<int>(2, 2, 2);
    coarse.regionMax = Point3D<int>(5, 5, 5);

    rondel.SelectLevelBySize(25);
    ASSERT_EQ(rondel.GetCurrentLevel(), 1);
    EXPECT_EQ(At(rondel.levels[1].press, 5, 5, 5), 0.0f) << "without a press nothing is carried down";
    EXPECT_EQ(rondel.levels[1].regionMin, Point3D<int>(4, 4, 4)) << "2 * 19 / 9 + 0.5";
    EXPECT_EQ(rondel.levels[1].regionMax, Point3D<int>(11, 11, 11));
    rondel.SelectLevelBySize(15);
    EXPECT_EQ(rondel.GetCurrentLevel(), 1) << "a coarser level is never selected";
    rondel.SelectLevelBySpacing(100.0f);
    EXPECT_EQ(rondel.GetCurrentLevel(), 1);

    // Selection cannot go back to a coarser level, so preparing again is what returns the rondel
    // to level 2.
    PrepareWhole(rondel, Lumps(40));
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                At(rondel.levels[2].press, x, y, z) = float(x);
    // The flag, not the array's content, decides whether press values are carried down; the first
    // half of this test wrote the same ramp without it and got zeros.
    rondel.levels[2].hasPress = true;
    rondel.SelectFinestLevel();
    ASSERT_EQ(rondel.GetCurrentLevel(), 0);
    EXPECT_TRUE(rondel.levels[0].hasPress);
    // Press is blended across whole arrays, from 16 to 64 voxels a side, so the end voxels
    // coincide. Fine x = 21 maps to 21 * 15 / 63 = 5, where the ramp holds 5.
    EXPECT_NEAR(At(rondel.levels[0].press, 21, 3, 60), 15.0f * 21.0f / 63.0f, 1e-4);
    EXPECT_NEAR(At(rondel.levels[0].press, 63, 0, 0), 15.0f, 1e-4);
}

// Refinement blends only near the pressed voxels; every other voxel must still come out exactly as the blend of
// its eight coarse neighbours, zero where they all are.
TEST(RondelLevels, RefinementOfASparsePressEqualsTheFullBlend)
{
    TestRondel rondel;
    PrepareWhole(rondel, Lumps(40));
    Rondel::Level& coarse = rondel.levels[2];
    const Point3D<int> m = coarse.press.GetSize();
    // Two neighbours give a blend between unequal values, the last corner tests the upper edge,
    // and the mark lies away from the press so that it needs its own blending area.
    At(coarse.press, 3, 4, 5) = 0.75f;
    At(coarse.press, 4, 4, 5) = 0.25f;
    At(coarse.press, m.x - 1, m.y - 1, m.z - 1) = 1.0f;
    At(coarse.marks, 0, m.y - 1, 2) = 0.5f;
    coarse.hasPress = true;
    // Whatever the fine level held before is replaced, the zeros included.
    rondel.levels[0].press.Fill(7.0f);
    rondel.levels[0].marks.Fill(7.0f);
    rondel.SelectFinestLevel();
    ASSERT_EQ(rondel.GetCurrentLevel(), 0);

    // Maps a fine index to its two coarse neighbours and the fraction between them. Of 64 onto 16,
    // index 22 gives u = 15 * 22 / 63 = 5.24, so neighbours 5 and 6. Index 63 gives 15, where the
    // clamp makes both neighbours 15 instead of reading past the end.
    auto split = [](int i, int n, int size, int& c0, int& c1, float& f) {
        const float u = n > 1 ? float(size - 1) * float(i) / float(n - 1) : 0.0f;
        c0 = std::clamp(int(u), 0, size - 1);
        c1 = std::clamp(c0 + 1, 0, size - 1);
        f = u - float(c0);
    };
    auto blend = [&](Array3DLarge<float>& a, int x, int y, int z, const Point3D<int>& n) {
        int x0, x1, y0, y1, z0, z1;
        float fx, fy, fz;
        split(x, n.x, m.x, x0, x1, fx);
        split(y, n.y, m.y, y0, y1, fy);
        split(z, n.z, m.z, z0, z1, fz);
        auto mix = [](float p, float q, float f) { return p * (1.0f - f) + q * f; };
        // The order of x, then y, then z matters, because the results are compared with no
        // tolerance and another order could round differently.
        return mix(mix(mix(At(a, x0, y0, z0), At(a, x1, y0, z0), fx), mix(At(a, x0, y1, z0), At(a, x1, y1, z0), fx), fy),
                   mix(mix(At(a, x0, y0, z1), At(a, x1, y0, z1), fx), mix(At(a, x0, y1, z1), At(a, x1, y1, z1), fx), fy),
                   fz);
    };
    Rondel::Level& fine = rondel.levels[0];
    const Point3D<int> n = fine.press.GetSize();
    int differing = 0, blended = 0;
    for (int z = 0; z < n.z; ++z)
        for (int y = 0; y < n.y; ++y)
            for (int x = 0; x < n.x; ++x) {
                const float press = blend(coarse.press, x, y, z, n), marks = blend(coarse.marks, x, y, z, n);
                differing += At(fine.press, x, y, z) != press || At(fine.marks, x, y, z) != marks ? 1 : 0;
                blended += press > 0.0f ? 1 : 0;
            }
    EXPECT_EQ(differing, 0);
    // Guards against a hollow pass, where both the press and its expected blend were zero
    // everywhere.
    EXPECT_GT(blended, 0);
    EXPECT_EQ(At(fine.press, n.x - 1, n.y - 1, n.z - 1), 1.0f);
}

TEST(RondelLevels, ConversionOfItems)
{
    TestRondel rondel;
    PrepareWhole(rondel, Lumps(40));
    const Rondel::QPair fine{Point3D<int>(39, 20, 0), Point3D<int>(1, 0, -1), 0};
    const Rondel::QPair converted = rondel.ConvertToCurrentLevel(fine);
    EXPECT_EQ(converted.position, Point3D<int>(9, 5, 0)) << "39 * 9 / 39 + 0.5, 20 * 9 / 39 + 0.5";
    // A direction is a step of one voxel, so it keeps its value on any level and the position
    // alone is scaled.
    EXPECT_EQ(converted.direction, fine.direction);
    // This item already carries the current level, 2, so its position passes through unscaled.
    const Rondel::QPair same{Point3D<int>(3, 4, 5), Point3D<int>(), 2};
    EXPECT_EQ(rondel.ConvertToCurrentLevel(same).position, same.position);
}

TEST(RondelAccessors, CoordinatesAndClampedReads)
{
    TestRondel rondel;
    const Array3DLarge<short> volume = Lumps(40);
    // A width of 78 over 40 voxels gives a spacing of 2 on x and 1 on y and z, so a mix-up of axes
    // shows in the results.
    const Box3D<float> box(10, 20, 30, 78, 39, 39);
    rondel.PrepareVolume(volume, box, box, 1, nullptr, Point3D<float>());
    rondel.SelectFinestLevel();
    EXPECT_EQ(rondel.WorldToIndex(Point3D<float>(-1000, 1000, 30)), Point3D<int>(0, 39, 0));
    // The offset of 10.2 divided by the spacing of 2 is 5.1, which gives index 5.
    EXPECT_EQ(rondel.WorldToIndex(Point3D<float>(10 + 2 * 5.1f, 21, 30)), Point3D<int>(5, 1, 0));
    EXPECT_EQ(rondel.IndexToWorld(Point3D<int>(5, 1, 0)), Point3D<float>(20, 21, 30))
        << "origin + index * spacing, as the surface places voxels";
    for (const Point3D<int>& i : {Point3D<int>(0, 0, 0), Point3D<int>(39, 17, 3), Point3D<int>(12, 39, 39)})
        EXPECT_EQ(rondel.WorldToIndex(rondel.IndexToWorld(i)), i);

    At(rondel.Current().press, 2, 5, 5) = 3.0f;
    int x = 0, y = 5, z = 5;
    // The read at x = 0 moves to x = 1, whose neighbours hold 0 and 3. Their difference of 3 comes
    // out as 1.
    EXPECT_EQ(rondel.GetPressGradient(x, y, z), Point3D<float>(1, 0, 0)) << "one voxel inside, capped at 1, not halved";
    At(rondel.Current().press, 63, 5, 5) = 0.3f;
    int far = 500, minus = -3;
    // Reads are clamped to the press array and not to the volume: 500 becomes 63, beyond the
    // volume's 40 voxels, and -3 becomes 0.
    EXPECT_EQ(rondel.GetPressValue(far, y, z), 0.3f);
    EXPECT_EQ(rondel.GetPressValue(minus, y, z), 0.0f);

    int mz = 1, my = 2, mx = 3;
    float value = 0.25f;
    rondel.SetMarkValue(mz, my, mx, value);
    EXPECT_EQ(rondel.GetMarkValue(Point3D<int>(3, 2, 1)), 0.25f) << "set as z, y, x; read as x, y, z";

    const auto source = MakeVolume<float>(4, 1, 1, [](int sx, int, int) { return float(sx + 1); });
    // The start of -2 is clamped to 0 and the end of 1 is included, so voxels 0 and 1 are written.
    // Source values 1 and 2 land there; counting from the unclamped start would have given 3 and
    // 4.
    rondel.CopyIntoMarks(source, Point3D<int>(-2, 0, 0), Point3D<int>(1, 0, 0));
    EXPECT_EQ(rondel.GetMarkValue(Point3D<int>(0, 0, 0)), 1.0f) << "read relative to the clamped start";
    EXPECT_EQ(rondel.GetMarkValue(Point3D<int>(1, 0, 0)), 2.0f);
    EXPECT_EQ(rondel.GetMarkValue(Point3D<int>(2, 0, 0)), 0.0f);

    Array3DLarge<float> region;
    Point3D<int> lo, hi;
    Box3D<float> world;
    Point3D<float> spacing;
    // Writing straight into the press array does not grow the region, so there is nothing to copy
    // yet.
    rondel.CopyActiveRegion(region, lo, hi, world, spacing);
    EXPECT_EQ(region.GetSize(), Point3D<int>()) << "an empty region";
    // Both bounds are inclusive, so 1 to 3 makes three voxels. Region voxel (1, 1, 1) is press
    // voxel (2, 5, 5), set to 3 above. On x the world box starts at 10 + 1 * 2 = 12 and is 2 * 2 =
    // 4 long. The region start and end lie one voxel outside these bounds.
    rondel.Current().regionMin = Point3D<int>(1, 4, 4);
    rondel.Current().regionMax = Point3D<int>(3, 6, 5);
    rondel.CopyActiveRegion(region, lo, hi, world, spacing);
    ASSERT_EQ(region.GetSize(), Point3D<int>(3, 3, 2));
    EXPECT_EQ(At(region, 1, 1, 1), 3.0f);
    EXPECT_EQ(world, Box3D<float>(12, 24, 34, 4, 2, 1));
    EXPECT_EQ(rondel.GetRegionStart(), Point3D<int>(0, 3, 3));
    EXPECT_EQ(rondel.GetRegionEnd(), Point3D<int>(4, 7, 6));
}

TEST(RondelAccessors, GradientOnAnAxisTooShortForOneIsZero)
{
    TestRondel rondel;
    const Array3DLarge<short> volume = Lumps(16);
    rondel.PrepareVolume(volume, BoxOf(16, 16, 16), Box3D<float>(3, 0, 0, 0.2f, 15, 15), 1, nullptr, Point3D<float>());
    rondel.SelectFinestLevel();
    // The narrow request leaves two voxels on x. A difference needs a voxel on both sides, so
    // neither position has a gradient there, although the values differ by 0.5.
    ASSERT_EQ(rondel.GetPressDimensions(), Point3D<int>(2, 16, 16));
    rondel.FillPress(0.5f);
    At(rondel.Current().press, 1, 4, 4) = 1.0f;
    for (int x : {0, 1}) {
        int y = 4, z = 4;
        EXPECT_EQ(rondel.GetPressGradient(x, y, z).x, 0.0f);
    }
}

TEST(RondelCopy, ACopyKeepsStatisticsAndCountersButNoLevels)
{
    TestRondel rondel;
    PrepareWhole(rondel, Lumps(40));
    rondel.refreshInterval = 7;
    rondel.surfaceVolume = 12.0f;
    TestRondel copy;
    // The cast picks the base class assignment. TestRondel has none of its own, since its atomic
    // counter cannot be assigned.
    static_cast<Rondel&>(copy) = rondel;
    float a[5], b[5];
    rondel.GetVolumeStatistics(a[0], a[1], a[2], a[3], a[4]);
    copy.GetVolumeStatistics(b[0], b[1], b[2], b[3], b[4]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], b[i]);
    EXPECT_EQ(copy.refreshInterval, 7);
    EXPECT_EQ(copy.GetSurfaceVolume(), 12.0f);
    // The level number is copied although no levels are, so it may not be used as an index until
    // the copy is prepared. The calls that follow must cope with that state: the seed is refused,
    // and selecting or filling does nothing.
    EXPECT_EQ(copy.GetCurrentLevel(), 2);
    EXPECT_EQ(copy.GetNumberOfLevels(), 0);
    EXPECT_FALSE(copy.AddSeed(Point3D<int>(1, 1, 1), true, 0));
    copy.SelectFinestLevel();
    copy.FillPress(1.0f);

    // Freeing clears the levels, the current level and the surface volume, while the refresh
    // interval stays because it is a setting and not a result.
    rondel.FreeMemory();
    EXPECT_EQ(rondel.GetNumberOfLevels(), 0);
    EXPECT_EQ(rondel.GetCurrentLevel(), 0);
    EXPECT_EQ(rondel.GetSurfaceVolume(), 0.0f);
    EXPECT_EQ(rondel.refreshInterval, 7);
}
