#pragma once

#include "Tools/Box3D.h"
#include "Tools/Ray3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Tessarin::Tools {

// True only when the ray's line passes the box by far more than Ray3D::IntersectBox's tolerance and rounding: a
// slab test in double precision against the box grown by a thousandth of its largest side (and a little for the
// coordinates' magnitude). Searches put it ahead of IntersectBox to drop most boxes cheaply; a false answer says
// nothing, so what the searches find does not change.
template <typename T>
bool LinePassesFarFromBox(const Ray3D<T>& ray, const Box3D<T>& box)
{
    const double low[3] = {double(box.GetX()), double(box.GetY()), double(box.GetZ())};
    const double high[3] = {double(box.GetMaxX()), double(box.GetMaxY()), double(box.GetMaxZ())};
    const double o[3] = {double(ray.origin.x), double(ray.origin.y), double(ray.origin.z)};
    const double d[3] = {double(ray.direction.x), double(ray.direction.y), double(ray.direction.z)};
    double span = 0, reach = 0;
    for (int a = 0; a < 3; ++a) {
        span = std::max(span, high[a] - low[a]);
        reach = std::max({reach, std::fabs(o[a]), std::fabs(low[a]), std::fabs(high[a])});
    }
    const double margin = 1e-3 * span + 1e-5 * reach;
    double first = -std::numeric_limits<double>::infinity(), last = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        const double from = low[a] - margin, to = high[a] + margin;
        if (d[a] == 0) {
            if (o[a] < from || o[a] > to)
                return true;
            continue;
        }
        double t1 = (from - o[a]) / d[a], t2 = (to - o[a]) / d[a];
        if (t1 > t2)
            std::swap(t1, t2);
        first = std::max(first, t1);
        last = std::min(last, t2);
    }
    return first > last;
}

// Decides for one line, box after box, what LinePassesFarFromBox and Ray3D::IntersectBox together would answer,
// wherever that is certain, with two multiplications per axis in place of their divisions and plane intersections.
// kMisses: the line passes the box grown by twice LinePassesFarFromBox's margin, so that test is true. kMeets: the
// line crosses the plane of a face inside that face by more than IntersectBox's float rounding of the crossing
// point can move it, so IntersectBox finds that face; and a line that meets a box never passes it far. Anything
// else, and every box or line with a coordinate that is not finite, is kUnsure: the caller runs the exact tests,
// so what a search finds does not change.
class LineBoxSorter {
public:
    enum Answer { kMisses, kMeets, kUnsure };

    explicit LineBoxSorter(const Ray3D<float>& ray)
    {
        const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
        const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        bool finite = true;
        m_everyAxisMoves = true;
        bool moves = false;
        for (int a = 0; a < 3; ++a) {
            m_origin[a] = o[a];
            m_direction[a] = d[a];
            m_inverse[a] = d[a] != 0 ? 1.0 / double(d[a]) : 0.0;
            m_step[a] = std::fabs(m_inverse[a]);
            m_reach = std::max(m_reach, std::fabs(m_origin[a]));
            finite = finite && std::isfinite(m_origin[a]) && std::isfinite(m_direction[a]);
            moves = moves || d[a] != 0;
            m_everyAxisMoves = m_everyAxisMoves && d[a] != 0;
            m_originF[a] = o[a];
            m_inverseF[a] = float(m_inverse[a]);
        }
        m_reachF = float(m_reach);
        // A direction so short that its inverse leaves the float range is left to the double precision tests.
        m_everyAxisMoves = m_everyAxisMoves && std::isfinite(m_inverseF[0]) && std::isfinite(m_inverseF[1]) &&
                           std::isfinite(m_inverseF[2]);
        m_usable = finite && moves;
    }

    Answer Sort(const Box3D<float>& box) const
    {
        const float low[3] = {box.GetX(), box.GetY(), box.GetZ()};
        const float high[3] = {box.GetMaxX(), box.GetMaxY(), box.GetMaxZ()};
        return Sort(low, high, true);
    }

    // True only when the line passes the box given by its corners by more than LinePassesFarFromBox's margin: the
    // test of Sort in float, against the box grown by twice that margin, which is far more than the float rounding
    // of the slab parameters can take back. Never true for a box with a coordinate that is not finite.
    bool Misses(const Point3D<float>& min, const Point3D<float>& max) const
    {
        if (!m_usable)
            return false;
        if (!m_everyAxisMoves) {
            const float low[3] = {min.x, min.y, min.z};
            const float high[3] = {max.x, max.y, max.z};
            return Sort(low, high, false) == kMisses;
        }
        if (!std::isfinite(min.x + min.y + min.z + max.x + max.y + max.z))
            return false;
        // Written as plain comparisons, which become single instructions: every value is finite here.
        auto larger = [](float a, float b) { return a > b ? a : b; };
        auto smaller = [](float a, float b) { return a < b ? a : b; };
        const float span = larger(larger(max.x - min.x, max.y - min.y), max.z - min.z);
        const float reach = larger(larger(larger(m_reachF, larger(std::fabs(min.x), std::fabs(max.x))),
                                          larger(std::fabs(min.y), std::fabs(max.y))),
                                   larger(std::fabs(min.z), std::fabs(max.z)));
        const float grow = 2e-3f * span + 2e-5f * reach;
        const float* o = m_originF;
        const float* v = m_inverseF;
        const float ax = (min.x - grow - o[0]) * v[0], bx = (max.x + grow - o[0]) * v[0];
        const float ay = (min.y - grow - o[1]) * v[1], by = (max.y + grow - o[1]) * v[1];
        const float az = (min.z - grow - o[2]) * v[2], bz = (max.z + grow - o[2]) * v[2];
        const float first = larger(larger(smaller(ax, bx), smaller(ay, by)), smaller(az, bz));
        const float last = smaller(smaller(larger(ax, bx), larger(ay, by)), larger(az, bz));
        return first > last;
    }

private:
    Answer Sort(const float* lowF, const float* highF, bool certify) const
    {
        if (!m_usable)
            return kUnsure;
        double low[3], high[3];
        for (int a = 0; a < 3; ++a) {
            low[a] = lowF[a];
            high[a] = highF[a];
        }
        if (!std::isfinite(low[0] + low[1] + low[2] + high[0] + high[1] + high[2]))
            return kUnsure;
        // Plain comparisons, which become single instructions: every value is finite here.
        auto larger = [](double a, double b) { return a > b ? a : b; };
        auto smaller = [](double a, double b) { return a < b ? a : b; };
        const double span = larger(larger(high[0] - low[0], high[1] - low[1]), high[2] - low[2]);
        const double boxReach = larger(larger(larger(std::fabs(low[0]), std::fabs(high[0])),
                                              larger(std::fabs(low[1]), std::fabs(high[1]))),
                                       larger(std::fabs(low[2]), std::fabs(high[2])));
        const double grow = 2 * (1e-3 * span + 1e-5 * larger(m_reach, boxReach));
        if (!m_everyAxisMoves)
            return SortAlongAxes(low, high, grow, boxReach, certify);
        // The parameters where the line enters and leaves each axis's slab.
        double enter[3], leave[3];
        for (int a = 0; a < 3; ++a) {
            const double t1 = (low[a] - m_origin[a]) * m_inverse[a], t2 = (high[a] - m_origin[a]) * m_inverse[a];
            enter[a] = smaller(t1, t2);
            leave[a] = larger(t1, t2);
        }
        const double first = larger(larger(enter[0] - grow * m_step[0], enter[1] - grow * m_step[1]),
                                    enter[2] - grow * m_step[2]);
        const double last = smaller(smaller(leave[0] + grow * m_step[0], leave[1] + grow * m_step[1]),
                                    leave[2] + grow * m_step[2]);
        if (first > last)
            return kMisses;
        if (!certify || !(low[0] <= high[0] && low[1] <= high[1] && low[2] <= high[2]))
            return kUnsure;
        return CrossesAFace(enter, leave, Slack(boxReach)) ? kMeets : kUnsure;
    }

    // IntersectBox narrows the crossing's parameter to float and forms the point in float: each coordinate may move
    // by a few float steps of the larger of the origin's and the box's coordinates.
    double Slack(double boxReach) const { return 1e-6 * (m_reach + boxReach); }

    // Whether the line crosses the plane of a face within the slabs of the other two axes, by the slack: where it
    // enters the box or where it leaves it.
    bool CrossesAFace(const double* enter, const double* leave, double slack) const
    {
        const double s[3] = {slack * m_step[0], slack * m_step[1], slack * m_step[2]};
        const int in = enter[0] >= enter[1] ? (enter[0] >= enter[2] ? 0 : 2) : (enter[1] >= enter[2] ? 1 : 2);
        const int out = leave[0] <= leave[1] ? (leave[0] <= leave[2] ? 0 : 2) : (leave[1] <= leave[2] ? 1 : 2);
        auto within = [&](int k, double t) {
            if (m_direction[k] == 0 || !(std::fabs(t) < 1e30))
                return false;
            for (int j = 0; j < 3; ++j)
                if (j != k && !(enter[j] + s[j] <= t && t <= leave[j] - s[j]))
                    return false;
            return true;
        };
        return within(in, enter[in]) || within(out, leave[out]);
    }

    // Sort for a line that keeps one or two coordinates.
    Answer SortAlongAxes(const double* low, const double* high, double grow, double boxReach, bool certify) const
    {
        double enter[3], leave[3];
        double first = -std::numeric_limits<double>::infinity(), last = std::numeric_limits<double>::infinity();
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
            inside = inside && low[a] <= high[a];
            if (m_direction[a] == 0) {
                if (m_origin[a] < low[a] - grow || m_origin[a] > high[a] + grow)
                    return kMisses;
                // The crossing points keep this coordinate exactly.
                inside = inside && low[a] <= m_origin[a] && m_origin[a] <= high[a];
                enter[a] = -std::numeric_limits<double>::infinity();
                leave[a] = std::numeric_limits<double>::infinity();
                continue;
            }
            const double t1 = (low[a] - m_origin[a]) * m_inverse[a], t2 = (high[a] - m_origin[a]) * m_inverse[a];
            enter[a] = std::min(t1, t2);
            leave[a] = std::max(t1, t2);
            first = std::max(first, enter[a] - grow * m_step[a]);
            last = std::min(last, leave[a] + grow * m_step[a]);
        }
        if (first > last)
            return kMisses;
        if (!certify || !inside)
            return kUnsure;
        return CrossesAFace(enter, leave, Slack(boxReach)) ? kMeets : kUnsure;
    }

    double m_origin[3] = {};
    double m_direction[3] = {};
    double m_inverse[3] = {};
    // The absolute inverses: how far the parameter moves for one unit along each axis.
    double m_step[3] = {};
    double m_reach = 0;
    // The same in float, for Misses.
    float m_originF[3] = {};
    float m_inverseF[3] = {};
    float m_reachF = 0;
    bool m_usable = false;
    bool m_everyAxisMoves = false;
};

}  // namespace Tessarin::Tools
