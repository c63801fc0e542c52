#pragma once

#include "Medical/Dicom/DicomScan.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Tools {
class ProgressManager;
}

namespace SampleView {

// A DICOM scan of a series folder that also keeps the runs its grouping found, so that what could not be loaded
// can be named afterwards.
class SeriesScan : public Tessarin::Medical::DicomScan {
public:
    // One run of slices as the grouping found it; the scan's section of the same index holds its voxels.
    struct Run {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<Tessarin::Tools::FilePath> files;
        // The slices that stand in for missing positions, interpolated from their neighbours (by index).
        std::vector<size_t> filled;
    };

    void OnSeriesGrouped(Tessarin::Workflow::IWorkflow* workflow,
                         const Tessarin::Medical::DicomSeries& series) override;

    const std::vector<Run>& GetRuns() const { return m_runs; }

private:
    std::vector<Run> m_runs;
};

// Loads the DICOM files of a folder into the scan: their headers are grouped into runs of parallel, evenly spaced
// slices and every run is read with its rescale into a section. Files that are not DICOM, slices that do not read
// whole, positions missing from a run and sections too large to hold are named in the warnings; what remains is loaded. False, with the reason,
// when the folder is missing or no section of it could be loaded.
bool LoadSeriesFolder(const Tessarin::Tools::Folder& folder, Tessarin::Tools::ProgressManager& progress,
                      SeriesScan& scan, std::vector<std::string>& warnings, std::string& error);

// Whether the section holds voxels for each of its slices.
bool HasVoxels(const Tessarin::Medical::DicomSection& section);

}  // namespace SampleView
