/*
 * Runs through a section's voxels slice by slice to feed either an MD5 digest or a table of value
 * counts, which then fills a histogram. Both passes report each slice to the progress manager and
 * still finish the slice during whose step a cancel is seen. A cancelled digest reports failure,
 * while a cancelled count keeps what it has counted so far.
 */
#include "Medical/Dicom/DicomSection.h"

#include "Tools/Histogram.h"
#include "Tools/MD5.h"
#include "Tools/ProgressManager.h"

namespace Tessarin::Medical {

bool DicomSection::AddToMD5(Tools::MD5& digest, Tools::ProgressManager& progress) const
{
    const Tools::Array3DLarge<short>& voxels = GetVoxels();
    const int32_t width = voxels.GetWidth();
    const int32_t height = voxels.GetHeight();
    const int32_t depth = voxels.GetDepth();
    // Only slices without pixels fail here; a depth of 0 passes, adds no bytes and returns true.
    if (int64_t(width) * 2 * height == 0)
        return false;
    progress.Reset(depth);
    std::vector<uint8_t> bytes(size_t(width) * 2);
    bool updated = true;
    bool cancelled = false;
    for (int32_t z = 0; z < depth && !cancelled; ++z) {
        cancelled = !progress.Increment();
        const Tools::Array2D<short>& slice = voxels.GetSlice(z);
        for (int32_t y = 0; y < height; ++y) {
            const short* row = slice.GetRow(y);
            for (int32_t x = 0; x < width; ++x) {
                const auto value = uint16_t(row[x]);
                // Low byte first whatever the machine's byte order, so that equal voxels give
                // equal digests: -2 becomes 0xFFFE and is added as FE, FF.
                bytes[size_t(x) * 2] = uint8_t(value & 0xFF);
                bytes[size_t(x) * 2 + 1] = uint8_t(value >> 8);
            }
            // Update stands before the && so that later rows are still added after one has failed.
            updated = digest.Update(bytes.data(), bytes.size()) && updated;
        }
    }
    // A digest of part of the voxels must not pass for the digest of the section.
    return updated && !cancelled;
}

bool DicomSection::ComputeMD5(Tools::MD5& digest, Tools::ProgressManager& progress) const
{
    digest.Reset();
    const bool added = AddToMD5(digest, progress);
    // Finalize stands first so that it runs even when adding failed or was cancelled.
    return digest.Finalize() && added;
}

void DicomSection::CountValues(std::vector<uint64_t>& counts, Tools::ProgressManager& progress) const
{
    const Tools::Array3DLarge<short>& voxels = GetVoxels();
    const int32_t width = voxels.GetWidth();
    const int32_t height = voxels.GetHeight();
    if (int64_t(width) * height == 0 || counts.size() != Math::Histogram::kNumberOfValues)
        return;
    progress.Reset(voxels.GetDepth());
    for (int32_t z = 0; z < voxels.GetDepth(); ++z) {
        const bool goOn = progress.Increment();
        const Tools::Array2D<short>& slice = voxels.GetSlice(z);
        for (int32_t y = 0; y < height; ++y) {
            const short* row = slice.GetRow(y);
            // Flipping the top bit keeps the counts in value order: -32768 goes to index 0, 0 to
            // 32768 and 32767 to 65535.
            for (int32_t x = 0; x < width; ++x)
                ++counts[uint16_t(row[x]) ^ 0x8000u];
        }
        if (!goOn)
            break;
    }
}

void DicomSection::AddToHistogram(Math::Histogram& histogram, Tools::ProgressManager& progress) const
{
    std::vector<uint64_t> counts(Math::Histogram::kNumberOfValues, 0);
    CountValues(counts, progress);
    histogram.FillCounts(counts, Math::Histogram::ClampLow | Math::Histogram::ClampHigh);
}

void DicomSection::ComputeHistogram(Math::Histogram& histogram, int32_t numberOfBins,
                                    Tools::ProgressManager& progress) const
{
    histogram.Initialize(kHistogramLow, kHistogramHigh, numberOfBins);
    AddToHistogram(histogram, progress);
    histogram.ComputeMean();
}

}  // namespace Tessarin::Medical
