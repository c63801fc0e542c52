#pragma once

#include "Medical/Dicom/DicomFile.h"
#include "Tools/Box3D.h"
#include "Tools/FilePath.h"

#include <string>
#include <vector>

namespace Tessarin::Tools {
class ProgressManager;
}

namespace Tessarin::Medical {

// One run of evenly spaced parallel slices, in slice order. A value: copies share the headers, and destroying a
// group deletes none of them.
class DicomContiguousGroup : public std::vector<DicomFileLight*> {
public:
    DicomContiguousGroup() = default;
    explicit DicomContiguousGroup(const std::vector<DicomFileLight*>& headers) : std::vector<DicomFileLight*>(headers)
    {
    }
    DicomContiguousGroup(const DicomContiguousGroup& other) = default;
    DicomContiguousGroup& operator=(const DicomContiguousGroup& other) = default;
    virtual ~DicomContiguousGroup() = default;

    // Deletes every header of the group and empties it.
    virtual void FreeMemory();

    // The slices that stand in for missing positions (FillMissingSlices), by index, ascending. Each is a header
    // of its own: a copy of the slice below it, moved to the missing position.
    const std::vector<size_t>& GetFilledSlices() const { return m_filled; }
    bool IsFilled(size_t index) const;
    void MarkFilled(size_t index);

private:
    std::vector<size_t> m_filled;
};

// The runs found in a list of files, ordered along the slice normal. The series owns every header of its
// groups.
class DicomSeries : public std::vector<DicomContiguousGroup> {
public:
    DicomSeries() = default;
    DicomSeries(const DicomSeries&) = delete;
    DicomSeries& operator=(const DicomSeries&) = delete;
    virtual ~DicomSeries();

    virtual void FreeMemory();
    // A light header read from the path, returned (owned by the caller) also when the read failed. During a Load
    // the header of the file being handed over has usually been read ahead already and is taken as it is.
    virtual DicomFileLight* CreateDicomFile(const Tools::FilePath& path);

    // Replaces the content by the groups of the files: headers of equal image format form series groups,
    // which are sorted and cut into runs. Files that are not DICOM are skipped; a cancel while the headers are
    // read groups what was read. The headers are read ahead on every processor and handed over in file order:
    // CreateDicomFile, the progress steps and the grouping see one file after the other.
    void Load(const std::vector<Tools::FilePath>& files, Tools::ProgressManager& progress);

private:
    class HeaderReadAhead;
    // The headers being read ahead for the file in hand, while a Load runs.
    HeaderReadAhead* m_readAhead = nullptr;
    size_t m_handingOver = 0;
};

// The spacing of slices whose locations do not differ (some scanners write a stack so): the header's Spacing
// Between Slices, else its Slice Thickness, else 1 mm; source names the header value taken, empty for 1 mm.
struct FallbackSliceSpacing {
    float spacing = 1.0f;
    std::string source;
};
FallbackSliceSpacing GetFallbackSliceSpacing(const DicomFile& header);

// Whether the group has several slices and their locations do not differ.
bool IsStackedAtOnePosition(const DicomContiguousGroup& group);

// The angle in degrees between the slices' normal and the line from the first slice's position to the last one's:
// a gantry tilted while the table moved stacks its slices that far off their normal. 0 for fewer than two
// slices and for slices at one position.
float GetStackTiltDegrees(const DicomContiguousGroup& group);

// Whether two slice normals point in other directions, as the grouping tells planes apart: each is scaled to unit
// length when longer than 1e-5, and they differ when |a - b| > 0.05 |a|.
bool NormalsDiffer(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b);

// At most this many slices missing in a row are filled; a wider gap leaves the runs apart.
constexpr int kMostFilledSlices = 4;

// How many slice positions are missing between two runs of one series (below's last slice beneath above's first
// one): the gap is a whole multiple (two or more) of a spacing both runs share, they are of one series, one
// format and one plane. 0 when the gap is no such multiple: the runs are then not one series with slices missing.
int CountMissingSlices(const DicomContiguousGroup& below, const DicomContiguousGroup& above);

// Joins the runs that are apart only because slices are missing from a series, as long as no more than
// kMostFilledSlices are missing in a row: each missing position gets a header of its own (a copy of the slice
// below the gap at the missing place, marked filled in the group), so the series is one run at its own spacing.
// The series' order and ownership stay as Load made them.
void FillMissingSlices(DicomSeries& series);

// The box the group's slices span: the first slice's position and in-plane size, the locations' range as depth
// (the slice count - 1 times the fallback spacing when they do not differ). Empty for an empty or absent group.
Tools::Box3D<float> ComputeGroupBoundingBox(const DicomContiguousGroup* group);

}  // namespace Tessarin::Medical
