// The "Export" tab's file choices and exports: which file and which format, and what the user is told. The
// tables and meshes themselves are the scan's to write.
#include "OrbelleSource.h"

#include "Scan/Scan.h"

#include "Tools/ProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "UI/CommonDialogs.h"
#include "Workflow/IWorkflow.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using Tessarin::Tools::FileFilter;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::ReaderLock;

namespace {

using ExportFilters = std::vector<FileFilter>;

// The filters in the order built; the browse dialog for landmarks has no IDAV entry.
const ExportFilters kLandmarkBrowseFilters = {
    {"Comma Separated Values, Excel Files (*.csv)", "*.csv"},
    {"Morhpologika (*.txt)", "*.txt"},
    {"NTSYSpc (*.nts)", "*.nts"},
};
const ExportFilters kLandmarkExportFilters = {
    {"Excel (*.csv)", "*.csv"},
    {"Morphologika (*.txt)", "*.txt"},
    {"NTSYS (*.nts)", "*.nts"},
    {"IDAV Landmark Editor (*.pts)", "*.pts"},
};
const ExportFilters kSurfaceBrowseFilters = {
    {"PLY Files (*.ply)", "*.ply"},
    {"OBJ Files (*.obj)", "*.obj"},
    {"STL Files (*.stl)", "*.stl"},
};
const ExportFilters kSurfaceExportFilters = {
    {"PLY File (*.ply)", "*.ply"},
    {"OBJ File (*.obj)", "*.obj"},
    {"STL File (*.stl)", "*.stl"},
};

// The extensions of the formats in format order: landmarks 0 CSV, 1 Morphologika, 2 NTSYS, 3 IDAV points;
// surfaces 0 PLY, 1 OBJ, 2 STL.
const std::vector<std::string> kLandmarkExtensions = {".csv", ".txt", ".nts", ".pts"};
const std::vector<std::string> kSurfaceExtensions = {".ply", ".obj", ".stl"};

// The format whose extension the path has among the first count, in any case; -1 for any other.
int ExportFormatOf(const FilePath& path, const std::vector<std::string>& extensions, size_t count)
{
    for (size_t format = 0; format < count && format < extensions.size(); ++format)
        if (Tessarin::Tools::EqualsIgnoreCase(path.GetExtension(), extensions[format]))
            return int(format);
    return -1;
}

// The filter of the format first, swapped with the one that was; the list stays as built for format 0 and for
// formats it lacks.
ExportFilters WithFormatFirst(ExportFilters filters, int format)
{
    if (format > 0 && size_t(format) < filters.size())
        std::swap(filters[0], filters[size_t(format)]);
    return filters;
}

// What one export writes: the filters, the extensions its dialogs know, the selection set of its format, the
// scan's path and writer, and whether the scan has anything of the kind, with what the user is told when not.
struct ExportKind {
    const char* browseLock;
    const char* exportLock;
    const ExportFilters& browseFilters;
    const ExportFilters& exportFilters;
    const std::vector<std::string>& extensions;
    Tessarin::Type::SelectionSet formatSet;
    FilePath& (*path)(Scan&);
    bool (*write)(Scan&, Tessarin::Workflow::SelectionContext&, const FilePath&, int,
                  Tessarin::Tools::ProgressManager&);
    bool (*hasContent)(Scan&, Tessarin::Workflow::SelectionContext&);
    const char* nothingText;
};

ExportKind LandmarkExport()
{
    return {"OrbelleSource::BrowseLandmarkExportFilename",
            "OrbelleSource::ExportLandmarks",
            kLandmarkBrowseFilters,
            kLandmarkExportFilters,
            kLandmarkExtensions,
            SelectionSet_Scan::LandmarkExportFormat(),
            [](Scan& scan) -> FilePath& { return scan.GetLandmarkExportPath(); },
            [](Scan& scan, Tessarin::Workflow::SelectionContext& selection, const FilePath& path, int format,
               Tessarin::Tools::ProgressManager& progress) {
                return scan.ExportLandmarks(selection, path, format, &progress);
            },
            [](Scan& scan, Tessarin::Workflow::SelectionContext& selection) {
                return scan.HasLandmarksToExport(selection);
            },
            OrbelleSource::kNoLandmarksToExportText};
}

ExportKind SurfaceExport()
{
    return {"OrbelleSource::BrowseSurfaceExportFilename",
            "OrbelleSource::ExportSurface",
            kSurfaceBrowseFilters,
            kSurfaceExportFilters,
            kSurfaceExtensions,
            SelectionSet_Scan::SurfaceExportFormat(),
            [](Scan& scan) -> FilePath& { return scan.GetSurfaceExportPath(); },
            [](Scan& scan, Tessarin::Workflow::SelectionContext& selection, const FilePath& path, int format,
               Tessarin::Tools::ProgressManager& progress) {
                return scan.ExportSurface(selection, path, format, &progress);
            },
            [](Scan& scan, Tessarin::Workflow::SelectionContext& selection) {
                return scan.HasSurfaceToExport(selection);
            },
            OrbelleSource::kNoSurfaceToExportText};
}

// The scan's export path of the kind, read or written under the scans map's lock; false without the scan. The
// dialogs are shown between, with no lock held: they wait for the main thread, which may need the map meanwhile.
bool WithExportPath(OrbelleSource& source, Tessarin::Workflow::SelectionContextState& state, int scanId,
                    const ExportKind& kind, const char* who, const std::function<void(Scan&, FilePath&)>& use)
{
    ReaderLock lock(source.GetScansLock(), who);
    Scan* scan = source.GetSelectedScan(state);
    if (scan == nullptr || OrbelleSource::GetSelectedScanId(state) != scanId)
        return false;
    use(*scan, kind.path(*scan));
    return true;
}

// Shared by the two browse operations: the dialog opens on the last export file, with the filter of its
// extension first, and the chosen file's extension selects the format.
void BrowseExportFilename(OrbelleSource& source, Tessarin::Workflow::IWorkflow* workflow, const ExportKind& kind)
{
    if (workflow == nullptr)
        return;
    const int scanId = OrbelleSource::GetSelectedScanId(*workflow);
    FilePath path;
    if (!WithExportPath(source, *workflow, scanId, kind, kind.browseLock, [&](Scan&, FilePath& kept) { path = kept; }))
        return;
    const size_t known = kind.browseFilters.size();
    const ExportFilters filters = WithFormatFirst(kind.browseFilters, ExportFormatOf(path, kind.extensions, known));
    const FilePath start = path;
    if (!Tessarin::UI::BrowseForFileName(false, filters, path, start, nullptr))
        return;
    if (!WithExportPath(source, *workflow, scanId, kind, kind.browseLock, [&](Scan&, FilePath& kept) { kept = path; }))
        return;
    const int format = ExportFormatOf(path, kind.extensions, known);
    if (format != -1)
        workflow->Select(kind.formatSet, format, true).IsTrue();
}

// The folder an export's dialog starts in, with no file named: that of the specimen's last export, else the
// specimen's own folder, where its project is saved.
FilePath ExportStartFolder(const Scan& scan, const FilePath& lastExport)
{
    const FilePath& beside = lastExport.GetFullPath().empty() ? scan.GetProjectPath() : lastExport;
    return FilePath(beside.GetFolder(), std::string());
}

// Shared by the two exports: the dialog offers the selected format first and starts from no file; the chosen
// file's extension may name another format, which is written but not selected. With nothing of the kind to
// export the user is told so before any file is asked for; when it went between the dialog and the writing, the
// user is told the same rather than of a failure.
bool ExportWithDialog(OrbelleSource& source, Tessarin::Workflow::SelectionContext& selection,
                      Tessarin::Tools::ProgressManager& progress, const ExportKind& kind)
{
    const int selected = selection.GetSelection(kind.formatSet);
    const int scanId = OrbelleSource::GetSelectedScanId(selection);
    FilePath path;
    FilePath start;
    bool worthAsking = false;
    if (!WithExportPath(source, selection, scanId, kind, kind.exportLock, [&](Scan& scan, FilePath& kept) {
            path = kept;
            start = ExportStartFolder(scan, kept);
            worthAsking = kind.hasContent(scan, selection);
        }))
        return false;
    if (!worthAsking) {
        Tessarin::UI::ShowMessageBox(kind.nothingText, nullptr, Tessarin::UI::kButtonOk);
        return false;
    }
    if (!Tessarin::UI::BrowseForFileName(false, WithFormatFirst(kind.exportFilters, selected), path, start, nullptr))
        return false;
    const int chosen = ExportFormatOf(path, kind.extensions, kind.extensions.size());
    const char* told = OrbelleSource::kExportFailedText;
    bool written = false;
    if (!WithExportPath(source, selection, scanId, kind, kind.exportLock, [&](Scan& scan, FilePath& kept) {
            kept = path;
            written = kind.write(scan, selection, FilePath(path), chosen != -1 ? chosen : selected, progress);
            if (written)
                told = OrbelleSource::kExportCompletedText;
            else if (!kind.hasContent(scan, selection))
                told = kind.nothingText;
        }))
        return false;
    Tessarin::UI::ShowMessageBox(told, nullptr, Tessarin::UI::kButtonOk);
    return written;
}

}  // namespace

void OrbelleSource::BrowseLandmarkExportFilename(Tessarin::Workflow::IWorkflow* workflow)
{
    BrowseExportFilename(*this, workflow, LandmarkExport());
}

void OrbelleSource::BrowseSurfaceExportFilename(Tessarin::Workflow::IWorkflow* workflow)
{
    BrowseExportFilename(*this, workflow, SurfaceExport());
}

bool OrbelleSource::ExportLandmarks(Tessarin::Workflow::SelectionContext& selection,
                                    Tessarin::Tools::ProgressManager& progress)
{
    return ExportWithDialog(*this, selection, progress, LandmarkExport());
}

bool OrbelleSource::ExportSurface(Tessarin::Workflow::SelectionContext& selection,
                                  Tessarin::Tools::ProgressManager& progress)
{
    return ExportWithDialog(*this, selection, progress, SurfaceExport());
}
