// showspecimen: loads a DICOM series folder, tells what it holds, extracts the isosurface at a bone-like value and
// draws it into a picture of 1100 x 768, written as a PNG file; with a display it also shows the picture in a
// window until the window is closed.
//
//     showspecimen <series folder> <output folder> [--iso <value after rescale>]
//
// Exit code 0 when the picture was written, 1 when the series could not be loaded or drawn, 2 for a wrong
// command line.

#include "FrameWindow.h"
#include "SpecimenVolume.h"
#include "SurfaceFrame.h"
#include "VolumeFrame.h"

#include "Medical/DicomTransferSyntax.h"
#include "Tools/Isosurface.h"
#include "Tools/ProgressManager.h"
#include "Tools/TriangleMesh.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarin;
using namespace ShowSpecimen;

namespace {

// The surface value used when the command line gives no --iso.
constexpr float kBoneValue = 300.0f;
constexpr int kFrameWidth = 1100;
constexpr int kFrameHeight = 768;

// Seconds since the step began.
class StepTimer {
public:
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    // The clock starts when the object is constructed, so a timer is declared right before the
    // step it measures. The steady clock is not moved by changes to the system time.
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// One progress line: rewritten in place on a terminal, else printed at every quarter.
class ConsoleProgress : public Tools::ProgressManager {
public:
    // The 1000 fits SetPosition, which divides the position by ten to get percent. Whether stdout
    // is a terminal is asked once, here, and decides the style of output for the object's
    // lifetime.
    explicit ConsoleProgress(const char* label)
        : Tools::ProgressManager(3, false, 1000), m_label(label), m_terminal(isatty(fileno(stdout)) != 0)
    {
    }

    // Joins the status lines with blanks and only stores them; the text reaches the terminal with
    // the next SetPosition.
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        m_text.clear();
        for (const std::string& line : lines)
            m_text += (m_text.empty() ? "" : " ") + line;
    }

    // Returns true on every path, whether or not anything was printed.
    bool SetPosition(int32_t position) override
    {
        const int percent = int(position / 10);
        if (m_terminal) {
            // Only the label and the percentage go through the fixed buffer; the status text is
            // appended as a string, so a long file name is not cut.
            char line[64];
            std::snprintf(line, sizeof line, "%s %3d%% ", m_label, percent);
            // Skips the write when nothing visible changed, which spares the terminal a flood of
            // equal lines.
            if (m_shown == line + m_text)
                return true;
            m_shown = line + m_text;
            // Returns to the first column and erases to the end of the line, so a shorter text
            // leaves no tail of the longer one before it. Without a newline the line-buffered
            // output would hold it back, hence the flush.
            std::printf("\r\033[K%s", m_shown.c_str());
            std::fflush(stdout);
            m_open = true;
        } else if (percent / 25 > m_lastQuarter) {
            // Integer division finds the quarter: 60% gives 2 and prints 50%. A jump from 10% to
            // 80% prints 75% alone, without the quarters between.
            m_lastQuarter = percent / 25;
            std::printf("%s %3d%%\n", m_label, m_lastQuarter * 25);
        }
        return true;
    }

    // Erases the open progress line so that the next message starts on a clean one; call it before
    // printing anything else. It writes nothing if no line is open, as when output is not a
    // terminal. Forgetting the shown text lets the same line be drawn again later.
    void EndLine()
    {
        if (m_open)
            std::printf("\r\033[K");
        m_open = false;
        m_shown.clear();
    }

private:
    // Only the pointer is kept, so the label must outlive the object; the callers here pass
    // literals.
    const char* m_label;
    bool m_terminal;
    bool m_open = false;
    // Starts below 0 so that the 0% line is printed too.
    int m_lastQuarter = -1;
    std::string m_text;
    std::string m_shown;
};

struct ValueSummary {
    int minimum = 0;
    int maximum = 0;
    // 64 bits are ample: even 2^31 voxels of magnitude 32768 add up to 2^46.
    int64_t sum = 0;
};

ValueSummary Summarise(const SectionVolume& section)
{
    ValueSummary summary;
    // With no voxels minmax_element returns end iterators, which must not be dereferenced, so the
    // summary stays all 0.
    if (section.voxels.empty())
        return summary;
    const auto [low, high] = std::minmax_element(section.voxels.begin(), section.voxels.end());
    summary.minimum = *low;
    summary.maximum = *high;
    for (int16_t v : section.voxels)
        summary.sum += v;
    return summary;
}

// DICOM texts are padded to even lengths with a blank or a NUL.
std::string Trimmed(std::string text)
{
    // Only the end is stripped; blanks at the front or inside the text stay.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

std::string Quoted(const std::string& text)
{
    return "\"" + Trimmed(text) + "\"";
}

std::string TransferSyntaxName(const std::string& text)
{
    const std::string uid = Trimmed(text);
    // The table ends with an entry whose uid is null. The padding has to be gone before the
    // comparison, or a padded UID would match nothing. An unknown UID is printed as it is.
    for (const Medical::DicomTransferSyntax* syntax = Medical::kDicomTransferSyntaxes; syntax->uid; ++syntax)
        if (uid == syntax->uid)
            return std::string(syntax->description) + " (" + uid + ")";
    return uid.empty() ? "not given" : uid;
}

// Needs at least one section, which a successful LoadSpecimenVolume guarantees. The first
// section's header speaks for the whole series.
void PrintSeries(const SpecimenVolume& volume)
{
    const Medical::DicomFile& first = volume.sections.front().header;
    // Counts the slices of loaded sections only; files that were left out are not in this number.
    size_t files = 0;
    for (const SectionVolume& section : volume.sections)
        files += section.files.size();
    std::printf("Series %s of %s, modality %s, patient %s: %zu slices in %zu section%s, transfer syntax %s\n",
                Quoted(first.GetSeriesDescription()).c_str(), Quoted(first.GetStudyDescription()).c_str(),
                Trimmed(first.GetModality()).c_str(), Trimmed(first.GetPatientID()).c_str(), files, volume.sections.size(),
                volume.sections.size() == 1 ? "" : "s", TransferSyntaxName(first.GetValue({0x0002, 0x0010})).c_str());
    int64_t total = 0;
    for (size_t i = 0; i < volume.sections.size(); ++i) {
        const SectionVolume& s = volume.sections[i];
        const ValueSummary summary = Summarise(s);
        total += summary.sum;
        std::printf("Section %zu: %d x %d x %d voxels, spacing %g x %g x %g mm, values after rescale %d to %d, "
                    "voxel sum %lld\n",
                    i + 1, s.width, s.height, s.depth, s.spacing.x, s.spacing.y, s.spacing.z, summary.minimum,
                    summary.maximum, static_cast<long long>(summary.sum));
    }
    std::printf("Voxel sum of all sections: %lld\n", static_cast<long long>(total));
}

// Grows one box around all sections, starting from the first origin so that no made-up starting
// value can enter the result. Sections spanning 0 to 40 and 50 to 90 mm in z give 0 to 90. Box3D
// takes a position and a size, hence the subtraction at the end. The volume must have a section.
Tools::Box3D<float> SpecimenBox(const SpecimenVolume& volume)
{
    Tools::Point3D<float> low = volume.sections.front().origin;
    Tools::Point3D<float> high = low;
    for (const SectionVolume& s : volume.sections) {
        const Tools::Box3D<float> box = s.GetBounds();
        low = Tools::Point3D<float>(std::min(low.x, box.GetX()), std::min(low.y, box.GetY()),
                                    std::min(low.z, box.GetZ()));
        high = Tools::Point3D<float>(std::max(high.x, box.GetMaxX()), std::max(high.y, box.GetMaxY()),
                                     std::max(high.z, box.GetMaxZ()));
    }
    return Tools::Box3D<float>(low, high - low);
}

// One mesh per section that is at least two slices thick.
std::vector<std::unique_ptr<Tools::TriangleMesh>> ExtractSurfaces(const SpecimenVolume& volume, float iso)
{
    std::vector<std::unique_ptr<Tools::TriangleMesh>> meshes;
    ConsoleProgress progress("Isosurface");
    progress.Reset(int32_t(volume.sections.size()));
    for (const SectionVolume& section : volume.sections) {
        progress.SetStatusText("Section %zu", meshes.size() + 1);
        // A surface cube spans two neighbouring slices, so a single slice holds none.
        if (section.depth < 2)
            continue;
        auto mesh = std::make_unique<Tools::TriangleMesh>();
        // The grid refers to the section without copying its voxels, and both live through the
        // extraction.
        SectionGrid grid(section);
        // A false result costs only the warning: the partial mesh is kept, counted and drawn like
        // the others.
        if (!Tools::Isosurface::ExtractSurface(iso, grid, *mesh, *progress.GetSubProgressManager()))
            std::fprintf(stderr, "warning: memory ran out during the surface extraction; the surface is partial\n");
        meshes.push_back(std::move(mesh));
    }
    progress.EndLine();
    return meshes;
}

// Returns the exit code for a wrong command line, so that main can leave with a single return.
int Usage()
{
    std::fprintf(stderr, "usage: showspecimen <series folder> <output folder> [--iso <value after rescale>]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Each line as it is printed, also into a pipe or a file, so that a window left open shows what came before it.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    float iso = kBoneValue;
    std::vector<std::string> folders;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--iso" && i + 1 < arguments.size()) {
            char* end = nullptr;
            // The increment consumes the value, so it is not taken for a folder on the next round.
            // If --iso is repeated, the last value counts.
            iso = std::strtof(arguments[++i].c_str(), &end);
            // The whole text has to be a number: "300x" stops the parser at the x and ends in the
            // usage text.
            if (end == nullptr || *end != '\0')
                return Usage();
        } else {
            folders.push_back(arguments[i]);
        }
    }
    if (folders.size() != 2)
        return Usage();
    const Tools::Folder seriesFolder(folders[0]);
    const Tools::Folder outputFolder(folders[1]);

    std::printf("Loading the DICOM series in %s\n", seriesFolder.GetFullPath().c_str());
    StepTimer loading;
    ConsoleProgress progress("Loading");
    SpecimenVolume volume;
    std::string error;
    const bool loaded = LoadSpecimenVolume(seriesFolder, progress, volume, error);
    // Clears the progress line first, or the warnings would be written behind it.
    progress.EndLine();
    // Printed before the result is checked, because after a failed load the warnings tell which
    // files or sections caused it.
    for (const std::string& warning : volume.warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    if (!loaded) {
        std::fprintf(stderr, "showspecimen: %s\n", error.c_str());
        return 1;
    }
    std::printf("Loaded in %.2f s\n", loading.Seconds());
    if (volume.sections.size() > 1)
        std::fprintf(stderr, "warning: the series falls into %zu sections: slices of another size or orientation, "
                             "and gaps between slices, part them\n",
                     volume.sections.size());
    PrintSeries(volume);

    StepTimer surfacing;
    std::vector<std::unique_ptr<Tools::TriangleMesh>> meshes = ExtractSurfaces(volume, iso);
    int64_t triangles = 0;
    int64_t vertices = 0;
    for (const auto& mesh : meshes) {
        triangles += mesh->GetNumberOfTriangles();
        vertices += mesh->GetNumberOfVertices();
    }
    std::printf("Isosurface at %g: %lld triangles, %lld vertices in %.2f s\n", iso, static_cast<long long>(triangles),
                static_cast<long long>(vertices), surfacing.Seconds());

    StepTimer drawing;
    // Plain pointers for the drawing; the meshes stay owned by the vector above, which must live
    // until the frame is rendered.
    std::vector<Tools::TriangleMesh*> drawn;
    for (const auto& mesh : meshes)
        drawn.push_back(mesh.get());
    SurfaceFrame frame;
    // A false result means there is no picture at all, and the run ends. A failure text in the
    // frame is milder: some surface is missing, but the picture is still written.
    if (!RenderSurfaceFrame(drawn, SpecimenBox(volume), Tools::Vector2D<int>(kFrameWidth, kFrameHeight), frame)) {
        std::fprintf(stderr, "showspecimen: no GL context for an off-screen frame of %d x %d\n", kFrameWidth,
                     kFrameHeight);
        return 1;
    }
    if (!frame.failure.empty())
        std::fprintf(stderr, "warning: a surface was not drawn: %s\n", frame.failure.c_str());
    // Created only once there is a picture to write, so a run that fails earlier leaves no empty
    // folder behind.
    if (!outputFolder.Exists())
        outputFolder.Create(true);
    const Tools::FilePath surfacePath(outputFolder, "specimen-surface.png");
    if (!frame.image.SavePNG(surfacePath)) {
        std::fprintf(stderr, "showspecimen: could not write %s\n", surfacePath.GetFullPath().c_str());
        return 1;
    }
    const Tools::Box2D<int>& box = frame.projectedBounds;
    std::printf("Surface frame: %d x %d in %.2f s, written to %s; the specimen's box covers pixels %d to %d across "
                "and %d to %d down\n",
                kFrameWidth, kFrameHeight, drawing.Seconds(), surfacePath.GetFullPath().c_str(), box.GetX(),
                box.GetMaxX(), box.GetY(), box.GetMaxY());

    // The volume rendering shows the thickest section, which is the whole series when it forms one.
    StepTimer rendering;
    // Size is counted in voxels: 512 x 512 x 40 with 10485760 wins over 256 x 256 x 100 with
    // 6553600. On a tie the first section is taken. The list is not empty here, so the iterator
    // can be dereferenced.
    const SectionVolume& thickest = *std::max_element(
        volume.sections.begin(), volume.sections.end(),
        [](const SectionVolume& a, const SectionVolume& b) { return a.GetVoxelCount() < b.GetVoxelCount(); });
    ConsoleProgress uploading("Uploading");
    VolumeFrame volumeFrame;
    const bool rendered = RenderVolumeFrame(thickest, Tools::Vector2D<int>(kFrameWidth, kFrameHeight), uploading,
                                            volumeFrame, error);
    uploading.EndLine();
    // The run ends with 1, although the surface picture is already written and stays in the output
    // folder.
    if (!rendered) {
        std::fprintf(stderr, "showspecimen: the volume frame was not drawn: %s\n", error.c_str());
        return 1;
    }
    const Tools::FilePath volumePath(outputFolder, "specimen-volume.png");
    if (!volumeFrame.image.SavePNG(volumePath)) {
        std::fprintf(stderr, "showspecimen: could not write %s\n", volumePath.GetFullPath().c_str());
        return 1;
    }
    std::printf("Volume frame: %d x %d in %.2f s, written to %s\n", kFrameWidth, kFrameHeight, rendering.Seconds(),
                volumePath.GetFullPath().c_str());

    // Without a display the run still counts as a success, since both pictures are on disk by now.
    if (!HasDisplay()) {
        std::printf("No display: the pictures are in %s and %s\n", surfacePath.GetFullPath().c_str(),
                    volumePath.GetFullPath().c_str());
        return 0;
    }
    std::printf("Showing the surface frame in a window; close it to end.\n");
    // Blocks until the window is closed, and shows the surface picture only.
    ShowFrameUntilClosed(frame.image, "Lumivane specimen: " + seriesFolder.GetFullPath());
    return 0;
}
