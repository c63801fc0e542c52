/*
 * Shows a set of images in one window, one at a time, and blocks until that window is closed. The
 * images become GDI bitmaps in a list at namespace scope, where the window procedure, a plain
 * callback, finds them together with the current index. A click or key press advances the index
 * and requests a repaint, which copies the chosen bitmap. The bitmaps have to live until the
 * message loop ends; then they are deleted and the list is emptied for the next call.
 */
#include "FrameWindow.h"

#include "Platform/Gdi.h"
#include "Platform/User.h"

#include <cstdlib>
#include <vector>

namespace SampleView {

namespace {

constexpr const char* kFrameWindowClass = "SampleViewFrame";

// The bitmaps that the window's procedure paints and the one it shows; one window at a time.
std::vector<HBITMAP> g_frameBitmaps;
// Used as an index without a check, so the list must not be empty while a window exists;
// ShowFramesUntilClosed sees to that before creating one.
size_t g_shownFrame = 0;

LRESULT FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, g_frameBitmaps[g_shownFrame]);
        RECT client;
        GetClientRect(window, &client);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        // A bitmap still selected into a device context cannot be deleted, so the previous object
        // goes back first.
        SelectObject(memory, previous);
        DeleteDC(memory);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN:
        // Wraps at the end: three frames give 0, 1, 2, 0.
        g_shownFrame = (g_shownFrame + 1) % g_frameBitmaps.size();
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_DESTROY:
        // Makes GetMessageA return 0, which ends the loop in ShowFramesUntilClosed.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The picture's rows as the bitmap holds them: blue, green, red, alpha.
std::vector<BYTE> BitmapBytes(const Tessarin::Tools::Image2DRgba& image)
{
    std::vector<BYTE> bytes(size_t(image.GetWidth()) * image.GetHeight() * 4);
    size_t i = 0;
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            const Tessarin::Tools::Image2DRgba::Pixel& p = image[y][x];
            bytes[i++] = p.blue;
            bytes[i++] = p.green;
            bytes[i++] = p.red;
            // The image's own alpha is ignored; every pixel is stored opaque.
            bytes[i++] = 255;
        }
    }
    return bytes;
}

}  // namespace

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* headless = std::getenv("LUMIVANE_HEADLESS");
    // Any non-empty LUMIVANE_HEADLESS counts, even "0".
    return display != nullptr && *display != '\0' && (headless == nullptr || *headless == '\0');
}

void ShowFramesUntilClosed(const std::vector<const Tessarin::Tools::Image2DRgba*>& images, const std::string& title)
{
    // Registered once per process, as a second registration of the same class name would fail.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = FrameProcedure;
        windowClass.lpszClassName = kFrameWindowClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    if (!registered || images.empty())
        return;
    for (const Tessarin::Tools::Image2DRgba* image : images) {
        const std::vector<BYTE> bytes = BitmapBytes(*image);
        if (HBITMAP bitmap = CreateBitmap(image->GetWidth(), image->GetHeight(), 1, 32, bytes.data()))
            g_frameBitmaps.push_back(bitmap);
    }
    g_shownFrame = 0;
    // If any bitmap could not be made, no window opens, but the cleanup below still runs.
    if (g_frameBitmaps.size() == images.size()) {
        RECT frame{0, 0, images.front()->GetWidth(), images.front()->GetHeight()};
        const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        // Grows the rectangle by the frame, so left and top can turn negative: with borders of 8,
        // a width of 400 becomes -8 to 408, hence 416.
        AdjustWindowRectEx(&frame, style, FALSE, 0);
        HWND window = CreateWindowExA(0, kFrameWindowClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr,
                                      nullptr);
        if (window != nullptr) {
            MSG message;
            while (GetMessageA(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
    }
    for (HBITMAP bitmap : g_frameBitmaps)
        DeleteObject(bitmap);
    g_frameBitmaps.clear();
}

}  // namespace SampleView
