// `make run` headless: the run script signs the product in to the local service under its own X server and takes the
// picture of the main window.
#include "../SampleTools.h"

#include "DicomWriter.h"

#include "Tools/FilePath.h"
#include "Tools/Image2DRgba.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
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

// The pixels of the middle of the main 3-D view (the right three quarters of the window, below the tabs) that
// differ from its top-left corner.
long long DifferingIn3DView(const Tessarin::Tools::Image2DRgba& image)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    const auto corner = image[static_cast<int>(0.19 * height)][static_cast<int>(0.23 * width)];
    long long differing = 0;
    for (int y = static_cast<int>(0.3 * height); y < static_cast<int>(0.75 * height); ++y)
        for (int x = static_cast<int>(0.45 * width); x < static_cast<int>(0.75 * width); ++x)
            differing += Differs(image[y][x], corner) ? 1 : 0;
    return differing;
}

// The headless run ended well with the product's own picture: the main 3-D view shows the specimen in its middle,
// unlike its corner; the slice views at the left show it too.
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
    EXPECT_GT(DifferingIn3DView(image), static_cast<long long>(width) * height / 400)
        << "the middle of the 3-D view is blank";
    const auto sliceCorner = image[static_cast<int>(0.19 * height)][static_cast<int>(0.02 * width)];
    EXPECT_GT(countDiffering(0.03, 0.2, 0.17, 0.37, sliceCorner), static_cast<long long>(width) * height / 400)
        << "the axial slice view is blank";
}

// A folder holding one specimen of a shape met in other tools' files, as tests/SampleRun/make_scan_files.py writes it.
std::string MakeSpecimen(const TempFolder& folder, const std::string& kind)
{
    const std::string scans = folder.File(kind);
    const SampleRunTest::ProgramRun made =
        SampleRunTest::RunIn(folder, "/usr/bin/python3 '" + std::string(MAKE_SCAN_FILES) + "' " + kind + " '" + scans + "'");
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return scans;
}

// `make run` on a specimen of the kind, which opens: the run and, in image, the picture of its main window.
SampleRunTest::ProgramRun RunOnSpecimen(const TempFolder& folder, const std::string& kind,
                                        Tessarin::Tools::Image2DRgba& image)
{
    const SampleRunTest::ProgramRun run = RunHeadless(folder, MakeSpecimen(folder, kind));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "[PASS] Opening scan data.")) << run.out;
    EXPECT_TRUE(image.Load(Tessarin::Tools::FilePath(folder.File("main-screen.png"))));
    return run;
}

// The mean grey of the band of the picture, as fractions of its width and height.
double MeanGrey(const Tessarin::Tools::Image2DRgba& image, double left, double top, double right, double bottom)
{
    double sum = 0;
    long long count = 0;
    for (int y = static_cast<int>(top * image.GetHeight()); y < static_cast<int>(bottom * image.GetHeight()); ++y)
        for (int x = static_cast<int>(left * image.GetWidth()); x < static_cast<int>(right * image.GetWidth()); ++x) {
            const auto& pixel = image[y][x];
            sum += (pixel.red + pixel.green + pixel.blue) / 3.0;
            ++count;
        }
    return count > 0 ? sum / double(count) : 0;
}

TEST(ProductRun, HeadlessRunSignsInAndPicturesTheSampleInTheMainScreen)
{
    TempFolder folder;
    const std::string picture = folder.File("main-screen.png");
    const SampleRunTest::ProgramRun run = RunHeadless(folder);
    ExpectShownInMainScreen(run, picture);
    EXPECT_TRUE(Has(run.out, "128 x 128 x 96 voxels")) << run.out;
    const std::string requests = ReadText(folder.File("run/service/requests.log"));
    EXPECT_TRUE(Has(requests, "POST /perform_login.php 200")) << requests;
}

// A series of one DICOM file, plain and compressed, is a volume of one slice: the product opens it in the Volume
// tab (drawn lighter than the others in the strip under the toolbar) with the slice in the axial view.
TEST(ProductRun, AOneFileDicomSeriesOpensInTheVolumeTabWithItsSliceInTheAxialView)
{
    for (const char* kind : {"dicom-one", "dicom-one-rle"}) {
        SCOPED_TRACE(kind);
        TempFolder folder;
        Tessarin::Tools::Image2DRgba image;
        const SampleRunTest::ProgramRun run = RunOnSpecimen(folder, kind, image);
        ASSERT_GT(image.GetWidth(), 0);
        EXPECT_FALSE(Has(run.out, "[MSG]")) << run.out;
        EXPECT_TRUE(Has(run.out, "37 x 29 x 1 voxels")) << run.out;
        const double volumeTab = MeanGrey(image, 0.141, 0.1266, 0.168, 0.129);
        const double surfaceTab = MeanGrey(image, 0.1845, 0.1266, 0.212, 0.129);
        EXPECT_GT(volumeTab, surfaceTab + 8) << "the Volume tab is not the one shown";
        // The slice: the bright square of the slice on its dark ground, in the middle of the axial view.
        const auto corner = image[static_cast<int>(0.19 * image.GetHeight())][static_cast<int>(0.02 * image.GetWidth())];
        long long differing = 0;
        for (int y = static_cast<int>(0.2 * image.GetHeight()); y < static_cast<int>(0.37 * image.GetHeight()); ++y)
            for (int x = static_cast<int>(0.03 * image.GetWidth()); x < static_cast<int>(0.17 * image.GetWidth()); ++x)
                differing += Differs(image[y][x], corner) ? 1 : 0;
        EXPECT_GT(differing, static_cast<long long>(image.GetWidth()) * image.GetHeight() / 100)
            << "the axial slice view is blank";
        // The 3-D view faces the slice and shows it as the axial view does, not edge-on as a line.
        EXPECT_GT(DifferingIn3DView(image), static_cast<long long>(image.GetWidth()) * image.GetHeight() / 100)
            << "the 3-D view does not show the slice";
    }
}

// Flat and tiny meshes and a point cloud open showing the specimen in the 3-D view, framed on their bounds and
// facing a flat one's plane, before the user drags anything.
TEST(ProductRun, FlatAndTinyMeshesAndAPointCloudAreShownInThe3DView)
{
    for (const char* kind : {"mesh-square", "mesh-triangle", "mesh-cube", "mesh-points"}) {
        SCOPED_TRACE(kind);
        TempFolder folder;
        Tessarin::Tools::Image2DRgba image;
        RunOnSpecimen(folder, kind, image);
        ASSERT_GT(image.GetWidth(), 0);
        // The sparse points of the cloud cover less of the view than a face does.
        const long long wanted = static_cast<long long>(image.GetWidth()) * image.GetHeight() /
                                 (std::string(kind) == "mesh-points" ? 600 : 100);
        EXPECT_GT(DifferingIn3DView(image), wanted) << "the 3-D view does not show the mesh";
    }
}

// One JPEG slice of 1024 x 1024 pixels, longer than the surface cutoff, so that its open asks whether to extract
// the surface at full size. The QA run has nobody to answer: the question and its default answer are in the report
// and the run ends with its pass line.
TEST(ProductRun, AQuestionDuringTheOpenIsAnsweredByDefaultAndTheRunEnds)
{
    TempFolder folder;
    const SampleRunTest::ProgramRun run = RunHeadless(folder, MakeSpecimen(folder, "dicom-one-large"));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "[MSG] This scan is large. Extracting a high-resolution surface requires a lot of RAM, "
                             "time, and may cause an error.")) << run.out;
    EXPECT_TRUE(Has(run.out, "[MSG] Do you want to continue to extract the high-resolution surface?\n"
                             "[MSG] Answered: Yes")) << run.out;
    EXPECT_TRUE(Has(run.out, "[PASS] Opening scan data.")) << run.out;
}

// An ANALYZE pair of a time series (17 x 21 x 3 x 20) is refused by its reader: the run shows the reader's reason
// as the one message, no pass line, ends with the failure line and exit code 2, and says that the specimen could
// not be opened.
TEST(ProductRun, ARefusedTimeSeriesShowsItsReasonAndEndsWithTheFailureLine)
{
    TempFolder folder;
    const std::string scans = MakeSpecimen(folder, "analyze-4d");
    const SampleRunTest::ProgramRun run = RunHeadless(folder, scans);
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    const std::string reason = "[MSG] NiFTI/Analyze dimensions are (4). This program can only load 3 dimensional NiFTI "
                               "data: " + scans + "/series.hdr";
    EXPECT_TRUE(Has(run.out, reason + "\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "[FAIL] Could not open scan data.")) << run.out;
    EXPECT_FALSE(Has(run.out, "Unable to load data.")) << run.out;
    EXPECT_FALSE(Has(run.out, "[PASS]")) << run.out;
    EXPECT_TRUE(Has(run.err, "could not open a specimen in " + scans)) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.File("main-screen.png")));
}

// Files of other tools that the reader leaves in part or wholly: a JPEG-LS series (dcmcjpls) is refused naming
// its compression, a file of 40 frames opens its first and says so; each in one message, without a second box.
TEST(ProductRun, WhatTheReaderLeavesOutIsNamedInOneMessage)
{
    const struct {
        const char* kind;
        int exitCode;
        std::string told;
    } cases[] = {
        {"dicom-jpegls", 2, "/slice1.dcm and 4 more slices: JPEG-LS compression is not supported."},
        {"dicom-frames", 0, "/frames.dcm holds 40 frames; only the first is shown."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TempFolder folder;
        const std::string scans = MakeSpecimen(folder, c.kind);
        const SampleRunTest::ProgramRun run = RunHeadless(folder, scans);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_TRUE(Has(run.out, "[MSG] " + scans + c.told)) << run.out;
        EXPECT_FALSE(Has(run.out, "Unable to load data.")) << run.out;
        EXPECT_FALSE(Has(run.out, "could not be read whole")) << run.out;
        EXPECT_EQ(Has(run.out, "[PASS] Opening scan data."), c.exitCode == 0) << run.out;
    }
}

// The product gives up on a folder without any specimen as soon as it has looked at its files, not after the
// two minutes it waits for a specimen still being found, and the run says so, naming the file it was given and the
// kinds of file that open.
TEST(ProductRun, AFolderWithoutSpecimensEndsWithTheFailureLine)
{
    TempFolder folder;
    const std::string scans = folder.File("no scans");
    std::filesystem::create_directories(scans);
    { std::ofstream(scans + "/notes.txt") << "nothing to open\n"; }
    const auto start = std::chrono::steady_clock::now();
    const SampleRunTest::ProgramRun run = RunHeadless(folder, scans);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(100)) << "the two-minute give-up";
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "[FAIL] Could not open scan data.")) << run.out;
    EXPECT_TRUE(Has(run.out, "[MSG] The file " + scans + "/notes.txt is of no kind that this program opens.\n"
                             "[MSG] Supported file types include:\n[MSG] - DICOM image files (*; *.dcm)\n"))
        << run.out;
    EXPECT_TRUE(Has(run.out, "[MSG] - Wavefront object format (*.obj)\n")) << run.out;
    EXPECT_TRUE(Has(run.err, "could not open a specimen in " + scans)) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.File("main-screen.png")));
}

// A large folder (a long series, a folder of exports): its listing is longer than a pipe holds at once, and the
// run still starts the product on its first specimen instead of ending before it.
TEST(ProductRun, ALargeFolderOpensItsFirstSpecimen)
{
    TempFolder folder;
    const std::string scans = folder.File("many files");
    std::filesystem::create_directories(scans);
    { std::ofstream(scans + "/a.ply") << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                         "property float y\nproperty float z\nelement face 1\n"
                                         "property list uchar int vertex_indices\nend_header\n"
                                         "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"; }
    for (int i = 0; i < 2000; ++i)
        std::ofstream(scans + "/notes written beside the specimen " + std::to_string(i) + ".txt") << "x\n";
    const SampleRunTest::ProgramRun run = RunHeadless(folder, scans);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "[PASS] Opening scan data.")) << run.out;
}

// The sample with one slice cut short inside its pixel data: the product still opens it, and the run names the slice.
// A copy of the sample series in the folder's "scans".
std::string CopySample(const TempFolder& folder)
{
    const std::string scans = folder.File("scans");
    std::filesystem::create_directories(scans);
    for (const auto& entry : std::filesystem::directory_iterator(SampleRunTest::SampleFolder("ct-rle")))
        std::filesystem::copy_file(entry.path(), scans + "/" + entry.path().filename().string());
    return scans;
}

TEST(DamagedSampleRun, ASliceCutShortStillOpensAndIsNamed)
{
    TempFolder folder;
    const std::string scans = CopySample(folder);
    std::filesystem::resize_file(scans + "/slice040.dcm", 2000);
    const std::string picture = folder.File("main-screen.png");
    const SampleRunTest::ProgramRun run = RunHeadless(folder, scans);
    ExpectShownInMainScreen(run, picture);
    EXPECT_TRUE(Has(run.out, "[MSG] The slice slice040.dcm could not be read whole; its missing voxels are shown as 0."))
        << run.out;
}

// The sample's project file replaced by one line of text: the load names it in one message, with the reader's
// reason, and opens the series without it instead of waiting for a box that nobody closes.
TEST(DamagedSampleRun, ADamagedProjectIsNamedAndTheSeriesOpensWithoutIt)
{
    TempFolder folder;
    const std::string scans = CopySample(folder);
    // The name the product gives the sample's project: patient, study and series of its slices.
    const std::string project = scans + "/SAMPLE_SPECIMEN_O_LUMIVANE-SAMPLE-1_20260101_120000-1.qlmr";
    std::ofstream(project) << "landmarks of another program\n";
    const std::string picture = folder.File("main-screen.png");
    const SampleRunTest::ProgramRun run = RunHeadless(folder, scans);
    ExpectShownInMainScreen(run, picture);
    const std::string told = "[MSG] The project file " + project + " could not be read: Error reading file version.\n";
    EXPECT_TRUE(Has(run.out, told)) << run.out;
    EXPECT_EQ(run.out.find(told), run.out.rfind(told)) << "told once: " << run.out;
    EXPECT_EQ(ReadText(project), "landmarks of another program\n") << "left as it was";
}

// A first file the product passes over, a DICOM object without Columns and Rows (a report): the product still opens
// the series, and the run's summary names that file instead of failing on it.
TEST(DamagedSampleRun, AFirstFileWithoutColumnsIsNamedInTheSummary)
{
    TempFolder folder;
    const std::string scans = CopySample(folder);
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
