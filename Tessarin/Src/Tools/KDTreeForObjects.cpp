#include "Tools/KDTreeForObjects.h"

#include "Tools/Geometry.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/RayBoxCull.h"
#include "Tools/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace Tessarin::Tools {

namespace {

constexpr int kLeafSize = 5;
constexpr float kKeepFraction = 0.65f;
constexpr int kContainsLowerFaces = IncludeMinX | IncludeMinY | IncludeMinZ;

bool Counts(const ObjectSphere& s)
{
    return Math::IsFinite(s.center.x) && Math::IsFinite(s.center.y) && Math::IsFinite(s.center.z) &&
           Math::IsFinite(s.radius);
}

bool IsFinitePoint(const Point3D<float>& p)
{
    return Math::IsFinite(p.x) && Math::IsFinite(p.y) && Math::IsFinite(p.z);
}

// The length of the part of v perpendicular to the unit-free direction d.
float DistanceFromLine(const Point3D<float>& v, const Point3D<float>& d)
{
    return (v - Point3D<float>::ProjectOnto(v, d)).Length();
}

// Tells cheaply, in double precision and without a division or a root, of most spheres that DistanceFromLine
// does not find them within their radius: those whose centres lie beyond the radius by far more than the float
// rounding of that distance, which is a few float steps of the centre's distance from the origin. A direction whose
// squared length is far from the float range's middle leaves every sphere to the exact test.
class FarFromLine {
public:
    explicit FarFromLine(const Ray3D<float>& ray) : m_origin(ray.origin), m_direction(ray.direction)
    {
        const float squared = ray.direction.LengthSquared();
        m_usable = squared >= 1e-30f && squared <= 1e30f;
        m_inverseLength = m_usable ? 1.0 / m_direction.LengthSquared() : 0.0;
    }

    bool Passes(const Point3D<float>& center, float radius) const
    {
        if (!m_usable)
            return false;
        const Point3D<double> v = Point3D<double>(center) - m_origin;
        const double along = v.Dot(m_direction), length = v.LengthSquared();
        const double distance = length - along * along * m_inverseLength;
        const double r = radius;
        // (r + 1e-5 |v|)^2 is at most r^2 (1 + 1e-5) + |v|^2 (1e-5 + 1e-10).
        return distance > r * r * (1 + 1e-5) + length * 1.0001e-5;
    }

private:
    Point3D<double> m_origin;
    Point3D<double> m_direction;
    bool m_usable = false;
    double m_inverseLength = 0;
};

// A float test ahead of the exact one, four spheres at a time: true only where DistanceFromLine surely finds the
// centre at least its radius from the line. It measures the part of v = centre - origin perpendicular to the unit
// direction, whose float rounding stays below 1e-6 |v|, and asks it to exceed the radius by 3e-5 |v|: more than
// that rounding and the 1e-5 |v| that FarFromLine allows DistanceFromLine together. What is not finite compares
// false, and the 1e-30 keeps underflow from making it true.
class FarFromLineFloat {
public:
    explicit FarFromLineFloat(const Ray3D<float>& ray)
    {
        const Point3D<double> d(ray.direction);
        const double squared = d.LengthSquared();
        const float usable = ray.direction.LengthSquared();
        m_usable = usable >= 1e-30f && usable <= 1e30f && std::isfinite(ray.origin.x) && std::isfinite(ray.origin.y) &&
                   std::isfinite(ray.origin.z);
        const double length = m_usable ? std::sqrt(squared) : 1.0;
        m_origin[0] = ray.origin.x;
        m_origin[1] = ray.origin.y;
        m_origin[2] = ray.origin.z;
        m_unit[0] = float(d.x / length);
        m_unit[1] = float(d.y / length);
        m_unit[2] = float(d.z / length);
    }

    bool Usable() const { return m_usable; }

    bool Far(const Point3D<float>& center, float radius) const
    {
        const float vx = center.x - m_origin[0], vy = center.y - m_origin[1], vz = center.z - m_origin[2];
        const float along = vx * m_unit[0] + vy * m_unit[1] + vz * m_unit[2];
        const float px = vx - m_unit[0] * along, py = vy - m_unit[1] * along, pz = vz - m_unit[2] * along;
        const float reach = radius + kAllowance * std::sqrt(vx * vx + vy * vy + vz * vz);
        return px * px + py * py + pz * pz > reach * reach + 1e-30f;
    }

#if defined(__SSE2__)
    // Bit k set: the k-th of the four spheres whose centres and radii are the x, y, z and r lanes lies far.
    int FarMask(__m128 x, __m128 y, __m128 z, __m128 r) const
    {
        const __m128 ux = _mm_set1_ps(m_unit[0]), uy = _mm_set1_ps(m_unit[1]), uz = _mm_set1_ps(m_unit[2]);
        const __m128 vx = _mm_sub_ps(x, _mm_set1_ps(m_origin[0]));
        const __m128 vy = _mm_sub_ps(y, _mm_set1_ps(m_origin[1]));
        const __m128 vz = _mm_sub_ps(z, _mm_set1_ps(m_origin[2]));
        const __m128 along =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, ux), _mm_mul_ps(vy, uy)), _mm_mul_ps(vz, uz));
        const __m128 px = _mm_sub_ps(vx, _mm_mul_ps(ux, along));
        const __m128 py = _mm_sub_ps(vy, _mm_mul_ps(uy, along));
        const __m128 pz = _mm_sub_ps(vz, _mm_mul_ps(uz, along));
        const __m128 length = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)), _mm_mul_ps(vz, vz));
        const __m128 reach = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(kAllowance), _mm_sqrt_ps(length)));
        const __m128 distance = _mm_add_ps(_mm_add_ps(_mm_mul_ps(px, px), _mm_mul_ps(py, py)), _mm_mul_ps(pz, pz));
        const __m128 bound = _mm_add_ps(_mm_mul_ps(reach, reach), _mm_set1_ps(1e-30f));
        return _mm_movemask_ps(_mm_cmpgt_ps(distance, bound));
    }
#endif

private:
    static constexpr float kAllowance = 3e-5f;
    float m_origin[3] = {0, 0, 0};
    float m_unit[3] = {0, 0, 0};
    bool m_usable = false;
};

// The axis with the largest extent; ties between the two largest fall to the later axis.
Vector3D<float> SplitAxis(const Box3D<float>& b)
{
    const float w = b.GetWidth(), h = b.GetHeight(), d = b.GetDepth();
    if (w > h && w > d)
        return Vector3D<float>(1, 0, 0);
    if (h > w && h > d)
        return Vector3D<float>(0, 1, 0);
    return Vector3D<float>(0, 0, 1);
}

float& AxisValue(Point3D<float>& p, const Vector3D<float>& axis)
{
    return axis.x != 0 ? p.x : (axis.y != 0 ? p.y : p.z);
}

}  // namespace

KDTreeForObjects::KDTreeForObjects(const KDTreeForObjects& other)
{
    *this = other;
}

KDTreeForObjects& KDTreeForObjects::operator=(const KDTreeForObjects& other)
{
    if (this == &other)
        return *this;
    FreeMemory();
    objects = other.objects;
    std::map<const Node*, Node*> copies;
    nodes.reserve(other.nodes.size());
    for (const Node* source : other.nodes) {
        Node* copy = new Node(*source);
        nodes.push_back(copy);
        copies[source] = copy;
    }
    for (Node* copy : nodes) {
        copy->upper = copy->upper ? copies[copy->upper] : nullptr;
        copy->lower = copy->lower ? copies[copy->lower] : nullptr;
    }
    flatNodes = other.flatNodes;
    flatItems = other.flatItems;
    return *this;
}

KDTreeForObjects::~KDTreeForObjects()
{
    FreeMemory();
}

bool KDTreeForObjects::Build(Adapter* adapter, ProgressManager*)
{
    try {
        const bool built = BuildTree(adapter);
        Flatten();
        return built;
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
        FreeMemory();
        return false;
    }
}

bool KDTreeForObjects::BuildTree(Adapter* adapter)
{
    FreeMemory();
    if (!adapter || !adapter->GetObjectsSpheres(objects))
        return false;
    if (objects.empty())
        return true;
    nodes.push_back(nullptr);
    Node* root = nodes.front() = new Node();
    std::vector<int> positions;
    positions.reserve(objects.size());
    Point3D<float> low, high;
    for (size_t i = 0; i < objects.size(); ++i) {
        const ObjectSphere& s = objects[i];
        if (!Counts(s))
            continue;
        const Point3D<float> r(s.radius, s.radius, s.radius);
        const Point3D<float> a = s.center - r, b = s.center + r;
        if (positions.empty()) {
            low = a;
            high = b;
        } else {
            low.Set(std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z));
            high.Set(std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z));
        }
        positions.push_back(static_cast<int>(i));
    }
    if (!positions.empty())
        root->bounds = Box3D<float>(low, high - low);
    const float n = static_cast<float>(objects.size());
    const int depth = std::max(3, static_cast<int>(std::log(n) / std::log(2.0f)));
    nodes.reserve(static_cast<size_t>(std::pow(2.0, depth)));
    return BuildNode(root, positions, depth);
}

bool KDTreeForObjects::BuildNode(Node* node, std::vector<int>& positions, int depth)
{
    if (positions.empty())
        return true;
    if (depth <= 0 || positions.size() <= static_cast<size_t>(kLeafSize)) {
        AddLeafItems(positions);
        node->indices = std::move(positions);
        return true;
    }
    // Whatever a split appends to nodes and items lies beneath this node, since the build runs depth first.
    const size_t mark = nodes.size();
    const size_t itemMark = flatItems.size();
    try {
        return SplitNode(node, positions, depth);
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
    }
    node->upper = nullptr;
    node->lower = nullptr;
    for (size_t k = mark; k < nodes.size(); ++k)
        delete nodes[k];
    nodes.resize(mark);
    flatItems.resize(itemMark);
    AddLeafItems(positions);
    node->indices = std::move(positions);
    return true;
}

bool KDTreeForObjects::SplitNode(Node* node, std::vector<int>& positions, int depth)
{
    Point3D<float> c = ComputeCenter(positions);
    if (!node->bounds.Contains(c, kContainsLowerFaces))
        c = node->bounds.GetCenter();
    if (!IsFinitePoint(c)) {
        // Bounds beyond the float range give no plane to split on.
        AddLeafItems(positions);
        node->indices = std::move(positions);
        return true;
    }
    const Vector3D<float> axis = SplitAxis(node->bounds);
    node->split = Ray3D<float>(c, axis);

    // The axis has unit length, so the projection factor is the dot product itself (the division by 1 exact). Each
    // record is written to both lists and kept where it belongs, without a branch to mispredict.
    std::vector<int> upperList(positions.size()), lowerList(positions.size());
    size_t upperCount = 0, lowerCount = 0;
    int* upperAt = upperList.data();
    int* lowerAt = lowerList.data();
    const ObjectSphere* records = objects.data();
    for (int i : positions) {
        const ObjectSphere& s = records[i];
        const float u = (s.center - c).Dot(axis);
        const bool straddles = s.radius > std::fabs(u);
        upperAt[upperCount] = i;
        lowerAt[lowerCount] = i;
        upperCount += (u >= 0) | straddles;
        lowerCount += (u <= 0) | straddles;
    }
    upperList.resize(upperCount);
    lowerList.resize(lowerCount);
    const float count = static_cast<float>(positions.size());
    const float fu = static_cast<float>(upperList.size()) / count;
    const float fl = static_cast<float>(lowerList.size()) / count;
    if (fu > kKeepFraction && fl > kKeepFraction) {
        AddLeafItems(positions);
        node->indices = std::move(positions);
        return true;
    }

    std::unique_ptr<Node> upper = std::make_unique<Node>();
    std::unique_ptr<Node> lower = std::make_unique<Node>();
    nodes.push_back(upper.get());
    node->upper = upper.release();
    nodes.push_back(lower.get());
    node->lower = lower.release();
    node->upper->bounds = node->bounds;
    node->lower->bounds = node->bounds;
    const float split = AxisValue(c, axis);
    Box3D<float>& below = node->lower->bounds;
    AxisValue(below.size, axis) = split - AxisValue(below.position, axis);
    Box3D<float>& above = node->upper->bounds;
    const float top = AxisValue(above.position, axis) + AxisValue(above.size, axis);
    AxisValue(above.position, axis) = split;
    AxisValue(above.size, axis) = top - split;

    const bool upperBuilt = BuildNode(node->upper, upperList, fu > kKeepFraction ? 0 : depth - 1);
    const bool lowerBuilt = BuildNode(node->lower, lowerList, fl > kKeepFraction ? 0 : depth - 1);
    positions.clear();
    return upperBuilt && lowerBuilt;
}

void KDTreeForObjects::AddLeafItems(const std::vector<int>& positions)
{
    for (int i : positions)
        if (IsRecord(i)) {
            const ObjectSphere& s = objects[size_t(i)];
            flatItems.push_back({s.center, s.radius, i});
        }
}

void KDTreeForObjects::Flatten()
{
    flatNodes.clear();
    if (nodes.empty() || nodes.front() == nullptr) {
        flatItems.clear();
        return;
    }
    flatNodes.reserve(nodes.size() / 2 + 1);
    // The build made each leaf's items as it made the leaf, in the order laid out here (depth first, upper child
    // first), while their spheres were at hand; the walk checks that each leaf's run is there. Should any differ
    // (a subclass's own build), the items are made again from the leaves.
    bool reuse = true;
    size_t cursor = 0;
    // Fills one child's place in entry slot: a leaf's run of items, or a new entry laid out depth first after it.
    // The depth is bounded by the build's.
    auto lay = [&](auto& self, int32_t slot, int k, const Node* node) -> bool {
        flatNodes[size_t(slot)].bounds[k] = node->bounds;
        if (!node->indices.empty()) {
            const size_t first = reuse ? cursor : flatItems.size();
            if (reuse) {
                for (int i : node->indices)
                    if (IsRecord(i)) {
                        if (cursor >= flatItems.size() || flatItems[cursor].position != i)
                            return false;
                        ++cursor;
                    }
            } else {
                AddLeafItems(node->indices);
            }
            flatNodes[size_t(slot)].first[k] = static_cast<int32_t>(first);
            flatNodes[size_t(slot)].count[k] = static_cast<int32_t>((reuse ? cursor : flatItems.size()) - first);
            return true;
        }
        if (!node->upper && !node->lower)
            return true;
        const int32_t entry = static_cast<int32_t>(flatNodes.size());
        flatNodes.emplace_back();
        flatNodes[size_t(slot)].first[k] = entry;
        flatNodes[size_t(slot)].count[k] = kInterior;
        return (!node->upper || self(self, entry, 0, node->upper)) && (!node->lower || self(self, entry, 1, node->lower));
    };
    flatNodes.emplace_back();
    if (lay(lay, 0, 0, nodes.front()) && cursor == flatItems.size())
        return;
    reuse = false;
    flatNodes.clear();
    flatItems.clear();
    flatNodes.emplace_back();
    lay(lay, 0, 0, nodes.front());
}

Point3D<float> KDTreeForObjects::ComputeCenter(const std::vector<int>& positions)
{
    const size_t n = positions.size();
    Point3D<float> sum;
    if (n >= 100) {
        const size_t k = n / 20;
        for (size_t draw = 0; draw < k; ++draw) {
            const uint64_t r = uint64_t(std::rand()) * uint64_t(std::rand());
            sum += objects[positions[r % n]].center;
        }
        return sum / static_cast<float>(k);
    }
    if (n == 0)
        return sum;
    for (int i : positions)
        sum += objects[i].center;
    return sum / static_cast<float>(n);
}

template <typename Passes, typename Touches, typename Hits>
bool KDTreeForObjects::Collect(Passes passes, Touches touches, Hits hits, std::vector<int>& ids) const
{
    // Breadth first: what a step finds to enter is fetched ahead while the steps queued before it run. Each step
    // keeps the step above it, and whether the exact test finds the query in its box and every box above (-1
    // until asked).
    struct Step {
        int32_t first;
        int32_t count;
        int32_t parent;
        int8_t child;
        int8_t touched;
    };
    struct Found {
        int32_t position;
        int32_t step;
    };
    std::vector<Step> work;
    std::vector<Found> found;
    work.reserve(256);
    work.push_back({0, kInterior, -1, 0, 1});
    for (size_t next = 0; next < work.size(); ++next) {
        const Step step = work[next];
        if (step.count != kInterior) {
            hits(flatItems.data() + step.first, step.count,
                 [&](const FlatItem& item) { found.push_back({item.position, int32_t(next)}); });
            continue;
        }
        const FlatNode& node = flatNodes[size_t(step.first)];
        for (int k = 0; k < 2; ++k) {
            if (node.count[k] == 0 || !passes(node.bounds[k]))
                continue;
            if (node.count[k] == kInterior) {
                __builtin_prefetch(&flatNodes[size_t(node.first[k])]);
            } else {
                const char* run = reinterpret_cast<const char*>(flatItems.data() + node.first[k]);
                const size_t bytes = size_t(node.count[k]) * sizeof(FlatItem);
                for (size_t at = 0; at < bytes; at += 64)
                    __builtin_prefetch(run + at);
            }
            work.push_back({node.first[k], node.count[k], int32_t(next), int8_t(k), -1});
        }
    }
    // Only the leaves that held a hit have their way down tested exactly, each node once.
    std::vector<int32_t> chain;
    auto touchedAll = [&](int32_t s) {
        chain.clear();
        for (; work[size_t(s)].touched < 0; s = work[size_t(s)].parent)
            chain.push_back(s);
        bool touched = work[size_t(s)].touched == 1;
        for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
            Step& step = work[size_t(*c)];
            touched = touched && touches(flatNodes[size_t(work[size_t(step.parent)].first)].bounds[step.child]);
            step.touched = touched ? 1 : 0;
        }
        return touched;
    };
    // A sphere that straddles a split is listed on both sides: it counts once, when one of its leaves counts.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.position < b.position || (a.position == b.position && a.step < b.step);
    });
    for (size_t i = 0; i < found.size();) {
        size_t end = i;
        bool counted = false;
        for (; end < found.size() && found[end].position == found[i].position; ++end)
            counted = counted || touchedAll(found[end].step);
        if (counted)
            ids.push_back(objects[size_t(found[i].position)].id);
        i = end;
    }
    return !ids.empty();
}

bool KDTreeForObjects::IntersectRay(const Ray3D<float>& ray, std::vector<int>& ids) const
{
    ids.clear();
    if (flatNodes.empty())
        return false;
    const LineBoxSorter sorter(ray);
    const FarFromLine lines(ray);
    const FarFromLineFloat quick(ray);
    static_assert(sizeof(Point3D<float>) == 3 * sizeof(float) && offsetof(FlatItem, radius) == sizeof(Point3D<float>),
                  "four items load as four vectors of centre and radius");
    // The walk drops only boxes that the line passes far from; the exact tests then decide the ways to the hits.
    return Collect(
        [&](const Box3D<float>& b) {
            return !b.IsEmpty() &&
                   !sorter.Misses(b.GetPosition(), Point3D<float>(b.GetMaxX(), b.GetMaxY(), b.GetMaxZ()));
        },
        [&](const Box3D<float>& b) {
            if (b.IsEmpty())
                return false;
            const LineBoxSorter::Answer answer = sorter.Sort(b);
            if (answer != LineBoxSorter::kUnsure)
                return answer == LineBoxSorter::kMeets;
            float t = 0;
            return !LinePassesFarFromBox(ray, b) && ray.IntersectBox(b, t);
        },
        [&](const FlatItem* items, int32_t count, auto keep) {
            auto test = [&](const FlatItem& item) {
                if (!lines.Passes(item.center, item.radius) &&
                    DistanceFromLine(item.center - ray.origin, ray.direction) < item.radius)
                    keep(item);
            };
            int32_t i = 0;
            if (quick.Usable()) {
#if defined(__SSE2__)
                for (; i + 4 <= count; i += 4) {
                    __m128 x = _mm_loadu_ps(&items[i].center.x), y = _mm_loadu_ps(&items[i + 1].center.x);
                    __m128 z = _mm_loadu_ps(&items[i + 2].center.x), r = _mm_loadu_ps(&items[i + 3].center.x);
                    _MM_TRANSPOSE4_PS(x, y, z, r);
                    const int far = quick.FarMask(x, y, z, r);
                    if (far == 0xF)
                        continue;
                    for (int k = 0; k < 4; ++k)
                        if ((far & (1 << k)) == 0)
                            test(items[i + k]);
                }
#endif
                for (; i < count; ++i)
                    if (!quick.Far(items[i].center, items[i].radius))
                        test(items[i]);
                return;
            }
            for (; i < count; ++i)
                test(items[i]);
        },
        ids);
}

bool KDTreeForObjects::IntersectPlane(const Ray3D<float>& plane, const Math::Matrix4x4<double>& transform,
                                      std::vector<int>& ids) const
{
    ids.clear();
    if (flatNodes.empty())
        return false;
    Math::Matrix4x4<double> inverse(transform);
    if (!inverse.Invert())
        return false;
    const Ray3D<float> local(inverse.TransformRay(plane.ToLine3D()));
    return Collect([&](const Box3D<float>& b) { return PlaneCutsBox(local, b); },
                   [](const Box3D<float>&) { return true; },
                   [&](const FlatItem* items, int32_t count, auto keep) {
                       for (const FlatItem* item = items; item != items + count; ++item) {
                           const Point3D<float> v = item->center - local.origin;
                           if (Point3D<float>::ProjectOnto(v, local.direction).Length() < item->radius)
                               keep(*item);
                       }
                   },
                   ids);
}

bool KDTreeForObjects::IntersectPlane(const Ray3D<float>& plane, std::vector<int>& ids) const
{
    return IntersectPlane(plane, Math::Identity4x4<double>(), ids);
}

bool KDTreeForObjects::IntersectSphere(const Sphere3D<float>&, std::vector<int>&) const
{
    return false;
}

bool KDTreeForObjects::IntersectBox(const Box3D<float>&, std::vector<int>&) const
{
    return false;
}

int64_t KDTreeForObjects::GetMemorySize() const
{
    return 20 * int64_t(objects.size()) + 112 * int64_t(nodes.size());
}

void KDTreeForObjects::FreeMemory()
{
    flatNodes.clear();
    flatItems.clear();
    objects.clear();
    for (Node* node : nodes)
        delete node;
    nodes.clear();
}

bool KDTreeForObjects::HasObjects() const
{
    return !objects.empty();
}

}  // namespace Tessarin::Tools
