#pragma once

#include "ToolsGL/Polygon.h"

#include <utility>
#include <vector>

namespace PolygonTest {

using Tessarin::Tools::Polygon;

// A polygon over the given positions with edges between the given vertex pairs.
inline void Fill(Polygon& polygon, const std::vector<Tessarin::Tools::Point3D<float>>& positions,
                 const std::vector<std::pair<int, int>>& edges)
{
    for (const auto& p : positions)
        polygon.AddVertex(p, false);
    for (const auto& [a, b] : edges)
        polygon.AddEdge(a, b);
}

// The unit square in z = 0 as one closed ring.
inline void Square(Polygon& polygon)
{
    Fill(polygon, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
}

// Two separate triangles.
inline void TwoLoops(Polygon& polygon)
{
    Fill(polygon, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
         {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}});
}

// A vertex with three edges.
inline void Star(Polygon& polygon)
{
    Fill(polygon, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {{0, 1}, {0, 2}, {0, 3}});
}

}  // namespace PolygonTest
