#include "SampleTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <sstream>

using namespace SampleRunTest;

namespace {

TEST(SampleSeries, LoadsTheVoxelsThatPydicomReadsAfterRescale)
{
    LumivaneTest::TempFolder scratch;
    std::map<std::string, std::string> peer = ReadWithPeer(scratch, SampleFolder("ct"));
    ASSERT_EQ(peer.count("error"), 0u) << peer["error"];

    const LoadedSeries series = Load(SampleFolder("ct"));
    ASSERT_TRUE(series.loaded) << series.error;
    EXPECT_TRUE(series.warnings.empty()) << series.Warnings();
    ASSERT_EQ(series.scan->GetNumberOfSections(), 1);
    const Tessarin::Medical::DicomSection& s = *series.scan->GetSection(0);
    std::ostringstream size;
    size << s.GetWidth() << " " << s.GetHeight() << " " << s.GetDepth();
    EXPECT_EQ(size.str(), peer["size"]);
    double spacing[3] = {};
    std::istringstream(peer["spacing"]) >> spacing[0] >> spacing[1] >> spacing[2];
    Tessarin::Tools::Vector3D<float> ours;
    s.GetVoxelSpacing(ours);
    EXPECT_NEAR(ours.x, spacing[0], 1e-5);
    EXPECT_NEAR(ours.y, spacing[1], 1e-5);
    EXPECT_NEAR(ours.z, spacing[2], 1e-5);
    // The sample's slope of 2 and intercept of -24 put air at -1000 and bone at 1200.
    EXPECT_EQ(peer["range"], "-1000 1200");
    const std::vector<short> voxels = Voxels(s);
    ASSERT_EQ(voxels.size(), size_t(128 * 128 * 96));
    const auto [low, high] = std::minmax_element(voxels.begin(), voxels.end());
    EXPECT_EQ(std::to_string(*low) + " " + std::to_string(*high), peer["range"]);
    EXPECT_EQ(std::to_string(std::accumulate(voxels.begin(), voxels.end(), int64_t(0))), peer["sum"]);
}

TEST(SampleSeries, TheRleCopyGoesThroughTheCodecToTheSameVoxels)
{
    const LoadedSeries plain = Load(SampleFolder("ct"));
    const LoadedSeries rle = Load(SampleFolder("ct-rle"));
    ASSERT_EQ(plain.scan->GetNumberOfSections(), 1);
    ASSERT_EQ(rle.scan->GetNumberOfSections(), 1);
    EXPECT_TRUE(rle.warnings.empty()) << rle.Warnings();
    const Tessarin::Medical::DicomSection& p = *plain.scan->GetSection(0);
    const Tessarin::Medical::DicomSection& r = *rle.scan->GetSection(0);
    EXPECT_EQ(r.GetHeader().GetValue({0x0002, 0x0010}).substr(0, 19), "1.2.840.10008.1.2.5");
    EXPECT_EQ(p.GetHeader().GetValue({0x0002, 0x0010}).substr(0, 19), "1.2.840.10008.1.2.1");
    EXPECT_EQ(r.GetSize(), p.GetSize());
    const std::vector<short> a = Voxels(p);
    const std::vector<short> b = Voxels(r);
    ASSERT_EQ(a.size(), b.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    EXPECT_EQ(differing, 0u);
}

// The sample with slice 50 cut to 60 % of its bytes, slice 60 made a 64 x 64 image, a text file, a slice
// whose header claims 65535 x 65535 samples, slice 30 with an odd length in its Modality element, and a DICOM
// file without Rows, Columns and pixels.
class DamagedSeries : public testing::Test {
protected:
    void SetUp() override
    {
        CopySeries(SampleFolder("ct"), series);
        const std::filesystem::path cut = series.Path() / "slice050.dcm";
        std::filesystem::resize_file(cut, std::filesystem::file_size(cut) * 6 / 10);
        series.Write("notes.txt", "scanned on a Tuesday\n");
        const ProgramRun shrink = RunIn(
            series, "/usr/bin/python3 -c \"import pydicom\n"
                    "ds = pydicom.dcmread('slice060.dcm')\n"
                    "ds.Rows = 64; ds.Columns = 64; ds.PixelData = ds.PixelData[:64 * 64 * 2]\n"
                    "ds.save_as('slice060.dcm')\n"
                    "ds = pydicom.dcmread('slice070.dcm')\n"
                    "ds.Rows = 65535; ds.Columns = 65535; ds.PixelData = ds.PixelData[:64]\n"
                    "ds.save_as('huge.dcm')\n"
                    "ds = pydicom.dcmread('slice010.dcm')\n"
                    "del ds.Rows; del ds.Columns; del ds.PixelData\n"
                    "ds.save_as('report.dcm')\n"
                    "b = bytearray(open('slice030.dcm', 'rb').read())\n"
                    "i = b.find(bytes([8, 0, 0x60, 0]) + b'CS')\n"
                    "assert i > 0\n"
                    "b[i + 6] = 3\n"
                    "open('slice030.dcm', 'wb').write(b)\"");
        ASSERT_EQ(shrink.exitCode, 0) << shrink.err;
        std::filesystem::remove(series.Path() / "run.out");
        std::filesystem::remove(series.Path() / "run.err");
    }

    LumivaneTest::TempFolder series;
};

TEST_F(DamagedSeries, LoadsTheRestAndNamesTheDamagedSlices)
{
    const LoadedSeries damaged = Load(series.Text());
    ASSERT_TRUE(damaged.loaded) << damaged.error;
    const std::string warnings = damaged.Warnings();
    EXPECT_NE(warnings.find("(slice050.dcm) could not be read whole; its missing voxels are 0"), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("notes.txt is not a readable DICOM file"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("65535 x 65535 x 1, huge.dcm first) is too large"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("slice030.dcm is damaged at element (0008,0060) at byte "), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("its length 3 is odd, and was left out"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("x 59, slice001.dcm first) lacks one of its slices, which is interpolated from the "
                            "slices on either side"),
              std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("report.dcm holds no image (it has no Rows or Columns) and was left out"),
              std::string::npos)
        << warnings;

    const LoadedSeries intact = Load(SampleFolder("ct"));
    ASSERT_EQ(intact.scan->GetNumberOfSections(), 1);
    const std::vector<short> whole = Voxels(*intact.scan->GetSection(0));
    const size_t plane = 128 * 128;
    int small = 0;
    int32_t slices = 0, filled = 0;
    const std::vector<SampleView::SeriesScan::Run>& runs = damaged.scan->GetRuns();
    ASSERT_EQ(int32_t(runs.size()), damaged.scan->GetNumberOfSections());
    for (size_t i = 0; i < runs.size(); ++i) {
        const Tessarin::Medical::DicomSection& s = *damaged.scan->GetSection(int32_t(i));
        if (!SampleView::HasVoxels(s))
            continue;
        if (s.GetWidth() == 64) {
            ++small;
            EXPECT_EQ(s.GetSize(), Tessarin::Tools::Point3D<int>(64, 64, 1));
            continue;
        }
        ASSERT_EQ(s.GetWidth(), 128);
        // Every slice that read whole holds the intact series' voxels of the same file.
        const std::vector<short> voxels = Voxels(s);
        for (int32_t z = 0; z < s.GetDepth(); ++z) {
            const std::string name = runs[i].files[size_t(z)].GetNameAndExtension();
            const size_t index = size_t(std::stoi(name.substr(5, 3)) - 1);
            if (std::binary_search(runs[i].filled.begin(), runs[i].filled.end(), size_t(z))) {
                // The damaged slice's place, between the slice before it (whose file it names) and the one after.
                ++filled;
                for (size_t v = 0; v < plane; ++v) {
                    const float below = whole[index * plane + v], above = whole[(index + 2) * plane + v];
                    ASSERT_EQ(voxels[size_t(z) * plane + v], short(std::lround(below + 0.5f * (above - below))))
                        << name << " " << v;
                }
                continue;
            }
            if (name == "slice050.dcm") {
                // Cut inside its pixel data: what the file holds is kept, only the rest is 0.
                const auto first = voxels.begin() + z * plane;
                EXPECT_TRUE(std::equal(first, first + plane / 2, whole.begin() + index * plane)) << name;
                EXPECT_TRUE(std::all_of(first + plane - 128, first + plane, [](short v) { return v == 0; })) << name;
                continue;
            }
            ++slices;
            EXPECT_TRUE(std::equal(voxels.begin() + z * plane, voxels.begin() + (z + 1) * plane,
                                   whole.begin() + index * plane))
                << name;
        }
    }
    EXPECT_EQ(small, 1) << "the slice of another size is a section of its own";
    EXPECT_EQ(slices, 93) << "every other slice is loaded";
    EXPECT_EQ(filled, 1) << "the damaged slice's place is filled between its neighbours";
}

TEST_F(DamagedSeries, AFolderOfOneDamagedFileNamesItAndTheElement)
{
    LumivaneTest::TempFolder folder;
    std::filesystem::copy_file(series.Path() / "slice030.dcm", folder.Path() / "slice030.dcm");
    const ProgramRun run = RunProgram(folder, "'" + folder.Text() + "' out");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("warning: slice030.dcm is damaged at element (0008,0060)"), std::string::npos) << run.err;
}

TEST_F(DamagedSeries, ASeriesWithNoSectionThatFitsEndsWithExitCode1)
{
    LumivaneTest::TempFolder folder;
    std::filesystem::copy_file(series.Path() / "huge.dcm", folder.Path() / "huge.dcm");
    const ProgramRun run = RunProgram(folder, "'" + folder.Text() + "' out");
    EXPECT_EQ(run.exitCode, 1);
    // One message names the file and its size; the advice for a machine short of memory does not apply.
    EXPECT_NE(run.err.find("(65535 x 65535 x 1, huge.dcm first) is too large to hold in memory"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("unable to allocate enough memory"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("customer support"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no section of the series in " + folder.Text() + " could be loaded"), std::string::npos)
        << run.err;
}

TEST(ProgramInput, AFolderWithoutDicomFilesOrNoFolderEndsWithExitCode1)
{
    LumivaneTest::TempFolder folder;
    folder.Write("notes.txt", "not an image\n");
    folder.Write("slice.dcm", std::string(300, 'x'));
    const ProgramRun empty = RunProgram(folder, "'" + folder.Text() + "' out");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("no DICOM files in " + folder.Text()), std::string::npos) << empty.err;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out"));

    const ProgramRun missing = RunProgram(folder, "'" + folder.Text() + "absent/' out");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;

    EXPECT_EQ(RunProgram(folder, "only-one-folder").exitCode, 2);
}

}  // namespace
