#pragma once

#include <cstdint>

namespace Tessarin::Tools {

// The faces a surface file holds, and those a reader left out: for a vertex index outside the vertices, or for a
// corner whose coordinates are not finite numbers. A file without faces (a point cloud) counts its points, and those
// left out for coordinates that are not finite numbers.
struct SurfaceFaceCounts {
    int64_t faces = 0;
    int64_t outside = 0;
    int64_t nonFinite = 0;
    int64_t points = 0;
    int64_t nonFinitePoints = 0;

    int64_t LeftOut() const { return outside + nonFinite; }
    SurfaceFaceCounts& operator+=(const SurfaceFaceCounts& other)
    {
        faces += other.faces;
        outside += other.outside;
        nonFinite += other.nonFinite;
        points += other.points;
        nonFinitePoints += other.nonFinitePoints;
        return *this;
    }
};

}  // namespace Tessarin::Tools
