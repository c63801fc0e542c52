/*
 * Does the arithmetic of one axis on a list of sizes and an origin that the caller passes in, and
 * keeps no state of its own. Edges and spans add up magnitudes, while the functions that change
 * sizes go by the sign. InsideAxis guards the access to a single size, so an index outside the
 * list reads as 0 or not fixed.
 */
#include "TableAxis.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::Pivra::TableAxis {

namespace {

bool InsideAxis(const std::vector<float>& sizes, int index)
{
    return index >= 0 && index < static_cast<int>(sizes.size());
}

// A fixed size moves by delta and stays at least the minimum; a stretchable one by minus delta, at most minus
// the minimum.
void Drag(float& size, float delta, float minimum)
{
    size = size > 0 ? std::max(size + delta, minimum) : std::min(size - delta, -minimum);
}

}  // namespace

float Magnitude(const std::vector<float>& sizes, int index)
{
    return InsideAxis(sizes, index) ? std::fabs(sizes[static_cast<size_t>(index)]) : 0.0f;
}

bool IsFixed(const std::vector<float>& sizes, int index)
{
    return InsideAxis(sizes, index) && sizes[static_cast<size_t>(index)] > 0;
}

float Sum(const std::vector<float>& sizes)
{
    float sum = 0;
    for (float size : sizes)
        sum += std::fabs(size);
    return sum;
}

void Fill(std::vector<float>& sizes, int count, float extent)
{
    count = std::max(1, count);
    const float total = std::max(1.0f, extent);
    const float share = total / static_cast<float>(count);
    sizes.assign(static_cast<size_t>(count), -share);
    // The last takes what the others leave, so that the magnitudes, added in order, give exactly the total.
    float others = 0;
    for (int i = 0; i + 1 < count; ++i)
        others += share;
    sizes.back() = -(total - others);
}

bool SetSize(std::vector<float>& sizes, int index, float size)
{
    if (!InsideAxis(sizes, index))
        return false;
    float& stored = sizes[static_cast<size_t>(index)];
    if (size <= 0) {
        stored = -std::fabs(stored);
        return false;
    }
    // A stretchable size is stored as a negative number, so this difference is above 0 only for a
    // fixed size that got smaller: 100 set to 70 gives 30.
    const float shrunk = stored - size;
    stored = size;
    if (shrunk <= 0)
        return false;
    for (size_t later = static_cast<size_t>(index) + 1; later < sizes.size(); ++later) {
        if (sizes[later] <= 0) {
            sizes[later] += shrunk;
            return false;
        }
    }
    return true;
}

float Edge(const std::vector<float>& sizes, float origin, int index)
{
    if (index < 0)
        return origin;
    // Clamping makes an index past the end give the far side of the table; an empty list gives the
    // origin.
    const int last = std::min(index, static_cast<int>(sizes.size()) - 1);
    float edge = origin;
    for (int i = 0; i <= last; ++i)
        edge += std::fabs(sizes[static_cast<size_t>(i)]);
    return edge;
}

void MoveDivider(std::vector<float>& sizes, float origin, int index, float position)
{
    if (!InsideAxis(sizes, index))
        return;
    // The two neighbours get opposite deltas, so their outer edges stay put until one size reaches
    // the minimum. With sizes 100 and 50, a move by 20 gives 120 and 30.
    const float delta = position - Edge(sizes, origin, index);
    Drag(sizes[static_cast<size_t>(index)], delta, kMinimumDraggedSize);
    if (InsideAxis(sizes, index + 1))
        Drag(sizes[static_cast<size_t>(index) + 1], -delta, kMinimumDraggedSize);
}

void Distribute(std::vector<float>& sizes, float extent)
{
    const float sum = Sum(sizes);
    int stretchable = 0;
    int last = -1;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] < 0) {
            ++stretchable;
            last = static_cast<int>(i);
        }
    }
    if (stretchable == 0)
        return;
    // With sizes 100, -60 and -40 and an extent of 260, the sum is 200 and the share 30, which
    // gives 100, -90 and -70.
    const float share = (extent - sum) / static_cast<float>(stretchable);
    for (float& size : sizes) {
        if (size < 0)
            size -= share;
    }
    // Puts the rounding remainder of the division on the last stretchable size.
    sizes[static_cast<size_t>(last)] -= extent - sum - share * static_cast<float>(stretchable);
}

bool CellSpan(const std::vector<float>& sizes, float origin, int index, float thickness, float& start,
              float& extent)
{
    if (!InsideAxis(sizes, index))
        return false;
    // A cell starts at the far edge of the one before it; for index 0 that is the origin. Three
    // sizes of 100 from origin 0 with a thickness of 4 give the middle cell start 102 and extent
    // 96.
    start = Edge(sizes, origin, index - 1);
    extent = Magnitude(sizes, index);
    const float half = thickness * 0.5f;
    if (index > 0) {
        start += half;
        extent -= half;
    }
    if (index + 1 < static_cast<int>(sizes.size()))
        extent -= half;
    extent = std::max(extent, 1.0f);
    return true;
}

}  // namespace Tessarin::Pivra::TableAxis
