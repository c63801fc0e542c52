/*
 * Packs a folder tree with the separate packer program and checks what App::Resource reads back:
 * images by path, layouts by index and name, and which bundle of a folder an application opens.
 * SetUp writes the tree, damaged layouts included, and Pack turns it into a bundle in a second
 * temporary folder, where the tests open it. Loaded pixels are compared with m_image, from which
 * the image files were saved. The last test needs no bundle and covers the names of temporary
 * files.
 */
#include "App/IApp.h"
#include "App/Resource.h"
#include "Pivra/Specification2D.h"
#include "TempFolder.h"
#include "Tools/File.h"
#include "Tools/Image2DRgba.h"
#include "Tools/Kestrow.h"
#include "Tools/Process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

using namespace Tessarin;
namespace fs = std::filesystem;

namespace {

bool SameImage(const Tools::Image2DRgba& a, const Tools::Image2DRgba& b)
{
    // The sizes are compared first, so memcmp runs only on buffers of equal length: at 4 bytes a
    // pixel, 24 bytes for the 3 by 2 image.
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * size_t(a.GetHeight()) * 4) == 0;
}

// A bundle made by the bundle packer from a folder tree written here.
class Bundle : public testing::Test {
protected:
    void SetUp() override
    {
        m_image.Allocate(3, 2);
        // 12 bytes make a row of 3 pixels. Row 0 runs from 100 to 177 and row 1 from 140 to 217,
        // so nothing overflows a byte, and since 40 is no multiple of 7 all 24 values differ.
        // Swapped rows, pixels or channels would show.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 12; ++x)
                reinterpret_cast<uint8_t*>(m_image.GetRow(y))[x] = static_cast<uint8_t>(y * 40 + x * 7 + 100);
        Folder("Resources/Images");
        Folder("Resources/Icons");
        Folder("GenericLayouts");
        ASSERT_TRUE(m_image.SavePNG(Tools::FilePath(m_source.File("Resources/Images/splash.png"))));
        // Lies directly in Resources, for the lookup whose group does not exist.
        ASSERT_TRUE(m_image.SavePNG(Tools::FilePath(m_source.File("Resources/top.png"))));
        ASSERT_TRUE(m_image.SavePBM(Tools::FilePath(m_source.File("Resources/Icons/plane.pbm"))));
        // PBM bytes under a PNG name: loading this file shows that the extension picks the
        // decoder, not the content.
        fs::copy_file(m_source.File("Resources/Icons/plane.pbm"), m_source.File("Resources/Icons/plane.png"));
        // The prefixes a, b and c put the damaged layouts between the good ones, so skipping them
        // must not leave gaps in the numbering.
        WriteLayout("GenericLayouts/a-overlay.layout", "OverlayLayouts");
        m_source.Write("GenericLayouts/b-broken.layout", "not a layout at all");
        // A whole record cut in half is damaged too.
        WriteLayout("GenericLayouts/b-cut.layout", "Cut");
        const std::string cut = m_source.File("GenericLayouts/b-cut.layout");
        fs::resize_file(cut, fs::file_size(cut) / 2);
        WriteLayout("GenericLayouts/c-second.layout", "Second");
    }

    void Folder(const std::string& relative) const { fs::create_directories(m_source.Path() / relative); }

    void WriteLayout(const std::string& relative, const std::string& name) const
    {
        Pivra::Specification2D layout{Pivra::Attributes(name)};
        layout.AddConfiguration(Pivra::Attributes("only"));
        Tools::File file;
        ASSERT_TRUE(file.OpenForWrite(Tools::FilePath(m_source.File(relative))));
        ASSERT_TRUE(layout.Write(file));
    }

    std::string Pack(const std::string& name) const
    {
        std::string bundle = m_target.File(name);
        // The bundle goes to another folder than the source, so it does not become part of what is
        // packed. EXPECT is used because ASSERT cannot stand in a method that returns a value.
        EXPECT_EQ(Tools::Spawn(Tools::FilePath(LUMIVANE_BUNDLE_PACKER), {"pack", m_source.Text(), bundle}, 0), 0);
        return bundle;
    }

    LumivaneTest::TempFolder m_source;
    LumivaneTest::TempFolder m_target;
    Tools::Image2DRgba m_image;
};

TEST_F(Bundle, ItemsAreFoundByExactNamesWithEitherSeparator)
{
    App::Resource resources;
    ASSERT_TRUE(resources.Open(Tools::FilePath(Pack("app.bundle"))));
    // Names must match in case, and a path that ends in a separator names no item. Both the
    // forward and the backward form of the path lead to the same image.
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"//Resources/Images/splash.png", true},
        {R"(\\Resources\Images\splash.png)", true},
        {"//Resources/images/splash.png", false},
        {"//Resources/Images/Splash.png", false},
        // A missing group leaves the search at its parent.
        {"//Resources/NoSuchGroup/top.png", true},
        {"//Resources/NoSuchGroup/splash.png", false},
        {"//Resources/Images/", false},
        {"//Resources/Images/missing.png", false},
    };
    for (const auto& c : cases) {
        // A fresh image on every turn, so pixels of an earlier case cannot pass for a successful
        // load.
        Tools::Image2DRgba loaded;
        EXPECT_EQ(resources.LoadThroughTempFile(Tools::FilePath(c.path), loaded), c.found) << c.path;
        if (c.found) {
            EXPECT_TRUE(SameImage(loaded, m_image)) << c.path;
        }
    }
}

TEST_F(Bundle, AResourceKeepsItsExtensionsDecoderAndLeavesNoCopyBehind)
{
    App::Resource resources;
    ASSERT_TRUE(resources.Open(Tools::FilePath(Pack("app.bundle"))));
    Tools::Image2DRgba icon;
    EXPECT_TRUE(resources.LoadThroughTempFile(Tools::FilePath("//Resources/Icons/plane.pbm"), icon));
    EXPECT_EQ(icon.GetWidth(), 3);
    // The same bytes under a PNG name go to the PNG decoder, which refuses them.
    EXPECT_FALSE(resources.LoadThroughTempFile(Tools::FilePath("//Resources/Icons/plane.png"), icon));

    std::string seen;
    // This overload hands the path of the temporary copy to the callback and returns its answer.
    // The modes are checked inside because the copy exists only during the call: 0600 for the file
    // and 0700 for its folder leave access to the owner alone.
    bool loaded = resources.LoadThroughTempFile(Tools::FilePath("//Resources/Images/splash.png"),
                                                [&seen](const Tools::FilePath& copy) {
                                                    seen = copy.GetFullPath();
                                                    struct stat file {};
                                                    struct stat folder {};
                                                    return stat(seen.c_str(), &file) == 0 &&
                                                           stat(copy.GetFolder().GetFullPath().c_str(), &folder) == 0 &&
                                                           (file.st_mode & 0777) == 0600 &&
                                                           (folder.st_mode & 0777) == 0700;
                                                });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(Tools::FilePath(seen).GetExtension(), ".png");
    // rfind with start 0 can match only at the beginning, so this checks that the name starts with
    // "tessarin".
    EXPECT_EQ(Tools::FilePath(seen).GetName().rfind("tessarin", 0), 0u);
    EXPECT_FALSE(fs::exists(seen));
    // A failed load removes its copy too.
    EXPECT_FALSE(resources.LoadThroughTempFile(Tools::FilePath("//Resources/Images/splash.png"),
                                               [&seen](const Tools::FilePath& copy) {
                                                   // Overwrites the earlier path, so the last check
                                                   // looks at the copy of the failed load.
                                                   seen = copy.GetFullPath();
                                                   return false;
                                               }));
    EXPECT_FALSE(fs::exists(seen));
}

TEST_F(Bundle, GenericLayoutsAreReadInBundleOrderAndBadOnesAreSkipped)
{
    App::Resource resources;
    ASSERT_TRUE(resources.Open(Tools::FilePath(Pack("app.bundle"))));
    // Four layout files were packed, but the two damaged ones take no index: "Second" is number 1
    // although its file comes last.
    ASSERT_EQ(resources.GetNumberOfGenericLayouts(), 2);
    EXPECT_EQ(resources.GetGenericLayout(0)->GetName(), "OverlayLayouts");
    EXPECT_EQ(resources.GetGenericLayout(1)->GetName(), "Second");
    EXPECT_EQ(resources.GetGenericLayout(2), nullptr);
    EXPECT_EQ(resources.GetGenericLayout(-1), nullptr);
    // Finds the same object as the index does, and like the image paths the name must match in
    // case.
    EXPECT_EQ(resources.FindGenericLayout("Second"), resources.GetGenericLayout(1));
    EXPECT_EQ(resources.FindGenericLayout("second"), nullptr);

    resources.Close();
    EXPECT_FALSE(resources.IsOpen());
    Tools::Image2DRgba image;
    EXPECT_FALSE(resources.LoadThroughTempFile(Tools::FilePath("//Resources/Images/splash.png"), image));
}

TEST_F(Bundle, AnotherIdentificationDoesNotConnect)
{
    std::string path = m_target.File("other.bundle");
    {
        Tools::File file;
        ASSERT_TRUE(file.OpenForReadWrite(Tools::FilePath(path)));
        // The file is properly initialized but carries another identification, so Open must refuse
        // it for that and not for damage. The inner block ends the File's life before Open reads
        // the path.
        ASSERT_TRUE(Tools::Kestrow::InitializeFile(file, "other", 0, "Quorvalen Tessarin Kestrow(TM) 2"));
    }
    App::Resource resources;
    EXPECT_FALSE(resources.Open(Tools::FilePath(path)));
    EXPECT_EQ(resources.GetNumberOfGenericLayouts(), 0);
    EXPECT_FALSE(resources.Open(Tools::FilePath(m_target.File("missing.bundle"))));
}

// Only the first bundle of the folder is tried, whether it opens or not.
TEST_F(Bundle, TheApplicationOpensOnlyTheFirstBundleOfTheFolder)
{
    LumivaneTest::TempFolder beside;
    // Two candidates: a.bundle, which is damaged and comes first by name, and the good b.bundle.
    fs::copy_file(Pack("good.bundle"), beside.File("b.bundle"));
    beside.Write("a.bundle", "damaged");
    struct Application : App::IApp {
    } application;
    // None lies beside the test program: the application runs with empty resources.
    EXPECT_TRUE(application.GetBundlePath().IsEmpty());
    EXPECT_FALSE(application.GetResources().IsOpen());
    Tools::Image2DRgba image;
    EXPECT_FALSE(application.GetResources().LoadThroughTempFile(Tools::FilePath("//Resources/top.png"), image));
    EXPECT_EQ(application.GetResources().FindGenericLayout("OverlayLayouts"), nullptr);

    EXPECT_FALSE(application.OpenBundle(Tools::Folder(beside.Text())));
    // The failed attempt leaves no path and no layouts, so b.bundle was not tried in its place.
    EXPECT_TRUE(application.GetBundlePath().IsEmpty());
    EXPECT_EQ(application.GetResources().GetNumberOfGenericLayouts(), 0);

    // Now b.bundle comes first and opens; the damaged file behind it does no harm.
    fs::rename(beside.File("a.bundle"), beside.File("c.bundle"));
    EXPECT_TRUE(application.OpenBundle(Tools::Folder(beside.Text())));
    EXPECT_EQ(application.GetBundlePath().GetFullPath(), beside.File("b.bundle"));
    EXPECT_EQ(application.GetResources().GetNumberOfGenericLayouts(), 2);

    LumivaneTest::TempFolder empty;
    // A folder without a bundle gives false but leaves the bundle opened before in place, so its 2
    // layouts remain.
    EXPECT_FALSE(application.OpenBundle(Tools::Folder(empty.Text())));
    EXPECT_EQ(application.GetResources().GetNumberOfGenericLayouts(), 2) << "nothing else was opened";
}

TEST(TemporaryFiles, NamesAreUniquePrivateFilesThatKeepTheirExtension)
{
    Tools::FilePath first = App::GetTemporaryFileName("tessarin", ".png");
    // The extension may come with or without its dot; both give ".png".
    Tools::FilePath second = App::GetTemporaryFileName("tessarin", "png");
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_FALSE(first == second);
    EXPECT_EQ(second.GetExtension(), ".png");
    // The call creates the file and does not merely invent a name, which is why the test deletes
    // both at its end.
    EXPECT_TRUE(first.Exists());
    EXPECT_EQ(first.GetFolder(), App::GetTemporaryFolder());
    // A separator in the prefix or in the extension could lead out of the temporary folder; the
    // answer is an empty path.
    EXPECT_TRUE(App::GetTemporaryFileName("../escape").IsEmpty());
    EXPECT_TRUE(App::GetTemporaryFileName("x", "/.png").IsEmpty());
    first.Delete();
    second.Delete();
}

}  // namespace
