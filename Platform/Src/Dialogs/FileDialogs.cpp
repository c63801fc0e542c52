/*
 * Answers the common open and save dialogs. Both entry points take one path: check the caller's
 * struct, record the question, obtain names, turn them into checked paths and write the result
 * into the caller's buffers. Names come from the queued answers first, then from the chooser
 * window if this thread can show one; failing both, the dialog cancels. Bad arguments and a short
 * buffer leave an error code for CommDlgExtendedError, while a cancel or a refused choice leaves
 * it at zero. A successful choice also sets the folder where later dialogs may start.
 */
#include "FileChooserWindow.h"
#include "ModalAnswers.h"

#include "Platform/CommDlg.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Detail {

namespace {

namespace fs = std::filesystem;

// Kept per thread, so the code has to be read on the thread that ran the dialog. Every dialog call
// resets it first, which lets a caller that gets FALSE tell a cancel (0) from a failure.
thread_local DWORD LastDialogError = 0;

// The folder of the file last chosen in a dialog of this process: a dialog told of no folder starts there, as the
// user expects, rather than in the working folder the program was started from.
struct RememberedFolder {
    std::mutex mutex;
    std::string folder;
};
// Built on first use, and by the rules of the language only once even when two threads arrive
// together; the mutex inside then guards the string.
RememberedFolder& LastFolderUsed()
{
    static RememberedFolder last;
    return last;
}
std::string FolderLastUsed()
{
    std::lock_guard<std::mutex> lock(LastFolderUsed().mutex);
    // The copy is made while the lock is still held, so callers never read the shared string
    // itself.
    return LastFolderUsed().folder;
}
void RememberFolderUsed(const fs::path& file)
{
    // A bare name such as "a.txt" has no parent and would replace the remembered folder with an
    // empty one.
    if (!file.has_parent_path())
        return;
    std::lock_guard<std::mutex> lock(LastFolderUsed().mutex);
    LastFolderUsed().folder = file.parent_path().string();
}

// The double-NUL-ended list of descriptions and patterns.
std::vector<FileFilterEntry> FiltersOf(LPCSTR filter)
{
    std::vector<FileFilterEntry> filters;
    // Each round reads two strings: "Text\0*.txt\0\0" gives one entry, "Text" with "*.txt", after
    // which the pointer stands on the closing NUL and the loop ends. A null filter gives no
    // entries.
    while (filter && *filter) {
        FileFilterEntry entry{filter, {}};
        filter += entry.description.size() + 1;
        entry.patterns = filter;
        // When no pattern follows the description, the pointer is already on the closing NUL.
        // Stepping over it would read past the caller's list, so the entry is kept and the loop is
        // left.
        filter += entry.patterns.size() + (entry.patterns.empty() ? 0 : 1);
        filters.push_back(entry);
        if (entry.patterns.empty())
            break;
    }
    return filters;
}

// The filter list as "description (patterns); ..." for the question on standard error.
std::string DescribeFilters(LPCSTR filter)
{
    std::string text;
    for (const FileFilterEntry& entry : FiltersOf(filter))
        text += (text.empty() ? "" : "; ") + entry.description + " (" + entry.patterns + ")";
    return text;
}

std::string DescribeFileDialog(bool open, const OPENFILENAMEA& info)
{
    std::string line = open ? "Open file dialog" : "Save file dialog";
    if (info.lpstrTitle)
        line += std::string(" \"") + info.lpstrTitle + "\"";
    line += std::string(": folder ") + (info.lpstrInitialDir ? info.lpstrInitialDir : "(current)");
    // The length is bounded by nMaxFile, so a buffer without a NUL is not read past its end.
    line += ", name \"" + std::string(info.lpstrFile, strnlen(info.lpstrFile, info.nMaxFile)) + "\"";
    line += ", filters [" + DescribeFilters(info.lpstrFilter) + "]";
    if (info.Flags & OFN_ALLOWMULTISELECT)
        line += ", several files";
    return line;
}

std::string DefaultExtension(const OPENFILENAMEA& info)
{
    std::string extension = info.lpstrDefExt ? info.lpstrDefExt : "";
    // WithDefaultExtension adds its own dot, so ".txt" becomes "txt" here. A text of dots alone
    // becomes empty, which means no default.
    extension.erase(0, extension.find_first_not_of('.'));
    return extension;
}

// A typed name without extension gets the default one: always when saving, when opening only if the file with
// it exists and the bare one does not.
fs::path WithDefaultExtension(fs::path path, bool open, const std::string& extension)
{
    // Any extension counts, not just the default one: with "txt" as the default, "notes.old" stays
    // as it is while "notes" can become "notes.txt".
    if (extension.empty() || path.has_extension())
        return path;
    fs::path extended = path;
    extended += "." + extension;
    std::error_code error;
    // With an error_code these calls answer false instead of throwing, so a file that cannot be
    // examined counts as missing.
    if (!open || (!fs::exists(path, error) && fs::exists(extended, error)))
        return extended;
    return path;
}

// Checks the chosen paths the way the dialog would before it closes; answers the reason for a refusal.
std::string Refusal(const std::vector<fs::path>& paths, bool open, DWORD flags)
{
    std::error_code error;
    if (paths.size() > 1 && !(flags & OFN_ALLOWMULTISELECT))
        return "several files for a dialog that takes one";
    for (const fs::path& path : paths) {
        if (!path.has_filename())
            return "\"" + path.string() + "\" names no file";
        // The result for several files names the folder once, so all files must share it. Paths
        // are compared as written: "/d" and "/d/../d" count as different.
        if (path.parent_path() != paths.front().parent_path())
            return "files of several folders";
        // An empty parent stands for the working folder, so there is nothing to look up.
        if ((flags & OFN_PATHMUSTEXIST) && !path.parent_path().empty() && !fs::is_directory(path.parent_path(), error))
            return "the folder of \"" + path.string() + "\" does not exist";
        if (open && (flags & OFN_FILEMUSTEXIST) && !fs::is_regular_file(path, error))
            return "\"" + path.string() + "\" does not exist";
        // Needs no flag, so saving under the name of an existing folder is refused too.
        if (fs::is_directory(path, error))
            return "\"" + path.string() + "\" is a folder";
    }
    return {};
}

// The chosen names as full paths with the default extension; answers why the dialog would refuse them, or nothing.
std::string Resolve(const OPENFILENAMEA& info, bool open, const std::vector<std::string>& chosen,
                    std::vector<fs::path>& paths)
{
    std::string extension = DefaultExtension(info);
    // The chooser's check and RunFileDialog both come through here, so picked and queued names are
    // judged by the same rules.
    paths.clear();
    for (const std::string& name : chosen) {
        fs::path path = name;
        // With the initial folder "/data", "a.txt" becomes "/data/a.txt". This has to precede the
        // default extension, because the opening case looks for the file on disk.
        if (path.is_relative() && info.lpstrInitialDir && *info.lpstrInitialDir)
            path = fs::path(info.lpstrInitialDir) / path;
        paths.push_back(WithDefaultExtension(path, open, extension));
    }
    return Refusal(paths, open, info.Flags);
}

// With a display: the chooser window; nothing when it was cancelled.
std::optional<std::vector<std::string>> AskOnDisplay(const OPENFILENAMEA& info, bool open)
{
    FileChooserRequest request;
    request.owner = info.hwndOwner;
    request.title = info.lpstrTitle ? info.lpstrTitle : (open ? "Open" : "Save As");
    const fs::path file = std::string(info.lpstrFile, strnlen(info.lpstrFile, info.nMaxFile));
    // The caller's initial folder wins, then the folder part of the proposed name, then the folder
    // last used.
    request.folder = info.lpstrInitialDir && *info.lpstrInitialDir ? info.lpstrInitialDir
                     : file.has_parent_path()                      ? file.parent_path().string()
                                                                   : FolderLastUsed();
    request.name = file.filename().string();
    request.filters = FiltersOf(info.lpstrFilter);
    // nFilterIndex counts from 1 and the chooser from 0, so 2 becomes 1; 0 selects the first entry
    // as well.
    request.filter = info.nFilterIndex > 0 ? info.nFilterIndex - 1 : 0;
    request.multiple = (info.Flags & OFN_ALLOWMULTISELECT) != 0;
    // Refers to the caller's struct, which works because RunFileChooser finishes before this
    // function returns. The paths found here are dropped; RunFileDialog resolves the names again.
    request.check = [&info, open](const std::vector<std::string>& chosen) {
        std::vector<fs::path> paths;
        return Resolve(info, open, chosen, paths);
    };
    return RunFileChooser(request);
}

// The question goes through MessageBoxA and so draws on the same answer queue: a test that saves
// over an existing file with the prompt flag queues a button answer after the file answer. With no
// answer and no display the box returns its default, here No, and the save ends as a cancel.
bool ConfirmOverwrite(const OPENFILENAMEA& info, const fs::path& path)
{
    std::error_code error;
    if (!(info.Flags & OFN_OVERWRITEPROMPT) || !fs::exists(path, error))
        return true;
    std::string text = path.string() + " already exists.\nDo you want to replace it?";
    return MessageBoxA(info.hwndOwner, text.c_str(), info.lpstrTitle ? info.lpstrTitle : "Save As",
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The dialog's answer as it goes into the file buffer: one full path, or (several files) the folder and the
// names, each NUL-ended, with a final NUL.
std::string BufferText(const std::vector<fs::path>& paths, bool multiple, WORD& fileOffset)
{
    if (paths.size() == 1) {
        std::string full = paths.front().string();
        // For "/home/u/a.txt" the full length 13 less the name's 5 gives 8, where the name starts.
        // If several files were allowed, a second NUL follows, so a caller walking the list finds
        // its end.
        fileOffset = static_cast<WORD>(full.size() - paths.front().filename().string().size());
        return full + (multiple ? std::string(2, '\0') : std::string(1, '\0'));
    }
    std::string text = paths.front().parent_path().string();
    // The names start after the folder and its NUL: "/home/u" has 7 characters, so the first name
    // is at 8.
    fileOffset = static_cast<WORD>(text.size() + 1);
    text.push_back('\0');
    for (const fs::path& path : paths)
        text += path.filename().string() + '\0';
    return text + '\0';
}

// The text must be known to fit beforehand, as the first copy has no bound of its own;
// RunFileDialog compares the sizes.
void FillResult(OPENFILENAMEA& info, const std::string& text, WORD fileOffset, const fs::path& first, bool single)
{
    std::memcpy(info.lpstrFile, text.data(), text.size());
    info.nFileOffset = fileOffset;
    info.nFileExtension = 0;
    std::string name = first.filename().string();
    size_t dot = name.rfind('.');
    // For "a.txt" at offset 8 the dot is at 1, so the extension starts at 10. Several files, or a
    // name without a dot, keep 0.
    if (single && dot != std::string::npos)
        info.nFileExtension = static_cast<WORD>(fileOffset + dot + 1);
    // A title buffer too short for the name and its NUL is left untouched, and the dialog still
    // succeeds.
    if (info.lpstrFileTitle && info.nMaxFileTitle > name.size()) {
        std::memcpy(info.lpstrFileTitle, name.c_str(), name.size() + 1);
    }
    if (info.nFilterIndex == 0 && info.lpstrFilter && *info.lpstrFilter)
        info.nFilterIndex = 1;
}

// The filter list up to and including its closing NUL.
std::string RawFilter(LPCSTR filter)
{
    std::string text;
    if (!filter)
        return text;
    // Unlike FiltersOf, this keeps the NULs in the text, so a test can compare the list as the
    // caller laid it out.
    for (;;) {
        std::string part = filter;
        text += part;
        text.push_back('\0');
        filter += part.size() + 1;
        if (part.empty())
            return text;
        std::string patterns = filter;
        text += patterns;
        text.push_back('\0');
        filter += patterns.size() + 1;
        if (patterns.empty() || *filter == '\0') {
            text.push_back('\0');
            return text;
        }
    }
}

void Record(const OPENFILENAMEA& info, bool open)
{
    Testing::FileDialogRecord record;
    record.open = open;
    record.structSize = info.lStructSize;
    record.owner = info.hwndOwner;
    record.filter = RawFilter(info.lpstrFilter);
    record.filterIndex = info.nFilterIndex;
    record.name = std::string(info.lpstrFile, strnlen(info.lpstrFile, info.nMaxFile));
    record.maxFile = info.nMaxFile;
    record.hasInitialDir = info.lpstrInitialDir != nullptr;
    record.initialDir = info.lpstrInitialDir ? info.lpstrInitialDir : "";
    record.hasDefaultExtension = info.lpstrDefExt != nullptr;
    record.defaultExtension = info.lpstrDefExt ? info.lpstrDefExt : "";
    record.hasTitle = info.lpstrTitle != nullptr;
    record.hasFileTitle = info.lpstrFileTitle != nullptr;
    record.hasCustomFilter = info.lpstrCustomFilter != nullptr;
    record.hasHook = info.lpfnHook != nullptr;
    record.flags = info.Flags;
    RecordQuestion(record);
}

BOOL RunFileDialog(LPOPENFILENAMEA info, bool open)
{
    LastDialogError = 0;
    // The size needs to reach only as far as pvReserved, which admits the older, shorter layout;
    // no field from there on is used here.
    if (!info || info->lStructSize < offsetof(OPENFILENAMEA, pvReserved)) {
        LastDialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!info->lpstrFile || info->nMaxFile == 0) {
        LastDialogError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Recorded before an answer is sought, so a cancelled or refused dialog can still be
    // inspected.
    Record(*info, open);
    std::string question = DescribeFileDialog(open, *info);
    std::vector<std::string> chosen;
    if (std::optional<ModalAnswer> answer = TakeModalAnswer()) {
        if (answer->kind == ModalAnswer::Kind::Cancel)
            return FALSE;
        if (answer->kind != ModalAnswer::Kind::Files || answer->paths.empty()) {
            ReportModal(question + ": the queued answer is no file; Cancel");
            return FALSE;
        }
        chosen = answer->paths;
    } else if (CanShowModalWindow()) {
        std::optional<std::vector<std::string>> picked = AskOnDisplay(*info, open);
        if (!picked)
            return FALSE;
        chosen = *picked;
    } else {
        ReportModal(question + ": Cancel");
        return FALSE;
    }
    std::vector<fs::path> paths;
    // Queued names have not passed the chooser's check, so this is where they are judged; for
    // picked names it repeats the check and yields the paths.
    std::string refusal = Resolve(*info, open, chosen, paths);
    if (!refusal.empty()) {
        ReportModal(question + ": " + refusal + "; Cancel");
        return FALSE;
    }
    if (!open && !ConfirmOverwrite(*info, paths.front()))
        return FALSE;
    bool multiple = (info->Flags & OFN_ALLOWMULTISELECT) != 0;
    WORD fileOffset = 0;
    std::string text = BufferText(paths, multiple, fileOffset);
    // The size includes the closing NULs, so a text that fills the buffer exactly still passes.
    if (text.size() > info->nMaxFile) {
        LastDialogError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    FillResult(*info, text, fileOffset, paths.front(), paths.size() == 1);
    RememberFolderUsed(paths.front());
    return TRUE;
}

}  // namespace

}  // namespace Platform::Detail

BOOL GetOpenFileNameA(LPOPENFILENAMEA info)
{
    return Platform::Detail::RunFileDialog(info, true);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA info)
{
    return Platform::Detail::RunFileDialog(info, false);
}

DWORD CommDlgExtendedError()
{
    return Platform::Detail::LastDialogError;
}
