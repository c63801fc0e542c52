#pragma once

#include "Platform/Controls.h"

namespace Platform::Detail {

// Where the parts of a scroll bar lie along it: an arrow at each end, the thumb in the track between them.
struct ScrollGeometry {
    int length = 0;
    int arrow = 0;
    int thumbStart = 0;
    int thumbLength = 0;
};

ScrollGeometry GeometryOf(int length, int thickness, const SCROLLINFO& values);
// The part under a point along the bar: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN or SB_THUMBTRACK.
WORD PartAt(const ScrollGeometry& geometry, int at);
// The position that puts the thumb's start at the given place, within the range.
int PositionForThumb(const ScrollGeometry& geometry, const SCROLLINFO& values, int thumbStart);
// The position clamped to the range less the last page.
int ClampPosition(const SCROLLINFO& values, int position);

}  // namespace Platform::Detail
