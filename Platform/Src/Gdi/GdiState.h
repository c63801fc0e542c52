#pragma once

#include "Platform/Gdi.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace Platform::Detail {

// A rectangle list: the pixels of a region or a clip, as non-overlapping rectangles.
using RectList = std::vector<RECT>;

RectList Subtract(const RectList& from, const RECT& hole);
RectList Intersect(const RectList& list, const RECT& rect);
bool Contains(const RectList& list, int x, int y);
RECT Bounds(const RectList& list);

// Pixels: 32 bits (blue, green, red, alpha in memory) or 1 bit (rows padded to 16 bits, set bits white).
struct PixelBuffer {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    std::vector<BYTE> bits;
    int Stride() const { return bitsPerPixel == 1 ? ((width + 15) / 16) * 2 : width * 4; }
    void Resize(int newWidth, int newHeight);
    COLORREF Get(int x, int y) const;
    BYTE Alpha(int x, int y) const;
    void Put(int x, int y, COLORREF color, BYTE alpha = 255);
};

enum class ObjectKind { Bitmap, Brush, Pen, Font, Region };

struct GdiObject {
    ObjectKind kind;
    bool stock = false;
    int selectedCount = 0;
    // Bitmap
    PixelBuffer pixels;
    // Brush and pen
    bool hollow = false;
    COLORREF color = 0;
    int penWidth = 1;
    int penStyle = PS_SOLID;
    // Font
    LOGFONTA font{};
    // Region
    RectList rects;
};

enum class DcKind { Screen, Window, Memory, Information };

struct DeviceContext {
    DcKind kind = DcKind::Screen;
    HWND window = nullptr;  // window DCs
    HWND root = nullptr;    // the top-level window whose surface they draw into
    POINT origin{};         // where the DC's (0, 0) lies in the surface
    RectList clip;          // in surface coordinates
    HGDIOBJ bitmap = nullptr;  // memory DCs
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT viewport{};
    POINT position{};
    std::vector<DeviceContext> saved;  // SaveDC states, newest last
};

// All GDI state of the process, under one lock. Lock order: this lock may be held while calling the window
// functions (which take the window manager's lock), never the other way round.
class GdiState {
public:
    static GdiState& Instance();

    std::mutex mutex;

    HGDIOBJ Add(std::shared_ptr<GdiObject> object);
    GdiObject* Find(HGDIOBJ handle, ObjectKind kind) const;
    GdiObject* FindAny(HGDIOBJ handle) const;
    void Remove(HGDIOBJ handle);
    HGDIOBJ Stock(int index);

    HDC AddDc(DeviceContext dc);
    DeviceContext* FindDc(HDC handle);
    void RemoveDc(HDC handle);

    // The surface of a top-level window, sized to the window (made or resized on use).
    PixelBuffer* SurfaceOf(HWND root);
    PixelBuffer* ExistingSurface(HWND root);
    // The pixels a DC draws into, or null (screen and information DCs draw nowhere).
    PixelBuffer* TargetOf(DeviceContext& dc);

    // Top-level windows whose pixels come from UpdateLayeredWindow: painting does not reach their surfaces.
    std::set<HWND> layeredRoots;

private:
    GdiState();
    std::map<uintptr_t, std::shared_ptr<GdiObject>> m_objects;
    std::map<uintptr_t, DeviceContext> m_dcs;
    std::map<HWND, PixelBuffer> m_surfaces;
    std::map<int, HGDIOBJ> m_stock;
    uintptr_t m_next = 0x1000;
};

using GdiLock = std::unique_lock<std::mutex>;

// Sets up a window DC: origin, and the clip that keeps it inside its window's client area (or whole window) and
// its parents and leaves its children out.
bool PrepareWindowDc(DeviceContext& dc, HWND window, bool client);

}  // namespace Platform::Detail

// A DC on a window's client area (client) or whole rectangle; the screen DC for a null window.
HDC GetWindowDCInternal(HWND window, bool client);

namespace Platform::Detail {

}  // namespace Platform::Detail
