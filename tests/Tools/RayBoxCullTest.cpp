/*
 * Checks the quick line and box sorting against the slower exact tests. A large set of generated
 * cases is sent through both, and a definite answer from LineBoxSorter must agree with the exact
 * one, while kUnsure is allowed anywhere. A second test feeds values that are not finite, for
 * which the sorter has to stay undecided.
 */
#include "Tools/RayBoxCull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// The reference answer: a line counts as meeting the box only if both exact tests let it through.
// The distance t is not used.
bool ExactlyMeets(const Ray3D<float>& ray, const Box3D<float>& box)
{
    float t = 0;
    return !LinePassesFarFromBox(ray, box) && ray.IntersectBox(box, t);
}

// Lines and boxes where the exact tests are hardest to foresee: lines along an axis or in a face's plane, through
// edges and corners, boxes of no extent on an axis, far from the origin or tiny.
struct Case {
    Ray3D<float> ray;
    Box3D<float> box;
};

std::vector<Case> Cases()
{
    // The fixed seed repeats the same cases on every run, so the index printed by a failure can be
    // looked up again.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> kind(0, 5);
    std::vector<Case> cases;
    for (int i = 0; i < 60000; ++i) {
        // The scale runs through seven powers of ten, from 0.001 for i % 7 == 0 to 1000 for 6.
        const float scale = std::pow(10.0f, float(i % 7) - 3.0f);
        const Point3D<float> low(unit(random) * scale, unit(random) * scale, unit(random) * scale);
        Point3D<float> size(std::fabs(unit(random)) * scale, std::fabs(unit(random)) * scale,
                            std::fabs(unit(random)) * scale);
        if (i % 11 == 0)
            size.z = 0;
        const Box3D<float> box(low, size);
        // A point of the box or of its boundary for the line to pass through.
        Point3D<float> through(low.x + size.x * std::fabs(unit(random)), low.y + size.y * std::fabs(unit(random)),
                               low.z + size.z * std::fabs(unit(random)));
        // The direction is not normalized, and the switch below may set parts of it to zero.
        Vector3D<float> direction(unit(random), unit(random), unit(random));
        switch (kind(random)) {
        case 0:
            through = box.GetCorner(i % 8);
            break;
        case 1:
            // Fixing x and y at two faces puts the point on an edge that runs along z.
            through.x = low.x;
            through.y = box.GetMaxY();
            break;
        case 2:
            direction.y = 0;
            direction.z = 0;
            break;
        case 3:
            // The line lies in the plane of a z face, the lower one for odd i and the upper one
            // for even i.
            direction.z = 0;
            through.z = i % 2 ? low.z : box.GetMaxZ();
            break;
        case 4:
            // A shift of up to one hundredth of the scale on each axis gives near hits and near
            // misses.
            through = through + Point3D<float>(unit(random), unit(random), unit(random)) * (scale * 0.01f);
            break;
        default:
            break;
        }
        // Moves the start along the line by up to five scales of the direction, forwards or
        // backwards, so that it may lie on either side of the box or within it. Rounding here can
        // also push the line slightly off the chosen point.
        const float back = unit(random) * 5 * scale;
        cases.push_back({Ray3D<float>(through - direction * back, direction), box});
    }
    return cases;
}

}  // namespace

TEST(LineBoxSorter, NeverContradictsTheExactTests)
{
    int decided = 0;
    const std::vector<Case> cases = Cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const LineBoxSorter sorter(c.ray);
        const bool exact = ExactlyMeets(c.ray, c.box);
        const LineBoxSorter::Answer answer = sorter.Sort(c.box);
        if (answer == LineBoxSorter::kMisses) {
            ASSERT_FALSE(exact) << i;
        }
        if (answer == LineBoxSorter::kMeets) {
            ASSERT_TRUE(exact) << i;
        }
        // Each definite answer counts 1. A sorter that was always unsure would pass the checks
        // above, so the end demands more than 45000 of the 60000.
        decided += answer != LineBoxSorter::kUnsure;
        const Point3D<float> min = c.box.GetPosition();
        const Point3D<float> max(c.box.GetMaxX(), c.box.GetMaxY(), c.box.GetMaxZ());
        // Misses is held to the stricter of the two claims: the line must pass far from the box,
        // not merely fail to meet it.
        if (sorter.Misses(min, max)) {
            ASSERT_TRUE(LinePassesFarFromBox(c.ray, c.box)) << i;
        }
    }
    // The cases aim at boundaries; still most of them must not need the exact tests.
    EXPECT_GT(decided, int(cases.size()) * 3 / 4);
}

TEST(LineBoxSorter, LinesAndBoxesThatAreNotFiniteAreLeftToTheExactTests)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Box3D<float> unit(0, 0, 0, 1, 1, 1);
    const Ray3D<float> through(Point3D<float>(0.5f, 0.5f, -1), Vector3D<float>(0, 0, 1));
    // The third ray is finite, but its direction is zero and so gives no line at all. Its start
    // lies inside the unit box, and the answer must still be kUnsure.
    for (const Ray3D<float>& ray : {Ray3D<float>(Point3D<float>(nan, 0, 0), Vector3D<float>(0, 0, 1)),
                                    Ray3D<float>(Point3D<float>(0, 0, 0), Vector3D<float>(inf, 0, 1)),
                                    Ray3D<float>(Point3D<float>(0.5f, 0.5f, 0.5f), Vector3D<float>(0, 0, 0))}) {
        const LineBoxSorter sorter(ray);
        EXPECT_EQ(sorter.Sort(unit), LineBoxSorter::kUnsure);
        EXPECT_FALSE(sorter.Misses(Point3D<float>(5, 5, 5), Point3D<float>(6, 6, 6)));
    }
    const LineBoxSorter sorter(through);
    // The line runs along z at x = y = 0.5, through the middle of the unit box and well away from
    // a box that starts at 5.
    EXPECT_EQ(sorter.Sort(unit), LineBoxSorter::kMeets);
    EXPECT_EQ(sorter.Sort(Box3D<float>(5, 5, 5, 1, 1, 1)), LineBoxSorter::kMisses);
    EXPECT_EQ(sorter.Sort(Box3D<float>(5, nan, 5, 1, 1, 1)), LineBoxSorter::kUnsure);
    EXPECT_FALSE(sorter.Misses(Point3D<float>(5, 5, 5), Point3D<float>(6, nan, 6)));
    // The lower corner alone would suggest a miss, but one infinite coordinate is enough to
    // withhold it. The finite corner below, with the same lower one, gives the miss.
    EXPECT_FALSE(sorter.Misses(Point3D<float>(5, 5, 5), Point3D<float>(inf, 6, 6)));
    EXPECT_TRUE(sorter.Misses(Point3D<float>(5, 5, 5), Point3D<float>(6, 6, 6)));
}
