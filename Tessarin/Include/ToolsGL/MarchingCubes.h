#pragma once

#include <array>
#include <cstdint>

// The numbering and case tables of marching cubes. Corners of a cube, as offsets from its lowest voxel:
// 0 (0,0,0), 1 (1,0,0), 2 (1,1,0), 3 (0,1,0), 4 (0,0,1), 5 (1,0,1), 6 (1,1,1), 7 (0,1,1). Edge e runs from its
// first to its second corner, always toward the increasing coordinate.
namespace Tessarin::MarchingCubes {

// The vertices of one triangulated cube: entry e is the mesh index of the vertex on edge e, or -1.
struct CubeIsoData {
    int32_t edge[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t& operator[](int e) { return edge[e]; }
    int32_t operator[](int e) const { return edge[e]; }
};

inline constexpr int8_t kCornerOffsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// First and second corner of each edge.
inline constexpr int8_t kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                               {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};

// For each edge the two other edges of the cube that meet at its first corner, then at its second, in the order
// they are tried when a vertex falls on that corner.
inline constexpr int8_t kCornerEdges[12][2][2] = {
    {{3, 8}, {1, 9}},  {{0, 9}, {2, 11}}, {{3, 10}, {1, 11}}, {{0, 8}, {2, 10}},
    {{7, 8}, {5, 9}},  {{4, 9}, {6, 11}}, {{7, 10}, {5, 11}}, {{4, 8}, {6, 10}},
    {{0, 3}, {4, 7}},  {{0, 1}, {4, 5}},  {{2, 3}, {6, 7}},   {{1, 2}, {5, 6}}};

// Bit e of entry i is set when the corners of edge e lie on different sides in case i (bit c of i set: corner c
// is at or above the iso value).
inline constexpr std::array<uint16_t, 256> kEdgeTable = [] {
    std::array<uint16_t, 256> table{};
    for (int index = 0; index < 256; ++index)
        for (int e = 0; e < 12; ++e)
            if (((index >> kEdgeCorners[e][0]) & 1) != ((index >> kEdgeCorners[e][1]) & 1))
                table[index] = uint16_t(table[index] | (1u << e));
    return table;
}();

// Up to five triangles per case as triples of edges, ended by -1.
extern const int8_t kTriangleTable[256][16];

}  // namespace Tessarin::MarchingCubes
