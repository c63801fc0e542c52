/*
 * Turns a scroll bar's length and SCROLLINFO into pixel parts, and pixels back into positions.
 * GeometryOf lays out arrows, track and thumb; PartAt and PositionForThumb read that result, so
 * they need a geometry built from the current values. Nothing is kept between calls.
 */
#include "ScrollGeometry.h"

#include <algorithm>
#include <cstdint>

namespace Platform::Detail {

namespace {

constexpr int MinimumThumb = 8;
constexpr int PlainThumb = 17;  // without a page the thumb has a fixed size

// How far the position can move: 0 to 99 with a page of 10 gives 90. Negative once the page is
// larger than the range.
int Span(const SCROLLINFO& values)
{
    return values.nMax - values.nMin - std::max(static_cast<int>(values.nPage) - 1, 0);
}

}  // namespace

ScrollGeometry GeometryOf(int length, int thickness, const SCROLLINFO& values)
{
    ScrollGeometry geometry;
    geometry.length = length;
    geometry.arrow = std::min(thickness, length / 2);
    int track = std::max(length - 2 * geometry.arrow, 0);
    int range = std::max(values.nMax - values.nMin + 1, 1);
    geometry.thumbLength = values.nPage
                               ? std::max(MinimumThumb, static_cast<int>(static_cast<int64_t>(track) * values.nPage / range))
                               : PlainThumb;
    geometry.thumbLength = std::min(geometry.thumbLength, track);
    int travel = track - geometry.thumbLength;
    // With length 200, thickness 16, range 0 to 99 and page 10, the track is 168, the thumb 16 and
    // the travel 152; position 45 starts the thumb at 16 + 76 = 92.
    geometry.thumbStart =
        geometry.arrow + static_cast<int>(static_cast<int64_t>(travel) * (values.nPos - values.nMin) / std::max(Span(values), 1));
    return geometry;
}

WORD PartAt(const ScrollGeometry& geometry, int at)
{
    if (at < geometry.arrow)
        return SB_LINEUP;
    if (at >= geometry.length - geometry.arrow)
        return SB_LINEDOWN;
    if (at < geometry.thumbStart)
        return SB_PAGEUP;
    if (at >= geometry.thumbStart + geometry.thumbLength)
        return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

int PositionForThumb(const ScrollGeometry& geometry, const SCROLLINFO& values, int thumbStart)
{
    int travel = std::max(geometry.length - 2 * geometry.arrow - geometry.thumbLength, 1);
    int position = values.nMin + static_cast<int>(static_cast<int64_t>(thumbStart - geometry.arrow) * Span(values) / travel);
    return ClampPosition(values, position);
}

int ClampPosition(const SCROLLINFO& values, int position)
{
    return std::clamp(position, values.nMin, std::max(values.nMin, values.nMin + Span(values)));
}

}  // namespace Platform::Detail
