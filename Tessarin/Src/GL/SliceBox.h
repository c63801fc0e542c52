#pragma once

#include "Tools/Box3D.h"
#include "Tools/Point3D.h"

namespace Tessarin::GL {

struct SliceBoxEdge {
    int first;
    int second;
    int axis;
};

// A volume's box as the slice algorithms walk it: the corners x0 y0 z0, x1 y0 z0, x1 y1 z0, x0 y1 z0, then the
// same at z1, each with its 3-D texture coordinate, and the 12 edges in the order the algorithms take them. The
// data fills the low corner of the texture, so along each axis the coordinates run from the centre of the first
// data voxel at the low face to the centre of the last at the high face.
class SliceBox {
public:
    // Each edge once, with the axis it runs along.
    static constexpr SliceBoxEdge kEdges[12] = {{0, 3, 1}, {0, 4, 2}, {0, 1, 0}, {3, 2, 0}, {3, 7, 2}, {4, 5, 0},
                                                {4, 7, 1}, {1, 2, 1}, {1, 5, 2}, {2, 6, 2}, {5, 6, 1}, {7, 6, 0}};

    SliceBox(const Tools::Box3D<float>& bounds, const Tools::Point3D<int>& dataSize,
             const Tools::Point3D<int>& textureDimensions)
    {
        static constexpr int cornerX[8] = {0, 1, 1, 0, 0, 1, 1, 0};
        static constexpr int cornerY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
        static constexpr int cornerZ[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        const float xs[2] = {bounds.GetMinX(), bounds.GetMaxX()};
        const float ys[2] = {bounds.GetMinY(), bounds.GetMaxY()};
        const float zs[2] = {bounds.GetMinZ(), bounds.GetMaxZ()};
        float ss[2], ts[2], rs[2];
        TexelRange(dataSize.x, textureDimensions.x, ss);
        TexelRange(dataSize.y, textureDimensions.y, ts);
        TexelRange(dataSize.z, textureDimensions.z, rs);
        for (int k = 0; k < 8; ++k) {
            positions[k].Set(xs[cornerX[k]], ys[cornerY[k]], zs[cornerZ[k]]);
            texCoords[k].Set(ss[cornerX[k]], ts[cornerY[k]], rs[cornerZ[k]]);
        }
    }

    Tools::Point3D<float> positions[8];
    Tools::Point3D<float> texCoords[8];

private:
    // The first and last data voxel centres along one axis; 0 for an axis without texels.
    static void TexelRange(int dataSize, int dimension, float range[2])
    {
        range[0] = range[1] = 0.0f;
        if (dimension <= 0)
            return;
        const float d = float(dimension);
        range[0] = 0.5f / d;
        range[1] = float(dataSize) / d - 0.5f / d;
    }
};

}  // namespace Tessarin::GL
