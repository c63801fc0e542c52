#pragma once

#include "Medical/Dicom/DicomSection.h"
#include "Tools/Vector3D.h"

// The section of a volume that was not read from DICOM files (NIfTI, ANALYZE, OCT, image stacks): its voxels are
// filled in place, and its DICOM header is then written from the voxel spacing.
class ScanSection : public Tessarin::Medical::DicomSection {
public:
    ScanSection();
    ~ScanSection() override;

    // Writes Pixel Spacing, the image position, Rows and Columns into the header and one slice position per voxel
    // slice (z spacing apart, from 0), sets the box from the origin to the last voxel centre and recomputes the
    // header's geometry.
    void SetSpacing(const Tessarin::Tools::Vector3D<float>& spacing);
};
