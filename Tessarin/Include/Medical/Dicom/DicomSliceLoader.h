#pragma once

#include "Tools/FilePath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarin::Tools {
class ProgressManager;
}  // namespace Tessarin::Tools

namespace Tessarin::Medical {

class DicomSection;
class DicomSliceIO;

// Fills the voxels of a section from its slice files, file j into slice j. Threads (each with its own clone of
// the reader) decode up to `ahead` slices beyond the last one whose step has been reported, straight into the
// section's voxels, so each slice is first touched by the thread that decodes it; the caller's thread reports one
// step per slice in order (named by the file without folder and extension) and moves on only once that slice is
// in place, then one more step without text. A cancel stops at the slice whose step it answered: that slice and
// every later one are 0, whatever was decoded ahead. A slice that does not read is 0; one of another size keeps
// the part that fits and is 0 elsewhere; the files of both, up to the cancel, are added to incomplete in slice
// order. A section whose voxels do not match the file list receives nothing, its steps are still reported.
// threads below 1 means one per processor.
void LoadSectionSlices(DicomSection& section, const std::vector<Tools::FilePath>& files, const DicomSliceIO& reader,
                       int32_t threads, int32_t ahead, Tools::ProgressManager& progress,
                       std::vector<Tools::FilePath>& incomplete);

// Gives each slice that stands in for a missing position (filled, ascending indices) the voxels interpolated
// linearly between the nearest slices below and above it that are not filled ones.
void InterpolateFilledSlices(DicomSection& section, const std::vector<size_t>& filled);

// The slices of a section's file list that repeat the file before them: where a study archive holds a series with
// positions missing, each missing slice is listed as the file below it (DicomSeries' filled slices).
std::vector<size_t> RepeatedFiles(const std::vector<Tools::FilePath>& files);

}  // namespace Tessarin::Medical
