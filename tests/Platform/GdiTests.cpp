/*
 * Exercises the drawing layer by drawing and then reading pixels back. Memory bitmaps are checked
 * through GetPixel and the raw byte calls; windows are checked through captures, hit tests and the
 * top-level surface that child windows share. Text tests clear a white bitmap, draw on it and
 * search for columns or rows with ink, so they depend on measured widths and not on fixed
 * pictures. Handles are released in an order that matters: a bitmap or font still selected into a
 * device context goes after that context.
 */
#include "Platform/Gdi.h"
#include "Platform/Testing.h"

#include "../../Platform/Src/Gdi/Surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using Platform::Testing::CaptureWindow;

namespace {

constexpr COLORREF Red = RGB(255, 0, 0);

// Rows of a 32-bit memory bitmap that hold any pixel of the colour.
int InkRows(HDC dc, int width, int height, COLORREF background)
{
    // A row counts once, at its first pixel that differs from the background. Blank rows inside a
    // shape are left out, so the result is a height only for shapes with ink in every row, such as
    // the capital H measured below.
    int rows = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(dc, x, y) != background) {
                ++rows;
                break;
            }
    return rows;
}

LRESULT RedPainter(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming back.
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH red = CreateSolidBrush(Red);
    FillRect(dc, &client, red);
    // The brush was only passed to FillRect and never selected, so it can go at once.
    DeleteObject(red);
    EndPaint(window, &paint);
    return 0;
}

}  // namespace

TEST(PlatformGdi, MemoryBitmapsHoldBlueGreenRedAlphaBytes)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 2);
    // Kept so that the bitmap can be taken out of the context again before it is deleted.
    HGDIOBJ previous = SelectObject(dc, bitmap);
    ASSERT_NE(previous, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    // Right and bottom are exclusive: columns 1 and 2 are filled in both rows, while columns 0 and
    // 3 keep their initial black.
    RECT rect{1, 0, 3, 2};
    FillRect(dc, &rect, brush);
    BITMAP info;
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmWidthBytes, 16);
    std::vector<BYTE> bits(32);
    EXPECT_EQ(GetBitmapBits(bitmap, 32, bits.data()), 32);
    // Byte 4 starts the second pixel of the top row, the first one painted. Its blue is 30 and its
    // red, two bytes on, is 10; byte 0 belongs to the unpainted first pixel.
    EXPECT_EQ(bits[4], 30);  // blue first
    EXPECT_EQ(bits[6], 10);
    EXPECT_EQ(bits[0], 0);
    EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap stays";

    // Copy into a second bitmap and read it back bottom-up as a device-independent bitmap.
    HDC other = CreateCompatibleDC(dc);
    HBITMAP copy = CreateBitmap(4, 2, 1, 32, nullptr);
    SelectObject(other, copy);
    EXPECT_TRUE(BitBlt(other, 0, 0, 4, 2, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(other, 2, 1), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(other, 3, 1), RGB(0, 0, 0));
    // A mark in the top-left corner alone, so that the row order of the bottom-up copy can be told
    // below.
    SetPixel(other, 0, 0, RGB(1, 2, 3));
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a zero bit count, GetDIBits only fills in the header. The second call
    // relies on the size and format it leaves there.
    ASSERT_EQ(GetDIBits(other, copy, 0, 0, nullptr, &header, DIB_RGB_COLORS), 2);
    EXPECT_EQ(header.bmiHeader.biBitCount, 32);
    std::vector<BYTE> dib(header.bmiHeader.biSizeImage);
    EXPECT_EQ(GetDIBits(other, copy, 0, 2, dib.data(), &header, DIB_RGB_COLORS), 2);
    // A row takes 4 * 4 = 16 bytes, so offset 16 is the second stored row. It holds the marked
    // pixel, with blue 3 first and red 1 two bytes later.
    EXPECT_EQ(dib[16 + 0], 3) << "the top row is stored last";
    EXPECT_EQ(dib[16 + 2], 1);

    // Putting the old bitmap back is what lets the next delete succeed where the one above was
    // refused.
    SelectObject(dc, previous);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteObject(brush);
    DeleteDC(other);
    DeleteDC(dc);
    // This bitmap was never taken out of its context, so it is deleted only after that context is
    // gone.
    DeleteObject(copy);
    EXPECT_EQ(GetObjectA(bitmap, sizeof info, &info), 0) << "a deleted handle answers nothing";
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 96);
}

TEST(PlatformGdi, NinePointTextHasTheHeightOfItsCharacterSize)
{
    // 9 points at 96 dpi: character height 12 pixels, as the window font code asks for with -12.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_ROMAN, "MS Shell Dlg 2");
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 60, 30);
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    RECT all{0, 0, 60, 30};
    // A new bitmap starts black, and the ink count below takes white as its background.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "H", 1, &extent));
    // The cell height is the 12 pixels of character height plus the internal leading, hence a
    // range above 12.
    EXPECT_GE(extent.cy, 13);
    EXPECT_LE(extent.cy, 15);
    TEXTMETRICA metrics;
    ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
    // A negative height given to CreateFontA asks for the character height without the leading;
    // this difference is exactly that height.
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 12);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 2, 2, "H", 1);
    // Three quarters of 12 is 9 rows; the limits allow one row either way.
    int capital = InkRows(dc, 60, 30, RGB(255, 255, 255));
    EXPECT_GE(capital, 8) << "a capital letter is about three quarters of the character height";
    EXPECT_LE(capital, 10);
    SIZE wide;
    GetTextExtentPoint32A(dc, "HH", 2, &wide);
    EXPECT_GT(wide.cx, extent.cx);
    SIZE utf8;
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "\xC3\xA9", 2, &utf8));  // one character, not two
    SIZE e;
    GetTextExtentPoint32A(dc, "e", 1, &e);
    // An accented e is as wide as a plain one. Two bytes measured as two characters would come out
    // wider.
    EXPECT_EQ(utf8.cx, e.cx);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
}

TEST(PlatformGdi, ChildWindowsPaintIntoTheirRectangleOfTheTopLevelSurface)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    // A class background may be a system colour index plus one in place of a brush handle; the
    // added one keeps index 0 apart from no brush at all.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = "PlatformGdiTop";
    RegisterClassA(&windowClass);
    windowClass.lpfnWndProc = RedPainter;
    windowClass.lpszClassName = "PlatformGdiRed";
    RegisterClassA(&windowClass);
    HWND top = CreateWindowExA(0, "PlatformGdiTop", "", WS_POPUP | WS_VISIBLE, 50, 50, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    HWND child = CreateWindowExA(0, "PlatformGdiRed", "", WS_CHILD | WS_VISIBLE, 20, 10, 40, 30, top, nullptr,
                                 nullptr, nullptr);
    // No message loop runs in this test: the capture itself gets the waiting paints done.
    auto image = CaptureWindow(top);
    ASSERT_EQ(image.width, 200);
    EXPECT_EQ(image.At(5, 5), RGB(255, 255, 255));
    // The child starts at (20, 10) and measures 40 by 30, so it covers columns 20 to 59 and rows
    // 10 to 39. The next two checks take its last pixel and the first one diagonally outside it.
    EXPECT_EQ(image.At(20, 10), Red);
    EXPECT_EQ(image.At(59, 39), Red);
    EXPECT_EQ(image.At(60, 40), RGB(255, 255, 255));
    auto childImage = CaptureWindow(child);
    EXPECT_EQ(childImage.width, 40);
    // A child's capture counts from the child's own corner, so this is the pixel at (20, 10) of
    // the parent.
    EXPECT_EQ(childImage.At(0, 0), Red);

    // The parent's painting leaves its children alone.
    HDC dc = GetDC(top);
    RECT all{0, 0, 200, 100};
    // The rectangle covers the child too, and the parent was created without WS_CLIPCHILDREN; the
    // child must still come out red.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(top, dc);
    image = CaptureWindow(top);
    EXPECT_EQ(image.At(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(image.At(30, 20), Red);
    EXPECT_TRUE(Platform::Testing::WritePng(image, std::string(getenv("HOME")) + "/capture.png"));
    DestroyWindow(top);
}

TEST(PlatformGdi, LayeredPixelsOfAlphaZeroFallOutsideTheWindow)
{
    HWND splash = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 300, 300, 20,
                                  10, nullptr, nullptr, nullptr, nullptr);
    std::vector<BYTE> pixels(20 * 10 * 4, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {  // left half opaque blue, right half clear
            // Rows are 20 pixels wide although only 10 are written, so the right half keeps alpha
            // 0.
            BYTE* p = &pixels[(y * 20 + x) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    HBITMAP bitmap = CreateBitmap(20, 10, 1, 32, pixels.data());
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, bitmap);
    POINT destination{300, 300}, source{0, 0};
    SIZE size{20, 10};
    // The constant alpha of 255 changes nothing, which leaves the alpha of each pixel to decide.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The colour key argument plays no part with ULW_ALPHA.
    ASSERT_TRUE(UpdateLayeredWindow(splash, nullptr, &destination, &size, memory, &source, RGB(255, 0, 255), &blend,
                                    ULW_ALPHA));
    // The window stands at (300, 300), so this point is its pixel (5, 5) in the opaque half. The
    // next point is pixel (15, 5) in the clear half, where the hit must pass through to whatever
    // lies below.
    EXPECT_EQ(WindowFromPoint({305, 305}), splash);
    EXPECT_NE(WindowFromPoint({315, 305}), splash);
    auto image = CaptureWindow(splash);
    EXPECT_EQ(image.AlphaAt(5, 5), 255);
    EXPECT_EQ(image.At(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(image.AlphaAt(15, 5), 0);
    DeleteDC(memory);
    DeleteObject(bitmap);
    DestroyWindow(splash);
}

TEST(PlatformGdi, WindowRegionsCutTheShapeAndBadRegionDataIsRefused)
{
    // The rectangles follow the header directly, as RGNDATA expects. The header gives their count,
    // 2, their size in bytes, 2 * 16 = 32, and the box around them.
    struct {
        RGNDATAHEADER rdh;
        RECT rects[2];
    } data{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, 32, {0, 0, 10, 10}}, {{0, 0, 5, 10}, {5, 0, 10, 5}}};
    HRGN region = ExtCreateRegion(nullptr, sizeof data, reinterpret_cast<const RGNDATA*>(&data));
    ASSERT_NE(region, nullptr);
    // The region is an L: the left half at full height and the right half for the top five rows
    // only. Point (7, 2) is in the second rectangle and (7, 7) is in neither.
    EXPECT_TRUE(PtInRegion(region, 7, 2));
    EXPECT_FALSE(PtInRegion(region, 7, 7));
    data.rdh.nCount = 1000;  // more rectangles than the buffer holds
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof data, reinterpret_cast<const RGNDATA*>(&data)), nullptr);

    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 400, 400, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    // Ownership passes to the window here, so the test must not delete the region itself.
    SetWindowRgn(window, region, FALSE);
    // From the window's corner at (400, 400) these are the same two points, (7, 2) and (7, 7),
    // that were tried on the region.
    EXPECT_EQ(WindowFromPoint({407, 402}), window);
    EXPECT_NE(WindowFromPoint({407, 407}), window);
    EXPECT_FALSE(PtInRegion(region, 1, 1)) << "the window owns the region now";
    auto image = CaptureWindow(window);
    EXPECT_EQ(image.AlphaAt(7, 2), 255);
    EXPECT_EQ(image.AlphaAt(7, 7), 0) << "outside the region the capture is clear";
    DestroyWindow(window);
}

TEST(PlatformGdi, PixelsPutIntoAWindowLandInItsTopLevelSurface)
{
    HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 4, 2, top, nullptr, nullptr, nullptr);
    std::vector<BYTE> rows(4 * 2 * 4, 0);
    for (int x = 0; x < 4; ++x) {  // bottom row red, top row green, as GL reads them bottom-up
        // The first 16 bytes are the bottom row and the next 16 the top row. The input bytes run
        // red, green, blue, the reverse of the surface's order.
        rows[x * 4 + 0] = 255;
        rows[16 + x * 4 + 1] = 255;
    }
    CaptureWindow(top);  // paints what waits to be painted first
    ASSERT_TRUE(Platform::Detail::PutWindowPixels(child, rows.data(), 4, 2, true, true));
    bool read = Platform::Detail::WithSurface(top, [](const BYTE* pixels, int width, int, int stride) {
        EXPECT_EQ(width, 50);
        // The child sits at (10, 10) in the parent and the surface belongs to the parent, so its
        // first pixel is 10 rows down and 10 pixels of four bytes across.
        const BYTE* topRow = pixels + 10 * stride + 10 * 4;
        const BYTE* bottomRow = pixels + 11 * stride + 10 * 4;
        EXPECT_EQ(topRow[1], 255);     // green
        EXPECT_EQ(bottomRow[2], 255);  // red, in blue-green-red order
    });
    // Checked as well because the expectations inside the lambda say nothing if it is never
    // called.
    EXPECT_TRUE(read);
    HDC dc = GetDC(child);
    EXPECT_EQ(WindowFromDC(dc), child);
    ReleaseDC(child, dc);
    DestroyWindow(top);
}

TEST(PlatformGdi, AHiddenWindowsPixelsGiveWayToTheSiblingUnderItAndItDrawsNoMore)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RedPainter;
    windowClass.lpszClassName = "PlatformGdiRedUnder";
    RegisterClassA(&windowClass);
    HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, nullptr, nullptr, nullptr, nullptr);
    HWND under = CreateWindowExA(0, "PlatformGdiRedUnder", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, top, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(under, nullptr);
    // A frame window over it, as a GL view puts its frames: whole, from outside any paint.
    HWND over = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, top, nullptr, nullptr, nullptr);
    std::vector<BYTE> frame(40 * 30 * 4, 0);
    for (size_t i = 0; i < frame.size(); i += 4)
        frame[i + 2] = 255;  // blue, in red-green-blue order
    // The red sibling's first paint must be done by now, or it could come after the frame and
    // cover it.
    CaptureWindow(top);
    ASSERT_TRUE(Platform::Detail::PutWindowPixels(over, frame.data(), 40, 30, true, true));
    // Both siblings fill the same rectangle, columns 10 to 49 and rows 10 to 39, so this point
    // shows whichever of them drew there last.
    EXPECT_EQ(CaptureWindow(top).At(30, 20), RGB(0, 0, 255));

    ShowWindow(over, SW_HIDE);
    // The test invalidates nothing itself: hiding the window has to be enough to get the sibling
    // painted.
    EXPECT_EQ(CaptureWindow(top).At(30, 20), Red) << "the sibling under the hidden window paints again";
    // The same call as before the hide, but only its effect on the pixels is checked, not its
    // answer.
    Platform::Detail::PutWindowPixels(over, frame.data(), 40, 30, true, true);
    EXPECT_EQ(CaptureWindow(top).At(30, 20), Red) << "a frame that comes after the hide reaches no pixel";
    DestroyWindow(top);
}

TEST(PlatformGdi, MonochromeBitmapsKeepTheirBitsInEvenByteRows)
{
    // 10 pixels wide: two bytes a row, most significant bit first; set bits are white.
    const BYTE mask[] = {0x80, 0x40, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xC0};
    HBITMAP bitmap = CreateBitmap(10, 4, 1, 1, mask);
    BITMAP info;
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    // Ten bits round up to two bytes, which is already even. A width of 17 would need three bytes
    // and be padded to four.
    EXPECT_EQ(info.bmWidthBytes, 2);
    EXPECT_EQ(info.bmBitsPixel, 1);
    HDC source = CreateCompatibleDC(nullptr);
    SelectObject(source, bitmap);
    HDC target = CreateCompatibleDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(target, 10, 4);
    SelectObject(target, colour);
    // Copying to a 32-bit target turns each bit into a colour that GetPixel can compare.
    BitBlt(target, 0, 0, 10, 4, source, 0, 0, SRCCOPY);
    struct Case {
        int x, y;
        COLORREF expected;
    };
    for (Case c : {Case{0, 0, RGB(255, 255, 255)}, Case{1, 0, RGB(0, 0, 0)}, Case{9, 0, RGB(255, 255, 255)},
                   Case{7, 2, RGB(255, 255, 255)}, Case{6, 2, RGB(0, 0, 0)}, Case{9, 3, RGB(255, 255, 255)},
                   Case{5, 1, RGB(0, 0, 0)}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(GetPixel(target, c.x, c.y), c.expected);
    }
    std::vector<BYTE> back(8);
    // Four rows of two bytes make 8, and they must come back exactly as they were given.
    EXPECT_EQ(GetBitmapBits(bitmap, 8, back.data()), 8);
    EXPECT_EQ(std::memcmp(back.data(), mask, 8), 0);
    DeleteDC(source);
    DeleteDC(target);
    DeleteObject(bitmap);
    DeleteObject(colour);
}

TEST(PlatformGdi, RestoreDcBringsBackClipOriginAndColours)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 20, 20);
    SelectObject(dc, bitmap);
    // Set before the save, so this is the colour that has to return; the one set after the save
    // must be lost.
    SetTextColor(dc, RGB(1, 2, 3));
    int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    IntersectClipRect(dc, 0, 0, 5, 5);
    SetViewportOrgEx(dc, 3, 3, nullptr);
    SetTextColor(dc, RGB(9, 9, 9));
    // The value -1 means the most recent save. It also removes that save, which is why the same
    // call fails the second time.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_FALSE(RestoreDC(dc, -1)) << "nothing is saved any more";
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 0);
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The point lies outside the 5 by 5 clip set after the save, so a clip still in force would
    // have left it black.
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 255, 255)) << "the clip is whole again";
    DeleteDC(dc);
    DeleteObject(bitmap);
}

namespace {

// The columns of a white memory picture that hold any ink.
std::vector<bool> InkColumns(HDC dc, int width, int height)
{
    // One flag for each column, set by ink in any row, so text is located across the bitmap
    // whatever its height on the line.
    std::vector<bool> ink(static_cast<size_t>(width), false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255))
                ink[static_cast<size_t>(x)] = true;
    return ink;
}

int FirstInkFrom(const std::vector<bool>& ink, int from)
{
    for (int x = from; x < static_cast<int>(ink.size()); ++x)
        if (ink[static_cast<size_t>(x)])
            return x;
    // No column is -1, so a comparison with an expected position fails when there is no ink left
    // to find.
    return -1;
}

}  // namespace

// Tabs advance to stops eight average characters apart in DrawText with DT_EXPANDTABS and in TabbedTextOut,
// which measure as they draw; without DT_EXPANDTABS, and in TextOut, a tab takes no room and draws nothing.
TEST(PlatformGdi, TabsAdvanceToStopsAndNeverDrawAMissingGlyphBox)
{
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_ROMAN, "MS Shell Dlg 2");
    HDC dc = CreateCompatibleDC(nullptr);
    constexpr int width = 400, height = 24;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int stop = 8 * metrics.tmAveCharWidth;
    SIZE name{}, plain{};
    GetTextExtentPoint32A(dc, "Name:", 5, &name);
    GetTextExtentPoint32A(dc, "Name:Sample", 11, &plain);
    // Stops are counted from the text's start at 10. The division gives the stops the label has
    // fully passed; the first tab goes to the next one and the second to the one after. With a
    // label of 35 and stops of 48 that is 10 + (0 + 2) * 48 = 106.
    const int valueAt = 10 + (name.cx / stop + 2) * stop;
    const RECT all{0, 0, width, height};

    // Each entry draws the same text from x = 10, so the results compare directly. The explicit
    // length 13 is 5 for the label, 2 tabs and 6 for the value.
    const struct {
        const char* what;
        std::function<void()> draw;
        int sampleAt;  // where "Sample" starts, or -1 when the tabs take no room
    } cases[] = {
        {"DrawText with DT_EXPANDTABS",
         [&] {
             RECT box{10, 0, width, height};
             DrawTextA(dc, "Name:\t\tSample", -1, &box, DT_SINGLELINE | DT_EXPANDTABS);
         },
         valueAt},
        {"TabbedTextOut", [&] { TabbedTextOutA(dc, 10, 0, "Name:\t\tSample", 13, 0, nullptr, 10); }, valueAt},
        {"DrawText without DT_EXPANDTABS",
         [&] {
             RECT box{10, 0, width, height};
             DrawTextA(dc, "Name:\t\tSample", -1, &box, DT_SINGLELINE);
         },
         -1},
        {"TextOut", [&] { TextOutA(dc, 10, 0, "Name:\t\tSample", 13); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, or ink from the one before would be counted.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        c.draw();
        const std::vector<bool> ink = InkColumns(dc, width, height);
        if (c.sampleAt < 0) {
            // The base of the reverse iterator points one past the last inked column, so this is
            // an exclusive end and can be compared with start plus width. The tolerance allows for
            // the blank edge of the last letter.
            const int last = static_cast<int>(std::find(ink.rbegin(), ink.rend(), true).base() - ink.begin());
            EXPECT_NEAR(last, 10 + plain.cx, 2) << "the tabs took no room";
            continue;
        }
        // The search starts just past the label, so a box drawn for a tab would be found first and
        // give a smaller column than expected.
        EXPECT_EQ(FirstInkFrom(ink, 10 + name.cx + 1), c.sampleAt) << "nothing between the label and its value";
    }
    const DWORD extent = GetTabbedTextExtentA(dc, "Name:\t\tSample", 13, 0, nullptr);
    SIZE sample{};
    GetTextExtentPoint32A(dc, "Sample", 6, &sample);
    // The extent is a width from the start of the text, so the starting position 10 comes off
    // again. The low word holds the width and the high word the height.
    EXPECT_EQ(LOWORD(extent), valueAt - 10 + sample.cx) << "measured as drawn";
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
}

// The dialog face lacks some codes the menus and controls draw (the check mark): those come from a face that has
// them, measured as drawn, and never show as the missing-glyph box a code that no face has shows.
TEST(PlatformGdi, CodesTheDialogFaceLacksAreDrawnFromAFaceThatHasThem)
{
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_ROMAN, "MS Shell Dlg 2");
    HDC dc = CreateCompatibleDC(nullptr);
    constexpr int width = 40, height = 24;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const RECT all{0, 0, width, height};
    // Answers every pixel of a freshly cleared picture, row by row, so two results are equal only
    // when the pictures are identical.
    const auto draw = [&](const char* text) {
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TextOutA(dc, 4, 2, text, static_cast<int>(std::strlen(text)));
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    };
    const char* const check = "\xE2\x9C\x93";
    // Drawn first on purpose: the bitmap must hold the check mark, not this box, when its ink
    // columns are read below.
    const std::vector<COLORREF> missing = draw("\xEE\x80\x80");  // a private-use code no face has
    EXPECT_NE(draw(check), missing) << "the check mark is drawn as itself";
    const std::vector<bool> ink = InkColumns(dc, width, height);
    const int last = static_cast<int>(std::find(ink.rbegin(), ink.rend(), true).base() - ink.begin());
    SIZE extent{};
    // The length is 3 because the single character takes three bytes in UTF-8.
    ASSERT_TRUE(GetTextExtentPoint32A(dc, check, 3, &extent));
    EXPECT_GT(extent.cx, 4) << "measured with the face it is drawn with";
    // The text starts at column 4 and the end found is exclusive; one more column is allowed for
    // smoothing at the edge.
    EXPECT_LE(last, 4 + extent.cx + 1) << "its ink within its measured width";
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
}
