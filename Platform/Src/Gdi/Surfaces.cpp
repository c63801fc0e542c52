#include "Surfaces.h"

#include "Canvas.h"

#include "../Core/DisplayBackend.h"

namespace Platform::Detail {

bool WithSurface(HWND topLevel, const std::function<void(const BYTE*, int, int, int)>& function)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    PixelBuffer* surface = IsWindow(topLevel) ? state.ExistingSurface(topLevel) : nullptr;
    if (!surface)
        return false;
    function(surface->bits.data(), surface->width, surface->height, surface->Stride());
    return true;
}

bool PutWindowPixels(HWND window, const BYTE* pixels, int width, int height, bool bottomUp, bool rgba)
{
    DeviceContext dc;
    if (!pixels || width <= 0 || height <= 0 || !PrepareWindowDc(dc, window, true))
        return false;
    {
        GdiState& state = GdiState::Instance();
        GdiLock lock(state.mutex);
        Canvas canvas = CanvasOf(state, dc);
        if (!canvas.Valid())
            return false;
        for (int y = 0; y < height; ++y) {
            const BYTE* row = pixels + static_cast<size_t>(bottomUp ? height - 1 - y : y) * width * 4;
            for (int x = 0; x < width; ++x) {
                const BYTE* p = row + static_cast<size_t>(x) * 4;
                int dx = x + canvas.offset.x, dy = y + canvas.offset.y;
                if (Contains(canvas.clip, dx, dy))
                    canvas.pixels->Put(dx, dy, rgba ? RGB(p[0], p[1], p[2]) : RGB(p[2], p[1], p[0]), 255);
            }
        }
    }
    if (DisplayBackend* backend = GetDisplayBackend()) {
        RECT rect;
        GetWindowRect(dc.root, &rect);
        OffsetRect(&rect, -rect.left, -rect.top);
        backend->Present(dc.root, rect);
    }
    return true;
}

}  // namespace Platform::Detail
