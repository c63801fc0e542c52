#include "SampleTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace SampleRunTest;

namespace {

TEST(SampleSeries, LoadsTheVoxelsThatPydicomReadsAfterRescale)
{
    LumivaneTest::TempFolder scratch;
    std::map<std::string, std::string> peer = ReadWithPeer(scratch, SampleFolder("ct"));
    ASSERT_EQ(peer.count("error"), 0u) << peer["error"];

    std::string error;
    const ShowSpecimen::SpecimenVolume volume = Load(SampleFolder("ct"), &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_TRUE(volume.warnings.empty());
    ASSERT_EQ(volume.sections.size(), 1u);
    const ShowSpecimen::SectionVolume& s = volume.sections[0];
    std::ostringstream size;
    size << s.width << " " << s.height << " " << s.depth;
    EXPECT_EQ(size.str(), peer["size"]);
    double spacing[3] = {};
    std::istringstream(peer["spacing"]) >> spacing[0] >> spacing[1] >> spacing[2];
    EXPECT_NEAR(s.spacing.x, spacing[0], 1e-5);
    EXPECT_NEAR(s.spacing.y, spacing[1], 1e-5);
    EXPECT_NEAR(s.spacing.z, spacing[2], 1e-5);
    // The sample's slope of 2 and intercept of -24 put air at -1000 and bone at 1200.
    EXPECT_EQ(peer["range"], "-1000 1200");
    const auto [low, high] = std::minmax_element(s.voxels.begin(), s.voxels.end());
    EXPECT_EQ(std::to_string(*low) + " " + std::to_string(*high), peer["range"]);
    EXPECT_EQ(std::to_string(VoxelSum(s)), peer["sum"]);
}

TEST(SampleSeries, TheRleCopyGoesThroughTheCodecToTheSameVoxels)
{
    const ShowSpecimen::SpecimenVolume plain = Load(SampleFolder("ct"));
    const ShowSpecimen::SpecimenVolume rle = Load(SampleFolder("ct-rle"));
    ASSERT_EQ(plain.sections.size(), 1u);
    ASSERT_EQ(rle.sections.size(), 1u);
    EXPECT_EQ(rle.sections[0].header.GetValue({0x0002, 0x0010}).substr(0, 19), "1.2.840.10008.1.2.5");
    EXPECT_EQ(plain.sections[0].header.GetValue({0x0002, 0x0010}).substr(0, 19), "1.2.840.10008.1.2.1");
    EXPECT_EQ(rle.sections[0].depth, plain.sections[0].depth);
    ASSERT_EQ(rle.sections[0].voxels.size(), plain.sections[0].voxels.size());
    size_t differing = 0;
    for (size_t i = 0; i < plain.sections[0].voxels.size(); ++i)
        differing += plain.sections[0].voxels[i] != rle.sections[0].voxels[i];
    EXPECT_EQ(differing, 0u);
}

// The sample with slice 50 cut to 60 % of its bytes, slice 60 made a 64 x 64 image, a text file, and a slice
// whose header claims 65535 x 65535 samples.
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
                    "ds.save_as('huge.dcm')\"");
        ASSERT_EQ(shrink.exitCode, 0) << shrink.err;
        std::filesystem::remove(series.Path() / "run.out");
        std::filesystem::remove(series.Path() / "run.err");
    }

    LumivaneTest::TempFolder series;
};

TEST_F(DamagedSeries, LoadsTheRestAndNamesTheDamagedSlices)
{
    std::string error;
    const ShowSpecimen::SpecimenVolume volume = Load(series.Text(), &error);
    ASSERT_TRUE(error.empty()) << error;
    std::string warnings;
    for (const std::string& w : volume.warnings)
        warnings += w + "\n";
    EXPECT_NE(warnings.find("slice050.dcm"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("notes.txt is not a readable DICOM file"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("65535 x 65535 x 1, huge.dcm first) is too large"), std::string::npos) << warnings;

    const ShowSpecimen::SpecimenVolume intact = Load(SampleFolder("ct"));
    ASSERT_EQ(intact.sections.size(), 1u);
    const ShowSpecimen::SectionVolume& whole = intact.sections[0];
    int small = 0;
    int32_t slices = 0;
    for (const ShowSpecimen::SectionVolume& s : volume.sections) {
        if (s.width == 64) {
            ++small;
            EXPECT_EQ(s.height, 64);
            EXPECT_EQ(s.depth, 1);
            continue;
        }
        ASSERT_EQ(s.width, 128);
        // Every slice that read whole holds the intact series' voxels of the same file.
        for (int32_t z = 0; z < s.depth; ++z) {
            const std::string name = s.files[size_t(z)].GetNameAndExtension();
            if (name == "slice050.dcm")
                continue;
            ++slices;
            const int index = std::stoi(name.substr(5, 3)) - 1;
            const size_t plane = size_t(s.width) * s.height;
            EXPECT_TRUE(std::equal(s.voxels.begin() + z * plane, s.voxels.begin() + (z + 1) * plane,
                                   whole.voxels.begin() + index * plane))
                << name;
        }
    }
    EXPECT_EQ(small, 1) << "the slice of another size is a section of its own";
    EXPECT_EQ(slices, 94) << "every other slice is loaded";
}

TEST_F(DamagedSeries, ASeriesWithNoSectionThatFitsEndsWithExitCode1)
{
    LumivaneTest::TempFolder folder;
    std::filesystem::copy_file(series.Path() / "huge.dcm", folder.Path() / "huge.dcm");
    const ProgramRun run = RunProgram(folder, "'" + folder.Text() + "' out");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("is too large to hold in memory"), std::string::npos) << run.err;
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
