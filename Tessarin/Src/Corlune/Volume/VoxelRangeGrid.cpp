/*
 * Reduces a volume to a coarse grid holding the lowest and highest texel value of each cell, so
 * that a test on value ranges can narrow the volume to a box without reading voxels again. Build
 * takes the slices one by one, folds the extremes of each row into the cells, converts them to the
 * 0 .. 1 scale and widens them by the neighbouring cells. KeptVoxels then runs the caller's test
 * on each cell and returns the box around those that pass. A Build that fails leaves the grid
 * cleared.
 */
#include "Corlune/Volume/VoxelRangeGrid.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Tessarin::Corlune {

namespace {

// The cells along one axis of n voxels: spans of kCellEdge steps between voxel centres.
int VoxelRangeCellCount(int n)
{
    // n voxels have n - 1 steps between them, and this rounds their number of spans up. Were the
    // edge 8, 9 voxels would give 7 / 8 + 1 = 1 cell and 10 voxels 8 / 8 + 1 = 2.
    return n < 2 ? 0 : (n - 2) / VoxelRangeGrid::kCellEdge + 1;
}

// A signed short as the texture holds it, under either rule GL has had for turning it into -1 .. 1.
void VoxelRangeShortTexel(int16_t value, float& low, float& high)
{
    // The two rules disagree slightly, so both bounds are kept: 0 becomes 0 under one and 1 /
    // 65535 under the other. The clamp is for -32768, which would fall just below -1.
    const float scaled = std::max(float(value) / 32767.0f, -1.0f);
    const float widened = (2.0f * float(value) + 1.0f) / 65535.0f;
    low = 0.5f * std::min(scaled, widened) + 0.5f;
    high = 0.5f * std::max(scaled, widened) + 0.5f;
}

}  // namespace

void VoxelRangeGrid::Clear()
{
    m_dataSize = Tools::Point3D<int>();
    m_cells = Tools::Point3D<int>();
    m_low.clear();
    m_high.clear();
}

bool VoxelRangeGrid::Build(const std::function<const unsigned char*(int z)>& slice, const Tools::Point3D<int>& padded,
                           const Tools::Point3D<int>& dataSize, GLenum format, GLenum type)
{
    Clear();
    const bool shorts = type == GL_SHORT;
    if (format != GL_LUMINANCE || (!shorts && type != GL_UNSIGNED_BYTE))
        return false;
    const Tools::Point3D<int> cells(VoxelRangeCellCount(dataSize.x), VoxelRangeCellCount(dataSize.y),
                                    VoxelRangeCellCount(dataSize.z));
    // An axis with fewer than two voxels has no span and so no cell. The padded size is the memory
    // layout and may not be smaller than the data.
    if (cells.x == 0 || cells.y == 0 || cells.z == 0 || padded.x < dataSize.x || padded.y < dataSize.y)
        return false;
    // Widened before multiplying, so that the product is not formed in int.
    const size_t count = size_t(cells.x) * size_t(cells.y) * size_t(cells.z);
    m_low.assign(count, std::numeric_limits<float>::max());
    m_high.assign(count, std::numeric_limits<float>::lowest());
    // The raw extremes of each voxel row's cells first, turned into texel values once per cell.
    std::vector<int> rowLow(size_t(cells.x));
    std::vector<int> rowHigh(size_t(cells.x));
    // Every cell receives at least one voxel, so these start values never survive to the
    // conversion below.
    std::vector<int> low(count, std::numeric_limits<int>::max());
    std::vector<int> high(count, std::numeric_limits<int>::min());
    for (int z = 0; z < dataSize.z; ++z) {
        const unsigned char* data = slice(z);
        if (data == nullptr) {
            Clear();
            return false;
        }
        // A voxel on a cell boundary belongs to both cells.
        const int cz0 = std::min(z / kCellEdge, cells.z - 1);
        // Were the edge 8, z = 8 would feed cells 1 and 0, and z = 5 cell 0 twice, which is
        // harmless as a repeated min or max changes nothing.
        const int cz1 = (z % kCellEdge == 0 && z > 0) ? z / kCellEdge - 1 : cz0;
        for (int y = 0; y < dataSize.y; ++y) {
            // Rows lie padded.x voxels apart, though only the first dataSize.x of each are read.
            const size_t row = size_t(y) * size_t(padded.x);
            for (int cx = 0; cx < cells.x; ++cx) {
                const int x0 = cx * kCellEdge;
                // Inclusive: this voxel is also the first one of the next cell, if there is one.
                const int x1 = std::min(x0 + kCellEdge, dataSize.x - 1);
                int lo = std::numeric_limits<int>::max();
                int hi = std::numeric_limits<int>::min();
                if (shorts) {
                    for (int x = x0; x <= x1; ++x) {
                        int16_t v;
                        // Copied bytewise, as the byte pointer need not be aligned for a 16-bit
                        // read.
                        std::memcpy(&v, data + (row + size_t(x)) * 2, 2);
                        lo = std::min(lo, int(v));
                        hi = std::max(hi, int(v));
                    }
                } else {
                    for (int x = x0; x <= x1; ++x) {
                        lo = std::min(lo, int(data[row + size_t(x)]));
                        hi = std::max(hi, int(data[row + size_t(x)]));
                    }
                }
                rowLow[size_t(cx)] = lo;
                rowHigh[size_t(cx)] = hi;
            }
            const int cy0 = std::min(y / kCellEdge, cells.y - 1);
            const int cy1 = (y % kCellEdge == 0 && y > 0) ? y / kCellEdge - 1 : cy0;
            for (int cz : {cz0, cz1})
                for (int cy : {cy0, cy1}) {
                    // x runs fastest, then y, then z; the strides below and KeptVoxels rely on the
                    // same order.
                    const size_t base = (size_t(cz) * size_t(cells.y) + size_t(cy)) * size_t(cells.x);
                    for (int cx = 0; cx < cells.x; ++cx) {
                        low[base + size_t(cx)] = std::min(low[base + size_t(cx)], rowLow[size_t(cx)]);
                        high[base + size_t(cx)] = std::max(high[base + size_t(cx)], rowHigh[size_t(cx)]);
                    }
                }
        }
    }
    for (size_t c = 0; c < count; ++c) {
        float lo = 0;
        float hi = 0;
        if (shorts) {
            float unused = 0;
            // Both conversion rules rise with the value, so the lowest raw value gives the lower
            // bound and the highest the upper one.
            VoxelRangeShortTexel(int16_t(low[c]), lo, unused);
            VoxelRangeShortTexel(int16_t(high[c]), unused, hi);
        } else {
            lo = float(low[c]) / 255.0f;
            hi = float(high[c]) / 255.0f;
        }
        m_low[c] = std::clamp(lo, 0.0f, 1.0f);
        m_high[c] = std::clamp(hi, 0.0f, 1.0f);
    }
    // Each cell's range widened by its neighbours', one axis after the other.
    const int counts[3] = {cells.x, cells.y, cells.z};
    const size_t strides[3] = {1, size_t(cells.x), size_t(cells.x) * size_t(cells.y)};
    for (int axis = 0; axis < 3; ++axis) {
        // Each pass reads a copy, so a range moves one cell per axis and no further. Since the
        // next axis starts from the widened result, diagonal neighbours are reached too.
        const std::vector<float> lows = m_low;
        const std::vector<float> highs = m_high;
        for (size_t c = 0; c < count; ++c) {
            const int along = int((c / strides[axis]) % size_t(counts[axis]));
            if (along > 0) {
                m_low[c] = std::min(m_low[c], lows[c - strides[axis]]);
                m_high[c] = std::max(m_high[c], highs[c - strides[axis]]);
            }
            if (along + 1 < counts[axis]) {
                m_low[c] = std::min(m_low[c], lows[c + strides[axis]]);
                m_high[c] = std::max(m_high[c], highs[c + strides[axis]]);
            }
        }
    }
    m_dataSize = dataSize;
    m_cells = cells;
    return true;
}

Tools::Box3D<int> VoxelRangeGrid::KeptVoxels(const std::function<bool(float low, float high)>& keep) const
{
    if (IsEmpty())
        return Tools::Box3D<int>();
    const auto at = [this](int x, int y, int z) { return (size_t(z) * size_t(m_cells.y) + size_t(y)) * m_cells.x + x; };
    // Starts inside out, so that the first kept cell sets both corners; last.x still at -1 means
    // that none was kept.
    Tools::Point3D<int> first(m_cells.x, m_cells.y, m_cells.z);
    Tools::Point3D<int> last(-1, -1, -1);
    for (int z = 0; z < m_cells.z; ++z)
        for (int y = 0; y < m_cells.y; ++y)
            for (int x = 0; x < m_cells.x; ++x) {
                const size_t c = at(x, y, z);
                const float lo = m_low[c];
                const float hi = m_high[c];
                // The result is one box around all kept cells, so it can also enclose cells that
                // the test turned down.
                if (!keep(lo, hi))
                    continue;
                first.Set(std::min(first.x, x), std::min(first.y, y), std::min(first.z, z));
                last.Set(std::max(last.x, x), std::max(last.y, y), std::max(last.z, z));
            }
    if (last.x < 0)
        return Tools::Box3D<int>();
    const auto span = [](int c0, int c1, int n, int& start, int& size) {
        start = c0 * kCellEdge;
        // Were the edge 8, cells 1 to 2 of a 20-voxel axis would start at 8 and end at min(24, 19)
        // = 19, a size of 12.
        size = std::min(c1 * kCellEdge + kCellEdge, n - 1) - start + 1;
    };
    Tools::Box3D<int> kept;
    span(first.x, last.x, m_dataSize.x, kept.position.x, kept.size.x);
    span(first.y, last.y, m_dataSize.y, kept.position.y, kept.size.y);
    span(first.z, last.z, m_dataSize.z, kept.position.z, kept.size.z);
    return kept;
}

}  // namespace Tessarin::Corlune
