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

}  // namespace Tessarin::Tools
