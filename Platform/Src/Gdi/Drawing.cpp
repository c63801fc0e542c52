// Device contexts, objects, bitmaps, fills, lines and block transfers.

#include "Canvas.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace Platform::Detail;

namespace {

constexpr int ScreenDpi = 96;

void DrawLine(Canvas& canvas, POINT from, POINT to, COLORREF color)
{
    // Bresenham; the end point itself is not drawn.
    int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    // dy is kept negative, so one error term serves both axes. From (0, 0) to (3, 1) it starts at
    // 2, and the loop plots (0, 0), (1, 0) and (2, 1).
    int error = dx + dy;
    int x = from.x, y = from.y;
    while (x != to.x || y != to.y) {
        canvas.Plot(x, y, color);
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// Answers false for a missing or PS_NULL pen and leaves the colour unset; callers then leave out
// the line or outline.
bool PenColor(GdiState& state, DeviceContext& dc, COLORREF& color)
{
    GdiObject* pen = state.Find(dc.pen, ObjectKind::Pen);
    if (!pen || pen->penStyle == PS_NULL)
        return false;
    color = pen->color;
    return true;
}

COLORREF Combine(COLORREF source, COLORREF destination, DWORD rop)
{
    switch (rop) {
    case SRCAND:
        return source & destination;
    case SRCPAINT:
        return source | destination;
    case SRCINVERT:
        // The mask keeps the result a plain 24-bit colour without anything in the high byte.
        return (source ^ destination) & 0xFFFFFF;
    default:
        return source;
    }
}

}  // namespace

HDC GetDC(HWND window)
{
    // GetDC and GetWindowDC differ in this flag alone.
    return GetWindowDCInternal(window, true);
}

HDC GetWindowDC(HWND window)
{
    return GetWindowDCInternal(window, false);
}

int ReleaseDC(HWND, HDC dc)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    DeviceContext* context = state.FindDc(dc);
    // Memory DCs are refused here; they end through DeleteDC.
    if (!context || context->kind == DcKind::Memory)
        return 0;
    state.RemoveDc(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    DeviceContext dc;
    dc.kind = DcKind::Memory;
    // Index -1 is one that GetStockObject refuses, so a caller meets this bitmap as the previous
    // object when selecting its own. The stock objects go in without being counted, which does no
    // harm as DeleteObject turns stock objects down whatever their count.
    dc.bitmap = state.Stock(-1);
    dc.brush = state.Stock(WHITE_BRUSH);
    dc.pen = state.Stock(BLACK_PEN);
    dc.font = state.Stock(SYSTEM_FONT);
    return state.AddDc(dc);
}

HDC CreateICA(LPCSTR, LPCSTR, LPCSTR, const void*)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    DeviceContext dc;
    // An information DC gets just a font, which is enough to measure text; SelectObject refuses
    // bitmaps for it as it is not a memory DC.
    dc.kind = DcKind::Information;
    dc.font = state.Stock(SYSTEM_FONT);
    return state.AddDc(dc);
}

BOOL DeleteDC(HDC dc)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    DeviceContext* context = state.FindDc(dc);
    if (!context)
        return FALSE;
    // The selected objects outlive the DC. Lowering their counts is what lets DeleteObject remove
    // them afterwards.
    for (HGDIOBJ selected : {context->bitmap, context->brush, context->pen, context->font})
        if (GdiObject* object = state.FindAny(selected))
            --object->selectedCount;
    state.RemoveDc(dc);
    return TRUE;
}

// The DC is ignored: the answers describe one 32-bit screen at 96 DPI, and an index not listed
// gives 0.
int GetDeviceCaps(HDC, int index)
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return ScreenDpi;
    case HORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

HWND WindowFromDC(HDC dc)
{
    // The fallback's type sets the type of the whole answer, so the null is spelled as an HWND.
    return WithDc(dc, HWND{nullptr}, [](GdiState&, DeviceContext& c) { return c.window; });
}

// Puts the object into the slot for its kind and answers the one it replaces, which the caller
// should select back before deleting its own. The selection counts kept here are what DeleteObject
// checks.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    return WithDc(dc, HGDIOBJ{nullptr}, [object](GdiState& state, DeviceContext& context) -> HGDIOBJ {
        GdiObject* record = state.FindAny(object);
        if (!record)
            return nullptr;
        HGDIOBJ* slot = nullptr;
        switch (record->kind) {
        case ObjectKind::Bitmap:
            // A bitmap is the drawing target of a memory DC; other kinds draw elsewhere and have
            // no use for the slot.
            if (context.kind != DcKind::Memory)
                return nullptr;
            slot = &context.bitmap;
            break;
        case ObjectKind::Brush:
            slot = &context.brush;
            break;
        case ObjectKind::Pen:
            slot = &context.pen;
            break;
        case ObjectKind::Font:
            slot = &context.font;
            break;
        case ObjectKind::Region:
            // A region is copied, not held, so no count is raised and it can be deleted straight
            // away. Its rectangles move by the DC's origin because the clip is kept in pixel
            // coordinates: with origin (10, 20), a region from (0, 0) to (5, 5) clips from (10,
            // 20) to (15, 25).
            context.clip = record->rects;
            for (RECT& r : context.clip)
                OffsetRect(&r, context.origin.x, context.origin.y);
            return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SIMPLEREGION));
        }
        HGDIOBJ previous = *slot;
        // The old object is let go before the new one is counted, so selecting the same object
        // again leaves its count unchanged. The lookup may find nothing, and then there is no
        // count to lower.
        if (GdiObject* old = state.FindAny(previous))
            --old->selectedCount;
        ++record->selectedCount;
        *slot = object;
        return previous;
    });
}

// A refusal is final for that call: selecting the object out later does not delete it, so the
// caller has to ask again.
BOOL DeleteObject(HGDIOBJ object)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    GdiObject* record = state.FindAny(object);
    // Stock objects stay; an object selected into a DC stays until it is selected out.
    if (!record || record->stock || record->selectedCount > 0)
        return FALSE;
    state.Remove(object);
    return TRUE;
}

HGDIOBJ GetStockObject(int index)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    return index < 0 ? nullptr : state.Stock(index);
}

// Copies a description of the object into the caller's buffer. A null buffer asks for the size
// needed; a buffer that is too small gets nothing and the answer is 0. Pens and regions also give
// 0.
int GetObjectA(HGDIOBJ object, int size, LPVOID out)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    GdiObject* record = state.FindAny(object);
    if (!record)
        return 0;
    switch (record->kind) {
    case ObjectKind::Bitmap: {
        if (!out)
            return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        // The pixel pointer is left null; the pixels themselves come through GetBitmapBits or
        // GetDIBits.
        BITMAP info{0, record->pixels.width, record->pixels.height, record->pixels.Stride(), 1,
                    static_cast<WORD>(record->pixels.bitsPerPixel), nullptr};
        std::memcpy(out, &info, sizeof info);
        return sizeof info;
    }
    case ObjectKind::Brush: {
        if (!out || size < static_cast<int>(sizeof(LOGBRUSH)))
            return out ? 0 : sizeof(LOGBRUSH);
        // Style 1 is BS_HOLLOW and 0 is BS_SOLID.
        LOGBRUSH info{record->hollow ? 1u : 0u, record->color, 0};
        std::memcpy(out, &info, sizeof info);
        return sizeof info;
    }
    case ObjectKind::Font:
        if (!out || size < static_cast<int>(sizeof(LOGFONTA)))
            return out ? 0 : sizeof(LOGFONTA);
        std::memcpy(out, &record->font, sizeof(LOGFONTA));
        return sizeof(LOGFONTA);
    default:
        return 0;
    }
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    // Answers the old colour so that the caller can put it back; 0xFFFFFFFF is CLR_INVALID, for a
    // DC that does not exist.
    return WithDc(dc, COLORREF{0xFFFFFFFF}, [color](GdiState&, DeviceContext& c) { return std::exchange(c.textColor, color); });
}

COLORREF GetTextColor(HDC dc)
{
    return WithDc(dc, COLORREF{0}, [](GdiState&, DeviceContext& c) { return c.textColor; });
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    return WithDc(dc, COLORREF{0xFFFFFFFF}, [color](GdiState&, DeviceContext& c) { return std::exchange(c.bkColor, color); });
}

COLORREF GetBkColor(HDC dc)
{
    return WithDc(dc, COLORREF{0}, [](GdiState&, DeviceContext& c) { return c.bkColor; });
}

int SetBkMode(HDC dc, int mode)
{
    // 0 is no valid background mode, so it can serve as the sign of an unknown DC.
    return WithDc(dc, 0, [mode](GdiState&, DeviceContext& c) { return std::exchange(c.bkMode, mode); });
}

int GetBkMode(HDC dc)
{
    return WithDc(dc, 0, [](GdiState&, DeviceContext& c) { return c.bkMode; });
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return WithDc(dc, FALSE, [&](GdiState&, DeviceContext& c) {
        if (previous)
            *previous = c.viewport;
        // CanvasOf adds this to the DC's origin, so it shifts later drawing. The clip stays where
        // it is, being stored in pixel coordinates.
        c.viewport = {x, y};
        return TRUE;
    });
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin)
{
    return WithDc(dc, FALSE, [&](GdiState&, DeviceContext& c) {
        if (origin)
            *origin = c.viewport;
        return TRUE;
    });
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous)
{
    return WithDc(dc, FALSE, [&](GdiState&, DeviceContext& c) {
        if (previous)
            *previous = c.viewport;
        // Adds to the current origin, so repeated calls build up, unlike SetViewportOrgEx, which
        // replaces it.
        c.viewport.x += dx;
        c.viewport.y += dy;
        return TRUE;
    });
}

// Pushes a snapshot of the whole DC, with its colours, clip, position and selected handles, and
// answers its level, counted from 1. RestoreDC takes that number.
int SaveDC(HDC dc)
{
    return WithDc(dc, 0, [](GdiState&, DeviceContext& c) {
        DeviceContext copy = c;
        // The snapshot drops its own copy of the stack; otherwise each save would carry all the
        // earlier ones inside it again.
        copy.saved.clear();
        c.saved.push_back(std::move(copy));
        return static_cast<int>(c.saved.size());
    });
}

BOOL RestoreDC(HDC dc, int level)
{
    return WithDc(dc, FALSE, [level](GdiState& state, DeviceContext& c) {
        int depth = static_cast<int>(c.saved.size());
        // Negative levels count back from the newest save. With three saves, -1 gives index 2,
        // while level 1 gives index 0, the oldest.
        int target = level < 0 ? depth + level : level - 1;  // index of the state to go back to
        if (level == 0 || target < 0 || target >= depth)
            return FALSE;
        // Saves older than the target are kept, and the target and all newer ones go. They are
        // moved out first because the stack lives inside the DC that is about to be overwritten.
        // Going back to level 2 of 3 leaves one save, so the next SaveDC answers 2 again.
        std::vector<DeviceContext> saved(std::make_move_iterator(c.saved.begin()),
                                         std::make_move_iterator(c.saved.begin() + target));
        DeviceContext restored = std::move(c.saved[static_cast<size_t>(target)]);
        // Selected objects keep their counts right: what the DC holds now is let go, what it gets back is held.
        for (HGDIOBJ object : {c.bitmap, c.brush, c.pen, c.font})
            if (GdiObject* record = state.FindAny(object))
                --record->selectedCount;
        for (HGDIOBJ object : {restored.bitmap, restored.brush, restored.pen, restored.font})
            if (GdiObject* record = state.FindAny(object))
                ++record->selectedCount;
        // The order matters: this assignment brings in the snapshot's empty stack, and the next
        // line puts the kept saves in its place.
        c = std::move(restored);
        c.saved = std::move(saved);
        return TRUE;
    });
}

// Narrows the clip by a rectangle in logical coordinates. It can only shrink the clip; to widen it
// again, restore a saved DC or select a region.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    return WithDc(dc, ERROR_REGION, [&](GdiState& state, DeviceContext& c) {
        RECT device{left, top, right, bottom};
        OffsetRect(&device, c.origin.x + c.viewport.x, c.origin.y + c.viewport.y);
        // An empty clip on a memory DC stands for the whole bitmap, so it is written out first.
        // Intersecting the empty list itself would give nothing at all.
        if (c.kind == DcKind::Memory && c.clip.empty())
            if (PixelBuffer* pixels = state.TargetOf(c))
                c.clip = {RECT{0, 0, pixels->width, pixels->height}};
        c.clip = Intersect(c.clip, device);
        return c.clip.empty() ? NULLREGION : SIMPLEREGION;
    });
}

int GetClipBox(HDC dc, LPRECT rect)
{
    return WithDc(dc, ERROR_REGION, [&](GdiState& state, DeviceContext& c) {
        Canvas canvas = CanvasOf(state, c);
        RECT box = Bounds(canvas.clip);
        // The caller works in logical coordinates, so the offset is taken off again: at offset
        // (10, 10), pixels 10 to 50 are reported as 0 to 40.
        OffsetRect(&box, -canvas.offset.x, -canvas.offset.y);
        if (rect)
            *rect = box;
        return canvas.clip.empty() ? NULLREGION : SIMPLEREGION;
    });
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // Only one plane with 1 or 32 bits per pixel is supported. The product is taken in 64 bits so
    // that it cannot overflow; 16384 by 16384 is exactly 1 << 28 and still passes.
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32) ||
        static_cast<int64_t>(width) * height > (1 << 28)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<GdiObject>();
    object->kind = ObjectKind::Bitmap;
    object->pixels.bitsPerPixel = static_cast<int>(bitsPerPixel);
    object->pixels.Resize(width, height);
    // Copies as many bytes as the new buffer holds, so the caller's data must be at least that
    // long and use the buffer's row layout.
    if (bits)
        std::memcpy(object->pixels.bits.data(), bits, object->pixels.bits.size());
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    return static_cast<HBITMAP>(state.Add(object));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    // Always 32 bits, also for a fresh memory DC: a monochrome bitmap there only ever surprises.
    return CreateBitmap(width, height, 1, 32, nullptr);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    GdiObject* record = state.Find(bitmap, ObjectKind::Bitmap);
    if (!record || !bits || size <= 0)
        return 0;
    // Copies whole bytes up to the smaller of the two sizes; a short buffer gets the first rows,
    // and the answer tells how much arrived.
    size_t count = std::min(static_cast<size_t>(size), record->pixels.bits.size());
    std::memcpy(bits, record->pixels.bits.data(), count);
    return static_cast<LONG>(count);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    GdiObject* record = state.Find(bitmap, ObjectKind::Bitmap);
    if (!record || !bits)
        return 0;
    // A short source replaces just the start of the bitmap and leaves the rest as it was.
    size_t count = std::min(static_cast<size_t>(size), record->pixels.bits.size());
    std::memcpy(record->pixels.bits.data(), bits, count);
    return static_cast<LONG>(count);
}

// Converts rows of a bitmap to 32, 24 or 1 bit per pixel in the layout the caller's header asks
// for, and answers the number of rows written. Without a bits pointer it fills in the header
// instead, so callers can ask first and allocate afterwards.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    GdiObject* record = state.Find(bitmap, ObjectKind::Bitmap);
    if (!record || !info)
        return 0;
    const PixelBuffer& pixels = record->pixels;
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (!bits) {
        header.biWidth = pixels.width;
        header.biHeight = pixels.height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(pixels.bitsPerPixel);
        header.biCompression = BI_RGB;
        // Rows are padded to four bytes: 33 pixels at 1 bit take ((33 + 31) / 32) * 4 = 8 bytes.
        header.biSizeImage = static_cast<DWORD>(((pixels.width * pixels.bitsPerPixel + 31) / 32) * 4 * pixels.height);
        return pixels.height;
    }
    int depth = header.biBitCount;
    // There is no scaling, so the header's width must be the bitmap's own.
    if ((depth != 32 && depth != 24 && depth != 1) || header.biWidth != pixels.width)
        return 0;
    // A positive height in a DIB header means that the bottom row comes first; a negative one
    // means top-down.
    bool bottomUp = header.biHeight > 0;
    int stride = ((pixels.width * depth + 31) / 32) * 4;
    if (depth == 1) {
        info->bmiColors[0] = {0, 0, 0, 0};
        // Room for the second entry is the caller's (a colour table of two entries).
        reinterpret_cast<RGBQUAD*>(info->bmiColors)[1] = {255, 255, 255, 0};
    }
    auto* out = static_cast<BYTE*>(bits);
    // Rows past the bitmap's end are cut off; a start beyond it leaves nothing to do, and the
    // answer is 0.
    UINT end = std::min<UINT>(start + lines, static_cast<UINT>(pixels.height));
    for (UINT line = start; line < end; ++line) {
        int y = bottomUp ? pixels.height - 1 - static_cast<int>(line) : static_cast<int>(line);
        BYTE* row = out + static_cast<size_t>(line - start) * stride;
        // Clears the padding, and also the pixels at depth 1, where the loop below only sets bits.
        std::memset(row, 0, static_cast<size_t>(stride));
        for (int x = 0; x < pixels.width; ++x) {
            COLORREF color = pixels.Get(x, y);
            if (depth == 1) {
                // Pure white becomes 1 and any other colour 0. The leftmost pixel is the highest
                // bit: x = 10 sets 0x20 in byte 1.
                if (color == RGB(255, 255, 255))
                    row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                continue;
            }
            BYTE* p = row + x * (depth / 8);
            // DIB pixels are stored blue first, the reverse of COLORREF's byte order.
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
            if (depth == 32)
                p[3] = pixels.Alpha(x, y);
        }
    }
    return static_cast<int>(end > start ? end - start : 0);
}

// Copies a block between DCs, or fills one when the operation needs no source. A DC that exists
// but has no pixels behind it counts as success with nothing drawn; a DC that is not found is a
// failure.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    DeviceContext* target = state.FindDc(destination);
    if (!target)
        return FALSE;
    Canvas to = CanvasOf(state, *target);
    if (!to.Valid())
        return TRUE;
    // These operations are settled before the source is looked up, so the source may be null for
    // them.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        COLORREF color = rop == WHITENESS ? RGB(255, 255, 255) : RGB(0, 0, 0);
        // A hollow brush paints nothing, which is still success.
        if (rop == PATCOPY && !BrushColor(state, static_cast<HBRUSH>(target->brush), color))
            return TRUE;
        to.Fill({x, y, x + width, y + height}, color);
        return TRUE;
    }
    DeviceContext* from = state.FindDc(source);
    if (!from)
        return FALSE;
    Canvas in = CanvasOf(state, *from);
    if (!in.Valid())
        return TRUE;
    // Read first, so that overlapping copies within one surface come out right.
    std::vector<std::pair<COLORREF, BYTE>> block(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    // With a width or height of zero or less the block is empty and neither loop touches it.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            // The source's offset applies, but its clip does not; the clip tested further down is
            // the destination's.
            int sx = sourceX + column + in.offset.x, sy = sourceY + row + in.offset.y;
            block[static_cast<size_t>(row) * width + column] = {in.pixels->Get(sx, sy), in.pixels->Alpha(sx, sy)};
        }
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            int dx = x + column + to.offset.x, dy = y + row + to.offset.y;
            if (!Contains(to.clip, dx, dy))
                continue;
            auto [color, alpha] = block[static_cast<size_t>(row) * width + column];
            // A plain copy carries the source's alpha along; a combined colour is written as
            // opaque.
            to.pixels->Put(dx, dy, Combine(color, to.pixels->Get(dx, dy), rop), rop == SRCCOPY ? alpha : 255);
        }
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto object = std::make_shared<GdiObject>();
    object->kind = ObjectKind::Brush;
    // Keeps just the three colour bytes.
    object->color = color & 0xFFFFFF;
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    return static_cast<HBRUSH>(state.Add(object));
}

HBRUSH GetSysColorBrush(int index)
{
    // System colour brushes are stock objects, made once per colour.
    static HBRUSH brushes[31]{};
    // The limit is the size of the array and matches the 31 system colours BrushColor accepts.
    if (index < 0 || index >= 31)
        return nullptr;
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    // The lock taken above also guards the array, so two threads cannot both make the same brush.
    if (!brushes[index]) {
        auto object = std::make_shared<GdiObject>();
        object->kind = ObjectKind::Brush;
        object->color = GetSysColor(index);
        // Marked as stock so that DeleteObject refuses it; the handle kept in the array would
        // otherwise go stale for later callers.
        object->stock = true;
        brushes[index] = static_cast<HBRUSH>(state.Add(object));
    }
    return brushes[index];
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto object = std::make_shared<GdiObject>();
    object->kind = ObjectKind::Pen;
    object->penStyle = style;
    // Width 0 asks GDI for the thinnest line, one pixel, so it is stored as 1.
    object->penWidth = std::max(width, 1);
    object->color = color & 0xFFFFFF;
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    return static_cast<HPEN>(state.Add(object));
}

namespace {

// Fills the rectangle, or only its one-pixel outline, with a brush.
int PaintWithBrush(HDC dc, const RECT* rect, HBRUSH brush, bool outlineOnly)
{
    if (!rect)
        return 0;
    return WithDc(dc, 0, [&](GdiState& state, DeviceContext& c) {
        COLORREF color;
        // A hollow or unknown brush answers 0, while a DC without pixels below answers 1: there it
        // is not the call that failed.
        if (!BrushColor(state, brush, color))
            return 0;
        Canvas canvas = CanvasOf(state, c);
        if (!canvas.Valid())
            return 1;
        if (outlineOnly)
            canvas.Outline(*rect, color);
        else
            canvas.Fill(*rect, color);
        return 1;
    });
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    return PaintWithBrush(dc, rect, brush, false);
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    return PaintWithBrush(dc, rect, brush, true);
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    return WithDc(dc, FALSE, [&](GdiState& state, DeviceContext& c) {
        Canvas canvas = CanvasOf(state, c);
        if (!canvas.Valid())
            return TRUE;
        COLORREF color;
        // The fill goes first, so that the pen's outline covers its border pixels. Either may be
        // missing, and the other is still drawn.
        if (BrushColor(state, static_cast<HBRUSH>(c.brush), color))
            canvas.Fill({left, top, right, bottom}, color);
        if (PenColor(state, c, color))
            canvas.Outline({left, top, right, bottom}, color);
        return TRUE;
    });
}

namespace {

// Whether the centre of pixel (x, y) lies inside the ellipse that fills the bounding rectangle.
bool InsideEllipse(const RECT& bounds, int x, int y)
{
    double a = (bounds.right - bounds.left) / 2.0, b = (bounds.bottom - bounds.top) / 2.0;
    // Scales the pixel's centre so that the ellipse becomes a unit circle. In bounds of 4 by 4,
    // pixel (0, 0) gives 0.5625 + 0.5625 = 1.125 and lies outside; pixel (1, 0) gives 0.625 and
    // lies inside. The bounds must not be empty, or this divides by zero.
    double dx = (x + 0.5 - bounds.left - a) / a, dy = (y + 0.5 - bounds.top - b) / b;
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

// The ellipse inside the rectangle, filled with the brush; the pixels on its rim take the pen.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    // Keeps empty bounds away from the division in InsideEllipse.
    if (right - left < 1 || bottom - top < 1)
        return FALSE;
    return WithDc(dc, FALSE, [&](GdiState& state, DeviceContext& c) {
        Canvas canvas = CanvasOf(state, c);
        if (!canvas.Valid())
            return TRUE;
        RECT bounds{left, top, right, bottom};
        COLORREF fill, rim;
        // The two flags also guard the colours, which stay unset when their flag is false.
        bool filled = BrushColor(state, static_cast<HBRUSH>(c.brush), fill);
        bool outlined = PenColor(state, c, rim);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                if (!InsideEllipse(bounds, x, y))
                    continue;
                // A pixel inside is on the rim when at least one of its four direct neighbours is
                // outside. Without a pen, rim pixels take the fill like the rest.
                bool onRim = !InsideEllipse(bounds, x - 1, y) || !InsideEllipse(bounds, x + 1, y) ||
                             !InsideEllipse(bounds, x, y - 1) || !InsideEllipse(bounds, x, y + 1);
                if (onRim && outlined)
                    canvas.Plot(x, y, rim);
                else if (filled)
                    canvas.Plot(x, y, fill);
            }
        return TRUE;
    });
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
    return WithDc(dc, FALSE, [&](GdiState&, DeviceContext& c) {
        if (previous)
            *previous = c.position;
        // Kept in logical coordinates, so a later change of the viewport origin also moves where
        // the next line starts.
        c.position = {x, y};
        return TRUE;
    });
}

BOOL LineTo(HDC dc, int x, int y)
{
    return WithDc(dc, FALSE, [&](GdiState& state, DeviceContext& c) {
        COLORREF color;
        Canvas canvas = CanvasOf(state, c);
        if (canvas.Valid() && PenColor(state, c, color))
            DrawLine(canvas, c.position, {x, y}, color);
        // The position moves on even when no pen or no pixels let the line be drawn, so a chain of
        // calls keeps its shape.
        c.position = {x, y};
        return TRUE;
    });
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    POINT previous;
    // LineTo draws from the DC's position, so the position is borrowed for the chain and put back
    // at the end. Each segment leaves out its end point and the next one starts there, so the
    // joints are drawn but the last point is not.
    MoveToEx(dc, points[0].x, points[0].y, &previous);
    for (int i = 1; i < count; ++i)
        LineTo(dc, points[i].x, points[i].y);
    return MoveToEx(dc, previous.x, previous.y, nullptr);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    return WithDc(dc, COLORREF{0xFFFFFFFF}, [&](GdiState& state, DeviceContext& c) {
        Canvas canvas = CanvasOf(state, c);
        if (canvas.Valid())
            canvas.Plot(x, y, color);
        return color;
    });
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    return WithDc(dc, COLORREF{0xFFFFFFFF}, [&](GdiState& state, DeviceContext& c) {
        Canvas canvas = CanvasOf(state, c);
        // A pixel outside the clip cannot be read and gives CLR_INVALID, as an unknown DC does.
        if (!canvas.Valid() || !Contains(canvas.clip, x + canvas.offset.x, y + canvas.offset.y))
            return COLORREF{0xFFFFFFFF};
        return canvas.pixels->Get(x + canvas.offset.x, y + canvas.offset.y);
    });
}

BOOL InvertRect(HDC dc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    return WithDc(dc, FALSE, [&](GdiState& state, DeviceContext& c) {
        Canvas canvas = CanvasOf(state, c);
        if (!canvas.Valid())
            return TRUE;
        RECT device = *rect;
        OffsetRect(&device, canvas.offset.x, canvas.offset.y);
        // The mask keeps the inverted value a 24-bit colour. Inverting the same area twice brings
        // the old colours back: white turns to 0 and then to 0xFFFFFF again.
        for (const RECT& part : Intersect(canvas.clip, device))
            for (int y = part.top; y < part.bottom; ++y)
                for (int x = part.left; x < part.right; ++x)
                    canvas.pixels->Put(x, y, ~canvas.pixels->Get(x, y) & 0xFFFFFF);
        return TRUE;
    });
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT)
{
    if (!rect)
        return FALSE;
    // The flat look: one line of shadow (sunken) or highlight-and-shadow (raised) around the rectangle.
    bool sunken = (edge & (BDR_SUNKENOUTER | BDR_SUNKENINNER)) != 0;
    HBRUSH light = GetSysColorBrush(sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    HBRUSH dark = GetSysColorBrush(sunken ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    RECT r = *rect;
    RECT top{r.left, r.top, r.right, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom};
    RECT bottom{r.left, r.bottom - 1, r.right, r.bottom}, right{r.right - 1, r.top, r.right, r.bottom};
    // The order decides the corners: the later dark lines overwrite the light ones at the top
    // right and the bottom left.
    FillRect(dc, &top, light);
    FillRect(dc, &left, light);
    FillRect(dc, &bottom, dark);
    FillRect(dc, &right, dark);
    // Hands the caller the area inside the edge: (0, 0, 100, 20) becomes (1, 1, 99, 19).
    InflateRect(rect, -1, -1);
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    // Draws a solid frame in the highlight colour instead of inverting pixels, so a second call
    // does not take the frame away.
    return rect ? FrameRect(dc, rect, GetSysColorBrush(COLOR_HIGHLIGHT)) : FALSE;
}
