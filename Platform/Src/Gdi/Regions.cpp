// Regions, window shapes and layered windows.

#include "Canvas.h"

#include "../Core/WindowManager.h"

#include <algorithm>
#include <cstring>

using namespace Platform::Detail;

namespace {

HRGN AddRegion(RectList rects)
{
    auto object = std::make_shared<GdiObject>();
    object->kind = ObjectKind::Region;
    // Empty and inverted rectangles are dropped, so a region without pixels has an empty list and
    // Complexity can tell it by that: CreateRectRgn(5, 5, 5, 9) gives a NULLREGION.
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const RECT& r) { return IsRectEmpty(&r); }), rects.end());
    object->rects = std::move(rects);
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    return static_cast<HRGN>(state.Add(object));
}

// Counts rectangles and does not look at the shape: two that touch and form one larger rectangle
// still answer COMPLEXREGION.
int Complexity(const RectList& rects)
{
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Keeps a as it is and adds what it does not cover of b, so no pixel of a is listed twice. With a
// spanning x 0 to 10 and b 5 to 15 on the same rows, the piece added spans 10 to 15. The
// rectangles of b are cut against a, not against each other.
RectList Union(const RectList& a, const RectList& b)
{
    RectList result = a;
    for (RECT r : b) {
        RectList pieces{r};
        for (const RECT& existing : a)
            pieces = Subtract(pieces, existing);
        result.insert(result.end(), pieces.begin(), pieces.end());
    }
    return result;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return AddRegion({RECT{left, top, right, bottom}});
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN ExtCreateRegion(const XFORM*, DWORD size, const RGNDATA* data)
{
    // The rectangles are read only as far as the given size reaches: a short or lying header makes no region.
    if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.dwSize != sizeof(RGNDATAHEADER) ||
        data->rdh.iType != RDH_RECTANGLES || data->rdh.nCount > (size - sizeof(RGNDATAHEADER)) / sizeof(RECT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // nCount was checked by dividing the bytes left rather than multiplying the count, so a huge
    // count cannot overflow its way past. A size of 64 leaves 32 bytes after the header, room for
    // two rectangles.
    RectList rects(data->rdh.nCount);
    std::memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
    return AddRegion(Union({}, rects));
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    GdiObject* target = state.Find(destination, ObjectKind::Region);
    GdiObject* first = state.Find(a, ObjectKind::Region);
    GdiObject* second = state.Find(b, ObjectKind::Region);
    // RGN_COPY works without a second region; the other modes need both. The destination must
    // already exist, as its contents are replaced.
    if (!target || !first || (mode != RGN_COPY && !second))
        return ERROR_REGION;
    // Built aside because the destination may be the same region as a or b, whose rectangles are
    // still being read. An unknown mode thus leaves the destination unchanged.
    RectList result;
    switch (mode) {
    case RGN_COPY:
        result = first->rects;
        break;
    case RGN_OR:
        result = Union(first->rects, second->rects);
        break;
    // Each rectangle of b picks its share of a. As the rectangles within one region do not
    // overlap, neither do the shares, and they can simply be strung together.
    case RGN_AND:
        for (const RECT& r : second->rects) {
            RectList part = Intersect(first->rects, r);
            result.insert(result.end(), part.begin(), part.end());
        }
        break;
    // What is left shrinks with each rectangle of b and may end up empty, which Complexity reports
    // as NULLREGION.
    case RGN_DIFF:
        result = first->rects;
        for (const RECT& r : second->rects)
            result = Subtract(result, r);
        break;
    default:
        return ERROR_REGION;
    }
    target->rects = std::move(result);
    return Complexity(target->rects);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    GdiObject* record = state.Find(region, ObjectKind::Region);
    return record && Contains(record->rects, x, y);
}

int GetRgnBox(HRGN region, LPRECT rect)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    GdiObject* record = state.Find(region, ObjectKind::Region);
    if (!record || !rect)
        return ERROR_REGION;
    *rect = Bounds(record->rects);
    return Complexity(record->rects);
}

int SetWindowRgn(HWND window, HRGN region, BOOL redraw)
{
    if (!IsWindow(window))
        return 0;
    // The window tests points against its own copy of the rectangles, held by the shape function.
    // It needs neither the region handle nor the drawing lock later.
    std::shared_ptr<const RectList> shape;
    {
        GdiState& state = GdiState::Instance();
        GdiLock lock(state.mutex);
        if (GdiObject* record = state.Find(region, ObjectKind::Region)) {
            shape = std::make_shared<const RectList>(record->rects);
            // The region passes to the window with this call: its handle is gone afterwards, and
            // the caller must not use or delete it.
            state.Remove(region);
        }
    }
    // Set after the drawing lock is released. A null or unknown region gives no shape here, which
    // takes away the one the window had.
    if (shape)
        SetWindowShape(window, [shape](int x, int y) { return Contains(*shape, x, y); });
    else
        SetWindowShape(window, nullptr);
    if (redraw)
        InvalidateRect(window, nullptr, TRUE);
    return 1;
}

BOOL UpdateLayeredWindow(HWND window, HDC, const POINT* destination, const SIZE* size, HDC source,
                         const POINT* sourcePoint, COLORREF key, const BLENDFUNCTION* blend, DWORD flags)
{
    if (!(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT rect;
    GetWindowRect(window, &rect);
    int x = destination ? destination->x : rect.left, y = destination ? destination->y : rect.top;
    int width = size ? size->cx : rect.right - rect.left, height = size ? size->cy : rect.bottom - rect.top;
    // Moved and sized before the surface is fetched, because SurfaceOf fits the surface to the
    // window's current size. SWP_NOREDRAW, as the pixels are supplied below.
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // One flag per pixel, row by row. Negative sizes count as 0, since as size_t they would ask
    // for an enormous vector.
    auto opaque = std::make_shared<std::vector<bool>>(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    {
        GdiState& state = GdiState::Instance();
        GdiLock lock(state.mutex);
        DeviceContext* from = state.FindDc(source);
        PixelBuffer* surface = state.SurfaceOf(window);
        if (!from || !surface)
            return FALSE;
        Canvas in = CanvasOf(state, *from);
        if (!in.Valid())
            return FALSE;
        // From now on GetWindowDCInternal gives DCs of this window an empty clip, so ordinary
        // painting cannot overwrite the pixels put here.
        state.layeredRoots.insert(window);
        int constant = blend ? blend->SourceConstantAlpha : 255;
        bool perPixel = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
        POINT origin = sourcePoint ? *sourcePoint : POINT{0, 0};
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                int sx = origin.x + column + in.offset.x, sy = origin.y + row + in.offset.y;
                COLORREF color = in.pixels->Get(sx, sy);
                int alpha = (flags & ULW_OPAQUE) ? 255 : (perPixel ? in.pixels->Alpha(sx, sy) : 255);
                // The two alphas multiply: a pixel at 128 with a constant of 128 ends at 128 * 128
                // / 255 = 64. Without ULW_ALPHA the constant has no effect.
                if (flags & ULW_ALPHA)
                    alpha = alpha * constant / 255;
                // Comes after the fade so that a keyed pixel ends fully clear whatever its alpha.
                // The mask drops the key's top byte, leaving just the colour to compare.
                if ((flags & ULW_COLORKEY) && color == (key & 0xFFFFFF))
                    alpha = 0;
                surface->Put(column, row, color, static_cast<BYTE>(alpha));
                // The shape follows the pixels, not the fade: a pixel is part of the window unless fully clear.
                bool inside = !((flags & ULW_COLORKEY) && color == (key & 0xFFFFFF)) &&
                              !(perPixel && in.pixels->Alpha(sx, sy) == 0);
                (*opaque)[static_cast<size_t>(row) * width + column] = inside;
            }
    }
    // The function shares ownership of the flags and so may outlive this call. The bounds are
    // tested first because they guard the index.
    SetWindowShape(window, [opaque, width, height](int px, int py) {
        return px >= 0 && py >= 0 && px < width && py < height && (*opaque)[static_cast<size_t>(py) * width + px];
    });
    // A layered window is not painted: its new pixels go on screen here.
    if (DisplayBackend* backend = GetDisplayBackend())
        backend->Present(window, RECT{0, 0, width, height});
    return TRUE;
}
