/*
 * Tests the layered splash window: its size and outline taken from the image, its timed fade, its
 * placement, the colours of static children and its end. The fixture writes a 40 x 20 PNG to a
 * temporary folder, and the cases create a TestSplash on such a path, then read the result through
 * Win32 calls, a window capture or the opacity published in the workflow. The fade runs on a real
 * timer, so cases that need exact values stop it and call OnTimer by hand, serving the message
 * queue after each tick.
 */
#include "DialogFixture.h"
#include "TempFolder.h"
#include "TestWorkflow.h"

#include "Platform/Gdi.h"
#include "Tools/Image2DRgba.h"
#include "UI/ISplash.h"
#include "UI/PlatformFactory.h"
#include "UI/BridgeToWin32/SplashImp.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

using namespace Tessarin;

namespace {

using SplashPixel = Tools::Image2DRgba::Pixel;

// A splash of a given image, with static texts in white on dark blue.
class TestSplash : public UI::ISplash {
public:
    explicit TestSplash(std::string path) : m_path(std::move(path)) { SetBridge(UI::CreateSplashImp(this), true); }
    Tools::FilePath GetImagePath() override { return Tools::FilePath(m_path); }
    bool GetTextColor(uint8_t (&rgb)[3]) override
    {
        rgb[0] = rgb[1] = rgb[2] = 255;
        return true;
    }
    // The colour is filled in either way; the return value decides whether the splash answers its
    // static children with a brush.
    bool GetBackgroundColor(uint8_t (&rgb)[3]) override
    {
        rgb[0] = 10;
        rgb[1] = 20;
        rgb[2] = 90;
        return colouredBackground;
    }
    UI::SplashImp& Imp() { return *dynamic_cast<UI::SplashImp*>(GetBridge()); }

    // Read at each call, so a case can change it after construction and before Create.
    bool colouredBackground = true;

private:
    std::string m_path;
};

// 40 x 20: the left quarter fully clear, then clear magenta, magenta at alpha 1, half-clear green and opaque red.
void WriteSplashImage(const std::string& path)
{
    Tools::Image2DRgba image;
    ASSERT_TRUE(image.Allocate(40, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // Columns 30 to 39 match none of the branches below and keep this opaque red.
            SplashPixel pixel(255, 0, 0, 255);
            if (x < 10)
                pixel = SplashPixel(30, 60, 90, 0);
            else if (x < 15)
                pixel = SplashPixel(255, 0, 255, 0);
            else if (x < 20)
                pixel = SplashPixel(255, 0, 255, 1);
            else if (x < 30)
                pixel = SplashPixel(0, 200, 0, 128);
            image[y][x] = pixel;
        }
    ASSERT_TRUE(image.Save(Tools::FilePath(path)));
}

// A PNG whose header claims far more pixels than may be read.
std::string HugePngHeader()
{
    // PNG stores its numbers with the highest byte first, and each cast keeps the low byte of the
    // shifted value: 13 becomes 0, 0, 0, 13.
    auto big = [](uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    // The length 5 is passed because the literal contains zero bytes, at which the string would
    // otherwise end. Two sizes of 4 bytes and these 5 make the 13 written as the chunk's length.
    std::string chunk = "IHDR" + big(200000) + big(200000) + std::string("\x08\x06\x00\x00\x00", 5);
    // The checksum covers the chunk's type and data but not its length. As it is correct, the
    // header cannot be turned down as damaged, and the claimed 200000 x 200000 pixels have to be
    // the reason.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
    return std::string("\x89PNG\r\n\x1a\n", 8) + big(13) + chunk + big(static_cast<uint32_t>(crc));
}

class Splash : public testing::Test {
protected:
    void SetUp() override
    {
        Platform::Testing::ResetInput();
        imagePath = folder.File("splash.png");
        WriteSplashImage(imagePath);
    }
    void TearDown() override
    {
        // The folder and the workflow still exist at this point, so messages left in the queue are
        // handled before those members go.
        UITest::Registry::CleanupTemporaries();
        Platform::Testing::RunUntilIdle();
    }

    // Stops the fade and runs ticks by hand, each followed by the frame it asks for.
    static void Tick(TestSplash& splash, int count)
    {
        // A live timer could fire while the queue is served and add ticks to the count.
        splash.Imp().Stop();
        for (int i = 0; i < count; ++i) {
            splash.Imp().OnTimer();
            Platform::Testing::RunUntilIdle();
        }
    }

    LumivaneTest::TempFolder folder;
    std::string imagePath;
    LumivaneTest::TestWorkflow workflow;
};

}  // namespace

TEST_F(Splash, TheFadeRisesByThreePerTickAndStaysOpaqueAfterEightyFiveTicks)
{
    TestSplash splash(imagePath);
    ASSERT_TRUE(splash.Create(&workflow, nullptr, "Splash", UI::IWindow::Point(0, 0), UI::IWindow::Point(300, 300)));
    EXPECT_TRUE(splash.Imp().IsRunning()) << "the fade started";
    // The upper 16 bits hold the WS_ styles such as caption, border and popup, and none of them
    // may be set.
    EXPECT_EQ(UITest::StyleOf(splash.GetHandle()) & 0xFFFF0000u, 0u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(splash.GetHandle(), GWL_EXSTYLE)), WS_EX_LAYERED | WS_EX_TOPMOST);
    EXPECT_EQ(UITest::ClassOf(splash.GetHandle()), "QuorvalenSplashWndClass");
    splash.Imp().Stop();
    Platform::Testing::RunUntilIdle();
    std::vector<int> seen;
    for (int tick = 1; tick <= 90; ++tick) {
        Tick(splash, 1);
        // Read from the workflow, so this checks that each tick publishes its value; the splash's
        // own value is compared once at the end.
        seen.push_back(workflow.GetSelection(SelectionSet_Splash::Opacity()));
    }
    // Tick 84 gives 252 and tick 85 gives 255. Tick 86 would give 258 and is held at 255.
    for (int tick = 1; tick <= 90; ++tick)
        EXPECT_EQ(seen[tick - 1], std::min(3 * tick, 255)) << "tick " << tick;
    EXPECT_EQ(splash.Imp().GetOpacity(), 255);
}

TEST_F(Splash, TheWindowIsCutToThePixelsThatAreNotFullyClearAndChildrenShowOpaque)
{
    TestSplash splash(imagePath);
    ASSERT_TRUE(splash.Create(&workflow, nullptr, "Splash", UI::IWindow::Point(0, 0), UI::IWindow::Point(300, 300)));
    HWND window = splash.GetHandle();
    EXPECT_EQ(UITest::ClientRectOf(window).right, 40) << "the image's size, not the one asked for";
    EXPECT_EQ(UITest::ClientRectOf(window).bottom, 20);
    // The child covers columns and rows 2 to 7, which lie in the image's fully clear quarter.
    HWND status = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 2, 2, 6, 6, window, nullptr, nullptr, nullptr);
    ASSERT_NE(status, nullptr);
    // After 90 ticks the fade is complete, so the captured alpha values are those of the image
    // itself.
    Tick(splash, 90);
    Platform::Testing::Image image = Platform::Testing::CaptureWindow(window);
    ASSERT_EQ(image.width, 40);
    // One sample for each band of the image, with two on either side of the child's edge: (4, 4)
    // lies inside the child and shows the background colour at full alpha, (1, 1) lies outside it
    // and stays clear.
    const struct {
        int x;
        int y;
        int alpha;
        COLORREF colour;
    } pixels[] = {{9, 15, 0, 0}, {12, 10, 0, 0}, {17, 10, 1, RGB(255, 0, 255)}, {25, 10, 128, RGB(0, 200, 0)},
                  {35, 10, 255, RGB(255, 0, 0)}, {4, 4, 255, RGB(10, 20, 90)}, {1, 1, 0, 0}};
    for (const auto& p : pixels) {
        EXPECT_EQ(image.AlphaAt(p.x, p.y), p.alpha) << p.x << "," << p.y;
        // A pixel with alpha 0 shows nothing, so its colour is not compared.
        if (p.alpha > 0) {
            EXPECT_EQ(image.At(p.x, p.y), p.colour) << p.x << "," << p.y;
        }
    }
    DestroyWindow(status);
}

TEST_F(Splash, TheRegionOfABitmapLeavesOutExactlyTheKeyedPixels)
{
    // Alpha 0 magenta is the key; with any alpha above 0 the same colour is inside.
    uint8_t bits[4 * 4 * 1] = {};
    // Each value reads as alpha, red, green, blue from its highest byte down. The first and last
    // pixels equal the key, the second differs from it in alpha alone.
    const uint32_t row[4] = {0x00FF00FFu, 0x01FF00FFu, 0xFF123456u, 0x00FF00FFu};
    std::memcpy(bits, row, sizeof row);
    HBITMAP bitmap = CreateBitmap(4, 1, 1, 32, bits);
    HRGN region = UI::SplashBaseImp::CreateRegionFromBitmap(bitmap, UI::SplashBaseImp::kKeyColor);
    ASSERT_NE(region, nullptr);
    const bool inside[4] = {false, true, true, false};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(PtInRegion(region, x, 0) != FALSE, inside[x]) << x;
    RECT box{};
    GetRgnBox(region, &box);
    // The right edge of a region's box is exclusive, so pixels 1 and 2 give 1 and 3.
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 3);
    DeleteObject(region);
    DeleteObject(bitmap);
    EXPECT_EQ(UI::SplashBaseImp::CreateRegionFromBitmap(nullptr, UI::SplashBaseImp::kKeyColor), nullptr);
}

TEST_F(Splash, PositionZeroCentresTheSplashAndAnyOtherPlacesItsCorner)
{
    TestSplash centred(imagePath);
    ASSERT_TRUE(centred.Create(nullptr, nullptr, "Centred", UI::IWindow::Point(0, 0), UI::IWindow::Point(1, 1)));
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT screen = UITest::WindowRectOf(GetDesktopWindow());
    RECT rect = UITest::WindowRectOf(centred.GetHandle());
    // The centre is that of the whole desktop window, reckoned with the image's 40 x 20 and not
    // the 1 x 1 asked for. On a desktop 1920 wide the left edge is (1920 - 40) / 2 = 940.
    EXPECT_EQ(rect.left, screen.left + (screen.right - screen.left - 40) / 2);
    EXPECT_EQ(rect.top, screen.top + (screen.bottom - screen.top - 20) / 2);

    TestSplash placed(imagePath);
    ASSERT_TRUE(placed.Create(nullptr, nullptr, "Placed", UI::IWindow::Point(70, 90), UI::IWindow::Point(1, 1)));
    rect = UITest::WindowRectOf(placed.GetHandle());
    EXPECT_EQ(rect.left, 70);
    EXPECT_EQ(rect.top, 90);
}

TEST_F(Splash, AnImageThatDoesNotLoadLeavesTheSplashInvisibleWhileItsTimerRuns)
{
    folder.Write("damaged.png", "\x89PNG\r\n\x1a\n not a picture");
    folder.Write("huge.png", HugePngHeader());
    // Three ways to fail: no file at all, a PNG signature followed by text, and a well-formed
    // header with an excessive size. Create must succeed for each.
    for (const std::string& path : {folder.File("missing.png"), folder.File("damaged.png"), folder.File("huge.png")}) {
        TestSplash splash(path);
        ASSERT_TRUE(splash.Create(&workflow, nullptr, "Splash", UI::IWindow::Point(10, 10), UI::IWindow::Point(60, 30)))
            << path;
        EXPECT_EQ(UITest::ClientRectOf(splash.GetHandle()).right, 60) << "the size asked for";
        // The real timer is left running here, so the fade goes on although there is no picture to
        // show.
        Platform::Testing::RunFor(60);
        EXPECT_TRUE(splash.Imp().IsRunning()) << path;
        Platform::Testing::Image image = Platform::Testing::CaptureWindow(splash.GetHandle());
        int shown = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                shown += image.AlphaAt(x, y) != 0 ? 1 : 0;
        EXPECT_EQ(shown, 0) << path;
    }
}

TEST_F(Splash, StaticChildrenTakeTheSplashsColours)
{
    TestSplash splash(imagePath);
    ASSERT_TRUE(splash.Create(nullptr, nullptr, "Splash", UI::IWindow::Point(0, 0), UI::IWindow::Point(1, 1)));
    // A memory context stands in for the static control's own. The handler sets its colours on it,
    // and they can be read back afterwards.
    HDC dc = CreateCompatibleDC(nullptr);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageA(splash.GetHandle(), WM_CTLCOLORSTATIC,
                                                              reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_NE(brush, nullptr);
    EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), RGB(10, 20, 90));
    // Windows does not delete the brush returned for this message, so a new one at each call would
    // pile up.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(SendMessageA(splash.GetHandle(), WM_CTLCOLORSTATIC,
                                                    reinterpret_cast<WPARAM>(dc), 0)),
              brush)
        << "one brush, kept";
    DeleteDC(dc);

    TestSplash plain(imagePath);
    plain.colouredBackground = false;
    ASSERT_TRUE(plain.Create(nullptr, nullptr, "Plain", UI::IWindow::Point(0, 0), UI::IWindow::Point(1, 1)));
    dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SendMessageA(plain.GetHandle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0), 0);
    DeleteDC(dc);
}

TEST_F(Splash, DestroyingTheSplashWhileItFadesEndsItsTimerAndItsOwner)
{
    for (int round = 0; round < 5; ++round) {
        auto splash = std::make_unique<TestSplash>(imagePath);
        ASSERT_TRUE(splash->Create(&workflow, nullptr, "Splash", UI::IWindow::Point(0, 0), UI::IWindow::Point(1, 1)));
        HWND window = splash->GetHandle();
        // Fetched while the splash lives, since a destroyed window can no longer be asked for its
        // owner.
        HWND owner = GetWindow(window, GW_OWNER);
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(UITest::ClassOf(owner), "STATIC");
        Platform::Testing::RunFor(25);
        splash.reset();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(IsWindow(owner));
        // A timer message left over from the destroyed splash would be delivered here, after its
        // object is gone; the rounds repeat the chance of that.
        Platform::Testing::RunUntilIdle();
    }
}
