/*
 * Checks the sphere tree with layouts small enough to work out by hand and, for larger ones,
 * against a plain walk over the same nodes. An adapter holds the sphere records, Build fetches
 * them through it, and ray or plane queries then fill a list of ids. Splitting draws on std::rand,
 * so the tests that need a repeatable tree seed it just before Build. One tree type throws in the
 * middle of a split to test recovery, and a hash over all nodes pins the exact shape of two trees.
 */
#include "Tools/KDTreeForObjects.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/RayBoxCull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <set>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Hands the tree a copy of its records. Setting answer to false makes the call report failure
// although the records are still filled in, so a test can tell a refusal from an empty list.
class Spheres : public KDTreeForObjects::Adapter {
public:
    bool GetObjectsSpheres(std::vector<ObjectSphere>& out) override
    {
        out = records;
        return answer;
    }
    void Add(int id, float x, float y, float z, float r) { records.push_back({id, Point3D<float>(x, y, z), r}); }

    std::vector<ObjectSphere> records;
    bool answer = true;
};

// A row of small spheres along x, ids equal to their positions.
Spheres Row(int n)
{
    Spheres s;
    for (int i = 0; i < n; ++i)
        s.Add(i, float(i), 0, 0, 0.25f);
    return s;
}

// Drops the query's return value and looks at the ids alone; a miss shows as an empty list.
std::vector<int> Hits(const KDTreeForObjects& tree, const Ray3D<float>& ray)
{
    std::vector<int> ids;
    tree.IntersectRay(ray, ids);
    return ids;
}

// A line parallel to the z axis, so a sphere's distance from it depends on x and y only, and a
// test can work out the hits in the plane.
Ray3D<float> KdAlongZ(float x, float y)
{
    return Ray3D<float>(Point3D<float>(x, y, 5), Vector3D<float>(0, 0, -1));
}

// n spheres with ids equal to their positions: every gridEvery-th centred on the integer grid of the cube [0, side)
// with gridRadius, the others at random in that cube with radius(i), drawn after their centres.
template <typename Radius>
Spheres GridAndRandom(std::mt19937& random, int n, int side, int gridEvery, float gridRadius, Radius radius)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Spheres s;
    for (int i = 0; i < n; ++i) {
        const bool grid = i % gridEvery == 0;
        // The position is read as digits in base side: with side 10, i = 345 gives (5, 4, 3).
        // Positions repeat after side cubed, so larger counts put several spheres on one centre.
        Point3D<float> c(float(i % side), float(i / side % side), float(i / (side * side) % side));
        if (!grid) {
            // Drawn in this order (z first) whatever order a compiler evaluates arguments in.
            const float z = unit(random), y = unit(random), x = unit(random);
            c = Point3D<float>(x, y, z) * float(side);
        }
        // The conditional calls radius(i) for random spheres only. Grid spheres therefore draw
        // nothing from the generator, and changing that would shift all later spheres and the
        // trees built from them.
        s.Add(i, c.x, c.y, c.z, grid ? gridRadius : radius(i));
    }
    return s;
}

// A split that runs out of memory at its n-th centre.
class FailingTree : public KDTreeForObjects {
public:
    explicit FailingTree(int failAt) : m_failAt(failAt) {}

protected:
    Point3D<float> ComputeCenter(const std::vector<int>& positions) override
    {
        // The count runs over the object's whole life and is not reset by Build, so the exception
        // comes once, at call number failAt, and later splits go on normally.
        if (++m_calls == m_failAt)
            throw std::bad_alloc();
        return KDTreeForObjects::ComputeCenter(positions);
    }

private:
    int m_failAt;
    int m_calls = 0;
};

}  // namespace

// Five records are the most that stay in one node here. The expected memory grows by 20 bytes per
// record, the size of an id, three centre floats and a radius: five records give 100 + 112 = 212.
TEST(KDTreeForObjects, UpToFiveRecordsMakeTheRootALeaf)
{
    for (int n = 1; n <= 5; ++n) {
        Spheres s = Row(n);
        KDTreeForObjects tree;
        ASSERT_TRUE(tree.Build(&s, nullptr));
        ASSERT_EQ(tree.GetNodes().size(), 1u) << n;
        EXPECT_EQ(tree.GetNodes().front()->indices.size(), size_t(n));
        EXPECT_EQ(tree.GetMemorySize(), 20 * n + 112);
        EXPECT_TRUE(tree.HasObjects());
    }
}

TEST(KDTreeForObjects, EmptyTreeAndFailingAdapters)
{
    KDTreeForObjects tree;
    // The list starts with a stale value so that the test sees the query clear it even when there
    // is no tree to search.
    std::vector<int> ids = {7};
    EXPECT_FALSE(tree.IntersectRay(KdAlongZ(0, 0), ids));
    EXPECT_TRUE(ids.empty());
    ids = {7};
    EXPECT_FALSE(tree.IntersectPlane(Ray3D<float>(Point3D<float>(), Vector3D<float>(1, 0, 0)), ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(tree.GetMemorySize(), 0);
    EXPECT_FALSE(tree.HasObjects());

    Spheres none;
    // No records is a success that leaves no nodes, whereas a null adapter or one that answers
    // false makes Build fail.
    EXPECT_TRUE(tree.Build(&none, nullptr));
    EXPECT_TRUE(tree.GetNodes().empty());
    EXPECT_FALSE(tree.Build(nullptr, nullptr));
    Spheres refusing = Row(3);
    refusing.answer = false;
    EXPECT_FALSE(tree.Build(&refusing, nullptr));
}

TEST(KDTreeForObjects, SphereOnASplitPlaneIsStoredOnBothSidesAndReturnedOnce)
{
    Spheres s = Row(40);
    // This sphere reaches from x = 16.5 to 22.5 and overlaps several row spheres, so splits near
    // the middle of the row cut through it.
    s.Add(40, 19.5f, 0, 0, 3.0f);
    KDTreeForObjects tree;
    ASSERT_TRUE(tree.Build(&s, nullptr));
    // Counts how often record 40 is listed over all nodes. More than one listing is needed for the
    // checks below to show that a query returns it once.
    int leaves = 0;
    for (const KDTreeForObjects::Node* node : tree.GetNodes())
        for (int i : node->indices)
            leaves += i == 40;
    ASSERT_GT(leaves, 1);
    EXPECT_EQ(Hits(tree, Ray3D<float>(Point3D<float>(-5, 0, 0), Vector3D<float>(1, 0, 0))).size(), 41u);
    // At x = 19.5 the row spheres 19 and 20 are both 0.5 away, beyond their radius of 0.25, so
    // only the large one is hit. At 19.9 sphere 20 is 0.1 away and joins it.
    EXPECT_EQ(Hits(tree, KdAlongZ(19.5f, 0)), (std::vector<int>{40}));
    EXPECT_EQ(Hits(tree, KdAlongZ(19.9f, 0)), (std::vector<int>{20, 40}));
}

TEST(KDTreeForObjects, RayLinesCountBehindTheOriginAndTheRadiusIsExclusive)
{
    Spheres s = Row(12);
    s.Add(12, 3, 1, 0, 1);
    KDTreeForObjects tree;
    ASSERT_TRUE(tree.Build(&s, nullptr));
    // The origin lies beyond every sphere and the ray points away from them.
    EXPECT_EQ(Hits(tree, Ray3D<float>(Point3D<float>(50, 0, 0), Vector3D<float>(1, 0, 0))).size(), 12u);
    // Sphere 12 is exactly its radius from the line y = 0.
    EXPECT_EQ(Hits(tree, KdAlongZ(3, 0)), (std::vector<int>{3}));
    // Moving the line to y = 0.2 brings sphere 12 to a distance of 0.8, inside its radius of 1,
    // while sphere 3 at 0.2 is still within 0.25.
    EXPECT_EQ(Hits(tree, KdAlongZ(3, 0.2f)), (std::vector<int>{3, 12}));
}

TEST(KDTreeForObjects, RecordsThatAreNotFiniteTakeNoPart)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Spheres s = Row(20);
    // One bad radius and two bad centre coordinates, with both NaN and infinity, cover the
    // different fields. The ray along the row would otherwise hit all 20 spheres, so 17 must
    // remain.
    s.records[3].radius = nan;
    s.records[7].center.y = inf;
    s.records[11].center.z = nan;
    KDTreeForObjects tree;
    ASSERT_TRUE(tree.Build(&s, nullptr));
    std::vector<int> ids = Hits(tree, Ray3D<float>(Point3D<float>(-5, 0, 0), Vector3D<float>(1, 0, 0)));
    EXPECT_EQ(ids.size(), 17u);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).count(3), 0u);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).count(7), 0u);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).count(11), 0u);

    // Each value here is finite, but centre plus radius is not: 3e38 + 3e38 exceeds the largest
    // float, about 3.4e38. Build must still finish and succeed with such extents.
    Spheres huge;
    for (int i = 0; i < 50; ++i)
        huge.Add(i, i % 2 ? 3e38f : -3e38f, float(i), 0, 3e38f);
    EXPECT_TRUE(tree.Build(&huge, nullptr));
}

TEST(KDTreeForObjects, IdsComeInAscendingRecordPosition)
{
    Spheres s;
    // Ids fall as positions rise, from 1000 down to 403, so results sorted by id would come out
    // reversed and fail.
    for (int i = 0; i < 200; ++i)
        s.Add(1000 - 3 * i, float(i % 10), float(i / 10), 0, 0.4f);
    KDTreeForObjects tree;
    ASSERT_TRUE(tree.Build(&s, nullptr));
    ASSERT_GT(tree.GetNodes().size(), 1u);
    std::vector<int> ids;
    // The ray stands for a plane here: its origin is a point on the plane and its direction the
    // normal. All centres lie on z = 0, so every sphere is cut.
    ASSERT_TRUE(tree.IntersectPlane(Ray3D<float>(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 1)), ids));
    ASSERT_EQ(ids.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(ids[i], 1000 - 3 * i);
}

TEST(KDTreeForObjects, PlanesAreBroughtIntoTheTreeByTheInverseTransform)
{
    Spheres s = Row(30);
    KDTreeForObjects tree;
    ASSERT_TRUE(tree.Build(&s, nullptr));
    std::vector<int> ids;
    // The plane x = 12 in coordinates where the tree is shifted by +2 is x = 10 in the tree's.
    Tessarin::Math::Identity4x4<double> shift;
    shift.Translate(Point3D<double>(2, 0, 0));
    ASSERT_TRUE(tree.IntersectPlane(Ray3D<float>(Point3D<float>(12, 0, 0), Vector3D<float>(1, 0, 0)), shift, ids));
    EXPECT_EQ(ids, (std::vector<int>{10}));
    // This matrix has no inverse, so the query must fail and also clear the id left by the query
    // above.
    Tessarin::Math::Matrix4x4<double> singular;
    EXPECT_FALSE(tree.IntersectPlane(Ray3D<float>(Point3D<float>(12, 0, 0), Vector3D<float>(1, 0, 0)), singular, ids));
    EXPECT_TRUE(ids.empty());
}

TEST(KDTreeForObjects, CopiesAreDeep)
{
    Spheres s = Row(60);
    auto tree = std::make_unique<KDTreeForObjects>();
    ASSERT_TRUE(tree->Build(&s, nullptr));
    KDTreeForObjects copy(*tree);
    EXPECT_EQ(copy.GetMemorySize(), tree->GetMemorySize());
    // Destroying the source before the copy is queried shows that they share no nodes; a shallow
    // copy would now point to freed memory.
    tree.reset();
    EXPECT_EQ(Hits(copy, KdAlongZ(33, 0)), (std::vector<int>{33}));
    const auto& itself = copy;
    // Self-assignment must keep the content. An assignment that freed its own nodes before reading
    // the source would have nothing left to copy.
    copy = itself;
    EXPECT_EQ(Hits(copy, KdAlongZ(34, 0)), (std::vector<int>{34}));
}

TEST(KDTreeForObjects, RunningOutOfMemoryInASplitKeepsEverySphere)
{
    std::string notice;
    NoticeSink previous = SetLowMemoryNoticeSink([&](const std::string& text) { notice = text; });
    Spheres s = Row(300);
    for (int failAt : {1, 2, 5}) {
        // Fixes the split points, so each run with the same failAt fails at the same place in the
        // build.
        std::srand(1);
        FailingTree tree(failAt);
        ASSERT_TRUE(tree.Build(&s, nullptr)) << failAt;
        std::set<const KDTreeForObjects::Node*> listed(tree.GetNodes().begin(), tree.GetNodes().end());
        // Equal sizes mean that no node is listed twice after the failed split.
        EXPECT_EQ(listed.size(), tree.GetNodes().size());
        for (const KDTreeForObjects::Node* node : tree.GetNodes()) {
            // A node has either both children or none, and children must be in the node list too;
            // a half-made split would break one of the two.
            EXPECT_EQ(node->upper == nullptr, node->lower == nullptr);
            EXPECT_TRUE(!node->upper || (listed.count(node->upper) && listed.count(node->lower)));
        }
        // Neighbours are 1 apart with radius 0.25, so each line must give exactly its own sphere.
        // A sphere lost when the split failed would leave an empty list.
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(Hits(tree, KdAlongZ(float(i), 0)), (std::vector<int>{i})) << failAt << " " << i;
    }
    // The sink refers to the local notice, so the earlier sink goes back before that string is
    // destroyed.
    SetLowMemoryNoticeSink(previous);
}

namespace {

// What a ray finds by the definition: every sphere within its radius of the line, in a leaf whose box and all of
// whose ancestors' boxes the exact box tests find the line in, by record position.
std::vector<int> ExactHits(const KDTreeForObjects& tree, const Ray3D<float>& ray)
{
    std::vector<int> found;
    // Needs a tree with at least one node, as front() on an empty list is undefined. The pending
    // nodes are kept in a vector; their order does not matter because the result is sorted at the
    // end.
    std::vector<const KDTreeForObjects::Node*> work = {tree.GetNodes().front()};
    while (!work.empty()) {
        const KDTreeForObjects::Node* node = work.back();
        work.pop_back();
        float t = 0;
        // Skipping a node also skips everything below it, so a sphere counts only when each box on
        // the way down is met.
        if (node->bounds.IsEmpty() || LinePassesFarFromBox(ray, node->bounds) || !ray.IntersectBox(node->bounds, t))
            continue;
        for (int i : node->indices) {
            const ObjectSphere& s = tree.GetObjects()[size_t(i)];
            // Taking away the part of v along the ray leaves the perpendicular offset, whose
            // length is the distance from the line. The comparison is strict, so a sphere that
            // only touches the line is not found.
            const Point3D<float> v = s.center - ray.origin;
            if ((v - Point3D<float>::ProjectOnto(v, ray.direction)).Length() < s.radius)
                found.push_back(i);
        }
        for (const KDTreeForObjects::Node* child : {node->upper, node->lower})
            if (child)
                work.push_back(child);
    }
    std::sort(found.begin(), found.end());
    // A sphere stored in several leaves is found once per leaf. unique removes only adjacent
    // repeats, so the sort has to come first.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<int> ids;
    for (int i : found)
        ids.push_back(tree.GetObjects()[size_t(i)].id);
    return ids;
}

}  // namespace

TEST(KDTreeForObjects, RaysFindWhatTheExactTestsOfEveryNodeAndSphereFind)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Centres on a coarse grid too, so that lines along an axis pass exactly through some and exactly a radius from
    // others, and split planes fall on centres.
    Spheres s = GridAndRandom(random, 3000, 10, 3, 1.0f, [&](int) { return 0.05f + unit(random) * 0.4f; });
    // Reverses the ids against the record positions, so that an order by id differs from the
    // expected order by position.
    for (ObjectSphere& record : s.records)
        record.id = 5000 - record.id;
    KDTreeForObjects tree;
    ASSERT_TRUE(tree.Build(&s, nullptr));
    ASSERT_GT(tree.GetNodes().size(), 100u);
    std::vector<Ray3D<float>> rays;
    // Each pass adds four rays, 1600 in all: one random, one through grid centres along an axis,
    // the same one moved by half a cell, and a diagonal in the plane z = 0. For i = 37, a is 7, b
    // is 3, and the axis ray runs along y from (7, -20, 3).
    for (int i = 0; i < 400; ++i) {
        const Point3D<float> from(unit(random) * 30 - 10, unit(random) * 30 - 10, unit(random) * 30 - 10);
        const Point3D<float> to(unit(random) * 10, unit(random) * 10, unit(random) * 10);
        rays.emplace_back(from, to - from);
        const float a = float(i % 10), b = float(i / 10 % 10);
        const Vector3D<float> axis = i % 3 == 0 ? Vector3D<float>(1, 0, 0)
                                                : (i % 3 == 1 ? Vector3D<float>(0, 1, 0) : Vector3D<float>(0, 0, -1));
        const Point3D<float> on = i % 3 == 0 ? Point3D<float>(-20, a, b)
                                             : (i % 3 == 1 ? Point3D<float>(a, -20, b) : Point3D<float>(a, b, 20));
        rays.emplace_back(on, axis);
        // The direction has length 3 here, so results must not depend on a unit direction.
        rays.emplace_back(on + Point3D<float>(0.5f, 0.5f, 0.5f), axis * 3.0f);
        rays.emplace_back(Point3D<float>(a, b, 0), Vector3D<float>(1, 1, 0));
    }
    size_t hits = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        const std::vector<int> expected = ExactHits(tree, rays[i]);
        ASSERT_EQ(Hits(tree, rays[i]), expected) << i;
        hits += expected.size();
    }
    // Asks for more than one hit per ray on average; otherwise two empty lists could agree without
    // testing anything.
    EXPECT_GT(hits, rays.size());
}

namespace {

// Every node in build order: its box, split, records and children, folded into one number (FNV-1a).
uint64_t Fingerprint(const KDTreeForObjects& tree)
{
    uint64_t hash = 1469598103934665603ull;
    auto add = [&hash](const void* data, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i)
            hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    const std::vector<KDTreeForObjects::Node*>& nodes = tree.GetNodes();
    // Turns a node pointer into its place in the list, or -1 for none. Addresses differ from run
    // to run and would change the hash of an identical tree.
    auto place = [&nodes](const KDTreeForObjects::Node* node) {
        return node == nullptr ? -1 : int(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
    };
    for (const KDTreeForObjects::Node* node : nodes) {
        // The floats are hashed by their bytes, so the smallest rounding change shows, and even 0
        // and -0 count as different.
        const float values[12] = {node->bounds.position.x, node->bounds.position.y, node->bounds.position.z,
                                  node->bounds.size.x,     node->bounds.size.y,     node->bounds.size.z,
                                  node->split.origin.x,    node->split.origin.y,    node->split.origin.z,
                                  node->split.direction.x, node->split.direction.y, node->split.direction.z};
        add(values, sizeof values);
        add(node->indices.data(), node->indices.size() * sizeof(int));
        const int children[2] = {place(node->upper), place(node->lower)};
        add(children, sizeof children);
    }
    return hash;
}

}  // namespace

// The build draws its split points from std::rand: from the same seed it makes exactly the tree it always made.
TEST(KDTreeForObjects, TheSameSeedBuildsTheSameTree)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Ten of the 4000 spheres, those with i % 400 == 1, get a radius of up to 3.02 and the other
    // random ones at most 0.22. None of the ten is a grid sphere, since 401 % 4, for example, is
    // 1.
    Spheres mixed = GridAndRandom(random, 4000, 7, 4, 0.25f,
                                  [&](int i) { return 0.02f + unit(random) * (i % 400 == 1 ? 3.0f : 0.2f); });
    Spheres huge;
    // Coordinates near 1e38 make squares and products overflow a float, while y stays small. For i
    // = 13, x is 6/7 of 1e38, y is 13, z is 3e30 and the radius is 1.
    for (int i = 0; i < 300; ++i)
        huge.Add(i, (i % 2 ? 1e38f : -1e38f) * float(i % 7) / 7.0f, float(i), 1e30f * float(i % 5), i % 3 ? 1.0f : 1e36f);
    struct Case {
        Spheres* spheres;
        uint64_t fingerprint;
    };
    for (const Case& c : {Case{&mixed, 13928519315443953103ull}, Case{&huge, 7438790247767360475ull}}) {
        // Seeding inside the loop keeps the second tree independent of how many numbers the first
        // one drew. Any change in the number or order of draws gives another fingerprint.
        std::srand(5);
        KDTreeForObjects tree;
        ASSERT_TRUE(tree.Build(c.spheres, nullptr));
        EXPECT_EQ(Fingerprint(tree), c.fingerprint) << tree.GetNodes().size() << " nodes";
    }
}

// Spheres whose centres lie within a few float steps of their radius from the line, seen from near and from far and
// at small and large scales: the quick tests ahead of the exact one drop none that the exact tests keep.
TEST(KDTreeForObjects, SpheresAtTheirRadiusFromTheLineAtEveryScale)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (float scale : {1e-3f, 1.0f, 1e3f})
        for (float away : {2.0f, 1e3f, 1e5f}) {
            Spheres s;
            const float r = 0.05f * scale;
            for (int i = 0; i < 400; ++i) {
                // A centre on the plane z = 0 at distance r (1 + a few 1e-7) from the line y = 0.3 i scale along x.
                const float off = r * (1.0f + unit(random) * 4e-7f);
                const float x = float(i % 40) * 0.1f * scale, y = float(i / 40) * 0.3f * scale;
                // Odd spheres lie above their line and even ones below it. Rows are 0.3 * scale
                // apart and the radius is 0.05 * scale, so a ray can reach only the spheres of its
                // own row.
                s.Add(i, x, y + (i % 2 ? off : -off), 0, r);
            }
            KDTreeForObjects tree;
            ASSERT_TRUE(tree.Build(&s, nullptr));
            size_t hits = 0;
            for (int row = 0; row < 10; ++row) {
                const float y = float(row) * 0.3f * scale;
                // With away 1e5 and scale 1e3 the origin is at x = -1e8, where neighbouring floats
                // are 8 apart and the radius is 50. The offset from origin to centre is then
                // coarse, which puts the quick tests' margins under strain.
                const Ray3D<float> ray(Point3D<float>(-away * scale, y, 0), Vector3D<float>(1, 0, 0));
                const std::vector<int> expected = ExactHits(tree, ray);
                ASSERT_EQ(Hits(tree, ray), expected) << scale << " " << away << " " << row;
                hits += expected.size();
            }
            // Makes sure that some spheres are kept at each combination, so the comparison is not
            // between empty lists only.
            EXPECT_GT(hits, 0u) << scale << " " << away;
        }
}
