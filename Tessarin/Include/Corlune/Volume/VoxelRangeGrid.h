#pragma once

#include "Tools/Box3D.h"
#include "Tools/Point3D.h"

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Tessarin::Corlune {

// The range of texel values (0 .. 1, as the shaders read them) around the cells of a brick's data, kCellEdge
// voxels a side, each cell sharing its last voxel with the next one: every sample of the brick's filtered texture
// between voxel centres lies within its cell's range, and so does every sample within a cell of it, since each
// range takes in the neighbouring cells'.
class VoxelRangeGrid {
public:
    static constexpr int kCellEdge = 4;

    // The data of level 0 as slices of padded.x * padded.y voxels, dataSize of them in the low corner: signed
    // shorts (shifted from -1 .. 1 into 0 .. 1) or unsigned bytes in one luminance channel. False, with the grid
    // empty, for any other type or format.
    bool Build(const std::function<const unsigned char*(int z)>& slice, const Tools::Point3D<int>& padded,
               const Tools::Point3D<int>& dataSize, GLenum format, GLenum type);
    bool IsEmpty() const { return m_cells.x == 0; }
    void Clear();

    // The data voxels whose cells (each judged by its range with its neighbours', for samples whose filtering looks
    // one pixel further) may hold kept samples: keep(low, high) tells whether any value from low to high may be.
    // An empty box when no cell may, and when the grid is empty (which knows no data: callers check IsEmpty).
    Tools::Box3D<int> KeptVoxels(const std::function<bool(float low, float high)>& keep) const;

private:
    Tools::Point3D<int> m_dataSize;
    Tools::Point3D<int> m_cells;
    std::vector<float> m_low;
    std::vector<float> m_high;
};

}  // namespace Tessarin::Corlune
