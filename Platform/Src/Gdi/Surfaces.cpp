/*
 * Moves whole frames of pixels out of and into the surfaces of top-level windows. Reading lends
 * the surface to a callback; writing copies a caller's frame into the part covered by a window's
 * client area. Both touch pixels only under the drawing lock. After writing, that lock is released
 * before the window manager's is taken, and the back end is called with neither held.
 */
#include "Surfaces.h"

#include "Canvas.h"

#include "../Core/DisplayBackend.h"
#include "../Core/WindowManager.h"

namespace Platform::Detail {

bool WithSurface(HWND topLevel, const std::function<void(const BYTE*, int, int, int)>& function)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    PixelBuffer* surface = IsWindow(topLevel) ? state.ExistingSurface(topLevel) : nullptr;
    if (!surface)
        return false;
    // The pointer is good only during the call, as the surface may be resized once the lock is
    // free. The function must not call drawing functions that take this lock: the mutex is not
    // recursive, and the thread would block on itself.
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
        // Row runs per clip rectangle: GL windows put whole frames here many times a second.
        PixelBuffer& surface = *canvas.pixels;
        // The frame in surface coordinates, cut to the surface. Each clip piece is cut to it in
        // turn, so the pointers below stay inside both buffers.
        RECT frame{canvas.offset.x, canvas.offset.y, canvas.offset.x + width, canvas.offset.y + height};
        RECT bounds{0, 0, surface.width, surface.height};
        IntersectRect(&frame, &frame, &bounds);
        for (RECT piece : canvas.clip) {
            if (!IntersectRect(&piece, &piece, &frame))
                continue;
            for (LONG dy = piece.top; dy < piece.bottom; ++dy) {
                int y = dy - canvas.offset.y;
                // Surface rows run from the top, so a bottom-up source is read backwards: at
                // height 100, row 0 comes from source row 99. The second term skips the columns
                // cut off at the left.
                const BYTE* source = pixels + static_cast<size_t>(bottomUp ? height - 1 - y : y) * width * 4 +
                                     static_cast<size_t>(piece.left - canvas.offset.x) * 4;
                BYTE* target = surface.bits.data() + static_cast<size_t>(dy) * surface.Stride() +
                               static_cast<size_t>(piece.left) * 4;
                for (LONG dx = piece.left; dx < piece.right; ++dx, source += 4, target += 4) {
                    // Surface bytes are blue, green, red, so an rgba source has its first and
                    // third bytes swapped. Alpha is set to 255 whatever the source holds.
                    target[0] = rgba ? source[2] : source[0];
                    target[1] = source[1];
                    target[2] = rgba ? source[0] : source[2];
                    target[3] = 255;
                }
            }
        }
    }
    {
        // Hidden while its frame was being put: what lies under it is drawn again over the frame.
        WindowManager& manager = WindowManager::Instance();
        Lock lock(manager.mutex);
        if (WindowRecord* record = manager.FindLocked(window); record && !manager.IsVisibleLocked(window))
            if (WindowRecord* parent = manager.FindLocked(record->parent))
                manager.InvalidateLocked(*parent, &record->rect, true, true);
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
