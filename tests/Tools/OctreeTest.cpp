/*
 * Builds octrees from lists of boxes and checks that their queries return the right candidates,
 * ascending and without repeats. An adapter hands the records to Build, which chooses a grid size
 * from their number; ray and plane queries then report the positions listed in the cells they
 * meet, and IntersectRayObjects narrows these by the records' own boxes. The larger tests draw
 * from seeded generators and compare a query with an answer found another way, by walking the
 * nodes or scanning the records. The last test pins a whole tree with a hash.
 */
#include "Tools/Octree.h"
#include "Tools/ProgressManager.h"
#include "Tools/RayBoxCull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Hands its records to the tree as a copy. Add numbers them from 0 in the order they come, so a
// record's id equals its index in records and can be compared with the positions the queries
// return.
class Boxes : public Octree::Adapter {
public:
    bool GetObjectsBoxes(std::vector<ObjectBox>& out) override
    {
        out = records;
        return true;
    }
    void Add(Point3D<float> min, Point3D<float> max)
    {
        records.push_back({static_cast<int32_t>(records.size()), min, max});
    }

    std::vector<ObjectBox> records;
};

// Places cubes of side 0.5 at whole-number corners, ten along x, then ten along y, then on to the
// next z: cube 123 starts at (3, 2, 1). The gaps of 0.5 between them leave room for lines that
// miss.
Boxes Cubes(int n)
{
    Boxes b;
    for (int i = 0; i < n; ++i) {
        const Point3D<float> p(float(i % 10), float(i / 10 % 10), float(i / 100));
        b.Add(p, p + Point3D<float>(0.5f, 0.5f, 0.5f));
    }
    return b;
}

// Answers the status texts it is given with the planned answers, yes once they run out.
class StatusAnswers : public ProgressManager {
public:
    explicit StatusAnswers(std::vector<bool> answers) : ProgressManager(2, false, 1000), m_answers(answers) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    bool SetStatusText(const char* format, ...) override
    {
        // Keeps the format itself, without its arguments filled in, so the tests compare the
        // unexpanded text.
        texts.push_back(format);
        const size_t k = texts.size() - 1;
        return k >= m_answers.size() || m_answers[k];
    }
    void Finish() override { ++finished; }

    std::vector<std::string> texts;
    int finished = 0;

private:
    std::vector<bool> m_answers;
};

// A line along z. The small trees lie below its start at z = 10 while it points upwards, so
// finding their records shows that a query follows the line both ways.
Ray3D<float> AlongZ(float x, float y)
{
    return Ray3D<float>(Point3D<float>(x, y, 10), Vector3D<float>(0, 0, 1));
}

}  // namespace

TEST(Octree, GridGrowsWithTheSquareRootOfTheRecords)
{
    // Four times the records double the grid: 2 becomes 4 just above 1000 records, and 4 becomes 8
    // between 4001 and 4004.
    for (auto [n, grid] : {std::pair{1, 2}, {1000, 2}, {1001, 4}, {4001, 4}, {4004, 8}}) {
        Boxes b = Cubes(n);
        Octree tree;
        tree.Build(&b, nullptr);
        EXPECT_EQ(tree.GetGridSize(), grid) << n;
    }
}

TEST(Octree, RecordsOnSlabBoundariesBelongToBothSlabs)
{
    // The common box runs from 0 to 2 and the grid is 2, so the slabs meet at x = 1, exactly where
    // the flat record 2 lies.
    Boxes b;
    b.Add(Point3D<float>(0, 0, 0), Point3D<float>(0.2f, 2, 2));
    b.Add(Point3D<float>(1.8f, 0, 0), Point3D<float>(2, 2, 2));
    b.Add(Point3D<float>(1, 0, 0), Point3D<float>(1, 2, 2));
    Octree tree;
    tree.Build(&b, nullptr);
    std::vector<int> positions;
    ASSERT_TRUE(tree.IntersectRay(AlongZ(0.5f, 0.5f), positions));
    // The line at x = 0.5 touches neither box: record 0 ends at 0.2 and record 2 lies at 1. Both
    // come back because IntersectRay reports what the cells it meets list, not exact hits.
    EXPECT_EQ(positions, (std::vector<int>{0, 2}));
    ASSERT_TRUE(tree.IntersectRay(AlongZ(1.5f, 0.5f), positions));
    EXPECT_EQ(positions, (std::vector<int>{1, 2}));
    // Along x the ray meets cells of both slabs that list record 2; it comes back once.
    ASSERT_TRUE(tree.IntersectRay(Ray3D<float>(Point3D<float>(-1, 0.5f, 0.5f), Vector3D<float>(1, 0, 0)), positions));
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2}));
    // For a plane query the ray's start is a point on the plane and its direction the normal, so
    // this is the plane x = 0.1, which lies in the first slab only.
    ASSERT_TRUE(tree.IntersectPlane(Ray3D<float>(Point3D<float>(0.1f, 0, 0), Vector3D<float>(1, 0, 0)), positions));
    EXPECT_EQ(positions, (std::vector<int>{0, 2}));
}

TEST(Octree, EmptyCopiedAndMissedOctreesAnswerNothing)
{
    Boxes b = Cubes(50);
    Octree tree;
    // Starts with an entry to show that a query without an answer empties the list instead of
    // leaving old positions in it.
    std::vector<int> positions = {3};
    EXPECT_FALSE(tree.IntersectRay(AlongZ(0, 0), positions));
    EXPECT_TRUE(positions.empty());
    tree.Build(&b, nullptr);
    EXPECT_GT(tree.GetMemorySize(), 8 * 8);
    ASSERT_TRUE(tree.IntersectRay(AlongZ(0.25f, 0.25f), positions));
    EXPECT_FALSE(tree.IntersectRay(AlongZ(20, 20), positions));
    EXPECT_TRUE(positions.empty());

    // A copy takes over nothing that was built: it answers like a tree before Build, and so does
    // the target of an assignment. Each tree needs its own Build.
    Octree copy(tree);
    EXPECT_FALSE(copy.IntersectRay(AlongZ(0.25f, 0.25f), positions));
    EXPECT_EQ(copy.GetGridSize(), 0);
    copy = tree;
    EXPECT_EQ(copy.GetMemorySize(), 0);

    // A null adapter keeps what was built.
    tree.Build(nullptr, nullptr);
    EXPECT_TRUE(tree.IntersectRay(AlongZ(0.25f, 0.25f), positions));
}

TEST(Octree, CellStatistics)
{
    Octree tree;
    // Values no result would have, to show that an unbuilt tree writes zeros and does not leave
    // the arguments alone.
    float low = 9, high = 9, mean = 9;
    tree.GetCellStatistics(low, high, mean);
    EXPECT_EQ((std::vector<float>{low, high, mean}), (std::vector<float>{0, 0, 0}));

    Boxes b;
    b.Add(Point3D<float>(0, 0, 0), Point3D<float>(0.1f, 0.1f, 0.1f));
    for (int i = 0; i < 2; ++i)
        b.Add(Point3D<float>(1.9f, 0, 0), Point3D<float>(2, 0.1f, 0.1f));
    for (int i = 0; i < 6; ++i)
        b.Add(Point3D<float>(1.9f, 1.9f, 1.9f), Point3D<float>(2, 2, 2));
    tree.Build(&b, nullptr);
    tree.GetCellStatistics(low, high, mean);
    // Of the eight cells three hold records, with 1, 2 and 6 of them. The empty cells do not
    // count, or the lowest would be 0 and the mean 9 / 8 instead of 9 / 3.
    EXPECT_EQ((std::vector<float>{low, high, mean}), (std::vector<float>{1, 6, 3}));
    EXPECT_EQ(tree.GetMemorySize(), 8 * 8 + 4 * 9 + 112 * 4);
}

TEST(Octree, AProgressManagerThatAnswersNoSkipsTheLaterSteps)
{
    Boxes b = Cubes(30);
    // Each round refuses exactly one of the first four status texts and agrees to the others.
    for (size_t stopAt : {0u, 1u, 2u, 3u}) {
        std::vector<bool> answers(4, true);
        answers[stopAt] = false;
        StatusAnswers progress(answers);
        Octree tree;
        tree.Build(&b, &progress);
        // The refused text is followed only by the closing one. With stopAt 1 the texts are number
        // 0, number 1 and "Done.", which makes 1 + 2.
        EXPECT_EQ(progress.texts.size(), stopAt + 2) << stopAt;
        EXPECT_EQ(progress.texts.back(), "Done.");
        EXPECT_EQ(progress.finished, 1);
        // The grid size is set once the first two texts are agreed to, but a query finds something
        // only when the third is too. A grid size above 0 therefore does not prove that a tree can
        // answer.
        EXPECT_EQ(tree.GetGridSize(), stopAt >= 2 ? 2 : 0);
        std::vector<int> positions;
        EXPECT_EQ(tree.IntersectRay(AlongZ(0.25f, 0.25f), positions), stopAt == 3);
    }
}

TEST(Octree, GallopingIntersectionEqualsTheStandardOne)
{
    std::mt19937 random(7);
    std::vector<int> result;
    for (int round = 0; round < 300; ++round) {
        // The set sorts the values and drops repeats, so both inputs are strictly ascending and
        // may be shorter than the size asked for.
        auto draw = [&](int size, int range) {
            std::set<int> values;
            std::uniform_int_distribution<int> pick(0, range);
            for (int k = 0; k < size; ++k)
                values.insert(pick(random));
            return std::vector<int>(values.begin(), values.end());
        };
        // The lengths vary apart from each other, so either list can be much the longer one. In
        // rounds divisible by 17 the first list is empty.
        const std::vector<int> a = draw(round % 17 * 7, 400);
        const std::vector<int> b = draw(round % 5 * 40 + 1, 300 + round);
        std::vector<int> expected;
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(expected));
        const int found = Octree::SortedIntersection(a, b, result);
        // Only the first found entries count. The vector is reused from round to round, so the
        // test does not rely on its size.
        ASSERT_EQ(std::vector<int>(result.begin(), result.begin() + found), expected) << round;
    }
}

TEST(Octree, RecordsInOnePlaneAreReachedThroughFlatCells)
{
    // With z = 0 for all corners the common box has no depth, and neither have the cells; the line
    // and the plane must still get into them.
    Boxes b;
    for (int i = 0; i < 40; ++i)
        b.Add(Point3D<float>(float(i % 8), float(i / 8), 0), Point3D<float>(float(i % 8) + 1, float(i / 8) + 1, 0));
    Octree tree;
    tree.Build(&b, nullptr);
    std::vector<int> positions;
    ASSERT_TRUE(tree.IntersectRay(AlongZ(0.5f, 0.5f), positions));
    // Positions ascend, so record 0, which covers x and y from 0 to 1, has to be at the front.
    EXPECT_EQ(positions.front(), 0);
    ASSERT_TRUE(tree.IntersectPlane(Ray3D<float>(Point3D<float>(0, 0.5f, 0), Vector3D<float>(0, 1, 0)), positions));
    EXPECT_EQ(positions.front(), 0);
}

namespace {

// The candidates by the definition: every position listed in a leaf whose box and all of whose ancestors' boxes
// the exact box tests find the line in, once each, ascending.
std::vector<int> ExactCandidates(const Octree& tree, const Ray3D<float>& ray)
{
    std::vector<int> found;
    // The first function decides whether the walk goes into a node, the second receives the
    // positions a leaf lists.
    tree.Walk(
        [&](const Box3D<float>& bounds) {
            float t = 0;
            return !LinePassesFarFromBox(ray, bounds) && ray.IntersectBox(bounds, t);
        },
        [&](int position) { found.push_back(position); });
    std::sort(found.begin(), found.end());
    // A record that reaches into several cells is listed in each of them. unique removes only
    // neighbours, so the sort has to come first.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace

TEST(Octree, RaysFindWhatTheExactTestsOfEveryNodeFindAndTheNarrowedSearchDropsOnlyFarBoxes)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Small boxes, some flat and some on a grid that lines along an axis run through.
    Boxes b;
    for (int i = 0; i < 6000; ++i) {
        // Odd records start at whole-number corners, even ones anywhere in the cube of side 16.
        // Each fifth record has no depth in z.
        const Point3D<float> p = i % 2 ? Point3D<float>(float(i % 16), float(i / 16 % 16), float(i / 256 % 16))
                                       : Point3D<float>(unit(random), unit(random), unit(random)) * 16.0f;
        const Point3D<float> size(unit(random) * 0.8f, unit(random) * 0.8f, i % 5 == 0 ? 0.0f : unit(random) * 0.8f);
        b.Add(p, p + size);
    }
    Octree tree;
    tree.Build(&b, nullptr);
    ASSERT_GT(tree.GetGridSize(), 2);
    std::vector<Ray3D<float>> rays;
    for (int i = 0; i < 300; ++i) {
        // Starts lie from -16 to 32 on each axis and so often outside the boxes, while the second
        // point lies within 0 to 16, so that the line runs through the filled space.
        const Point3D<float> from(unit(random) * 48 - 16, unit(random) * 48 - 16, unit(random) * 48 - 16);
        const Point3D<float> to(unit(random) * 16, unit(random) * 16, unit(random) * 16);
        rays.emplace_back(from, to - from);
        const float x = float(i % 16), y = float(i / 16 % 16);
        // These lines run along the whole-number corners, exactly on box faces, where a rounding
        // difference between the query and the exact tests would show. The directions with zero
        // components also test lines parallel to faces.
        rays.push_back(AlongZ(x, y));
        rays.push_back(AlongZ(x + 0.4f, y + 0.8f));
        rays.emplace_back(Point3D<float>(-3, x, y), Vector3D<float>(2, 0, 0));
        rays.emplace_back(Point3D<float>(x, y, 0), Vector3D<float>(0, 1, 1));
    }
    size_t dropped = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        const Ray3D<float>& ray = rays[i];
        std::vector<int> all, narrowed;
        tree.IntersectRay(ray, all);
        // The query must equal the slow walk exactly; for the narrowed search it is enough to be a
        // part of that and to leave out only records whose own box the line passes far from.
        ASSERT_EQ(all, ExactCandidates(tree, ray)) << i;
        tree.IntersectRayObjects(ray, narrowed);
        ASSERT_TRUE(std::includes(all.begin(), all.end(), narrowed.begin(), narrowed.end())) << i;
        for (int p : all) {
            const ObjectBox& r = b.records[size_t(p)];
            const Box3D<float> box(r.min, r.max - r.min);
            if (!std::binary_search(narrowed.begin(), narrowed.end(), p)) {
                ASSERT_TRUE(LinePassesFarFromBox(ray, box)) << i << " " << p;
                ++dropped;
            }
        }
    }
    // More than one record dropped per line on average, so a search that narrows nothing cannot
    // pass.
    EXPECT_GT(dropped, rays.size());
}

TEST(Octree, TheNarrowedSearchKeepsEveryCandidateWhoseOwnBoxTheLineMeetsWhereTheBoxesAreBelowItsSteps)
{
    // The items keep their boxes in steps of the tree's box: with boxes smaller than a step or flat, far from the
    // origin or packed near it inside a wide tree, the rounding must still keep what the records' own boxes keep.
    struct Case {
        const char* what;
        Point3D<float> corner;
        float spread;
        bool stretched;
    };
    const Case cases[] = {{"far from the origin", Point3D<float>(10000.0f, -5000.0f, 3.0f), 100.0f, false},
                          {"packed inside a wide tree", Point3D<float>(0.0f, 0.0f, 0.0f), 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(23);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        Boxes b;
        for (int i = 0; i < 4000; ++i) {
            const Point3D<float> p = c.corner + Point3D<float>(unit(random), unit(random), unit(random)) * c.spread;
            // A third of the boxes are single points, a third have sides of 1e-4 of the spread,
            // and the rest reach up to 0.005 of it. With a spread of 100 the middle kind has sides
            // of 0.01.
            const float side = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 1e-4f * c.spread : unit(random) * 0.005f * c.spread;
            b.Add(p, p + Point3D<float>(side, side, i % 4 == 0 ? 0.0f : side));
        }
        // Two far boxes widen the tree to 2001 on each axis around a cloud about 1 wide. They are
        // added last, so the positions 0 to 3999 still belong to the cloud.
        if (c.stretched) {
            b.Add(Point3D<float>(-1000, -1000, -1000), Point3D<float>(-999, -999, -999));
            b.Add(Point3D<float>(1000, 1000, 1000), Point3D<float>(1001, 1001, 1001));
        }
        Octree tree;
        tree.Build(&b, nullptr);
        size_t all = 0, narrowedCount = 0;
        for (int i = 0; i < 400; ++i) {
            // Steps of 7 run from 0 to 2793 and meet all three kinds of side, since 7 is not a
            // multiple of 3.
            const int targetPosition = int(size_t(i) * 7 % 4000);
            const ObjectBox& target = b.records[size_t(targetPosition)];
            // The line is aimed at the middle of the target's box, so the target must survive the
            // narrowing even when it is a single point.
            const Point3D<float> through = target.min + (target.max - target.min) * 0.5f;
            const Point3D<float> from =
                c.corner + (Point3D<float>(unit(random), unit(random), unit(random)) * 3.0f -
                            Point3D<float>(1, 1, 1)) * c.spread;
            const Ray3D<float> ray(from, through - from);
            std::vector<int> candidates, narrowed;
            tree.IntersectRay(ray, candidates);
            tree.IntersectRayObjects(ray, narrowed);
            ASSERT_TRUE(std::includes(candidates.begin(), candidates.end(), narrowed.begin(), narrowed.end())) << i;
            const LineBoxSorter sorter(ray);
            // Checked one way only: what the record's own box does not rule out must be kept,
            // while the coarser stored boxes may keep more.
            for (int p : candidates)
                if (!sorter.Misses(b.records[size_t(p)].min, b.records[size_t(p)].max)) {
                    ASSERT_TRUE(std::binary_search(narrowed.begin(), narrowed.end(), p)) << i << " " << p;
                }
            ASSERT_TRUE(std::binary_search(narrowed.begin(), narrowed.end(), targetPosition)) << i;
            all += candidates.size();
            narrowedCount += narrowed.size();
        }
        // Summed over the 400 lines, fewer than half of the candidates may remain; keeping
        // everything would satisfy the checks above but not this one.
        EXPECT_LT(narrowedCount * 2, all) << "the rounded boxes still drop most far candidates";
    }
}

TEST(Octree, ALargeTreeBuiltOnSeveralThreadsListsEveryRecordItsPlanesCut)
{
    // Enough records for the build to share its cells and layout among threads.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Boxes b;
    for (int i = 0; i < 140000; ++i) {
        const Point3D<float> p = Point3D<float>(unit(random), unit(random), unit(random)) * 64.0f;
        b.Add(p, p + Point3D<float>(unit(random), unit(random), unit(random)) * 0.6f);
    }
    Octree tree;
    tree.Build(&b, nullptr);
    ASSERT_GE(tree.GetGridSize(), 16);
    // The layout the queries walk holds what the cells hold.
    for (int i = 0; i < 4; ++i) {
        const Ray3D<float> ray(Point3D<float>(unit(random) * 64, unit(random) * 64, -8),
                               Vector3D<float>(unit(random) - 0.5f, unit(random) - 0.5f, 1));
        std::vector<int> found;
        tree.IntersectRay(ray, found);
        EXPECT_EQ(found, ExactCandidates(tree, ray)) << i;
    }
    // Every record an axis plane cuts is listed.
    for (int i = 0; i < 30; ++i) {
        const int axis = i % 3;
        const float at = unit(random) * 64;
        auto along = [axis](const Point3D<float>& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
        // The comparisons convert to 0 or 1, which gives the unit vector of the chosen axis.
        const Vector3D<float> normal(axis == 0, axis == 1, axis == 2);
        const Point3D<float> point = normal * at;
        std::vector<int> found;
        tree.IntersectPlane(Ray3D<float>(point, normal), found);
        size_t cut = 0;
        for (const ObjectBox& r : b.records)
            if (along(r.min) <= at && at <= along(r.max)) {
                ++cut;
                ASSERT_TRUE(std::binary_search(found.begin(), found.end(), r.id)) << i << " " << r.id;
            }
        // Without a cut record the loop above would have checked nothing.
        EXPECT_GT(cut, 0u) << i;
    }
}

namespace {

// FNV-1a over the tree as its walk meets it, depth first from the root: each node's box and a leaf's positions,
// then the grid size and the memory size.
uint64_t TreeHash(const Octree& tree)
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t bytes) {
        for (size_t k = 0; k < bytes; ++k) {
            hash ^= static_cast<const uint8_t*>(data)[k];
            hash *= 1099511628211ull;
        }
    };
    tree.Walk(
        [&](const Box3D<float>& bounds) {
            // The six values are copied into a plain array so that only they are hashed, whatever
            // the layout of Box3D. The hash takes raw bytes and so depends on their order in
            // memory too.
            const float box[6] = {bounds.GetX(), bounds.GetY(), bounds.GetZ(),
                                  bounds.GetWidth(), bounds.GetHeight(), bounds.GetDepth()};
            mix(box, sizeof(box));
            return true;
        },
        [&](int position) { mix(&position, sizeof(position)); });
    const int32_t grid = tree.GetGridSize();
    const int64_t memory = tree.GetMemorySize();
    mix(&grid, sizeof(grid));
    mix(&memory, sizeof(memory));
    return hash;
}

}  // namespace

TEST(Octree, TheTreeOfAFixedSetOfBoxesStaysTheSame)
{
    // Random boxes of many sizes, some reaching across several cells, enough to be filled on several threads;
    // the hash is that of the tree built one record at a time into its cells. Corners on a grid of eighths in a
    // common box of 128 make every slab end exact, so that no compiler's rounding changes the tree.
    // The draws are made one statement at a time: the order of a call's arguments is the compiler's.
    std::mt19937 random(23);
    // Takes the generator's numbers directly, since the standard fixes the output of mt19937 but
    // not that of its distributions. A range of 100 gives 0 to 99.875 in steps of 0.125.
    auto eighths = [&](uint32_t range) {
        Point3D<float> p;
        p.x = float(random() % (8 * range)) / 8.0f;
        p.y = float(random() % (8 * range)) / 8.0f;
        p.z = float(random() % (8 * range)) / 8.0f;
        return p;
    };
    Boxes b;
    // These two records hold the common box at 0 to 128. The random ones end at 99.875 + 11.875 =
    // 111.75 at most, so they cannot move it, and 32 slabs are exactly 4 wide.
    b.Add(Point3D<float>(0, 0, 0), Point3D<float>(1, 1, 1));
    b.Add(Point3D<float>(127, 127, 127), Point3D<float>(128, 128, 128));
    for (int i = 0; i < 150000; ++i) {
        const Point3D<float> p = eighths(100);
        // Each fiftieth box may be up to 11.875 long and cross several slabs of 4; the others stay
        // below 1.
        b.Add(p, p + eighths(i % 50 == 0 ? 12 : 1));
    }
    Octree tree;
    tree.Build(&b, nullptr);
    EXPECT_EQ(tree.GetGridSize(), 32);
    // The number depends on the node boxes, the order of the walk, the listed positions and both
    // sizes, so a deliberate change to one of these needs a new number.
    EXPECT_EQ(TreeHash(tree), 8427408961443669349u);
}
