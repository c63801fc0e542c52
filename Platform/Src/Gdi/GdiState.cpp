/*
 * Keeps GDI objects, device contexts and window surfaces in maps, and works out which pixels a DC
 * may draw on. Objects and DCs are reached through handles numbered from one shared counter, while
 * surfaces are keyed by root window. PrepareWindowDc reads the window tree under the window
 * manager's lock and fills in a DC's root, origin and clip list, using the rectangle list
 * functions. TargetOf then turns that DC into the pixel buffer it draws on, either the selected
 * bitmap's or the root window's surface.
 */
#include "GdiState.h"

#include "../Core/WindowManager.h"

#include <algorithm>

namespace Platform::Detail {

// Cuts each rectangle into at most four pieces around the hole: full-width bands above and below,
// then left and right pieces only as tall as the overlap. The pieces therefore never cover a pixel
// twice. {0,0,10,10} less {2,3,5,7} gives {0,0,10,3}, {0,7,10,10}, {0,3,2,7} and {5,3,10,7}.
RectList Subtract(const RectList& from, const RECT& hole)
{
    RectList result;
    for (const RECT& r : from) {
        RECT overlap;
        if (!IntersectRect(&overlap, &r, &hole)) {
            result.push_back(r);
            continue;
        }
        if (overlap.top > r.top)
            result.push_back({r.left, r.top, r.right, overlap.top});
        if (overlap.bottom < r.bottom)
            result.push_back({r.left, overlap.bottom, r.right, r.bottom});
        if (overlap.left > r.left)
            result.push_back({r.left, overlap.top, overlap.left, overlap.bottom});
        if (overlap.right < r.right)
            result.push_back({overlap.right, overlap.top, r.right, overlap.bottom});
    }
    return result;
}

RectList Intersect(const RectList& list, const RECT& rect)
{
    RectList result;
    for (const RECT& r : list) {
        RECT overlap;
        if (IntersectRect(&overlap, &r, &rect))
            result.push_back(overlap);
    }
    return result;
}

// PtInRect takes in the left and top edges but not the right and bottom ones, so a point on the
// seam between two pieces belongs to one of them only.
bool Contains(const RectList& list, int x, int y)
{
    POINT point{x, y};
    return std::any_of(list.begin(), list.end(), [&](const RECT& r) { return PtInRect(&r, point) != 0; });
}

RECT Bounds(const RectList& list)
{
    // UnionRect ignores empty rectangles, so this zero start does not pull the bounds towards (0,
    // 0). An empty list gives back the zero rectangle.
    RECT bounds{};
    for (const RECT& r : list)
        UnionRect(&bounds, &bounds, &r);
    return bounds;
}

// Discards the old pixels; a caller that wants to keep them copies them over, as SurfaceOf does.
// Negative sizes become zero, and the range checks in Get and Put then turn every access away.
void PixelBuffer::Resize(int newWidth, int newHeight)
{
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    bits.assign(static_cast<size_t>(Stride()) * static_cast<size_t>(height), 0);
}

COLORREF PixelBuffer::Get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    if (bitsPerPixel == 1) {
        // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1 under mask 0x20.
        bool set = bits[static_cast<size_t>(y) * Stride() + x / 8] & (0x80 >> (x % 8));
        return set ? RGB(255, 255, 255) : RGB(0, 0, 0);
    }
    const BYTE* p = &bits[static_cast<size_t>(y) * Stride() + static_cast<size_t>(x) * 4];
    return RGB(p[2], p[1], p[0]);
}

BYTE PixelBuffer::Alpha(int x, int y) const
{
    // Pixels without stored alpha count as opaque, and so do those outside the buffer, though Get
    // reports black there.
    if (bitsPerPixel == 1 || x < 0 || y < 0 || x >= width || y >= height)
        return 255;
    return bits[static_cast<size_t>(y) * Stride() + static_cast<size_t>(x) * 4 + 3];
}

void PixelBuffer::Put(int x, int y, COLORREF color, BYTE alpha)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    if (bitsPerPixel == 1) {
        BYTE& byte = bits[static_cast<size_t>(y) * Stride() + x / 8];
        // The weights add up to 10, so the threshold is scaled by 10 as well. Pure green gives
        // 1530 and sets the bit; pure red gives 765 and clears it.
        int luminance = GetRValue(color) * 3 + GetGValue(color) * 6 + GetBValue(color);
        if (luminance >= 128 * 10)
            byte |= static_cast<BYTE>(0x80 >> (x % 8));
        else
            byte &= static_cast<BYTE>(~(0x80 >> (x % 8)));
        return;
    }
    BYTE* p = &bits[static_cast<size_t>(y) * Stride() + static_cast<size_t>(x) * 4];
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
    p[3] = alpha;
}

GdiState& GdiState::Instance()
{
    // Never deleted, so handles still resolve while static destructors run at exit.
    static GdiState* instance = new GdiState();
    return *instance;
}

GdiState::GdiState()
{
    auto brush = [this](int index, COLORREF color, bool hollow) {
        auto object = std::make_shared<GdiObject>();
        object->kind = ObjectKind::Brush;
        object->color = color;
        object->hollow = hollow;
        object->stock = true;
        m_stock[index] = Add(object);
    };
    brush(WHITE_BRUSH, RGB(255, 255, 255), false);
    brush(LTGRAY_BRUSH, RGB(192, 192, 192), false);
    brush(GRAY_BRUSH, RGB(128, 128, 128), false);
    brush(DKGRAY_BRUSH, RGB(64, 64, 64), false);
    brush(BLACK_BRUSH, RGB(0, 0, 0), false);
    brush(NULL_BRUSH, 0, true);
    auto pen = [this](int index, COLORREF color, int style) {
        auto object = std::make_shared<GdiObject>();
        object->kind = ObjectKind::Pen;
        object->color = color;
        object->penStyle = style;
        object->stock = true;
        m_stock[index] = Add(object);
    };
    pen(WHITE_PEN, RGB(255, 255, 255), PS_SOLID);
    pen(BLACK_PEN, RGB(0, 0, 0), PS_SOLID);
    pen(NULL_PEN, 0, PS_NULL);
    for (int index : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        auto object = std::make_shared<GdiObject>();
        object->kind = ObjectKind::Font;
        // A negative height is the em size itself, so FontEngine sets these fonts at 11 pixels.
        object->font.lfHeight = -11;
        object->font.lfWeight = FW_NORMAL;
        object->stock = true;
        m_stock[index] = Add(object);
    }
    // The bitmap every new memory DC starts with: one black pixel.
    auto bitmap = std::make_shared<GdiObject>();
    bitmap->kind = ObjectKind::Bitmap;
    // Set before Resize, which allocates by the stride.
    bitmap->pixels.bitsPerPixel = 1;
    bitmap->pixels.Resize(1, 1);
    bitmap->stock = true;
    // Key -1 lies outside GDI's own stock indexes, so Stock(-1) finds this bitmap without hiding
    // another object.
    m_stock[-1] = Add(bitmap);
}

HGDIOBJ GdiState::Add(std::shared_ptr<GdiObject> object)
{
    // The counter only goes up and AddDc draws on it too, so a removed handle is not given out
    // again and no object shares its number with a DC.
    uintptr_t id = m_next++;
    m_objects[id] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(id);
}

GdiObject* GdiState::FindAny(HGDIOBJ handle) const
{
    auto found = m_objects.find(reinterpret_cast<uintptr_t>(handle));
    return found == m_objects.end() ? nullptr : found->second.get();
}

GdiObject* GdiState::Find(HGDIOBJ handle, ObjectKind kind) const
{
    GdiObject* object = FindAny(handle);
    // A handle of the wrong kind gives null, just like an unknown one.
    return object && object->kind == kind ? object : nullptr;
}

void GdiState::Remove(HGDIOBJ handle)
{
    m_objects.erase(reinterpret_cast<uintptr_t>(handle));
}

HGDIOBJ GdiState::Stock(int index)
{
    auto found = m_stock.find(index);
    return found == m_stock.end() ? nullptr : found->second;
}

HDC GdiState::AddDc(DeviceContext dc)
{
    uintptr_t id = m_next++;
    m_dcs[id] = std::move(dc);
    return reinterpret_cast<HDC>(id);
}

DeviceContext* GdiState::FindDc(HDC handle)
{
    auto found = m_dcs.find(reinterpret_cast<uintptr_t>(handle));
    return found == m_dcs.end() ? nullptr : &found->second;
}

void GdiState::RemoveDc(HDC handle)
{
    m_dcs.erase(reinterpret_cast<uintptr_t>(handle));
}

// Only looks: unlike SurfaceOf, it neither creates, resizes nor drops a surface.
PixelBuffer* GdiState::ExistingSurface(HWND root)
{
    auto found = m_surfaces.find(root);
    return found == m_surfaces.end() ? nullptr : &found->second;
}

PixelBuffer* GdiState::SurfaceOf(HWND root)
{
    RECT rect;
    if (!GetWindowRect(root, &rect)) {
        m_surfaces.erase(root);
        return nullptr;
    }
    // Surfaces of windows that are gone are dropped here, whenever a surface is asked for.
    for (auto it = m_surfaces.begin(); it != m_surfaces.end();)
        it = IsWindow(it->first) ? std::next(it) : m_surfaces.erase(it);
    for (auto it = layeredRoots.begin(); it != layeredRoots.end();)
        it = IsWindow(*it) ? std::next(it) : layeredRoots.erase(it);
    // A first request inserts an empty buffer here, which the size check below then brings to the
    // window's size.
    PixelBuffer& surface = m_surfaces[root];
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (surface.width != width || surface.height != height) {
        PixelBuffer resized;
        resized.Resize(width, height);
        // Keeps the top left part common to both sizes; the rest stays zero. Going from 100x50 to
        // 120x40 copies 40 rows of 400 bytes.
        for (int y = 0; y < std::min(height, surface.height); ++y)
            std::copy_n(&surface.bits[static_cast<size_t>(y) * surface.Stride()],
                        static_cast<size_t>(std::min(width, surface.width)) * 4,
                        &resized.bits[static_cast<size_t>(y) * resized.Stride()]);
        surface = std::move(resized);
    }
    return &surface;
}

PixelBuffer* GdiState::TargetOf(DeviceContext& dc)
{
    if (dc.kind == DcKind::Memory) {
        // Looked up by handle on each call, so a bitmap that has been removed gives null and not a
        // dangling pointer.
        GdiObject* bitmap = Find(dc.bitmap, ObjectKind::Bitmap);
        return bitmap ? &bitmap->pixels : nullptr;
    }
    if (dc.kind == DcKind::Window)
        return SurfaceOf(dc.root);
    return nullptr;
}

bool PrepareWindowDc(DeviceContext& dc, HWND window, bool client)
{
    WindowManager& manager = WindowManager::Instance();
    // Held to the end, since the records and child lists read below belong to the window manager.
    Lock lock(manager.mutex);
    const WindowRecord* record = manager.FindLocked(window);
    if (!record || record->messageOnly || window == manager.desktop)
        return false;
    dc.kind = DcKind::Window;
    dc.window = window;
    // Child windows have no surface of their own: they draw into their root's, so origin and clip
    // are made relative to the root's corner. With the root at (100, 50) and a client origin of
    // (108, 80), the DC's origin is (8, 30).
    dc.root = manager.RootLocked(window);
    const WindowRecord* root = manager.FindLocked(dc.root);
    RECT rootScreen = manager.ScreenRectLocked(*root);
    auto toSurface = [&](RECT r) {
        OffsetRect(&r, -rootScreen.left, -rootScreen.top);
        return r;
    };
    RECT own = manager.ScreenRectLocked(*record);
    POINT clientOrigin = manager.ClientOriginLocked(*record);
    RECT area = own;
    if (client) {
        RECT clientRect = manager.ClientRectLocked(*record);
        OffsetRect(&clientRect, clientOrigin.x, clientOrigin.y);
        area = clientRect;
        dc.origin = {clientOrigin.x - rootScreen.left, clientOrigin.y - rootScreen.top};
    } else {
        dc.origin = {own.left - rootScreen.left, own.top - rootScreen.top};
    }
    // Parents clip their children to their client areas.
    for (const WindowRecord* parent = manager.FindLocked(record->parent); parent;
         parent = manager.FindLocked(parent->parent)) {
        RECT parentClient = manager.ClientRectLocked(*parent);
        POINT origin = manager.ClientOriginLocked(*parent);
        OffsetRect(&parentClient, origin.x, origin.y);
        IntersectRect(&area, &area, &parentClient);
    }
    // A window that is hidden, or sits in a hidden parent, shows nothing: what it draws reaches no pixel, so a
    // frame that a GL thread finishes after the window was hidden cannot stay on the screen over its siblings.
    const bool shown = manager.IsVisibleLocked(window);
    // The area stays in screen coordinates until here, as the parents' rectangles are. With
    // nothing to show, the clip is empty but the call still succeeds.
    dc.clip = IsRectEmpty(&area) || !shown ? RectList{} : RectList{toSurface(area)};
    // Visible children are cut out so that the parent does not paint over them in the shared
    // surface. Direct children are enough, as deeper ones are clipped to these.
    for (HWND childHandle : record->children) {
        const WindowRecord* child = manager.FindLocked(childHandle);
        if (child && (child->style & WS_VISIBLE))
            dc.clip = Subtract(dc.clip, toSurface(manager.ScreenRectLocked(*child)));
    }
    return true;
}

}  // namespace Platform::Detail
