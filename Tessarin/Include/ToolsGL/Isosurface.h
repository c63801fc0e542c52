#pragma once

#include "Tools/Point3D.h"

namespace Tessarin::Tools {

class ProgressManager;
class TriangleMesh;

namespace Isosurface {

// A scalar volume as the surface extraction sees it. Voxel (i, j, k) lies at origin + (i sx, j sy, k sz); the
// extraction asks only for cubes whose lowest voxel lies between the first index and the last index - 1.
class IGrid {
public:
    IGrid() = default;
    virtual ~IGrid() = default;

    // First voxel index on each axis.
    virtual Point3D<int> GetMinimumIndex() = 0;
    // Last voxel index on each axis, inclusive.
    virtual Point3D<int> GetMaximumIndex() = 0;
    // Position of voxel (0, 0, 0).
    virtual Point3D<float> GetOrigin() = 0;
    virtual Point3D<float> GetSpacing() = 0;
    // The eight corner values of the cube whose lowest corner is voxel (i, j, k), in corner order. Called from
    // several threads at once when the extraction runs on more than one.
    virtual void GetCubeValues(int i, int j, int k, float values[8]) = 0;
    // The values of row (j, k) from the first to the last index on x, as GetCubeValues gives them; the
    // extraction reads the grid through this. It gathers them from GetCubeValues; a grid that holds its rows
    // gives them at once. Called from several threads at once like GetCubeValues; the default needs a grid of at
    // least one cube and writes nothing otherwise.
    virtual void GetRowValues(int j, int k, float* values);
};

// Replaces the mesh's content with the marching-cubes surface at iso (a value at or above it is inside, NaN is
// outside). Every crossing of the surface with a grid edge is one vertex, and a vertex on a grid corner is
// shared by the edges meeting there. The triangles' right-hand normals point toward lower values; their vertex
// lists, normals and the rest of the derived data are left for the mesh's PerformWork.
// The progress takes one step per slab of cubes but the last; a cancel seen at a slab's step keeps that slab
// and nothing after it. threads 0 picks a count for the grid's size; any count gives the same mesh.
// False when memory ran out (the mesh keeps what was complete); true when extracted or cancelled.
bool ExtractSurface(float iso, IGrid& grid, TriangleMesh& mesh, ProgressManager& progress, int threads = 0);

}  // namespace Isosurface
}  // namespace Tessarin::Tools
