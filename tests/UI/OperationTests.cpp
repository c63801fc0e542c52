/*
 * Checks single window operations against real windows, and the image and colour helpers on values
 * in memory. The window tests create children through the fixture and compare what the wrapper
 * reports with the sizes they asked for or with what Win32 should make of them. The toolbar image
 * tests work on tiny images whose grey values tell the source pixels apart. Expected colours come
 * from GetSysColor at run time, so they hold under any colour scheme.
 */
#include "WindowFixture.h"

#include "Platform/CommCtrl.h"
#include "Tools/Image2DRgba.h"
#include "UI/SystemColor.h"

using namespace UITest;
using Tessarin::Tools::Image2DRgba;

namespace {

// A window that covers a dropped list, as a combo box does.
class DropDownImp : public WindowImp {
public:
    using WindowImp::WindowImp;
    bool UsesDropDownHeight() override { return true; }
};

class DropDownWindow : public RecordingWindow {
public:
    DropDownWindow()
    {
        // The base constructor has already made a bridge. It is exchanged here in the constructor,
        // before MakeChild creates the native window through it.
        delete GetBridge();
        SetBridge(new DropDownImp(this), true);
    }
};

Image2DRgba Filled(int width, int height, std::initializer_list<Image2DRgba::Pixel> pixels)
{
    Image2DRgba image;
    image.Allocate(width, height);
    auto next = pixels.begin();
    // Pixels are taken row by row from the top. The list must hold at least width times height of
    // them, as the iterator is not checked against its end.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.GetRow(y)[x] = *next++;
    return image;
}

Image2DRgba::Pixel Grey(unsigned char value, unsigned char alpha = 255)
{
    Image2DRgba::Pixel pixel;
    pixel.Set(value, value, value, alpha);
    return pixel;
}

}  // namespace

using WindowOperations = WindowTest;

TEST_F(WindowOperations, ShowAndPositionActOnlyOnChange)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 50, 50));
    window.Show(true);
    EXPECT_TRUE(window.IsVisible());
    window.hooks.clear();
    // The window is already visible, so this call must not reach a single hook.
    window.Show(true);
    EXPECT_TRUE(window.hooks.empty());
    {
        Tessarin::UI::OptimizeResizeScope batch;
        window.Show(false);
        // Inside the scope hiding is only queued; the window disappears when the scope closes.
        EXPECT_TRUE(window.IsVisible());
    }
    EXPECT_FALSE(window.IsVisible());

    DropDownWindow combo;
    ASSERT_TRUE(MakeChild(combo, 0, 0, 80, 21));
    combo.SetPosition(IWindow::Rectangle(5, 6, 80, 21));
    // The height asked for was 21, but a window that uses the drop-down height is given 200, so
    // that its list has room to open.
    EXPECT_EQ(combo.GetPosition(), IWindow::Rectangle(5, 6, 80, 200));
    window.SetMinimumSize(IWindow::Point(3, 4));
    EXPECT_EQ(window.GetMinimumSize(), IWindow::Point(3, 4));
    // The round trip holds wherever the host is on the screen.
    EXPECT_EQ(window.ScreenToClientPoint(window.ClientToScreen(IWindow::Point(7, 8))), IWindow::Point(7, 8));
}

TEST_F(WindowOperations, DockedToolbarsAreNotPartOfTheClientRectangle)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 400, 300));
    EXPECT_EQ(window.GetClientRectangle(), IWindow::Rectangle(0, 0, 400, 300));
    // CCS_NORESIZE keeps the toolbar at the size given here; otherwise the control would choose
    // its own height and the 28 below could not be relied on.
    HWND top = CreateWindowExA(0, "ToolbarWindow32", "", WS_CHILD | WS_VISIBLE | CCS_TOP | CCS_NORESIZE, 0, 0, 400,
                               28, window.GetHandle(), nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(window.GetClientRectangle(), IWindow::Rectangle(0, 28, 400, 272));
    // The inset starts from the rectangle without the toolbar: the origin moves by 2 each way, and
    // both sizes shrink by 5, from 400 x 272 to 395 x 267.
    EXPECT_EQ(window.GetInsetClientRect(), IWindow::Rectangle(2, 30, 395, 267));
    // Removed first, so that the next check sees the vertical toolbar alone.
    DestroyWindow(top);
    HWND left = CreateWindowExA(0, "ToolbarWindow32", "",
                                WS_CHILD | WS_VISIBLE | CCS_TOP | CCS_VERT | CCS_NORESIZE, 0, 0, 30, 300,
                                window.GetHandle(), nullptr, nullptr, nullptr);
    ASSERT_NE(left, nullptr);
    // A vertical toolbar takes its 30 pixels from the width, 400 - 30 = 370, and leaves the height
    // alone.
    EXPECT_EQ(window.GetClientRectangle(), IWindow::Rectangle(30, 0, 370, 300));
    EXPECT_EQ(BaseImp::FindToolbarWindows(window.GetHandle()), std::vector<HWND>{left});
}

TEST_F(WindowOperations, TheFontFollowsTheLayoutFontSize)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 40, 40));
    // Fetches the font handle anew at each call, because UpdateFont may have replaced it.
    auto fontHeight = [&] {
        LOGFONTA font{};
        GetObjectA(window.Imp()->GetWindowFont(), sizeof(font), &font);
        return font.lfHeight;
    };
    EXPECT_EQ(fontHeight(), -12);
    Tessarin::Pivra::Attributes attributes;
    attributes.Set(Datum_Region2D::NormalFontSize(), "10");
    window.SetAttributes(attributes);
    window.Imp()->UpdateFont();
    // A negative height is a character height in pixels. At 96 dots per inch 10 points are 10 * 96
    // / 72 = 13.3, hence 13.
    EXPECT_EQ(fontHeight(), -13);
}

TEST(ToolbarImages, ResamplingRepeatsToEnlargeAndAveragesToReduce)
{
    Image2DRgba small = Filled(2, 2, {Grey(10), Grey(20), Grey(30), Grey(40)});
    Image2DRgba large;
    ASSERT_TRUE(BaseImp::ResampleImage(small, 4, 4, large));
    ASSERT_EQ(large.GetWidth(), 4);
    // Each source pixel fills a block of 2 x 2, so the four corners of the large image show the
    // four source values.
    EXPECT_EQ(large.GetRow(0)[0].red, 10);
    EXPECT_EQ(large.GetRow(0)[3].red, 20);
    EXPECT_EQ(large.GetRow(3)[0].red, 30);
    EXPECT_EQ(large.GetRow(3)[3].red, 40);

    Image2DRgba reduced;
    ASSERT_TRUE(BaseImp::ResampleImage(large, 2, 2, reduced));
    ASSERT_EQ(reduced.GetWidth(), 2);
    // Exact averages are not fixed here, only that no pixel turns black and that the order from
    // dark to light survives.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_GT(reduced.GetRow(y)[x].red, 0) << x << "," << y;
    EXPECT_LT(reduced.GetRow(0)[0].red, reduced.GetRow(1)[1].red);

    // Sizes of 0 and 1, negative sizes and empty sources.
    Image2DRgba out;
    // A negative size fails, while a width of 0 with a valid height succeeds further down.
    EXPECT_FALSE(BaseImp::ResampleImage(small, 0, -3, out));
    EXPECT_FALSE(BaseImp::ResampleImage(Image2DRgba(), 4, 4, out));
    ASSERT_TRUE(BaseImp::ResampleImage(small, 1, 1, out));
    // The mean of all four pixels: (10 + 20 + 30 + 40) / 4 = 25.
    EXPECT_EQ(out.GetRow(0)[0].red, 25);
    Image2DRgba single = Filled(1, 1, {Grey(77)});
    ASSERT_TRUE(BaseImp::ResampleImage(single, 3, 1, out));
    EXPECT_EQ(out.GetRow(0)[2].red, 77);
    EXPECT_TRUE(BaseImp::ResampleImage(small, 0, 5, out));
    EXPECT_TRUE(BaseImp::ResampleImage(small, 2, 2, out));
    EXPECT_EQ(out.GetRow(1)[0].red, 30);
}

TEST(ToolbarImages, ColoursMasksAndTheButtonFace)
{
    Image2DRgba image = Filled(2, 1, {Grey(0, 0), Grey(200, 255)});
    // Red and blue have to differ, or the swap would not show.
    image.GetRow(0)[1].Set(200, 10, 30, 255);
    BaseImp::SwapRedBlue(image);
    EXPECT_EQ(image.GetRow(0)[1].red, 30);
    EXPECT_EQ(image.GetRow(0)[1].blue, 200);

    BaseImp::BlendOverButtonFace(image);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A fully transparent pixel takes the face colour but keeps its alpha of 0, so a mask can
    // still be made from the blended image. The opaque pixel beside it is unchanged.
    EXPECT_EQ(image.GetRow(0)[0].red, GetRValue(face));
    EXPECT_EQ(image.GetRow(0)[0].alpha, 0);
    EXPECT_EQ(image.GetRow(0)[1].red, 30);

    // A mask has one bit per pixel and rows padded to 16 bits: 10 pixels fit into 2 bytes, 17 need
    // 3 and get 4, and a single pixel still takes 2.
    for (const auto& [width, rowBytes] : {std::pair{10, 2}, std::pair{17, 4}, std::pair{1, 2}}) {
        Image2DRgba masked;
        masked.Allocate(width, 2);
        masked.Fill(Grey(9, 255));
        masked.GetRow(1)[0] = Grey(9, 0);
        HBITMAP mask = BaseImp::CreateMaskBitmap(masked);
        ASSERT_NE(mask, nullptr);
        BITMAP description{};
        GetObjectA(mask, sizeof(description), &description);
        EXPECT_EQ(description.bmWidthBytes, rowBytes) << width;
        std::vector<BYTE> bits(static_cast<size_t>(rowBytes) * 2);
        GetBitmapBits(mask, static_cast<LONG>(bits.size()), bits.data());
        EXPECT_EQ(bits[0], 0);
        // Only the first pixel of the second row is transparent. It sets the highest bit of that
        // row's first byte, while opaque pixels give 0.
        EXPECT_EQ(bits[static_cast<size_t>(rowBytes)], 0x80);
        DeleteObject(mask);
    }
    EXPECT_EQ(BaseImp::CreateMaskBitmap(Image2DRgba()), nullptr);
}

TEST(SystemColors, TwelveColoursAndOpaqueBlackBeyond)
{
    // The valid indices are 0 to 11, so 12 is the first one beyond the table.
    const auto black = Tessarin::UI::GetSystemColor(12);
    EXPECT_EQ(black.red, 0.0f);
    EXPECT_EQ(black.alpha, 1.0f);
    const auto face = Tessarin::UI::GetSystemColor(6);
    EXPECT_FLOAT_EQ(face.red, GetRValue(GetSysColor(COLOR_BTNFACE)) / 255.0f);
    EXPECT_FLOAT_EQ(face.blue, GetBValue(GetSysColor(COLOR_BTNFACE)) / 255.0f);
    EXPECT_EQ(face.alpha, 1.0f);
    EXPECT_FLOAT_EQ(Tessarin::UI::GetSystemColor(10).green, GetGValue(GetSysColor(COLOR_INFOBK)) / 255.0f);
    EXPECT_FLOAT_EQ(Tessarin::UI::GetSystemColor(11).green, GetGValue(GetSysColor(COLOR_INFOTEXT)) / 255.0f);
    // The largest index also gets the fallback, so the range check does not wrap round.
    EXPECT_EQ(Tessarin::UI::GetSystemColor(0xFFFFFFFFu).alpha, 1.0f);
}

TEST_F(WindowOperations, ACapturedImageKeepsEachColourInItsChannel)
{
    ColourWindow window;
    ASSERT_TRUE(MakeChild(window, 10, 10, 30, 20));
    // Three different values, so that any exchange of channels shows.
    window.m_colourImp->colour = RGB(200, 30, 40);
    window.Show(true);
    Image2DRgba image;
    window.CaptureImage(image);
    ASSERT_EQ(image.GetWidth(), 30);
    ASSERT_EQ(image.GetHeight(), 20);
    // The middle of the 30 x 20 image, well away from the edges.
    EXPECT_EQ(image.GetRow(10)[15].red, 200);
    EXPECT_EQ(image.GetRow(10)[15].green, 30);
    EXPECT_EQ(image.GetRow(10)[15].blue, 40);
    // A COLORREF carries no alpha, yet the captured pixel has to come out opaque.
    EXPECT_EQ(image.GetRow(10)[15].alpha, 255);
}
