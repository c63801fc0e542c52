// showscan: loads a DICOM series folder into a DICOM scan, tells what it holds, extracts the isosurface at a
// bone-like value and draws it, draws the volume rendering of the scan's largest section, each into a picture of
// 1100 x 768 written as a PNG file; with a display it also shows the pictures in a window until it is closed.
//
//     showscan <series folder> <output folder> [--iso <value after rescale>]
//
// Exit code 0 when the pictures were written, 1 when the series could not be loaded or drawn, 2 for a wrong
// command line.

#include "FrameWindow.h"
#include "SeriesScan.h"
#include "SurfaceFrame.h"
#include "VolumeFrame.h"

#include "Medical/Dicom/DicomSection.h"
#include "Medical/DataSet/DicomTransferSyntax.h"
#include "Tools/ProgressManager.h"
#include "ToolsGL/TriangleMesh.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarin;
using namespace SampleView;

namespace {

// The default for --iso, on the same scale as the values after rescale that PrintSeries reports.
constexpr float kBoneValue = 300.0f;
// Sections longer than this on an axis are surfaced from a coarser mip-map level.
constexpr int32_t kIsosurfaceLimit = 512;
// Both pictures take this size, as the window that shows them in turn expects pictures of one
// size.
constexpr int kFrameWidth = 1100;
constexpr int kFrameHeight = 768;

// Seconds since the step began.
class StepTimer {
public:
    // Can be asked repeatedly, as the timer runs on. The steady clock keeps a change of the system
    // time out of the result.
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// One progress line: rewritten in place on a terminal, else printed at every quarter.
class ConsoleProgress : public Tools::ProgressManager {
public:
    // Whether stdout is a terminal is settled once, here, and decides between the two ways
    // SetPosition prints.
    explicit ConsoleProgress(const char* label)
        : Tools::ProgressManager(3, false, 1000), m_label(label), m_terminal(isatty(fileno(stdout)) != 0)
    {
    }

    // Only stores the text, joined with blanks; it appears with the next SetPosition, and on a
    // terminal alone.
    void OnStatusText(const std::vector<std::string>& lines) override
    {
        m_text.clear();
        for (const std::string& line : lines)
            m_text += (m_text.empty() ? "" : " ") + line;
    }

    // Positions run to the 1000 given to the base class, so 574 shows as 57%. Off a terminal, a
    // line is printed only when a new quarter is reached, and a jump prints just the latest one:
    // from 20% to 80% gives a single line of 75%. The result is true in each case, so the console
    // never asks for a stop.
    bool SetPosition(int32_t position) override
    {
        const int percent = int(position / 10);
        if (m_terminal) {
            char line[64];
            std::snprintf(line, sizeof line, "%s %3d%% ", m_label, percent);
            // Many positions fall on the same percentage; skipping an unchanged line spares the
            // terminal needless writes.
            if (m_shown == line + m_text)
                return true;
            m_shown = line + m_text;
            std::printf("\r\033[K%s", m_shown.c_str());
            std::fflush(stdout);
            m_open = true;
        } else if (percent / 25 > m_lastQuarter) {
            m_lastQuarter = percent / 25;
            std::printf("%s %3d%%\n", m_label, m_lastQuarter * 25);
        }
        return true;
    }

    // Erases the line in place and leaves the cursor at its start, so that the next message does
    // not continue behind it. Call it before printing anything else; when no line is open, nothing
    // is written.
    void EndLine()
    {
        if (m_open)
            std::printf("\r\033[K");
        m_open = false;
        m_shown.clear();
    }

private:
    // Only the pointer is kept, so the label must outlive the object; the callers here pass string
    // literals.
    const char* m_label;
    bool m_terminal;
    bool m_open = false;
    // Starts below 0 so that the first report, at 0%, already counts as a new quarter. It is not
    // set back, so each step needs an object of its own.
    int m_lastQuarter = -1;
    std::string m_text;
    std::string m_shown;
};

struct ValueSummary {
    int minimum = 0;
    int maximum = 0;
    // 64 bits, since 32 would soon overflow: at a value of 1000, a slice of 512 x 512 adds
    // 262,144,000, and nine such slices exceed the 32-bit range.
    int64_t sum = 0;
};

ValueSummary Summarise(const Medical::DicomSection& section)
{
    ValueSummary summary;
    const Tools::Array3DLarge<short>& voxels = section.GetVoxels();
    // The first voxel replaces the initial zeros. Without this, a section with values from 40 to
    // 55 would report a minimum of 0. A section without voxels keeps all three at 0.
    bool first = true;
    for (int32_t z = 0; z < voxels.GetDepth(); ++z) {
        const Tools::Array2D<short>& slice = voxels.GetSlice(z);
        for (int32_t y = 0; y < slice.GetHeight(); ++y) {
            const short* row = slice.GetRow(y);
            for (int32_t x = 0; x < slice.GetWidth(); ++x) {
                summary.minimum = first ? row[x] : std::min<int>(summary.minimum, row[x]);
                summary.maximum = first ? row[x] : std::max<int>(summary.maximum, row[x]);
                summary.sum += row[x];
                first = false;
            }
        }
    }
    return summary;
}

// DICOM texts are padded to even lengths with a blank or a NUL.
std::string Trimmed(std::string text)
{
    // Takes off as many as there are, but only at the end; blanks inside the text stay.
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
    // Must be trimmed before the search: the UID 1.2.840.10008.1.2.1 has 19 characters and is
    // stored with a NUL as the 20th, which would make the comparison fail.
    const std::string uid = Trimmed(text);
    // The table ends with an entry whose uid is null. A UID that is not in the table is returned
    // as it stands.
    for (const Medical::DicomTransferSyntax* syntax = Medical::kDicomTransferSyntaxes; syntax->uid; ++syntax)
        if (uid == syntax->uid)
            return std::string(syntax->description) + " (" + uid + ")";
    return uid.empty() ? "not given" : uid;
}

// The sections that hold voxels, in the scan's order, with their numbers counted from 1.
std::vector<std::pair<int32_t, Medical::DicomSection*>> LoadedSections(SeriesScan& scan)
{
    // The number comes from the scan's index, not from the place in this list: if the second of
    // three sections is empty, the list holds 1 and 3, in step with the numbers in the loading
    // warnings. The pointers belong to the scan and are valid only while it holds its sections.
    std::vector<std::pair<int32_t, Medical::DicomSection*>> sections;
    for (int32_t i = 0; i < scan.GetNumberOfSections(); ++i)
        if (Medical::DicomSection* section = scan.GetSection(i); section != nullptr && HasVoxels(*section))
            sections.emplace_back(i + 1, section);
    return sections;
}

void PrintSeries(SeriesScan& scan)
{
    Medical::DicomFile first;
    scan.GetDicomInformation(first);
    const auto sections = LoadedSections(scan);
    // Counts the slices of loaded sections only, so the headline can give fewer than the folder
    // holds.
    size_t files = 0;
    for (const auto& [number, section] : sections)
        files += size_t(section->GetDepth());
    // The tag (0002,0010) is the Transfer Syntax UID, which tells how the pixel data is encoded.
    std::printf("Series %s of %s, modality %s, patient %s: %zu slices in %zu section%s, transfer syntax %s\n",
                Quoted(first.GetSeriesDescription()).c_str(), Quoted(first.GetStudyDescription()).c_str(),
                Trimmed(first.GetModality()).c_str(), Trimmed(first.GetPatientID()).c_str(), files, sections.size(),
                sections.size() == 1 ? "" : "s", TransferSyntaxName(first.GetValue({0x0002, 0x0010})).c_str());
    int64_t total = 0;
    for (const auto& [number, section] : sections) {
        const ValueSummary summary = Summarise(*section);
        total += summary.sum;
        Tools::Vector3D<float> spacing;
        section->GetVoxelSpacing(spacing);
        std::printf("Section %d: %d x %d x %d voxels, spacing %g x %g x %g mm, values after rescale %d to %d, "
                    "voxel sum %lld\n",
                    number, section->GetWidth(), section->GetHeight(), section->GetDepth(), spacing.x, spacing.y,
                    spacing.z, summary.minimum, summary.maximum, static_cast<long long>(summary.sum));
    }
    std::printf("Voxel sum of all sections: %lld\n", static_cast<long long>(total));
}

// One mesh per loaded section that is at least two slices thick, each extracted by its section from its own
// voxels (or from a mip-map level when the section is longer than kIsosurfaceLimit).
std::vector<std::unique_ptr<Tools::TriangleMesh>> ExtractSurfaces(SeriesScan& scan, float iso)
{
    std::vector<std::unique_ptr<Tools::TriangleMesh>> meshes;
    const auto sections = LoadedSections(scan);
    ConsoleProgress progress("Isosurface");
    // One step per loaded section, which is why a section that is passed over below still advances
    // by one.
    progress.Reset(int32_t(sections.size()));
    for (const auto& [number, section] : sections) {
        progress.SetStatusText("Section %d", number);
        // A surface is formed between neighbouring slices, so a single slice yields none and gets
        // no mesh.
        if (section->GetDepth() < 2) {
            progress.Increment();
            continue;
        }
        auto mesh = std::make_unique<Tools::TriangleMesh>();
        // When memory runs out, the mesh is kept with what it has, and the remaining sections
        // still follow.
        if (!section->ExtractIsosurface(iso, *mesh, kIsosurfaceLimit, *progress.GetSubProgressManager()))
            std::fprintf(stderr, "warning: memory ran out during the surface extraction of section %d; its surface "
                                 "is partial\n",
                         number);
        if (!section->IsGridUsingFullVoxels()) {
            const Tools::Point3D<int>& grid = section->GetGridSize();
            std::printf("Section %d is surfaced from a mip-map level of %d x %d x %d voxels\n", number, grid.x, grid.y,
                        grid.z);
        }
        meshes.push_back(std::move(mesh));
    }
    progress.EndLine();
    return meshes;
}

int Usage()
{
    std::fprintf(stderr, "usage: showscan <series folder> <output folder> [--iso <value after rescale>]\n");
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
        // The option may stand before, between or after the folders; its value is consumed here
        // and so does not count as a folder.
        if (arguments[i] == "--iso" && i + 1 < arguments.size()) {
            char* end = nullptr;
            iso = std::strtof(arguments[++i].c_str(), &end);
            // The number must take up the whole argument: 300 passes, while 300x stops at the x
            // and leads to the usage text.
            if (end == nullptr || *end != '\0')
                return Usage();
        } else {
            folders.push_back(arguments[i]);
        }
    }
    // This also catches mistyped options, which were collected as folders: with both folders
    // given, --is0 makes a third.
    if (folders.size() != 2)
        return Usage();
    const Tools::Folder seriesFolder(folders[0]);
    const Tools::Folder outputFolder(folders[1]);

    std::printf("Loading the DICOM series in %s\n", seriesFolder.GetFullPath().c_str());
    StepTimer loading;
    ConsoleProgress progress("Loading");
    SeriesScan scan;
    std::vector<std::string> warnings;
    std::string error;
    const bool loaded = LoadSeriesFolder(seriesFolder, progress, scan, warnings, error);
    // Clears the progress line before the warnings, which would otherwise be printed behind it.
    progress.EndLine();
    // Printed before the result is looked at, because the warnings also explain a load that
    // failed.
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    if (!loaded) {
        std::fprintf(stderr, "showscan: %s\n", error.c_str());
        return 1;
    }
    std::printf("Loaded in %.2f s\n", loading.Seconds());
    // Counts all sections of the scan, including those without voxels, so it can exceed the number
    // PrintSeries gives.
    if (scan.GetNumberOfSections() > 1)
        std::fprintf(stderr, "warning: the series falls into %d sections: slices of another size or orientation, "
                             "and gaps between slices, part them\n",
                     scan.GetNumberOfSections());
    PrintSeries(scan);

    StepTimer surfacing;
    std::vector<std::unique_ptr<Tools::TriangleMesh>> meshes = ExtractSurfaces(scan, iso);
    int64_t triangles = 0;
    int64_t vertices = 0;
    for (const auto& mesh : meshes) {
        triangles += mesh->GetNumberOfTriangles();
        vertices += mesh->GetNumberOfVertices();
    }
    std::printf("Isosurface at %g: %lld triangles, %lld vertices in %.2f s\n", iso, static_cast<long long>(triangles),
                static_cast<long long>(vertices), surfacing.Seconds());

    StepTimer drawing;
    // Plain pointers for the renderer; the meshes stay owned by the list above, which must live
    // until the frame is drawn.
    std::vector<Tools::TriangleMesh*> drawn;
    for (const auto& mesh : meshes)
        drawn.push_back(mesh.get());
    Tools::Box3D<float> bounds;
    scan.GetBoundingBox(bounds);
    SurfaceFrame frame;
    if (!RenderSurfaceFrame(drawn, bounds, Tools::Vector2D<int>(kFrameWidth, kFrameHeight), frame)) {
        std::fprintf(stderr, "showscan: no GL context for an off-screen frame of %d x %d\n", kFrameWidth,
                     kFrameHeight);
        return 1;
    }
    // Not a reason to stop: the picture is still written with the surfaces that could be drawn.
    if (!frame.failure.empty())
        std::fprintf(stderr, "warning: a surface was not drawn: %s\n", frame.failure.c_str());
    // Created only now, so that a series that fails to load or draw leaves no new, empty folder
    // behind.
    if (!outputFolder.Exists())
        outputFolder.Create(true);
    const Tools::FilePath surfacePath(outputFolder, "scan-surface.png");
    if (!frame.image.SavePNG(surfacePath)) {
        std::fprintf(stderr, "showscan: could not write %s\n", surfacePath.GetFullPath().c_str());
        return 1;
    }
    const Tools::Box2D<int>& box = frame.projectedBounds;
    std::printf("Surface frame: %d x %d in %.2f s, written to %s; the scan's box covers pixels %d to %d across "
                "and %d to %d down\n",
                kFrameWidth, kFrameHeight, drawing.Seconds(), surfacePath.GetFullPath().c_str(), box.GetX(),
                box.GetMaxX(), box.GetY(), box.GetMaxY());

    // The volume rendering shows the largest section, which is the whole series when it forms one.
    StepTimer rendering;
    // Not null after the loop: LoadSeriesFolder succeeds only if at least one section passes
    // HasVoxels, the same test that LoadedSections applies.
    Medical::DicomSection* largest = nullptr;
    // The first factor is widened so that the whole product is formed in 64 bits; 2048 x 2048 x
    // 512 is already 2^31, one more than a 32-bit int holds. Of sections of equal size the first
    // is kept, as only a larger one replaces it.
    for (const auto& [number, section] : LoadedSections(scan))
        if (largest == nullptr || int64_t(section->GetWidth()) * section->GetHeight() * section->GetDepth() >
                                      int64_t(largest->GetWidth()) * largest->GetHeight() * largest->GetDepth())
            largest = section;
    ConsoleProgress uploading("Uploading");
    VolumeFrame volumeFrame;
    // Runs after the surface frame has destroyed its buffer, so the two off-screen buffers never
    // exist together. If it fails, the surface picture already written stays in the output folder.
    const bool rendered = RenderVolumeFrame(*largest, Tools::Vector2D<int>(kFrameWidth, kFrameHeight), uploading,
                                            volumeFrame, error);
    uploading.EndLine();
    if (!rendered) {
        std::fprintf(stderr, "showscan: the volume frame was not drawn: %s\n", error.c_str());
        return 1;
    }
    const Tools::FilePath volumePath(outputFolder, "scan-volume.png");
    if (!volumeFrame.image.SavePNG(volumePath)) {
        std::fprintf(stderr, "showscan: could not write %s\n", volumePath.GetFullPath().c_str());
        return 1;
    }
    std::printf("Volume frame: %d x %d in %.2f s, written to %s\n", kFrameWidth, kFrameHeight, rendering.Seconds(),
                volumePath.GetFullPath().c_str());

    // Having no display is not a failure: both files exist by now, so the exit code is 0.
    if (!HasDisplay()) {
        std::printf("No display: the pictures are in %s and %s\n", volumePath.GetFullPath().c_str(),
                    surfacePath.GetFullPath().c_str());
        return 0;
    }
    std::printf("Showing the volume frame in a window (a click or a key shows the other picture); close it to "
                "end.\n");
    // The window gets pointers to pictures held by main's local variables, which last until the
    // call returns. The volume frame comes first and is therefore the one shown at the start.
    ShowFramesUntilClosed({&volumeFrame.image, &frame.image}, "Lumivane scan: " + seriesFolder.GetFullPath());
    return 0;
}
