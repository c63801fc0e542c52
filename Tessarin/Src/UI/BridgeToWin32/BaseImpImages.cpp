#include "UI/BridgeToWin32/BaseImp.h"

#include "Platform/Gdi.h"
#include "Platform/User.h"
#include "Tools/Image2DRgba.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Tessarin::UI {

namespace {

using Pixel = Tools::Image2DRgba::Pixel;

// Index i of n mapped onto m places as i * m / (n - 1), clamped; a single place (n of 1) maps to 0.
int32_t MapIndex(int64_t i, int64_t m, int64_t n)
{
    if (n <= 1)
        return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(i * m / (n - 1), 0, m - 1));
}

unsigned char ToByte(float value)
{
    return static_cast<unsigned char>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

}  // namespace

void BaseImp::CaptureImage(Tools::Image2DRgba& out)
{
    HWND window = m_window.load();
    if (window == nullptr)
        return;
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = std::abs(rect.right - rect.left);
    const int height = std::abs(rect.bottom - rect.top);
    if (!out.Allocate(width, height) || width == 0 || height == 0)
        return;
    HDC windowDC = GetDC(window);
    HDC memoryDC = CreateCompatibleDC(windowDC);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDC, width, height);
    HGDIOBJ previous = SelectObject(memoryDC, bitmap);
    BitBlt(memoryDC, 0, 0, width, height, windowDC, 0, 0, SRCCOPY);
    SelectObject(memoryDC, previous);
    BITMAP description{};
    GetObjectA(bitmap, sizeof(description), &description);
    const int bytesPerPixel = description.bmBitsPixel / 8;
    if ((bytesPerPixel == 3 || bytesPerPixel == 4) && description.bmWidthBytes >= width * bytesPerPixel &&
        description.bmHeight >= height) {
        std::vector<BYTE> bits(static_cast<size_t>(description.bmWidthBytes) * description.bmHeight);
        GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
        // Pixels lie in memory as blue, green, red (and a fourth byte): each channel goes to its own place.
        for (int i = 0; i < height; ++i) {
            const BYTE* row = bits.data() + static_cast<size_t>(i) * description.bmWidthBytes;
            Pixel* target = out.GetRow(i);
            for (int j = 0; j < width; ++j) {
                const BYTE* source = row + static_cast<size_t>(j) * bytesPerPixel;
                target[j].red = source[2];
                target[j].green = source[1];
                target[j].blue = source[0];
                target[j].alpha = 255;
            }
        }
    }
    DeleteDC(memoryDC);
    ReleaseDC(window, windowDC);
    DeleteObject(bitmap);
}

bool BaseImp::ResampleImage(const Tools::Image2DRgba& source, int width, int height, Tools::Image2DRgba& destination)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    if (width == w && height == h) {
        destination = source;
        return true;
    }
    if ((width == 0 && height == 0) || w == 0 || h == 0)
        return false;
    if (!destination.Allocate(width, height))
        return false;
    if (width == 0 || height == 0)
        return true;
    struct Sum {
        float channels[4] = {0, 0, 0, 0};
        int count = 0;
    };
    std::vector<Sum> sums(static_cast<size_t>(width) * height);
    auto add = [&](int row, int column, const Pixel& pixel) {
        Sum& sum = sums[static_cast<size_t>(row) * width + column];
        sum.channels[0] += pixel.red;
        sum.channels[1] += pixel.green;
        sum.channels[2] += pixel.blue;
        sum.channels[3] += pixel.alpha;
        ++sum.count;
    };
    if (static_cast<int64_t>(w) * h < static_cast<int64_t>(width) * height) {
        for (int i = 0; i < height; ++i)
            for (int j = 0; j < width; ++j)
                add(i, j, source.GetRow(MapIndex(i, h, height))[MapIndex(j, w, width)]);
    } else {
        for (int k = 0; k < h; ++k)
            for (int l = 0; l < w; ++l)
                add(MapIndex(k, height, h), MapIndex(l, width, w), source.GetRow(k)[l]);
    }
    for (int i = 0; i < height; ++i) {
        Pixel* row = destination.GetRow(i);
        for (int j = 0; j < width; ++j) {
            const Sum& sum = sums[static_cast<size_t>(i) * width + j];
            if (sum.count == 0)
                continue;
            const float count = static_cast<float>(sum.count);
            row[j].red = ToByte(sum.channels[0] / count);
            row[j].green = ToByte(sum.channels[1] / count);
            row[j].blue = ToByte(sum.channels[2] / count);
            row[j].alpha = ToByte(sum.channels[3] / count);
        }
    }
    return true;
}

void BaseImp::SwapRedBlue(Tools::Image2DRgba& image)
{
    for (int i = 0; i < image.GetHeight(); ++i) {
        Pixel* row = image.GetRow(i);
        for (int j = 0; j < image.GetWidth(); ++j)
            std::swap(row[j].red, row[j].blue);
    }
}

void BaseImp::BlendOverButtonFace(Tools::Image2DRgba& image)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const float faceChannels[3] = {static_cast<float>(GetRValue(face)), static_cast<float>(GetGValue(face)),
                                   static_cast<float>(GetBValue(face))};
    for (int i = 0; i < image.GetHeight(); ++i) {
        Pixel* row = image.GetRow(i);
        for (int j = 0; j < image.GetWidth(); ++j) {
            Pixel& pixel = row[j];
            const float a = static_cast<float>(pixel.alpha) / 255.0f;
            pixel.red = ToByte(static_cast<float>(pixel.red) * a + faceChannels[0] * (1.0f - a));
            pixel.green = ToByte(static_cast<float>(pixel.green) * a + faceChannels[1] * (1.0f - a));
            pixel.blue = ToByte(static_cast<float>(pixel.blue) * a + faceChannels[2] * (1.0f - a));
        }
    }
}

HBITMAP BaseImp::CreateMaskBitmap(const Tools::Image2DRgba& image)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (width <= 0 || height <= 0)
        return nullptr;
    int rowBytes = (width + 7) / 8;
    rowBytes += rowBytes % 2;
    std::vector<BYTE> bits(static_cast<size_t>(rowBytes) * height, 0);
    for (int i = 0; i < height; ++i) {
        const Pixel* row = image.GetRow(i);
        for (int j = 0; j < width; ++j)
            if (row[j].alpha == 0)
                bits[static_cast<size_t>(i) * rowBytes + j / 8] |= static_cast<BYTE>(0x80 >> (j % 8));
    }
    return CreateBitmap(width, height, 1, 1, bits.data());
}

}  // namespace Tessarin::UI
