// The CT body phantom the benchmarks open, read as the product reads it: every voxel a Hounsfield value a CT holds,
// air about -1000 and nothing wrapped round to the top of the range.
#include "CtBodyPhantom.h"
#include "TempFolder.h"

#include "Medical/Dicom/DicomSliceIO.h"

#include <gtest/gtest.h>

#include <map>

using Tessarin::Medical::DicomSliceIO;
using Tessarin::Tools::FilePath;

TEST(CtBodyPhantom, HistogramHoldsAirTissueAndBoneOnly)
{
    constexpr int kSlices = 300;
    LumivaneTest::TempFolder folder;
    uint32_t noise = 1;
    DicomSliceIO reader;
    // The generator runs on through every slice; the first, middle and last are read back.
    for (int z = 0; z < kSlices; ++z) {
        const std::string bytes = LumivaneTest::MakeCtSliceFile(z, kSlices, noise);
        if (z != 0 && z != kSlices / 2 && z != kSlices - 1)
            continue;
        folder.Write("slice.dcm", bytes);
        DicomSliceIO::Slice slice;
        ASSERT_TRUE(reader.ReadSlice(FilePath(folder.File("slice.dcm")), slice, z));
        ASSERT_EQ(slice.GetWidth(), LumivaneTest::kCtBodySize);
        // Counts by class: air, lung, fat and soft tissue, bone, and anything outside them.
        std::map<std::string, size_t> counts;
        int lowest = 32767, highest = -32768;
        for (int y = 0; y < slice.GetHeight(); ++y)
            for (int x = 0; x < slice.GetWidth(); ++x) {
                const int hu = slice[y][x].gray;
                lowest = std::min(lowest, hu);
                highest = std::max(highest, hu);
                const char* kind = hu >= -1024 && hu <= -969   ? "air"
                                   : hu >= -870 && hu <= -770  ? "lung"
                                   : hu >= -140 && hu <= 100   ? "tissue"
                                   : hu >= 440 && hu <= 710    ? "bone"
                                                               : "other";
                ++counts[kind];
            }
        const size_t voxels = size_t(slice.GetWidth()) * size_t(slice.GetHeight());
        EXPECT_GE(lowest, -1024) << "slice " << z;
        EXPECT_LE(highest, 710) << "slice " << z;
        EXPECT_EQ(counts["other"], 0u) << "slice " << z;
        EXPECT_GT(counts["air"], voxels / 2) << "slice " << z;
        EXPECT_GT(counts["lung"], voxels / 50) << "slice " << z;
        EXPECT_GT(counts["tissue"], voxels / 10) << "slice " << z;
        EXPECT_GT(counts["bone"], 500u) << "slice " << z;
    }
}
