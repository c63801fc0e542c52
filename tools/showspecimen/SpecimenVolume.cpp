/*
 * Turns a folder of DICOM files into blocks of 16-bit voxels and hands those voxels out cube by
 * cube for surface extraction. The files are sorted into groups of slices, and each group that is
 * not empty is described, given its memory and then filled slice by slice. That order matters: the
 * described sizes decide the allocation, and the copying writes straight into the allocated block.
 * Trouble with single files, slices or sections is collected as warnings while the loading goes
 * on.
 */
#include "SpecimenVolume.h"

#include "Medical/Dicom/DicomSeries.h"
#include "Medical/Dicom/DicomSliceIO.h"
#include "Tools/FolderListing.h"
#include "Tools/OutOfCoreImageStack.h"
#include "Tools/ProgressManager.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

using namespace Tessarin;

namespace ShowSpecimen {

namespace {

// The slices a scan keeps loaded while it copies them into its voxels.
constexpr uint32_t kSliceBudget = 10000000;
// The most voxels a section may claim (4 GiB of them): a header can name sizes no memory holds.
constexpr int64_t kMaximumVoxels = int64_t(1) << 31;

std::string FileName(const Tools::FilePath& path)
{
    return path.GetNameAndExtension();
}

// The distance between neighbouring slices: the mean over the run, else the slice thickness, else 1.
float SliceSpacing(const Medical::DicomContiguousGroup& group)
{
    // The mean divides by the gaps, not by the slices: 16 slices from 10 to 40 mm have 15 gaps,
    // which gives 2 mm. The absolute value lets a run go down as well as up.
    const size_t n = group.size();
    if (n >= 2) {
        const float span = std::fabs(group.back()->GetSliceLocation() - group.front()->GetSliceLocation());
        // Locations that are all alike would give a spacing of 0 and a flat volume, so such a run
        // falls through to the thickness.
        if (span > 1e-5f)
            return span / float(n - 1);
    }
    const float thickness = float(std::atof(group.front()->GetValue({0x0018, 0x0050}).c_str()));
    return thickness > 0 ? thickness : 1.0f;
}

// Zero, negative and NaN values all fail the comparison and become 1, so a spacing never collapses
// an axis.
float PositiveOr1(float value)
{
    return value > 0 ? value : 1.0f;
}

// The group must not be empty, because its first slice supplies the header and the sizes. The file
// list keeps the group's order, so files[z] is the file of slice z.
void DescribeGroup(const Medical::DicomContiguousGroup& group, SectionVolume& section)
{
    const Medical::DicomFileLight& first = *group.front();
    section.header = first;
    section.width = first.GetColumns();
    section.height = first.GetRows();
    section.depth = int32_t(group.size());
    const Tools::Box3D<float> box = Medical::ComputeGroupBoundingBox(&group);
    section.origin = box.position;
    section.spacing = Tools::Point3D<float>(PositiveOr1(std::fabs(first.GetPixelSpacing().x)),
                                            PositiveOr1(std::fabs(first.GetPixelSpacing().y)), SliceSpacing(group));
    for (const Medical::DicomFileLight* header : group)
        section.files.push_back(header->GetFileName());
}

// Needs the file list filled, since it names the first file. Sections are counted from 1 in the
// text and from 0 in the code.
std::string SectionName(const SectionVolume& section, size_t sectionIndex)
{
    return "section " + std::to_string(sectionIndex + 1) + " (" + std::to_string(section.width) + " x " +
           std::to_string(section.height) + " x " + std::to_string(section.depth) + ", " +
           FileName(section.files.front()) + " first)";
}

// Room for the voxels, or false with the reason when the section's size cannot be held.
bool AllocateVoxels(SectionVolume& section, size_t sectionIndex, std::vector<std::string>& warnings)
{
    // The count is 64-bit, so large header sizes do not wrap: 65535 x 65535 x 1 is about 4.29
    // billion and is refused before any memory is asked for, while 512 x 512 x 8192 is exactly the
    // limit and passes.
    const int64_t count = section.GetVoxelCount();
    if (section.width > 0 && section.height > 0 && count <= kMaximumVoxels) {
        try {
            // The zeros are what remains visible wherever a slice later delivers fewer rows or
            // columns than the section has.
            section.voxels.assign(size_t(count), 0);
            return true;
        } catch (const std::bad_alloc&) {
        }
    }
    warnings.push_back(SectionName(section, sectionIndex) + " is too large to hold in memory and was left out");
    return false;
}

// Copies the slices through the slice reader into the voxels; a slice that does not read whole is named and
// keeps what it read, the rest of it 0.
void ReadSlices(SectionVolume& section, size_t sectionIndex, Tools::ProgressManager& progress,
                std::vector<std::string>& warnings)
{
    Tools::OutOfCoreImageStack<Tools::Gray_Base<short>> stack(kSliceBudget);
    stack.Initialize(section.width, section.height, section.files, 1, Medical::DicomSliceIO());
    progress.Reset(section.depth);
    for (int32_t z = 0; z < section.depth; ++z) {
        // The name goes through "%s" so that a percent sign in it is not taken for a format. A
        // false answer ends the copying, and slices not reached stay 0.
        if (!progress.SetStatusText("%s", section.files[size_t(z)].GetName().c_str()))
            break;
        Tools::Array2D<Tools::Gray_Base<short>>* slice = nullptr;
        const bool read = stack.GetSlice(z, slice);
        const bool whole = read && slice->GetWidth() == section.width && slice->GetHeight() == section.height;
        if (!whole) {
            warnings.push_back("slice " + std::to_string(z + 1) + " of section " + std::to_string(sectionIndex + 1) +
                               " (" + FileName(section.files[size_t(z)]) +
                               ") could not be read whole; its missing voxels are 0");
        }
        // The smaller of both sizes keeps reads inside the slice and writes inside the section:
        // 500 rows in a section of 512 fill the first 500 and leave 12 at 0.
        const int32_t rows = std::min(section.height, slice->GetHeight());
        const int32_t columns = std::min(section.width, slice->GetWidth());
        for (int32_t y = 0; y < rows; ++y) {
            const Tools::Gray_Base<short>* row = (*slice)[y];
            // The cast comes first so that the whole product is computed as size_t. In a 512 x 512
            // section, slice 2, row 3 starts at (2 * 512 + 3) * 512 = 525824.
            int16_t* target = &section.voxels[(size_t(z) * section.height + y) * section.width];
            for (int32_t x = 0; x < columns; ++x)
                target[x] = row[x].gray;
        }
    }
    progress.SetStatusText("%s", "");
}

}  // namespace

bool LoadSpecimenVolume(const Tools::Folder& folder, Tools::ProgressManager& progress, SpecimenVolume& volume,
                        std::string& error)
{
    // Clears what an earlier load left, so sections and warnings belong to this folder alone.
    volume = SpecimenVolume();
    if (!folder.Exists()) {
        error = "the folder " + folder.GetFullPath() + " does not exist";
        return false;
    }
    Tools::FolderListing listing;
    listing.List(folder, "*", false);
    std::vector<Tools::FilePath> files;
    listing.GetFiles(files);

    // Two steps: sorting the headers, then loading the sections, each with its own sub-progress.
    progress.Reset(2);
    progress.SetStatusText("Sorting DICOM images...");
    Medical::DicomSeries series;
    series.Load(files, *progress.GetSubProgressManager());
    if (series.empty()) {
        error = "no DICOM files in " + folder.GetFullPath() + " (" + std::to_string(files.size()) + " files looked at)";
        return false;
    }

    // Whatever is listed but ends up in no group is reported below; the set makes that lookup
    // cheap for long series.
    std::set<Tools::FilePath> grouped;
    for (const Medical::DicomContiguousGroup& group : series)
        for (const Medical::DicomFileLight* header : group)
            grouped.insert(header->GetFileName());
    for (const Tools::FilePath& file : files)
        if (grouped.count(file) == 0)
            volume.warnings.push_back(FileName(file) + " is not a readable DICOM file and was left out");

    progress.SetStatusText("Loading DICOM images...");
    Tools::ProgressManager& sections = *progress.GetSubProgressManager();
    sections.Reset(int32_t(series.size()));
    for (size_t i = 0; i < series.size(); ++i) {
        // Stopping here keeps the sections already loaded, and the call still succeeds if there is
        // at least one.
        if (!sections.SetStatusText("Section %d of %d", int(i + 1), int(series.size())))
            break;
        if (series[i].empty())
            continue;
        SectionVolume section;
        DescribeGroup(series[i], section);
        // A section without memory is skipped with its warning, and the next ones still get their
        // chance. Section numbers in warnings count groups, including those left out.
        if (!AllocateVoxels(section, i, volume.warnings))
            continue;
        ReadSlices(section, i, *sections.GetSubProgressManager(), volume.warnings);
        volume.sections.push_back(std::move(section));
    }
    sections.SetStatusText("Done.");
    progress.SetStatusText("Done.");
    progress.Finish();
    if (volume.sections.empty()) {
        error = "no section of the series in " + folder.GetFullPath() + " could be loaded";
        return false;
    }
    return true;
}

// The cube reaches one voxel beyond (i, j, k) on each axis and At checks no range, so each index
// must stay below its maximum.
void SectionGrid::GetCubeValues(int i, int j, int k, float values[8])
{
    // Corners 0 to 3 run round the square at k and 4 to 7 round the same square at k + 1. For cube
    // (2, 3, 4), value 6 comes from voxel (3, 4, 5).
    static constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int c = 0; c < 8; ++c)
        values[c] = float(m_section.At(i + kCorner[c][0], j + kCorner[c][1], k + kCorner[c][2]));
}

}  // namespace ShowSpecimen
