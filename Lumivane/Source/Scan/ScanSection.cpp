/*
 * Gives voxels that were filled in place the DICOM geometry of a section. SetSpacing reads rows,
 * columns, slice count and box from the voxel array, so the array must have its final size before
 * the call.
 */
#include "Scan/ScanSection.h"

#include "Tools/StringUtilities.h"

#include <algorithm>

using Tessarin::Medical::DicomFile;
using Tessarin::Medical::DicomTag;
using Tessarin::Tools::FormatToString;

namespace {

constexpr DicomTag kScanSectionPixelSpacing{0x0028, 0x0030};
constexpr DicomTag kScanSectionImagePosition{0x0020, 0x0032};
constexpr DicomTag kScanSectionRows{0x0028, 0x0010};
constexpr DicomTag kScanSectionColumns{0x0028, 0x0011};

}  // namespace

// The voxels were read from a file the database does not keep: the heavy part must store them.
ScanSection::ScanSection() : DicomSection(false) {}

ScanSection::~ScanSection() = default;

void ScanSection::SetSpacing(const Tessarin::Tools::Vector3D<float>& spacing)
{
    const Tessarin::Tools::Array3DLarge<short>& voxels = GetVoxels();
    DicomFile header = GetHeader();
    // DICOM puts the spacing between rows first, hence y before x: a spacing of x 0.5 and y 0.8 is
    // written as 0.800000\0.500000.
    header.SetValue(kScanSectionPixelSpacing, FormatToString("%f\\%f", spacing.y, spacing.x));
    header.SetValue(kScanSectionImagePosition, "0.0\\0.0\\0.0");
    header.SetValue(kScanSectionRows, FormatToString("%i", voxels.GetHeight()));
    header.SetValue(kScanSectionColumns, FormatToString("%i", voxels.GetWidth()));

    std::vector<DicomFile> slices(size_t(voxels.GetDepth()));
    for (size_t i = 0; i < slices.size(); ++i)
        slices[i].SetValue(kScanSectionImagePosition, FormatToString("0.0\\0.0\\%f", spacing.z * float(i)));

    // Between voxel centres there is one step fewer than voxels: 5 voxels 2.0 apart span 8.0, and
    // a count of 0 or 1 spans 0.
    auto extent = [](float step, int32_t count) { return step * float(std::max(0, count - 1)); };
    const Tessarin::Tools::Box3D<float> box(0.0f, 0.0f, 0.0f, extent(spacing.x, voxels.GetWidth()),
                                            extent(spacing.y, voxels.GetHeight()),
                                            extent(spacing.z, voxels.GetDepth()));
    // The geometry is derived from the values set above, so this follows them and precedes the
    // handover.
    header.RecomputeGeometry();
    SetGeometry(header, std::move(slices), box);
}
