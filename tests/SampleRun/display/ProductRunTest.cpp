// `make run` headless: the run script signs the product in to the local service under its own X server and takes the
// picture of the main window.
#include "../SampleTools.h"

#include "DicomWriter.h"

#include "Tools/FilePath.h"
#include "Tools/Image2DRgba.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using LumivaneTest::TempFolder;

namespace {

using SampleRunTest::Has;
using SampleRunTest::ReadText;

// Whether the pixel differs from the reference in any channel by more than a little.
bool Differs(const Tessarin::Tools::Image2DRgba::Pixel& a, const Tessarin::Tools::Image2DRgba::Pixel& b)
{
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 24;
}

// `make run` without a display, its files in the folder; the scans are the sample's unless a folder is named.
SampleRunTest::ProgramRun RunHeadless(const TempFolder& folder, const std::string& scans = "")
{
    return SampleRunTest::RunIn(folder, "env -u DISPLAY LUMIVANE_HEADLESS=1 LUMIVANE_RUN_FOLDER='" +
                                            folder.File("run") + "' LUMIVANE_PICTURE='" +
                                            folder.File("main-screen.png") + "' '" + RUN_SCRIPT + "' '" +
                                            LUMIVANE_BUILD_DIR + "' " + (scans.empty() ? "" : "'" + scans + "'"));
}

// The headless run ended well with the product's own picture: the main 3-D view (the right three quarters of the
// window, below the tabs) shows the specimen in its middle, unlike its corner; the slice views at the left show it
// too.
void ExpectShownInMainScreen(const SampleRunTest::ProgramRun& run, const std::string& picture)
{
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_FALSE(Has(run.err, "did not draw the specimen")) << run.err;
    EXPECT_TRUE(Has(run.out, "[PASS] Opening scan data.")) << run.out;
    EXPECT_TRUE(Has(run.out, "Picture of the main window: " + picture)) << run.out;
    Tessarin::Tools::Image2DRgba image;
    ASSERT_TRUE(image.Load(Tessarin::Tools::FilePath(picture)));
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    ASSERT_GT(width, 200);
    ASSERT_GT(height, 200);
    const auto countDiffering = [&](double left, double top, double right, double bottom,
                                    const Tessarin::Tools::Image2DRgba::Pixel& reference) {
        long long differing = 0;
        for (int y = static_cast<int>(top * height); y < static_cast<int>(bottom * height); ++y)
            for (int x = static_cast<int>(left * width); x < static_cast<int>(right * width); ++x)
                differing += Differs(image[y][x], reference) ? 1 : 0;
        return differing;
    };
    const auto viewCorner = image[static_cast<int>(0.19 * height)][static_cast<int>(0.23 * width)];
    const long long inView = countDiffering(0.45, 0.3, 0.75, 0.75, viewCorner);
    EXPECT_GT(inView, static_cast<long long>(width) * height / 400) << "the middle of the 3-D view is blank";
    const auto sliceCorner = image[static_cast<int>(0.19 * height)][static_cast<int>(0.02 * width)];
    EXPECT_GT(countDiffering(0.03, 0.2, 0.17, 0.37, sliceCorner), static_cast<long long>(width) * height / 400)
        << "the axial slice view is blank";
}

TEST(ProductRun, HeadlessRunSignsInAndPicturesTheSampleInTheMainScreen)
{
#ifndef LUMIVANE_PRODUCT_PROGRAM
    GTEST_SKIP() << "the product program is not part of this build (OpenNI was not found)";
#endif
    TempFolder folder;
    const std::string picture = folder.File("main-screen.png");
    const SampleRunTest::ProgramRun run = RunHeadless(folder);
    ExpectShownInMainScreen(run, picture);
    EXPECT_TRUE(Has(run.out, "128 x 128 x 96 voxels")) << run.out;
    const std::string requests = ReadText(folder.File("run/service/requests.log"));
    EXPECT_TRUE(Has(requests, "POST /perform_login.php 200")) << requests;
}

// The product gives up on a folder without any specimen after its two-minute wait, and the run says so.
TEST(ProductRun, AFolderWithoutSpecimensEndsWithTheFailureLine)
{
#ifndef LUMIVANE_PRODUCT_PROGRAM
    GTEST_SKIP() << "the product program is not part of this build (OpenNI was not found)";
#endif
    TempFolder folder;
    const std::string scans = folder.File("no scans");
    std::filesystem::create_directories(scans);
    { std::ofstream(scans + "/notes.txt") << "nothing to open\n"; }
    const SampleRunTest::ProgramRun run = RunHeadless(folder, scans);
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "[FAIL] Could not open scan data.")) << run.out;
    EXPECT_TRUE(Has(run.err, "could not open a specimen in " + scans)) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.File("main-screen.png")));
}

// The sample with one slice cut short inside its pixel data: the product still opens it, and the run names the slice.
TEST(DamagedSampleRun, ASliceCutShortStillOpensAndIsNamed)
{
#ifndef LUMIVANE_PRODUCT_PROGRAM
    GTEST_SKIP() << "the product program is not part of this build (OpenNI was not found)";
#endif
    TempFolder folder;
    const std::string scans = folder.File("scans");
    std::filesystem::create_directories(scans);
    for (const auto& entry : std::filesystem::directory_iterator(SampleRunTest::SampleFolder("ct-rle")))
        std::filesystem::copy_file(entry.path(), scans + "/" + entry.path().filename().string());
    std::filesystem::resize_file(scans + "/slice040.dcm", 2000);
    const std::string picture = folder.File("main-screen.png");
    const SampleRunTest::ProgramRun run = RunHeadless(folder, scans);
    ExpectShownInMainScreen(run, picture);
    EXPECT_TRUE(Has(run.out, "[MSG] The slice slice040.dcm could not be read whole; its missing voxels are shown as 0."))
        << run.out;
}

// A first file the product passes over, a DICOM object without Columns and Rows (a report): the product still opens
// the series, and the run's summary names that file instead of failing on it.
TEST(DamagedSampleRun, AFirstFileWithoutColumnsIsNamedInTheSummary)
{
#ifndef LUMIVANE_PRODUCT_PROGRAM
    GTEST_SKIP() << "the product program is not part of this build (OpenNI was not found)";
#endif
    TempFolder folder;
    const std::string scans = folder.File("scans");
    std::filesystem::create_directories(scans);
    for (const auto& entry : std::filesystem::directory_iterator(SampleRunTest::SampleFolder("ct-rle")))
        std::filesystem::copy_file(entry.path(), scans + "/" + entry.path().filename().string());
    LumivaneTest::DicomWriter body;
    body.Text(0x0008, 0x0060, "CS", "SR");
    std::ofstream(scans + "/a-report.dcm", std::ios::binary)
        << LumivaneTest::DicomWriter::Part10("1.2.840.10008.1.2.1", body.Data());
    const std::string picture = folder.File("main-screen.png");
    const SampleRunTest::ProgramRun run = RunHeadless(folder, scans);
    ExpectShownInMainScreen(run, picture);
    EXPECT_TRUE(Has(run.out, "Shown: the first specimen of " + scans + ", whose first file a-report.dcm gives no Columns"))
        << run.out << run.err;
}

}  // namespace
