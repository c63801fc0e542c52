/*
 * Turns an OCT scan file into a volume of 16-bit voxels in two stages, each reported as a progress
 * step. The first has the frame loader fill a Frames object and turns away files that did not load
 * or have another scan pattern. The second describes the scan in info, checks the frame buffers
 * and looks for incomplete frames, and only then allocates the volume and copies the samples. The
 * order matters: the later frame accesses rely on the buffer check, and a refused file leaves the
 * volume untouched.
 */
#include "Scan/OctVolume.h"

#include "Oct/FrameLoader.h"
#include "Tools/KestrowSteps.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

using Tessarin::Tools::FilePath;
using Tessarin::Type::Result;

namespace {

// The format takes the path as its one %s. The reason is appended after formatting, so a percent
// sign in it is plain text.
Result OctFailure(const char* format, const FilePath& path, const std::string& reason = std::string())
{
    std::string text = Tessarin::Tools::FormatToString(format, path.GetFullPath().c_str());
    // The frame reader's own words say what it found wrong.
    if (!reason.empty())
        text += "\r\n\r\n" + reason;
    return Tessarin::Type::Error().Set("", "LoadOct", text, -3);
}

// The extent over the intervals between samples; the difference is taken in double precision.
float OctSpacing(double extent, int32_t count)
{
    // Five samples over an extent of 4.0 have 4 intervals and lie 1.0 apart. A single sample has
    // no interval, so the divisor is held at 1 and the spacing is the whole extent.
    return float(extent) / float(std::max(1, count - 1));
}

// Whether every frame holds its lines of 16-bit samples, so that the copy stays inside the buffers.
bool OctFramesHoldSamples(Frames& frames, int32_t lines, int32_t samples, int32_t count)
{
    // Widened before multiplying, so large frames do not overflow 32 bits. 512 lines of 1024
    // samples need 1048576 bytes.
    const size_t bytes = size_t(lines) * size_t(samples) * 2;
    for (int32_t z = 0; z < count; ++z) {
        const Frame* frame = frames.GetFrame(z);
        // The null test here is what lets the later passes use GetFrame(z) without one. A frame of
        // zero bytes may have no data pointer, as nothing is copied from it.
        if (frame == nullptr || frame->GetBytesPerPixel() != 2 || frame->GetBufferSize() < bytes ||
            (bytes > 0 && frame->GetBScanData() == nullptr))
            return false;
    }
    return true;
}

// The frames the file did not hold whole, in runs of numbers from 1 as the user counts them ("5 to 8, 10").
std::string OctMissingFramesText(const std::vector<int32_t>& missing)
{
    std::string text;
    // Expects ascending indices without repeats, which is how OctIncompleteFrames collects them.
    // For 4, 5, 6, 7, 9 the first run ends at 7 and gives "5 to 8", then 9 stands alone as "10".
    for (size_t first = 0; first < missing.size();) {
        size_t last = first;
        while (last + 1 < missing.size() && missing[last + 1] == missing[last] + 1)
            ++last;
        text += (text.empty() ? "" : ", ") + std::to_string(missing[first] + 1);
        if (last > first)
            text += " to " + std::to_string(missing[last] + 1);
        first = last + 1;
    }
    return text;
}

// The frames of a file cut short are named as the slices of a DICOM series that did not read whole.
std::string OctIncompleteFramesText(const FilePath& path, const std::vector<int32_t>& missing, int32_t count)
{
    const bool one = missing.size() == 1;
    return Tessarin::Tools::FormatToString(one ? "The frame %s of %d in %s could not be read whole"
                                               : "The frames %s of %d in %s could not be read whole",
                                           OctMissingFramesText(missing).c_str(), count,
                                           path.GetNameAndExtension().c_str()) +
           (one ? "; its voxels are shown as 0." : "; their voxels are shown as 0.");
}

// Dereferences each frame unchecked, so OctFramesHoldSamples must have passed for the same count.
std::vector<int32_t> OctIncompleteFrames(Frames& frames, int32_t count)
{
    std::vector<int32_t> missing;
    for (int32_t z = 0; z < count; ++z)
        if (!frames.GetFrame(z)->IsComplete())
            missing.push_back(z);
    return missing;
}

}  // namespace

Result LoadOct(Tessarin::Tools::Array3DLarge<short>& volume, const FilePath& path,
               Tessarin::Tellarion::ImageStackInfo& info, Tessarin::Tools::ProgressManager* progress,
               std::string* notice)
{
    Frames frames(false);
    // A null progress is replaced by the do-nothing manager, so the steps need no null checks. The
    // 2 matches the two Begin calls below.
    Tessarin::Tools::KestrowSteps steps(
        progress != nullptr ? progress : &Tessarin::Tools::NullProgressManager::GetInstance(), 2);
    if (steps.Begin("Reading OCT frame data")) {
        // Exceptions from the loader end here and become an ordinary failure carrying their what()
        // text.
        try {
            int fileType = 0;
            bool dataOk = false;
            FrameLoader(frames).Load(path.GetFullPath(), fileType, dataOk, false);
        } catch (const std::exception& failure) {
            return OctFailure("Error loading OCT frames: %s", path, failure.what());
        }
        if (!frames.IsValid())
            return OctFailure("Error reading OCT frames: %s", path);
        if (frames.GetScanPattern() != 1)
            return OctFailure("OCT data is not a rectangular volume: %s", path);
    }
    if (steps.Begin("Processing OCT data")) {
        const int32_t lines = frames.GetLinesPerFrame();
        const int32_t samples = frames.GetSamplesPerLine();
        const int32_t count = frames.GetFrameBuffers();
        // Volume x runs over the lines, so it takes the file's Y extent, and volume y runs along
        // the samples and takes the X extent. The info is filled before the remaining checks, so
        // it may be set even when the load fails.
        info.SetSpacing(Tessarin::Tools::Point3D<float>(OctSpacing(frames.GetYMax() - frames.GetYMin(), lines),
                                                        OctSpacing(frames.GetXMax() - frames.GetXMin(), samples),
                                                        OctSpacing(frames.GetDim2(), count)));
        info.SetUnits("mm");
        info.SetFiles({path});
        if (!OctFramesHoldSamples(frames, lines, samples, count))
            return OctFailure("Error reading OCT frames: %s", path);
        const std::vector<int32_t> missing = OctIncompleteFrames(frames, count);
        // The empty test comes first because with a count of 0 the two sizes would also be equal.
        if (!missing.empty() && missing.size() == size_t(count))
            return OctFailure("Error reading OCT frames: %s", path, "It holds no whole frame.");
        if (!missing.empty() && notice != nullptr)
            *notice = OctIncompleteFramesText(path, missing, count);
        if (!volume.AllocateOnHugePages(lines, samples, count)) {
            volume.FreeMemory();
            return OctFailure("Error reading OCT frames: %s", path,
                              Tessarin::Tools::FormatToString("Its %d x %d x %d voxels are too large to hold in memory.",
                                                              lines, samples, count));
        }
        // Frame z holds line after line of little-endian samples; line x becomes column x of slice z.
        for (int32_t z = 0; z < count; ++z) {
            const uint8_t* block = frames.GetFrame(z)->GetBScanData();
            Tessarin::Tools::Array2D<short>& slice = volume.GetSlice(z);
            for (int32_t x = 0; x < lines; ++x) {
                const uint8_t* line = block + size_t(x) * size_t(samples) * 2;
                for (int32_t y = 0; y < samples; ++y) {
                    // Built from single bytes, so neither the machine's byte order nor the
                    // buffer's alignment matters. Bytes 0x34 0x12 give 4660, stored as 2330. The
                    // shift brings the largest value, 65535, down to 32767, which still fits a
                    // signed short.
                    const unsigned sample = unsigned(line[2 * y]) | (unsigned(line[2 * y + 1]) << 8);
                    slice.GetRow(y)[x] = short(sample >> 1);
                }
            }
        }
    }
    steps.Done();
    return Tessarin::Type::True();
}
