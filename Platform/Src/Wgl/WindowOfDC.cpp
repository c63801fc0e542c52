/*
 * Finds the window behind a device context and copies finished GL frames into the top-level
 * surface that window draws on. Both lookups happen under the GDI state's lock. The copy works in
 * surface coordinates, translating by the context's origin and flipping rows, and the display is
 * told only after the lock is released.
 */
#include "WindowOfDC.h"

#include "../Core/DisplayBackend.h"
#include "../Gdi/GdiState.h"

#include <algorithm>
#include <cstring>

namespace Platform::Detail {

HWND WindowOfDC(HDC dc)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    DeviceContext* context = state.FindDc(dc);
    return context && context->kind == DcKind::Window ? context->window : nullptr;
}

bool CopyFrameToWindow(HDC dc, int width, int height, const std::vector<unsigned char>& bottomUpFrame)
{
    HWND root;
    RECT changed;
    {
        GdiState& state = GdiState::Instance();
        GdiLock lock(state.mutex);
        DeviceContext* context = state.FindDc(dc);
        PixelBuffer* surface = context && context->kind == DcKind::Window ? state.TargetOf(*context) : nullptr;
        if (!surface)
            return false;
        root = context->root;
        // Taken under the lock, since the clip belongs to the context, and used after it for the
        // present.
        changed = Bounds(context->clip);
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        for (const RECT& piece : context->clip)
            for (LONG y = piece.top; y < piece.bottom; ++y) {
                LONG frameY = y - context->origin.y;
                // The span is cut to the clip piece, the frame and the surface. With origin 100,
                // frame width 200, piece 50 to 400 and surface width 250, columns 100 to 249 are
                // copied.
                LONG from = std::max<LONG>({piece.left, context->origin.x, 0});
                LONG to = std::min<LONG>({piece.right, context->origin.x + width, surface->width});
                if (frameY < 0 || frameY >= height || y < 0 || y >= surface->height || from >= to)
                    continue;
                // The frame's last row is the window's top one: at height 480, frame row 0 reads
                // source row 479.
                const unsigned char* source = bottomUpFrame.data() +
                                              static_cast<size_t>(height - 1 - frameY) * rowBytes +
                                              static_cast<size_t>(from - context->origin.x) * 4;
                BYTE* target = surface->bits.data() + static_cast<size_t>(y) * surface->Stride() +
                               static_cast<size_t>(from) * 4;
                std::memcpy(target, source, static_cast<size_t>(to - from) * 4);
                for (LONG x = from; x < to; ++x, target += 4)
                    target[3] = 255;  // a GL window is opaque, whatever alpha it drew
            }
    }
    // Without a backend the pixels still reach the surface, and the call succeeds.
    if (DisplayBackend* backend = GetDisplayBackend(); backend && root)
        backend->Present(root, changed);
    return true;
}

}  // namespace Platform::Detail
