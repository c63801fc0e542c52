/*
 * Shows picture views in a real window and judges them by the captured pixels and by the scale and
 * number of copies they report. The tests write small pictures into a temporary folder, build a
 * view from a path and a mode, and pass it to the fixture, which creates its window inside the
 * shared host, lets it paint and returns a capture. The top-left pixel of a picture decides what
 * surrounds it, so the pictures give that pixel a value of its own.
 */
#include "GLWindowFixture.h"

#include "App/IApp.h"
#include "TempFolder.h"
#include "TestBundle.h"
#include "Tools/Image2DRgba.h"
#include "Tools/Process.h"
#include "GLUI/GLControls/Image.h"
#include "UI/SystemColor.h"

#include <cmath>
#include <filesystem>
#include <string>

using namespace UIGLTest;
using Tessarin::Tools::Image2DRgba;
using Tessarin::UI::Image;

namespace {

using ViewPixel = Image2DRgba::Pixel;

COLORREF ViewSystemColor(uint32_t index)
{
    const auto colour = Tessarin::UI::GetSystemColor(index);
    // Rounds instead of truncating: a channel kept as 240 / 255 may come back as 239.99998, which
    // a plain cast would turn into 239, and the button face is compared exactly.
    auto byte = [](float value) { return static_cast<int>(std::lround(value * 255.0f)); };
    return RGB(byte(colour.red), byte(colour.green), byte(colour.blue));
}

// A picture of one colour whose top-left pixel is its own.
void WritePicture(const std::string& path, int width, int height, ViewPixel body, ViewPixel corner)
{
    Image2DRgba picture;
    // A failed ASSERT leaves only this function; the test is marked as failed, but its caller
    // carries on.
    ASSERT_TRUE(picture.Allocate(width, height));
    picture.Fill(body);
    picture.GetRow(0)[0] = corner;
    ASSERT_TRUE(picture.Save(Tessarin::Tools::FilePath(path)));
}

bool Near(COLORREF pixel, int r, int g, int b)
{
    // For an expected 20, a channel of 27 passes and 28 does not. The opaque corner colours used
    // below differ from the blue body by far more than that in green.
    return std::abs(GetRValue(pixel) - r) < 8 && std::abs(GetGValue(pixel) - g) < 8 && std::abs(GetBValue(pixel) - b) < 8;
}

const ViewPixel kBlue(20, 40, 220, 255);
const ViewPixel kClear(0, 0, 0, 0);

class ImageViewTest : public GLWindowTest {
protected:
    // Made in the host, placed, shown and drawn.
    Platform::Testing::Image Show(Image& view, int x, int y, int width, int height)
    {
        // EXPECT, because ASSERT returns without a value and so does not compile in a function
        // that returns an image.
        EXPECT_TRUE(view.CreateWindowImp(nullptr, IWindow::FromHandle(m_host), 0));
        view.SetPosition(IWindow::Rectangle(x, y, width, height));
        view.Show(true);
        Settle();
        // Asks for another paint once the window has its final place and size; the wait then gives
        // it time to happen before the capture.
        view.Invalidate();
        Platform::Testing::RunFor(30);
        Settle();
        return Platform::Testing::CaptureWindow(view.GetHandle());
    }
    std::string Path(const std::string& name) { return m_folder.File(name); }

    // The views are locals of the test bodies, so they are destroyed before this folder is.
    LumivaneTest::TempFolder m_folder;
};

}  // namespace

TEST_F(ImageViewTest, TheTopLeftPixelIsTheBackgroundUnlessItIsTransparent)
{
    WritePicture(Path("opaque.png"), 20, 20, kBlue, ViewPixel(200, 120, 30, 255));
    WritePicture(Path("clear.png"), 20, 20, kBlue, kClear);
    // In this mode the 20 by 20 picture is drawn once in the upper left, so (10, 10) falls on it
    // and (60, 60) on the background.
    Image opaque(Path("opaque.png"), 7);
    Platform::Testing::Image image = Show(opaque, 0, 0, 100, 100);
    ASSERT_TRUE(opaque.IsLoaded());
    EXPECT_TRUE(Near(image.At(60, 60), 200, 120, 30)) << "the opaque corner colour fills the window";
    EXPECT_TRUE(Near(image.At(10, 10), 20, 40, 220)) << "the picture once at its own size";
    EXPECT_EQ(opaque.GetDrawnScaleX(), 1.0f);

    // Built from a FilePath, where the view above took a string. That view still exists and covers
    // x 0 to 99, so this one is placed at 120.
    Image clear(Tessarin::Tools::FilePath(Path("clear.png")), 7);
    image = Show(clear, 120, 0, 100, 100);
    EXPECT_EQ(image.At(60, 60), ViewSystemColor(6)) << "a transparent corner gives the button face";
    EXPECT_FALSE(clear.IsTabStop());
}

TEST_F(ImageViewTest, TheFourModesStretchFitFillAndTile)
{
    WritePicture(Path("wide.png"), 100, 50, kBlue, kClear);
    struct Case {
        int32_t mode;
        float scaleX;
        float scaleY;
        bool lowerHalfCovered;
    };
    // The picture is 100 by 50 and the window 200 by 200, so the ratios are 2 across and 4 down.
    // Stretch uses each on its own side, fit takes the smaller for both and fill the larger.
    const Case cases[] = {{Image::kStretch, 2.0f, 4.0f, true}, {Image::kFit, 2.0f, 2.0f, false},
                          {Image::kFill, 4.0f, 4.0f, true}};
    for (const Case& c : cases) {
        Image view(Path("wide.png"), c.mode);
        const Platform::Testing::Image image = Show(view, 0, 0, 200, 200);
        EXPECT_EQ(view.GetDrawnScaleX(), c.scaleX) << "mode " << c.mode;
        EXPECT_EQ(view.GetDrawnScaleY(), c.scaleY) << "mode " << c.mode;
        EXPECT_EQ(view.GetDrawnCopies(), 1);
        EXPECT_TRUE(Near(image.At(150, 60), 20, 40, 220)) << "mode " << c.mode;
        // Fitted at scale 2 the picture is 100 pixels high, so y = 160 is outside it whether it
        // sits at the top or in the middle, while y = 60 is inside either way.
        EXPECT_EQ(Near(image.At(150, 160), 20, 40, 220), c.lowerHalfCovered) << "mode " << c.mode;
    }

    WritePicture(Path("tile.png"), 30, 30, kBlue, kClear);
    // Copies start at 0, 30, 60 and 90, and the fourth ends at 120, past the window edge at 100.
    // The point (95, 95) lies 5 pixels into the last copy, clear of its transparent corner pixel.
    Image tiled(Path("tile.png"), Image::kTile);
    const Platform::Testing::Image image = Show(tiled, 0, 0, 100, 100);
    EXPECT_EQ(tiled.GetDrawnCopies(), 16) << "4 rows of 4 copies";
    EXPECT_EQ(tiled.GetDrawnScaleX(), 1.0f);
    EXPECT_TRUE(Near(image.At(95, 95), 20, 40, 220)) << "the last copies reach past the window";
}

TEST_F(ImageViewTest, ABundlePathIsReadFromTheBundleFirstAndAMissFallsBackToTheFile)
{
    LumivaneTest::TempFolder source;
    std::filesystem::create_directories(source.Path() / "Resources/Images");
    // The path below the source folder becomes the name in the bundle; the view asks for the same
    // name with "//" in front.
    WritePicture(source.File("Resources/Images/about.png"), 20, 20, kBlue, ViewPixel(10, 200, 60, 255));
    source.Write("Resources/Images/broken.png", "\x89PNG\r\n\x1a\n and no picture after the signature");
    const std::string bundle = m_folder.File("app.bundle");
    ASSERT_TRUE(LumivaneTest::PackBundle(source, bundle));
    // The running application, whose bundle the view asks.
    LumivaneTest::RunningApplication application;
    ASSERT_TRUE(application.GetResources().Open(Tessarin::Tools::FilePath(bundle)));

    Image fromBundle(std::string("//Resources/Images/about.png"), 7);
    Platform::Testing::Image image = Show(fromBundle, 0, 0, 60, 60);
    ASSERT_TRUE(fromBundle.IsLoaded());
    EXPECT_TRUE(Near(image.At(40, 40), 10, 200, 60));

    // Not in the bundle: the same text names a file ("//" is the root folder).
    WritePicture(Path("beside.png"), 20, 20, kBlue, ViewPixel(250, 250, 0, 255));
    // Path() has to start with a slash for this to work: "/tmp/a/beside.png" becomes
    // "//tmp/a/beside.png", which has the form of a bundle path but still leads to the file.
    Image fromFile("/" + Path("beside.png"), 7);
    image = Show(fromFile, 80, 0, 60, 60);
    ASSERT_TRUE(fromFile.IsLoaded());
    EXPECT_TRUE(Near(image.At(40, 40), 250, 250, 0));

    // A damaged item of the bundle, with no file of that name, leaves the button face.
    Image broken(std::string("//Resources/Images/broken.png"), 7);
    image = Show(broken, 160, 0, 60, 60);
    // Tells a load that was tried and failed from one that never began; IsLoaded() is false in
    // both cases.
    EXPECT_TRUE(broken.IsLoadAttempted());
    EXPECT_FALSE(broken.IsLoaded());
    EXPECT_EQ(image.At(30, 30), ViewSystemColor(6));
}

TEST_F(ImageViewTest, APictureThatDoesNotLoadClearsToButtonFaceAndIsNotTriedAgain)
{
    m_folder.Write("damaged.png", "\x89PNG\r\n\x1a\n and then nothing of a picture");
    // Three ways to fail: no such file, a file that cannot be decoded, and a bundle path that is
    // found neither in a bundle nor on disk.
    for (const std::string& path : {Path("missing.png"), Path("damaged.png"), std::string("//Resources/none.png")}) {
        Image view(path, Image::kFit);
        const Platform::Testing::Image image = Show(view, 0, 0, 50, 50);
        EXPECT_TRUE(view.IsLoadAttempted()) << path;
        EXPECT_FALSE(view.IsLoaded()) << path;
        // Counts the wrong pixels over the whole window, so a failure gives one number instead of
        // a message per pixel.
        int other = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                other += image.At(x, y) != ViewSystemColor(6);
        EXPECT_EQ(other, 0) << path;
    }

    // The first Show has to come before the picture is written, so that the attempt fails.
    Image late(Path("late.png"), Image::kFit);
    Show(late, 0, 0, 50, 50);
    EXPECT_FALSE(late.IsLoaded());
    WritePicture(Path("late.png"), 10, 10, kBlue, kClear);
    // The same view object gets a second window while a valid picture is now on disk. It stays
    // unloaded because the outcome of the first attempt belongs to the view, not to its window.
    Show(late, 0, 0, 50, 50);
    EXPECT_FALSE(late.IsLoaded()) << "a new window does not try again";
}
