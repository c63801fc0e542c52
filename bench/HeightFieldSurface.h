#pragma once

// The surface the mesh benchmarks share: a wavy height field of 723 x 723 quads and one short row of 49 more,
// 1,045,556 triangles, as a soup of three corners each.

#include "ToolsGL/TriangleMesh.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace LumivaneBench {

using Corners = std::array<Tessarin::Tools::Point3D<float>, 3>;

inline const std::vector<Corners>& HeightFieldSoup()
{
    static const std::vector<Corners> soup = [] {
        constexpr int grid = 723;
        constexpr int extraQuads = 49;
        std::vector<Corners> out;
        auto at = [](int x, int y) {
            return Tessarin::Tools::Point3D<float>(float(x) * 0.01f, float(y) * 0.01f,
                                                   0.05f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.07f));
        };
        auto quad = [&](int x, int y) {
            out.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            out.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        };
        for (int y = 0; y < grid; ++y)
            for (int x = 0; x < grid; ++x)
                quad(x, y);
        for (int x = 0; x < extraQuads; ++x)
            quad(x, grid);
        return out;
    }();
    return soup;
}

// The soup into a mesh, its corners merged.
inline void MergeHeightField(Tessarin::Tools::TriangleMesh& mesh)
{
    const std::vector<Corners>& soup = HeightFieldSoup();
    mesh.Reserve(static_cast<int32_t>(soup.size() / 2), static_cast<int32_t>(soup.size()));
    for (const Corners& t : soup) {
        const int a = mesh.AddVertex(t[0], true), b = mesh.AddVertex(t[1], true), c = mesh.AddVertex(t[2], true);
        mesh.AddTriangle(a, b, c, true);
    }
}

}  // namespace LumivaneBench
