/*
 * Shows the two logo windows inside a host window and compares captured pixels with small solid
 * pictures that the tests write first. A test fills the temporary folder, then Show points the
 * logo at it, creates and sizes the window, waits for frames, drains the rendering thread and
 * captures the result. The atomic frame counter lets the test thread wait for drawing done
 * elsewhere. Pictures have to be on disk before Show, and a logo that is done is destroyed before
 * the next takes its place in the host.
 */
#include "Kelvora/UI/SplashLogo.h"
#include "Kelvora/UI/TessarinLogo.h"
#include "HostWindow.h"
#include "MessagePump.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "Tools/ThreadEvent.h"
#include "Tools/Image2DRgba.h"
#include "GLUI/IGL/GLCallbackThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>

using Tessarin::Kelvora::SplashLogo;
using Tessarin::Kelvora::TessarinLogo;
using Tessarin::Tools::Image2DRgba;

namespace {

// A logo that counts its frames.
template <typename Logo>
class CountedLogo : public Logo {
public:
    // Leaves the rendering threads while this derived object is still whole. Left to the base
    // destructor, a late frame could come after the counter has gone and the OnRender override no
    // longer applies.
    ~CountedLogo() override { this->LeaveGLThreads(); }
    void OnRender() override
    {
        Logo::OnRender();
        // Counted after the drawing returns, so a count of n means n finished OnRender calls,
        // though the last may not be on the window yet.
        ++frames;
    }
    std::atomic<int> frames{0};
};

// A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes on
// without the picture.
void WriteSolidPicture(const std::string& path, int width, int height, Image2DRgba::Pixel colour)
{
    Image2DRgba picture;
    ASSERT_TRUE(picture.Allocate(width, height));
    picture.Fill(colour);
    ASSERT_TRUE(picture.Save(Tessarin::Tools::FilePath(path)));
}

int Channel(COLORREF pixel, int index)
{
    return index == 0 ? GetRValue(pixel) : index == 1 ? GetGValue(pixel) : GetBValue(pixel);
}

// The tolerance is inclusive and applies to each channel by itself: with the default of 12, a
// wanted red of 240 accepts 228 to 255.
bool NearColour(COLORREF pixel, int r, int g, int b, int tolerance = 12)
{
    return std::abs(GetRValue(pixel) - r) <= tolerance && std::abs(GetGValue(pixel) - g) <= tolerance &&
           std::abs(GetBValue(pixel) - b) <= tolerance;
}

const Image2DRgba::Pixel kSplashRed(240, 20, 20, 255);
const Image2DRgba::Pixel kLogoBlue(20, 40, 220, 255);

class LogoGLTest : public testing::Test {
protected:
    // Made in the host at (0, 0), drawn at least once, and captured once that frame is on the window.
    template <typename Logo>
    Platform::Testing::Image Show(CountedLogo<Logo>& logo, int width, int height)
    {
        logo.SetPictureFolder(Tessarin::Tools::Folder(m_folder.Text()));
        EXPECT_TRUE(logo.CreateWindowImp(nullptr, m_host.Window(), 0));
        logo.SetPosition(Tessarin::Tools::Box2D<int>(0, 0, width, height));
        logo.Show(true);
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return logo.frames.load() >= 1; }));
        // Read before the next frame is asked for, so the second wait ends only with a frame
        // counted after this point: if 1 was drawn, it needs 2.
        const int drawn = logo.frames.load();
        logo.Invalidate();
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return logo.frames.load() > drawn; }));
        DrainRendering();
        return Platform::Testing::CaptureWindow(logo.GetHandle());
    }
    // Every frame asked for so far is on its window.
    static void DrainRendering()
    {
        // Pending messages run first so that the frames they ask for are queued ahead of the
        // callback. The callback then sets the event on the rendering thread, and the last pump
        // handles what that work sent back. The event is a local, so Wait must return before this
        // method does.
        Platform::Testing::RunUntilIdle();
        Tessarin::Tools::ThreadEvent done(false);
        Tessarin::UI::RunOnSharedRenderingThread(
            nullptr, nullptr, nullptr, &done, 99,
            [](void* event, int32_t, bool) { static_cast<Tessarin::Tools::ThreadEvent*>(event)->Set(); }, false,
            false);
        done.Wait();
        Platform::Testing::RunUntilIdle();
    }

    // Fixture members outlive the locals of a test body, so the logos are gone before the host
    // window and the folder.
    KelvoraTest::HostWindow m_host{"LogoGLTestHost", 400, 300};
    LumivaneTest::TempFolder m_folder;
};

TEST_F(LogoGLTest, APngSplashCastsItsShadowRightAndBelowAJpegOneNone)
{
    // The splash of 40 x 30 sits centred in 200 x 150: from (80, 60) to (120, 90). A plain background keeps the
    // two runs alike outside the shadow.
    WriteSolidPicture(m_folder.File("background.png"), 10, 10, Image2DRgba::Pixel(150, 150, 150, 255));
    WriteSolidPicture(m_folder.File("splash.jpg"), 40, 30, kSplashRed);
    CountedLogo<SplashLogo> jpeg;
    const Platform::Testing::Image plain = Show(jpeg, 200, 150);
    ASSERT_TRUE(jpeg.IsSplashLoaded());
    EXPECT_FALSE(jpeg.IsShadowBuilt());
    EXPECT_FLOAT_EQ(jpeg.GetDrawnSplashScale(), 1.0f) << "a picture that fits is drawn at its own size";
    EXPECT_TRUE(NearColour(plain.At(100, 75), 240, 20, 20));
    jpeg.Destroy();

    // The JPEG is still in the folder, so a built shadow also shows that the PNG is chosen when
    // both are there.
    WriteSolidPicture(m_folder.File("splash.png"), 40, 30, kSplashRed);
    CountedLogo<SplashLogo> png;
    const Platform::Testing::Image shadowed = Show(png, 200, 150);
    ASSERT_TRUE(png.IsShadowBuilt());
    EXPECT_TRUE(NearColour(shadowed.At(100, 75), 240, 20, 20));
    // Just beside the picture the shadow, nearly opaque there, darkens what lies under it by 0.75 of its alpha;
    // the shadow's pixel (x - 80, y - 60) lies at (x, y), 5 pixels larger on every side than the picture.
    const Image2DRgba& shadow = png.GetShadow();
    // (121, 75) reads column 41 of row 15, just past the picture's right edge at 120; (100, 92)
    // reads column 20 of row 32, just below its bottom edge at 90.
    for (const auto& [x, y] : {std::pair{121, 75}, {100, 92}}) {
        const float alpha = shadow.GetRow(y - 60)[x - 80].alpha / 255.0f;
        ASSERT_GT(alpha, 0.9f) << x << ", " << y;
        for (int channel = 0; channel < 3; ++channel) {
            const float ratio = Channel(shadowed.At(x, y), channel) / float(Channel(plain.At(x, y), channel));
            // With an alpha of 1 the ratio is 0.25, so a grey of 150 falls to about 38.
            EXPECT_NEAR(ratio, 1.0f - 0.75f * alpha, 0.04f) << x << ", " << y << " channel " << channel;
        }
    }
    // Left of and above the picture, and past the shadow's far edges, nothing is darkened.
    for (const auto& [x, y] : {std::pair{76, 75}, {100, 57}, {134, 75}, {100, 104}})
        EXPECT_TRUE(NearColour(shadowed.At(x, y), GetRValue(plain.At(x, y)), GetGValue(plain.At(x, y)),
                               GetBValue(plain.At(x, y)), 2))
            << x << ", " << y;
    // (126, 96) is past the picture on both axes but inside the shadow, which ends at (130, 100).
    EXPECT_LT(GetRValue(shadowed.At(126, 96)), GetRValue(plain.At(126, 96)) - 40) << "the shadow's corner";
}

TEST_F(LogoGLTest, ALargeSplashShrinksToLeaveTenPixels)
{
    // The height alone would allow (150 - 20) / 130 = 1, so it is the width that forces the
    // shrinking.
    WriteSolidPicture(m_folder.File("splash.jpg"), 360, 130, kSplashRed);
    CountedLogo<SplashLogo> logo;
    const Platform::Testing::Image image = Show(logo, 200, 150);
    // Width is the tighter side: (200 - 20) / 360.
    EXPECT_FLOAT_EQ(logo.GetDrawnSplashScale(), 0.5f);
    // At half size the picture is 180 wide and runs from 10 to 190, so column 13 is inside and
    // column 7 in the margin. The wide tolerance of 60 on the second check rules out even a faint
    // red there.
    EXPECT_TRUE(NearColour(image.At(13, 75), 240, 20, 20));
    EXPECT_FALSE(NearColour(image.At(7, 75), 240, 20, 20, 60));
}

TEST_F(LogoGLTest, WithoutABackgroundPictureTheFaintTileCoversTheWindow)
{
    CountedLogo<SplashLogo> logo;
    const Platform::Testing::Image image = Show(logo, 300, 150);
    EXPECT_FALSE(logo.IsSplashLoaded());
    EXPECT_FALSE(logo.IsBackgroundLoaded());
    EXPECT_EQ(logo.GetBackground().GetWidth(), 200);
    // One spare tile on every side: (300 / 200 + 2) x (150 / 200 + 2).
    EXPECT_EQ(logo.GetDrawnTiles(), 6);
    // At 0.125 over white the tile only tints the window; no corner is left white.
    for (const auto& [x, y] : {std::pair{2, 2}, {297, 2}, {2, 130}, {297, 130}, {150, 75}}) {
        // Even a black tile at 0.125 over white gives 255 x 0.875 = 223, so 205 leaves room below
        // that, while 253 as the upper limit fails a spot the tile missed.
        const COLORREF pixel = image.At(x, y);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_GE(Channel(pixel, channel), 205) << x << ", " << y;
            EXPECT_LE(Channel(pixel, channel), 253) << x << ", " << y;
        }
    }
}

TEST_F(LogoGLTest, ABackgroundPictureFillsTheWindowFromTheTopLeft)
{
    WriteSolidPicture(m_folder.File("background.png"), 20, 10, Image2DRgba::Pixel(30, 160, 60, 255));
    CountedLogo<SplashLogo> logo;
    // The ratios are 200 / 20 = 10 and 150 / 10 = 15. At 15 the picture is 300 x 150, and the 100
    // columns too many fall off on the right.
    const Platform::Testing::Image image = Show(logo, 200, 150);
    EXPECT_TRUE(logo.IsBackgroundLoaded());
    EXPECT_EQ(logo.GetDrawnTiles(), 0);
    // Scaled by 15, the larger ratio, it covers the whole window; only the vignette and the bands tint it.
    for (const auto& [x, y] : {std::pair{3, 3}, {196, 3}, {100, 75}, {196, 120}})
        EXPECT_TRUE(NearColour(image.At(x, y), 30, 160, 60, 20)) << x << ", " << y;
}

TEST_F(LogoGLTest, TheLibraryLogoSitsTenPixelsFromTheRightAndANarrowWindowCutsItOnTheLeft)
{
    WriteSolidPicture(m_folder.File("tessarin.jpg"), 60, 20, kLogoBlue);
    CountedLogo<TessarinLogo> wide;
    Platform::Testing::Image image = Show(wide, 200, 40);
    ASSERT_TRUE(wide.IsLogoLoaded());
    // From cw - bw - 10 = 130 to 190.
    EXPECT_TRUE(NearColour(image.At(131, 10), 20, 40, 220));
    EXPECT_TRUE(NearColour(image.At(188, 10), 20, 40, 220));
    EXPECT_TRUE(NearColour(image.At(127, 10), 255, 255, 255));
    EXPECT_TRUE(NearColour(image.At(193, 10), 255, 255, 255));
    // Row 30 must stay white: the 20 pixel high picture is neither stretched nor repeated down the
    // window.
    EXPECT_TRUE(NearColour(image.At(150, 30), 255, 255, 255));
    wide.Destroy();

    CountedLogo<TessarinLogo> narrow;
    image = Show(narrow, 50, 40);
    // From -20 to 40.
    EXPECT_TRUE(NearColour(image.At(1, 10), 20, 40, 220));
    EXPECT_TRUE(NearColour(image.At(38, 10), 20, 40, 220));
    EXPECT_TRUE(NearColour(image.At(44, 10), 255, 255, 255));
}

TEST_F(LogoGLTest, ABundleEntryComesBeforeTheFilesAndADamagedOneFallsBack)
{
    LumivaneTest::TempFolder source;
    std::filesystem::create_directories(source.Path() / "Resources/Images");
    WriteSolidPicture(source.File("Resources/Images/splash.png"), 40, 30, Image2DRgba::Pixel(20, 200, 40, 255));
    source.Write("Resources/Images/tessarin.jpg", "not a picture");
    const std::string bundle = m_folder.File("app.bundle");
    ASSERT_TRUE(LumivaneTest::PackBundle(source, bundle));
    // Declared before the logos, so the application and its open bundle are still there when the
    // logos are destroyed.
    LumivaneTest::RunningApplication application;
    ASSERT_TRUE(application.GetResources().Open(Tessarin::Tools::FilePath(bundle)));
    // The same names as in the bundle but other colours, so the pixel in the middle tells which
    // source was used: green for the bundle's splash, blue for the folder's library logo.
    WriteSolidPicture(m_folder.File("splash.png"), 40, 30, kSplashRed);
    WriteSolidPicture(m_folder.File("tessarin.jpg"), 60, 20, kLogoBlue);

    CountedLogo<SplashLogo> splash;
    Platform::Testing::Image image = Show(splash, 200, 150);
    EXPECT_TRUE(splash.IsShadowBuilt());
    EXPECT_TRUE(NearColour(image.At(100, 75), 20, 200, 40));
    splash.Destroy();

    CountedLogo<TessarinLogo> logo;
    image = Show(logo, 200, 40);
    EXPECT_TRUE(logo.IsLogoLoaded());
    EXPECT_TRUE(NearColour(image.At(150, 10), 20, 40, 220)) << "the file beside the program";
}

}  // namespace
