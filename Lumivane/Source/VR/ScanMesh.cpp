/*
 * Turns a depth frame into a surface and steadies the bounds of successive frames.
 * TriangulateDepthFrame makes two passes: the first creates vertices and notes each pixel's vertex
 * index, the second walks the 2 x 2 cells and links the indices, with AddScanCellTriangles
 * deciding which triangles are short enough to keep. PushSmoothedBounds is independent of it and
 * keeps its state in the caller's history.
 */
#include "VR/ScanMesh.h"

#include "ToolsGL/TriangleMesh.h"

#include <cmath>

namespace Tessarin::VR {

namespace {

// In millimetres. Neighbouring pixels further apart than this are taken as lying on different
// surfaces, so no skin is stretched across a depth jump.
constexpr float kScanMeshEdgeLimit = 40.0f;

bool IsShortScanEdge(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b)
{
    // An offset of (30, 20, 0) is about 36.1 and joins; (30, 30, 0) is about 42.4 and does not.
    // Exactly 40 does not join.
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) < kScanMeshEdgeLimit;
}

// The corners of one cell: their vertex indices and positions.
struct ScanCell {
    // An index is -1 where the pixel has no vertex; the matching position is then left at its
    // default and must not be measured.
    int32_t tl, tr, bl, br;
    Tools::Point3D<float> TL, TR, BL, BR;
};

// The mask has one bit for each corner present: 8 top left, 4 bottom left, 2 top right, 1 bottom
// right. So 7 lacks the top left corner, 11 the bottom left, 13 the top right and 14 the bottom
// right. All triangles are wound the same way round the cell, so that neighbours face the same
// side; keep that order when changing a case.
void AddScanCellTriangles(Tools::TriangleMesh& mesh, const ScanCell& c, int mask)
{
    switch (mask) {
    case 15:
        // Both halves share this diagonal, so a long one rules out both. Each half then depends on
        // its own two outer edges, and one may be kept without the other.
        if (!IsShortScanEdge(c.TL, c.BR))
            return;
        if (IsShortScanEdge(c.TL, c.TR) && IsShortScanEdge(c.TR, c.BR))
            mesh.AddTriangle(c.tl, c.tr, c.br, true);
        if (IsShortScanEdge(c.TL, c.BL) && IsShortScanEdge(c.BL, c.BR))
            mesh.AddTriangle(c.tl, c.br, c.bl, true);
        return;
    case 7:
        if (IsShortScanEdge(c.BL, c.TR) && IsShortScanEdge(c.TR, c.BR) && IsShortScanEdge(c.BL, c.BR))
            mesh.AddTriangle(c.tr, c.br, c.bl, true);
        return;
    case 11:
        if (IsShortScanEdge(c.TL, c.BR) && IsShortScanEdge(c.TL, c.TR) && IsShortScanEdge(c.TR, c.BR))
            mesh.AddTriangle(c.tl, c.tr, c.br, true);
        return;
    case 13:
        if (IsShortScanEdge(c.TL, c.BR) && IsShortScanEdge(c.TL, c.BL) && IsShortScanEdge(c.BL, c.BR))
            mesh.AddTriangle(c.tl, c.br, c.bl, true);
        return;
    case 14:
        if (IsShortScanEdge(c.BL, c.TR) && IsShortScanEdge(c.TL, c.TR) && IsShortScanEdge(c.BL, c.TL))
            mesh.AddTriangle(c.tl, c.tr, c.bl, true);
        return;
    default:
        return;
    }
}

}  // namespace

bool TriangulateDepthFrame(const Tools::Array2D<Tools::ColorRgb<unsigned char>>& colour,
                           const Tools::Array2D<uint16_t>& depth, uint16_t minimum, uint16_t maximum,
                           const Tools::Point3D<float>& scale, Tools::TriangleMesh& mesh)
{
    const int32_t width = depth.GetWidth(), height = depth.GetHeight();
    if (scale.x == 0.0f || scale.y == 0.0f || colour.GetWidth() != width || colour.GetHeight() != height)
        return false;
    Tools::Array2D<int> index;
    if (!index.Allocate(width, height))
        return false;
    // The cell pass reads the entry of every pixel, including those skipped below, so each must
    // start as having no vertex.
    index.Fill(-1);
    // Room for the worst case, a full frame: 640 x 480 gives 307200 vertices and 2 * 639 * 479 =
    // 612162 triangles. A frame one pixel wide or high has no cells.
    if (width > 1 && height > 1)
        mesh.Reserve(width * height, 2 * (width - 1) * (height - 1));
    const float cx = float(width) / 2.0f, cy = float(height) / 2.0f;
    for (int32_t i = 0; i < height; ++i) {
        const uint16_t* depthRow = depth.GetRow(i);
        const Tools::ColorRgb<unsigned char>* colourRow = colour.GetRow(i);
        int* indexRow = index.GetRow(i);
        for (int32_t j = 0; j < width; ++j) {
            const uint16_t d = depthRow[j];
            // The test for 0 is separate because a minimum of 0 would let pixels without a reading
            // through.
            if (d == 0 || d < minimum || d > maximum)
                continue;
            // Measured from the pixel's centre: in a frame 4 wide, column 0 gives (0.5 - 2) / 2 =
            // -0.75, and at depth 1000 with scale.x 2 an x of -375. Unlike DrawLiveCloud, neither
            // x nor z is negated.
            const float x = ((float(j) + 0.5f) - cx) / cx * float(d) / scale.x;
            const float y = ((float(i) + 0.5f) - cy) / cy * float(d) / scale.y;
            const int32_t v = mesh.AddVertex(Tools::Point3D<float>(x, y, float(d)), false);
            indexRow[j] = v;
            const Tools::ColorRgb<unsigned char>& c = colourRow[j];
            mesh.SetVertexColor(v, Tools::ColorRgba<unsigned char>(c.red, c.green, c.blue, 255));
        }
    }
    for (int32_t k = 0; k + 1 < height; ++k) {
        const int* top = index.GetRow(k);
        const int* bottom = index.GetRow(k + 1);
        for (int32_t l = 0; l + 1 < width; ++l) {
            ScanCell cell{top[l], top[l + 1], bottom[l], bottom[l + 1], {}, {}, {}, {}};
            const int mask = (cell.tl >= 0 ? 8 : 0) | (cell.bl >= 0 ? 4 : 0) | (cell.tr >= 0 ? 2 : 0) |
                             (cell.br >= 0 ? 1 : 0);
            if (mask != 15 && mask != 7 && mask != 11 && mask != 13 && mask != 14)
                continue;
            if (cell.tl >= 0)
                mesh.GetVertexPosition(cell.tl, cell.TL);
            if (cell.tr >= 0)
                mesh.GetVertexPosition(cell.tr, cell.TR);
            if (cell.bl >= 0)
                mesh.GetVertexPosition(cell.bl, cell.BL);
            if (cell.br >= 0)
                mesh.GetVertexPosition(cell.br, cell.BR);
            AddScanCellTriangles(mesh, cell, mask);
        }
    }
    return true;
}

Tools::Box3D<float> PushSmoothedBounds(Tools::CircularHistory<Tools::Box3D<float>>& history,
                                       const Tools::Box3D<float>& frameBox)
{
    // Pushed first, so the new box counts in both the threshold and the mean.
    history.Push(frameBox);
    const int n = history.GetCount();
    float areas = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Tools::Box3D<float>& box = history.GetNewest(i);
        areas += box.size.x * box.size.y;
    }
    // Areas of 100, 100, 100 and 200 have a mean of 125 and a threshold of 137.5, so the last box
    // is left out.
    const float threshold = areas * (1.0f / float(n)) * 1.1f;
    Tools::Point3D<float> position, size;
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        const Tools::Box3D<float>& box = history.GetNewest(i);
        if (box.size.x * box.size.y > threshold)
            continue;
        position += box.position;
        size += box.size;
        ++counted;
    }
    // Guards the division below. With areas of 0 or more, the smallest never exceeds the
    // threshold, so at least one box counts.
    if (counted == 0)
        return frameBox;
    return Tools::Box3D<float>(position / float(counted), size / float(counted));
}

}  // namespace Tessarin::VR
