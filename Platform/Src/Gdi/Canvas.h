#pragma once

#include "GdiState.h"

namespace Platform::Detail {

// Where a DC's drawing lands: pixels, the clip (in pixel coordinates) and the offset of logical (0, 0).
struct Canvas {
    PixelBuffer* pixels = nullptr;
    RectList clip;
    POINT offset{};

    bool Valid() const { return pixels != nullptr; }
    void Fill(const RECT& logical, COLORREF color);
    void Outline(const RECT& logical, COLORREF color);
    void Plot(int x, int y, COLORREF color);
    // Blends a colour over a pixel with the given coverage (0 to 255).
    void Blend(int x, int y, COLORREF color, int coverage);
};

// Made with the GDI lock held; valid while it stays held.
Canvas CanvasOf(GdiState& state, DeviceContext& dc);
// A brush handle or a system colour index + 1, as window classes give their backgrounds.
bool BrushColor(GdiState& state, HBRUSH brush, COLORREF& color);

// Runs function(state, dc) under the GDI lock when the DC exists; otherwise answers the fallback.
template <typename Result, typename Function>
Result WithDc(HDC handle, Result fallback, Function function)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    DeviceContext* dc = state.FindDc(handle);
    if (!dc)
        return fallback;
    return function(state, *dc);
}

}  // namespace Platform::Detail
