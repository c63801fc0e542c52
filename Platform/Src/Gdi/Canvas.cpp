/*
 * Turns drawing in logical coordinates into writes to a pixel buffer. CanvasOf gathers a DC's
 * target, offset and clip; the drawing methods add the offset, apply the clip and then touch
 * pixels. Callers check Valid first, because those methods use pixels without a test for null.
 */
#include "Canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Platform::Detail {

void Canvas::Fill(const RECT& logical, COLORREF color)
{
    RECT device = logical;
    OffsetRect(&device, offset.x, offset.y);
    RECT whole{0, 0, pixels->width, pixels->height};
    for (const RECT& part : Intersect(clip, device)) {
        // The raw row writes below have no bounds check of their own, so each clipped part is also
        // cut to the buffer.
        RECT inside;
        if (!IntersectRect(&inside, &part, &whole))
            continue;
        if (pixels->bitsPerPixel != 32) {
            for (int y = inside.top; y < inside.bottom; ++y)
                for (int x = inside.left; x < inside.right; ++x)
                    pixels->Put(x, y, color);
            continue;
        }
        // Row by row, one 32-bit value per pixel.
        const uint32_t value = static_cast<uint32_t>(GetBValue(color)) | (static_cast<uint32_t>(GetGValue(color)) << 8) |
                               (static_cast<uint32_t>(GetRValue(color)) << 16) | 0xFF000000u;
        for (int y = inside.top; y < inside.bottom; ++y) {
            BYTE* row = &pixels->bits[static_cast<size_t>(y) * pixels->Stride()];
            for (int x = inside.left; x < inside.right; ++x)
                std::memcpy(row + static_cast<size_t>(x) * 4, &value, sizeof value);
        }
    }
}

void Canvas::Outline(const RECT& r, COLORREF color)
{
    // Right and bottom are exclusive, hence the - 1 for the last row and column.
    Fill({r.left, r.top, r.right, r.top + 1}, color);
    Fill({r.left, r.bottom - 1, r.right, r.bottom}, color);
    Fill({r.left, r.top, r.left + 1, r.bottom}, color);
    Fill({r.right - 1, r.top, r.right, r.bottom}, color);
}

void Canvas::Plot(int x, int y, COLORREF color)
{
    int dx = x + offset.x, dy = y + offset.y;
    if (Contains(clip, dx, dy))
        pixels->Put(dx, dy, color);
}

void Canvas::Blend(int x, int y, COLORREF color, int coverage)
{
    int dx = x + offset.x, dy = y + offset.y;
    if (coverage <= 0 || !Contains(clip, dx, dy))
        return;
    COLORREF under = pixels->Get(dx, dy);
    // A weighted mean per channel: 200 over 100 at coverage 128 gives (25600 + 12700) / 255 = 150.
    auto mix = [coverage](int top, int bottom) { return static_cast<BYTE>((top * coverage + bottom * (255 - coverage)) / 255); };
    pixels->Put(dx, dy,
                RGB(mix(GetRValue(color), GetRValue(under)), mix(GetGValue(color), GetGValue(under)),
                    mix(GetBValue(color), GetBValue(under))),
                std::max<BYTE>(pixels->Alpha(dx, dy), static_cast<BYTE>(coverage)));
}

Canvas CanvasOf(GdiState& state, DeviceContext& dc)
{
    Canvas canvas;
    canvas.pixels = state.TargetOf(dc);
    if (!canvas.pixels)
        return canvas;
    canvas.offset = {dc.origin.x + dc.viewport.x, dc.origin.y + dc.viewport.y};
    RECT whole{0, 0, canvas.pixels->width, canvas.pixels->height};
    // For a memory DC an empty clip stands for the whole bitmap; for other kinds it means that
    // nothing may be drawn.
    canvas.clip = dc.kind == DcKind::Memory ? Intersect(dc.clip.empty() ? RectList{whole} : dc.clip, whole)
                                            : Intersect(dc.clip, whole);
    return canvas;
}

bool BrushColor(GdiState& state, HBRUSH brush, COLORREF& color)
{
    auto value = reinterpret_cast<uintptr_t>(brush);
    // Small values are no handles but a system colour index plus one: 16 stands for index 15,
    // COLOR_BTNFACE.
    if (value >= 1 && value <= 31) {
        color = GetSysColor(static_cast<int>(value - 1));
        return true;
    }
    GdiObject* object = state.Find(brush, ObjectKind::Brush);
    // On false the colour is left unset, so callers must test the answer before using it.
    if (!object || object->hollow)
        return false;
    color = object->color;
    return true;
}

}  // namespace Platform::Detail
