/*
 * Loads a folder's DICOM files into a scan and then works out, by comparison, what was lost on the
 * way. OnSeriesGrouped copies the sizes and file names of the non-empty groups, and
 * LoadSeriesFolder reads these runs once Load has returned. It holds the listed files against the
 * files in the runs, the runs against the sections of the same index, and the scan's incomplete
 * slices against the files of each loaded section. What does not match becomes a warning; a
 * missing folder, a scan without runs or one without loaded sections makes the whole load fail.
 */
#include "SeriesScan.h"

#include "Medical/Dicom/DicomFile.h"
#include "Medical/Dicom/DicomSection.h"
#include "Medical/Dicom/DicomSeries.h"
#include "Tools/FolderListing.h"
#include "Tools/ProgressManager.h"

#include <set>

using namespace Tessarin;

namespace SampleView {

namespace {

// Counts from 1 for the user: index 0 with 120 files of 512 x 512 gives "section 1 (512 x 512 x
// 120, a.dcm first)". The run must hold a file, which OnSeriesGrouped ensures by passing over
// empty groups.
std::string RunName(const SeriesScan::Run& run, size_t index)
{
    return "section " + std::to_string(index + 1) + " (" + std::to_string(run.width) + " x " +
           std::to_string(run.height) + " x " + std::to_string(run.files.size()) + ", " +
           run.files.front().GetNameAndExtension() + " first)";
}

}  // namespace

void SeriesScan::OnSeriesGrouped(Workflow::IWorkflow* workflow, const Medical::DicomSeries& series)
{
    DicomScan::OnSeriesGrouped(workflow, series);
    // Without this, a second load into the same scan would append its runs to the old ones and
    // break the match between run and section index.
    m_runs.clear();
    // Empty groups get no section in the scan and so no run here: run i always describes section i.
    for (const Medical::DicomContiguousGroup& group : series) {
        // The front() calls below need at least one header.
        if (group.empty())
            continue;
        Run& run = m_runs.emplace_back();
        run.width = group.front()->GetColumns();
        run.height = group.front()->GetRows();
        for (const Medical::DicomFileLight* header : group)
            run.files.push_back(header->GetFileName());
        run.filled = group.GetFilledSlices();
    }
}

// The depths must agree too: a section of 120 slices whose array holds 80 is refused, not only one
// with an empty array. LoadSeriesFolder and the listing in main.cpp share this test, so both count
// the same sections as loaded.
bool HasVoxels(const Medical::DicomSection& section)
{
    const Tools::Array3DLarge<short>& voxels = section.GetVoxels();
    return voxels.GetWidth() > 0 && voxels.GetHeight() > 0 && voxels.GetDepth() > 0 &&
           voxels.GetDepth() == section.GetDepth();
}

bool LoadSeriesFolder(const Tools::Folder& folder, Tools::ProgressManager& progress, SeriesScan& scan,
                      std::vector<std::string>& warnings, std::string& error)
{
    warnings.clear();
    if (!folder.Exists()) {
        error = "the folder " + folder.GetFullPath() + " does not exist";
        return false;
    }
    Tools::FolderListing listing;
    listing.List(folder, "*", false);
    std::vector<Tools::FilePath> files;
    listing.GetFiles(files);

    // When one section cannot be held in memory, the scan leaves every section after it empty too; the loop at the
    // end tells the user which.
    scan.Load(nullptr, SeriesScan::Patient(), SeriesScan::Study(), SeriesScan::Series(), files, progress);
    const std::vector<SeriesScan::Run>& runs = scan.GetRuns();

    // Each file the grouping skipped is opened again, so the warning can say why: where a damaged file breaks,
    // or that a file holds no picture.
    std::set<Tools::FilePath> grouped;
    for (const SeriesScan::Run& run : runs)
        grouped.insert(run.files.begin(), run.files.end());
    for (const Tools::FilePath& file : files) {
        if (grouped.count(file) != 0)
            continue;
        Medical::DicomFileLight header;
        const bool read = header.Read(file);
        const std::string name = file.GetNameAndExtension();
        // A failed read that tells where it broke counts as damage; one without a position falls
        // through to the last message.
        if (!read && !header.GetReadError().empty())
            warnings.push_back(name + " is damaged at " + header.GetReadError() + ", and was left out");
        else if (read && !header.IsGeometryValid())
            warnings.push_back(name + " holds no image (it has no Rows or Columns) and was left out");
        else
            warnings.push_back(name + " is not a readable DICOM file and was left out");
    }
    // With no runs, the loop above has already put a warning for each listed file in place, so the
    // error only gives their number.
    if (runs.empty()) {
        error = "no DICOM files in " + folder.GetFullPath() + " (" + std::to_string(files.size()) + " files looked at)";
        return false;
    }

    const std::set<Tools::FilePath> incomplete(scan.GetIncompleteSlices().begin(), scan.GetIncompleteSlices().end());
    bool anyLoaded = false;
    // Turns false at the first section without voxels and stays so: if the second and third of
    // three sections are empty, the second is reported as too large and the third as a consequence
    // of it.
    bool heldBefore = true;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Medical::DicomSection* section = scan.GetSection(int32_t(i));
        if (section == nullptr || !HasVoxels(*section)) {
            warnings.push_back(RunName(runs[i], i) + (heldBefore ? " is too large to hold in memory and was left out"
                                                                 : " was not loaded, since a section before it could not be held"));
            heldBefore = false;
            continue;
        }
        anyLoaded = true;
        if (!runs[i].filled.empty())
            warnings.push_back(RunName(runs[i], i) +
                               (runs[i].filled.size() == 1
                                    ? " lacks one of its slices, which is interpolated"
                                    : " lacks " + std::to_string(runs[i].filled.size()) +
                                          " of its slices, which are interpolated") +
                               " from the slices on either side");
        for (size_t z = 0; z < runs[i].files.size(); ++z)
            if (incomplete.count(runs[i].files[z]) != 0)
                warnings.push_back("slice " + std::to_string(z + 1) + " of section " + std::to_string(i + 1) + " (" +
                                   runs[i].files[z].GetNameAndExtension() +
                                   ") could not be read whole; its missing voxels are 0");
    }
    if (!anyLoaded) {
        error = "no section of the series in " + folder.GetFullPath() + " could be loaded";
        return false;
    }
    return true;
}

}  // namespace SampleView
