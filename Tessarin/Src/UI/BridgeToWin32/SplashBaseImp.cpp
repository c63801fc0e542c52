/*
 * Fades in a layered splash window and computes its shape. OnTimer raises the atomic opacity and
 * posts a frame message unless one is pending; ShowFrame, on the window's thread, copies the image
 * into a working bitmap, lets the children print over it and passes the result to the system.
 * CreateRegionFromBitmap works apart from the timer and turns the pixels that differ from a key
 * colour into a region. Frames appear only once a derived class has supplied the image, its
 * bitmap, the memory DC and the layered bitmap.
 */
#include "UI/BridgeToWin32/SplashBaseImp.h"

#include "App/IWindow.h"
#include "Workflow/IWorkflow.h"
#include "UI/ISplash.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Tessarin::UI {

namespace {

constexpr size_t kRegionHeaderSize = sizeof(RGNDATAHEADER);
constexpr size_t kRegionGrowth = 40;

// The rectangles of a region being collected, in the buffer ExtCreateRegion reads.
class RegionBuffer {
public:
    explicit RegionBuffer(size_t capacity) { m_rects.reserve(std::max<size_t>(capacity, 1)); }

    // The right edge is exclusive and the height is one row: Add(3, 5, 9) stores 3, 5, 9, 6 and
    // covers six pixels.
    void Add(int left, int top, int right)
    {
        if (m_rects.size() == m_rects.capacity())
            m_rects.reserve(m_rects.size() + kRegionGrowth);
        m_rects.push_back(RECT{left, top, right, top + 1});
    }

    HRGN Create() const
    {
        // ExtCreateRegion expects the header and the rectangles in one contiguous block, so both
        // are copied into a byte buffer.
        std::vector<char> data(kRegionHeaderSize + m_rects.size() * sizeof(RECT));
        RGNDATAHEADER header{};
        header.dwSize = sizeof(RGNDATAHEADER);
        header.iType = RDH_RECTANGLES;
        header.nCount = static_cast<DWORD>(m_rects.size());
        header.nRgnSize = static_cast<DWORD>(m_rects.size() * sizeof(RECT));
        header.rcBound = RECT{0, 0, 0, 0};
        for (const RECT& rect : m_rects) {
            header.rcBound.left = std::min(header.rcBound.left, rect.left);
            header.rcBound.top = std::min(header.rcBound.top, rect.top);
            header.rcBound.right = std::max(header.rcBound.right, rect.right);
            header.rcBound.bottom = std::max(header.rcBound.bottom, rect.bottom);
        }
        std::memcpy(data.data(), &header, sizeof header);
        if (!m_rects.empty())
            std::memcpy(data.data() + kRegionHeaderSize, m_rects.data(), m_rects.size() * sizeof(RECT));
        return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
    }

private:
    std::vector<RECT> m_rects;
};

}  // namespace

SplashBaseImp::SplashBaseImp() : Tools::Timer(0) {}

SplashBaseImp::~SplashBaseImp()
{
    // A tick reads the image and its bitmap handle, so the timer is stopped before they are
    // released.
    Stop();
    ReleaseResources();
}

UINT SplashBaseImp::FrameMessage()
{
    // The system gives the same number for the same name throughout a session, so one registration
    // serves every splash window.
    static const UINT message = RegisterWindowMessageA("WM_TESSARIN_SPLASH_FRAME");
    return message;
}

void SplashBaseImp::ReleaseResources()
{
    // The DC goes before the bitmaps, because a bitmap still selected into a DC cannot be deleted.
    if (m_memoryDC != nullptr)
        DeleteDC(m_memoryDC);
    if (m_layeredBitmap != nullptr)
        DeleteObject(m_layeredBitmap);
    if (m_imageBitmap != nullptr)
        DeleteObject(m_imageBitmap);
    if (m_backgroundBrush != nullptr)
        DeleteObject(m_backgroundBrush);
    // Cleared handles make a further call harmless; Create and the destructor both come through
    // here.
    m_memoryDC = nullptr;
    m_layeredBitmap = nullptr;
    m_imageBitmap = nullptr;
    m_backgroundBrush = nullptr;
    if (m_hiddenOwner != nullptr) {
        DestroyWindowHandle(m_hiddenOwner);
        m_hiddenOwner = nullptr;
    }
}

void SplashBaseImp::OnTimer()
{
    // Steps of 3 take the opacity from 0 to 255 in 85 ticks, nominally 0.85 seconds at 10 ms each.
    // The clamp then holds it at 255, while the ticks go on asking for frames.
    int opacity = m_opacity.load();
    m_opacity = std::clamp(opacity + kFadeStep, 0, 255);
    if (m_image.GetWidth() == 0 || m_image.GetHeight() == 0 || m_imageBitmap == nullptr)
        return;
    // The frame's window and GDI work waits for the window's thread; nothing here waits for that thread, so
    // stopping the timer there never waits for a tick that waits for it.
    HWND window = GetWindowHandle();
    // The exchange tests and sets the flag in one step. If the post fails the flag is taken back,
    // or no later tick would ask again.
    if (window != nullptr && !m_framePending.exchange(true))
        if (!PostMessageA(window, FrameMessage(), 0, 0))
            m_framePending = false;
}

void SplashBaseImp::ShowFrame()
{
    // Cleared before the work and before the early returns, so that a tick arriving meanwhile can
    // ask for the next frame.
    m_framePending = false;
    HWND window = GetWindowHandle();
    if (window == nullptr || m_image.GetWidth() == 0 || m_image.GetHeight() == 0 || m_imageBitmap == nullptr)
        return;
    const int opacity = m_opacity.load();
    if (Workflow::IWorkflow* workflow = GetWorkflow())
        workflow->Select(SelectionSet_Splash::Opacity(), opacity, true).IsTrue();
    HDC windowDC = GetDC(window);
    if (m_memoryDC == nullptr || m_layeredBitmap == nullptr) {
        ReleaseDC(window, windowDC);
        return;
    }
    const int width = m_image.GetWidth();
    const int height = m_image.GetHeight();
    // Four bytes per pixel: 400 by 300 gives 480000. The product is formed in 64 bits before it is
    // narrowed.
    const LONG bytes = static_cast<LONG>(static_cast<int64_t>(width) * height * 4);
    if (m_framePixels.GetWidth() != width || m_framePixels.GetHeight() != height)
        m_framePixels.Allocate(width, height);
    if (m_framePixels.GetData() == nullptr) {
        ReleaseDC(window, windowDC);
        return;
    }
    // Each frame starts from the untouched image, because the layered bitmap still holds the
    // children and the alpha values of the last one.
    GetBitmapBits(m_imageBitmap, bytes, m_framePixels.GetData());
    SetBitmapBits(m_layeredBitmap, static_cast<DWORD>(bytes), m_framePixels.GetData());

    // The children print themselves over the image.
    std::vector<RECT> childRects;
    HGDIOBJ previous = SelectObject(m_memoryDC, m_layeredBitmap);
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindow(child))
            continue;
        RECT rect{};
        GetWindowRect(child, &rect);
        // From screen to client coordinates; the count of 2 treats the rectangle as its two corner
        // points.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        childRects.push_back(rect);
        POINT origin{};
        // A child prints from its own origin 0, 0. Moving the viewport puts that output where the
        // child sits in the window, and the old origin is restored before the next child.
        SetViewportOrgEx(m_memoryDC, rect.left, rect.top, &origin);
        SendMessageA(child, WM_PRINT, reinterpret_cast<WPARAM>(m_memoryDC),
                     PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN | PRF_OWNED);
        SetViewportOrgEx(m_memoryDC, origin.x, origin.y, nullptr);
    }
    SelectObject(m_memoryDC, previous);

    // What the children cover is opaque, whatever the image's alpha there.
    BITMAP layered{};
    if (GetObjectA(m_layeredBitmap, sizeof layered, &layered) != 0 && layered.bmBitsPixel == 32) {
        // The row length comes from the bytes per row, so that the pixel buffer matches the
        // bitmap's layout exactly.
        const int rowWidth = layered.bmWidthBytes / 4;
        if (m_alphaPixels.GetWidth() != rowWidth || m_alphaPixels.GetHeight() != layered.bmHeight)
            m_alphaPixels.Allocate(rowWidth, layered.bmHeight);
        if (m_alphaPixels.GetData() != nullptr) {
            const LONG size = static_cast<LONG>(static_cast<int64_t>(rowWidth) * layered.bmHeight * 4);
            GetBitmapBits(m_layeredBitmap, size, m_alphaPixels.GetData());
            // Clipped to the bitmap: a child reaching from x = -10 to 50 marks only columns 0 to
            // 49.
            for (const RECT& rect : childRects)
                for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, layered.bmHeight); ++y)
                    for (int x = std::max<int>(rect.left, 0); x < std::min<int>(rect.right, rowWidth); ++x)
                        m_alphaPixels[y][x].alpha = 255;
            SetBitmapBits(m_layeredBitmap, static_cast<DWORD>(size), m_alphaPixels.GetData());
        }
    }

    previous = SelectObject(m_memoryDC, m_layeredBitmap);
    // The window's present position is passed back as the destination, so a frame never moves the
    // window.
    RECT place{};
    GetWindowRect(window, &place);
    POINT destination{place.left, place.top};
    SIZE size{width, height};
    POINT source{0, 0};
    // The constant opacity is multiplied with each pixel's alpha, so at 128 even an opaque pixel
    // shows at about half strength.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity), AC_SRC_ALPHA};
    // A failure ends the frame quietly; the next tick tries again.
    UpdateLayeredWindow(window, windowDC, &destination, &size, m_memoryDC, &source, kKeyColor, &blend, ULW_ALPHA);
    SelectObject(m_memoryDC, previous);
    ReleaseDC(window, windowDC);
}

HRGN SplashBaseImp::CreateRegionFromBitmap(HBITMAP bitmap, COLORREF key)
{
    BITMAP description{};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof description, &description) == 0)
        return nullptr;
    HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a bit count of 0 this call only fills in the header, which then describes
    // the format for the second call.
    GetDIBits(display, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS);
    const int depth = info.bmiHeader.biBitCount;
    const int width = info.bmiHeader.biWidth;
    const int height = info.bmiHeader.biHeight;
    if ((depth != 24 && depth != 32) || width <= 0 || height <= 0) {
        DeleteDC(display);
        return nullptr;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes and take (120 + 31) / 32 * 4 =
    // 16.
    const size_t stride = ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
    std::vector<BYTE> bits;
    try {
        bits.resize(stride * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        DeleteDC(display);
        return nullptr;
    }
    const int lines = GetDIBits(display, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS);
    DeleteDC(display);
    if (lines != height)
        return nullptr;
    // The key as the pixels hold it: blue, green, red from the low byte up, alpha 0.
    const uint32_t pixelKey = (static_cast<uint32_t>(GetRValue(key)) << 16) |
                              (static_cast<uint32_t>(GetGValue(key)) << 8) | GetBValue(key);
    // One rectangle per row is the first estimate; rows with several runs make the buffer grow.
    RegionBuffer region(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // The rows are stored from the bottom up.
        const BYTE* row = bits.data() + static_cast<size_t>(height - 1 - y) * stride;
        int runStart = -1;
        // The loop runs one step past the last column. That step counts as outside and closes a
        // run touching the right edge: with width 6 and columns 2 to 5 inside, x = 6 adds 2 to 6.
        for (int x = 0; x <= width; ++x) {
            bool inside = false;
            if (x < width) {
                const BYTE* p = row + static_cast<size_t>(x) * (depth / 8);
                uint32_t value = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
                // At 32 bits alpha takes part in the comparison, so a pixel of the key colour is
                // left out only when its alpha is 0.
                if (depth == 32)
                    value |= static_cast<uint32_t>(p[3]) << 24;
                inside = value != pixelKey;
            }
            if (inside && runStart < 0)
                runStart = x;
            if (!inside && runStart >= 0) {
                region.Add(runStart, y, x);
                runStart = -1;
            }
        }
    }
    return region.Create();
}

}  // namespace Tessarin::UI
