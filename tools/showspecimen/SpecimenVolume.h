#pragma once

#include "Medical/Dicom/DicomFile.h"
#include "Tools/Box3D.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"
#include "Tools/Isosurface.h"
#include "Tools/Point3D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Tools {
class ProgressManager;
}

namespace ShowSpecimen {

// One run of evenly spaced slices as a block of rescaled 16-bit voxels, x fastest, then y, then slice.
struct SectionVolume {
    Tessarin::Medical::DicomFile header;  // the first slice's, without pixels
    std::vector<Tessarin::Tools::FilePath> files;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    Tessarin::Tools::Point3D<float> origin;   // of voxel (0, 0, 0), in mm
    Tessarin::Tools::Point3D<float> spacing;  // in mm, all positive
    std::vector<int16_t> voxels;

    int64_t GetVoxelCount() const { return int64_t(width) * height * depth; }
    int16_t At(int32_t x, int32_t y, int32_t z) const { return voxels[(size_t(z) * height + y) * width + x]; }
    // From the centre of the first voxel to the centre of the last, in mm.
    Tessarin::Tools::Box3D<float> GetBounds() const
    {
        return Tessarin::Tools::Box3D<float>(origin, Tessarin::Tools::Point3D<float>(spacing.x * float(width - 1),
                                                                                   spacing.y * float(height - 1),
                                                                                   spacing.z * float(depth - 1)));
    }
};

// What a series folder gave: its sections in slice order, and what was wrong with it.
struct SpecimenVolume {
    std::vector<SectionVolume> sections;
    std::vector<std::string> warnings;
};

// Reads the DICOM files of a folder: their headers are grouped into runs of parallel, evenly spaced slices, and
// every run is read slice by slice with its rescale into a section. Files that are not DICOM or do not read,
// slices that do not read whole and sections too large to hold are named in the warnings; what remains is loaded.
// False, with the reason, when the folder is missing or no section of it could be loaded.
bool LoadSpecimenVolume(const Tessarin::Tools::Folder& folder, Tessarin::Tools::ProgressManager& progress,
                        SpecimenVolume& volume, std::string& error);

// A section seen by the surface extraction: voxel (i, j, k) at origin + (i, j, k) x spacing.
class SectionGrid : public Tessarin::Tools::Isosurface::IGrid {
public:
    explicit SectionGrid(const SectionVolume& section) : m_section(section) {}

    Tessarin::Tools::Point3D<int> GetMinimumIndex() override { return {0, 0, 0}; }
    Tessarin::Tools::Point3D<int> GetMaximumIndex() override
    {
        return {m_section.width - 1, m_section.height - 1, m_section.depth - 1};
    }
    Tessarin::Tools::Point3D<float> GetOrigin() override { return m_section.origin; }
    Tessarin::Tools::Point3D<float> GetSpacing() override { return m_section.spacing; }
    void GetCubeValues(int i, int j, int k, float values[8]) override;

private:
    const SectionVolume& m_section;
};

}  // namespace ShowSpecimen
