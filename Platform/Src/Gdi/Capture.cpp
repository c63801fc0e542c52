/*
 * Copies a window's pixels into an RGBA image and writes such images as PNG files. CaptureWindow
 * first brings the window up to date, then reads the root window's surface under the GDI lock.
 * Image rows run from the top down, four bytes per pixel without padding, and both the accessors
 * and WritePng count on that.
 */
#include "Platform/Testing.h"

#include "GdiState.h"

#include "../Core/WindowManager.h"

#include <png.h>

#include <cstdio>
#include <memory>

using namespace Platform::Detail;

namespace Platform::Testing {

COLORREF Image::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const BYTE* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return RGB(p[0], p[1], p[2]);
}

BYTE Image::AlphaAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3];
}

Image CaptureWindow(HWND window)
{
    Image image;
    HWND root = GetAncestor(window, GA_ROOT);
    RECT rect, rootRect;
    if (!root || !GetWindowRect(window, &rect) || !GetWindowRect(root, &rootRect))
        return image;
    // Pending painting is done before the lock is taken and the pixels are read; otherwise the
    // image could show stale content.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    bool layered = (GetWindowLongA(root, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    auto shape = WindowShape(window);
    image.width = rect.right - rect.left;
    image.height = rect.bottom - rect.top;
    // Starts as transparent black, which is also what the caller gets when the root has no
    // surface.
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    GdiState& state = GdiState::Instance();
    GdiLock lock(state.mutex);
    PixelBuffer* surface = state.SurfaceOf(root);
    if (!surface)
        return image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The surface belongs to the root, so a child at (30, 40) within it is read from there
            // on.
            int sx = rect.left - rootRect.left + x, sy = rect.top - rootRect.top + y;
            BYTE* out = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            COLORREF color = surface->Get(sx, sy);
            out[0] = GetRValue(color);
            out[1] = GetGValue(color);
            out[2] = GetBValue(color);
            bool inside = !shape || shape(x, y);
            // Surface alpha counts only for layered windows; others are opaque inside their shape.
            out[3] = inside ? (layered ? surface->Alpha(sx, sy) : 255) : 0;
        }
    return image;
}

bool WritePng(const Image& image, const std::string& path)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    // The pointer closes the file on every way out.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so this must be set before the first call that
    // writes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, &image.rgba[static_cast<size_t>(y) * image.width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace Platform::Testing
