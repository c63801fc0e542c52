/*
 * Runs the sample program as a separate process on CT series and judges it by its exit code, its
 * printed text and the two PNG pictures it writes. The pixel box the program prints is parsed from
 * its output and then bounds where the surface picture may have lit pixels. The surface picture in
 * turn supplies the background colour for checking the volume picture. One test uses the whole
 * series and compares the triangle count with VTK's; the other damages a copy first and holds its
 * pictures to the same thresholds.
 */
#include "../SampleTools.h"

#include "Tools/FilePath.h"
#include "Tools/Image2DRgba.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <utility>

using namespace SampleRunTest;

namespace {

// Pixel positions in the picture, with top smaller than bottom because rows count downwards.
struct PixelBox {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The rectangle that the program says the specimen's box covers.
bool ReadProjectedBox(const std::string& output, PixelBox& box)
{
    std::smatch match;
    // The numbers may be negative, since a projected box can reach past the picture's left or top
    // edge.
    if (!std::regex_search(output, match, std::regex("covers pixels (-?\\d+) to (-?\\d+) across and (-?\\d+) to "
                                                     "(-?\\d+) down")))
        return false;
    // The groups follow the field order: "covers pixels 310 to 790 across and 120 to 650 down"
    // gives left 310, right 790, top 120, bottom 650. Reordering the fields would silently swap
    // them.
    box = PixelBox{std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
    return true;
}

long long ReadTriangles(const std::string& output)
{
    std::smatch match;
    // Without this line the result is -1, which can't pass the later comparison: against a count N
    // the difference is N + 1, far above N / 100.
    if (!std::regex_search(output, match, std::regex("Isosurface at 300: (\\d+) triangles")))
        return -1;
    return std::stoll(match[1]);
}

// Alpha is left out of the comparison.
bool SameColour(const Tessarin::Tools::Image2DRgba::Pixel& a, const Tessarin::Tools::Image2DRgba::Pixel& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The surface picture: lit pixels only inside the box, background in the corners, shading across the surface.
void ExpectSurfacePicture(const std::string& png, const PixelBox& box)
{
    Tessarin::Tools::Image2DRgba image;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(image.Load(Tessarin::Tools::FilePath(png))) << png;
    ASSERT_EQ(image.GetWidth(), 1100);
    ASSERT_EQ(image.GetHeight(), 768);
    // Images are indexed row first, then column, so the far corner is [767][1099].
    const Tessarin::Tools::Image2DRgba::Pixel background = image[0][0];
    EXPECT_TRUE(SameColour(image[0][1099], background));
    EXPECT_TRUE(SameColour(image[767][0], background));
    EXPECT_TRUE(SameColour(image[767][1099], background));
    long long lit = 0;
    long long outside = 0;
    int darkest = 255;
    int brightest = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1100; ++x) {
            const Tessarin::Tools::Image2DRgba::Pixel& p = image[y][x];
            if (SameColour(p, background))
                continue;
            ++lit;
            // One pixel of slack on each side allows for rounding: with left at 310, x = 309 still
            // counts as inside and x = 308 as outside.
            outside += x < box.left - 1 || x > box.right + 1 || y < box.top - 1 || y > box.bottom + 1;
            darkest = std::min<int>(darkest, p.green);
            brightest = std::max<int>(brightest, p.green);
        }
    }
    const long long area = (long long)(box.right - box.left) * (box.bottom - box.top);
    EXPECT_EQ(outside, 0) << "of " << lit << " lit pixels";
    EXPECT_GT(lit, area / 5) << "the surface fills much of its box";
    // With no lit pixel the start values remain and the difference is -255, so an empty picture
    // fails here too.
    EXPECT_GT(brightest - darkest, 80) << "the surface is shaded by its light";
}

// The volume picture: the specimen drawn over the centre, the background of the surface picture in the corners.
void ExpectVolumePicture(const std::string& png, const std::string& surfacePng)
{
    Tessarin::Tools::Image2DRgba image;
    Tessarin::Tools::Image2DRgba surface;
    ASSERT_TRUE(image.Load(Tessarin::Tools::FilePath(png))) << png;
    ASSERT_TRUE(surface.Load(Tessarin::Tools::FilePath(surfacePng))) << surfacePng;
    ASSERT_EQ(image.GetWidth(), 1100);
    ASSERT_EQ(image.GetHeight(), 768);
    const Tessarin::Tools::Image2DRgba::Pixel background = surface[0][0];
    // Pairs are row, then column. The last two points lie 40 pixels inwards from opposite corners.
    for (const auto& [y, x] : {std::pair{0, 0}, {0, 1099}, {767, 0}, {767, 1099}, {40, 40}, {727, 1059}})
        EXPECT_TRUE(SameColour(image[y][x], background)) << "corner pixel " << x << ", " << y;
    int drawn = 0;
    int brightest = 0;
    // An 80 x 80 square around the picture's middle (550, 384); of its 6400 pixels more than 5760
    // must differ from the background.
    for (int y = 384 - 40; y < 384 + 40; ++y) {
        for (int x = 550 - 40; x < 550 + 40; ++x) {
            drawn += !SameColour(image[y][x], background);
            brightest = std::max<int>(brightest, image[y][x].green);
        }
    }
    EXPECT_GT(drawn, 80 * 80 * 9 / 10) << "the centre is covered by the specimen";
    EXPECT_GT(brightest, background.green + 40) << "bone shows bright";
}

TEST(SampleRun, WritesTheSurfacePictureWithTheTrianglesOfVtksMarchingCubes)
{
    LumivaneTest::TempFolder folder;
    const ProgramRun run = RunProgram(folder, "'" + SampleFolder("ct") + "' out");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Section 1: 128 x 128 x 96 voxels, spacing 0.75 x 0.75 x 1 mm, values after rescale "
                           "-1000 to 1200"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("Volume frame: 1100 x 768 in [0-9.]+ s, written to .*"
                                                      "scan-volume.png")))
        << run.out;
    EXPECT_NE(run.out.find("No display: the pictures are in"), std::string::npos);
    PixelBox box;
    ASSERT_TRUE(ReadProjectedBox(run.out, box)) << run.out;
    ExpectSurfacePicture(folder.File("out/scan-surface.png"), box);
    ExpectVolumePicture(folder.File("out/scan-volume.png"), folder.File("out/scan-surface.png"));

    const long long ours = ReadTriangles(run.out);
    std::map<std::string, std::string> peer = ReadWithPeer(folder, SampleFolder("ct"), "300");
    // The picture checks have already run, so a missing VTK skips only the comparison of counts.
    if (peer.count("triangles") == 0)
        GTEST_SKIP() << "python3-vtk9 gave no count: " << peer["error"];
    const long long theirs = std::stoll(peer["triangles"]);
    // A tiny count would make the one percent tolerance meaningless; 250000 triangles allow a
    // difference of 2500.
    ASSERT_GT(theirs, 10000);
    EXPECT_LE(std::llabs(ours - theirs), theirs / 100) << "ours " << ours << ", VTK " << theirs;
}

// The RLE copy with slice 40 cut short and slice 60 replaced by an uncompressed slice of 64 x 64.
TEST(SampleRun, ADamagedSeriesStillGivesItsPicturesAndNamesTheDamage)
{
    LumivaneTest::TempFolder folder;
    const std::string series = folder.Text() + "series/";
    std::filesystem::create_directory(series);
    for (const auto& entry : std::filesystem::directory_iterator(SampleFolder("ct-rle")))
        std::filesystem::copy_file(entry.path(), series + entry.path().filename().string());
    // Only the copy is cut, so the shared sample series stays whole for other tests.
    std::filesystem::resize_file(series + "slice040.dcm", 2000);
    // The slice comes from the uncompressed series because its pixel bytes can simply be cut: 64 *
    // 64 voxels of two bytes are 8192 bytes. Saving replaces the RLE copy, so this must follow the
    // copying.
    const ProgramRun shrink = RunIn(folder, "/usr/bin/python3 -c \"import pydicom\n"
                                            "ds = pydicom.dcmread('" + SampleFolder("ct") + "slice060.dcm')\n"
                                            "ds.Rows = 64; ds.Columns = 64; ds.PixelData = ds.PixelData[:64 * 64 * 2]\n"
                                            "ds.save_as('series/slice060.dcm')\"");
    ASSERT_EQ(shrink.exitCode, 0) << shrink.err;

    const ProgramRun run = RunProgram(folder, "'" + series + "' out");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("(slice040.dcm) could not be read whole; its missing voxels are 0"), std::string::npos)
        << run.err;
    // The slice of another size is a section of its own and parts the run around its place.
    EXPECT_NE(run.err.find("the series falls into 3 sections"), std::string::npos) << run.err;
    // 59 + 1 + 36 gives the 96 slices of the whole series: the shortened slice 40 still counts in
    // the first section, and only slice 60 splits the run.
    for (const char* section : {"Section 1: 128 x 128 x 59 voxels", "Section 2: 64 x 64 x 1 voxels",
                                "Section 3: 128 x 128 x 36 voxels"})
        EXPECT_NE(run.out.find(section), std::string::npos) << run.out;
    PixelBox box;
    ASSERT_TRUE(ReadProjectedBox(run.out, box)) << run.out;
    ExpectSurfacePicture(folder.File("out/scan-surface.png"), box);
    ExpectVolumePicture(folder.File("out/scan-volume.png"), folder.File("out/scan-surface.png"));
}

}  // namespace
