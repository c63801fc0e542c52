/*
 * Runs the shell's folder browser and hands out the choice as an opaque block. SHBrowseForFolderA
 * lets the caller's callback name the starting folder through a hidden window, records the
 * question, takes a queued answer or opens the chooser, and packs the folder into an ITEMIDLIST.
 * SHGetPathFromIDListA turns that block back into a path. The caller owns the block and returns it
 * through CoTaskMemFree or the allocator from SHGetMalloc; both end in std::free, matching the
 * malloc in MakeList.
 */
#include "FileChooserWindow.h"
#include "ModalAnswers.h"

#include "Platform/CommDlg.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

// A chosen folder as the browser hands it out: a marker and the NUL-ended path, in one block of the shell
// allocator.
struct ITEMIDLIST {
    char marker[4];
    char path[1];
};

namespace Platform::Detail {

namespace {

// Lets SHGetPathFromIDListA turn away blocks that MakeList did not fill. There is no closing NUL,
// so it has to be compared by length.
constexpr char FolderMarker[4] = {'L', 'V', 'F', 'D'};
constexpr char BrowserClassName[] = "PlatformFolderBrowser";

// The hidden browser window takes the selection its callback sets.
LRESULT BrowserProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A nonzero wParam says that lParam is a path string; with zero it would be an item list,
    // which goes to the default procedure.
    if (message == BFFM_SETSELECTIONA && wParam && lParam) {
        auto* selection = reinterpret_cast<std::string*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (selection)
            *selection = reinterpret_cast<LPCSTR>(lParam);
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Callers choose the starting folder by sending BFFM_SETSELECTIONA from their BFFM_INITIALIZED
// callback, so a message-only window exists just for that call. Without a callback the answer is
// empty.
std::string OpenedSelection(const BROWSEINFOA& info)
{
    if (!info.lpfn)
        return {};
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = BrowserProcedure;
    windowClass.lpszClassName = BrowserClassName;
    RegisterClassA(&windowClass);  // already registered on later calls
    HWND browser = CreateWindowExA(0, BrowserClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    std::string selection;
    // Has to precede the callback, or the selection has nowhere to go. The window is destroyed
    // while the string it points to is still alive.
    SetWindowLongPtrA(browser, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&selection));
    info.lpfn(browser, BFFM_INITIALIZED, 0, info.lParam);
    DestroyWindow(browser);
    return selection;
}

PIDLIST_ABSOLUTE MakeList(const std::string& path)
{
    // The struct's size already counts one path character, which pays for the NUL: "/tmp" takes 5
    // + 4 = 9 bytes, 4 for the marker and 5 for the text.
    auto* list = static_cast<ITEMIDLIST*>(std::malloc(sizeof(ITEMIDLIST) + path.size()));
    if (!list)
        return nullptr;
    std::memcpy(list->marker, FolderMarker, sizeof FolderMarker);
    std::memcpy(list->path, path.c_str(), path.size() + 1);
    return list;
}

class ShellAllocator final : public IMalloc {
public:
    void* Alloc(size_t size) override { return std::malloc(size); }
    void* Realloc(void* block, size_t size) override { return std::realloc(block, size); }
    void Free(void* block) override { std::free(block); }
    // The counts are constant because the one shared object is static and is not deleted through
    // them.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

}  // namespace

}  // namespace Platform::Detail

PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info)
{
    using namespace Platform::Detail;
    if (!info)
        return nullptr;
    std::string opened = OpenedSelection(*info);
    Platform::Testing::FolderBrowserRecord record;
    record.owner = info->hwndOwner;
    record.title = info->lpszTitle ? info->lpszTitle : "";
    record.flags = info->ulFlags;
    record.hasRoot = info->pidlRoot != nullptr;
    record.hasDisplayName = info->pszDisplayName != nullptr;
    record.opensOn = opened;
    RecordQuestion(record);
    std::string question = std::string("Folder browser \"") + (info->lpszTitle ? info->lpszTitle : "") +
                           "\": opens on " + (opened.empty() ? "the desktop" : opened);
    std::optional<ModalAnswer> answer = TakeModalAnswer();
    if (!answer && CanShowModalWindow()) {
        FileChooserRequest request;
        request.owner = info->hwndOwner;
        request.title = info->lpszTitle ? info->lpszTitle : "Browse for Folder";
        request.folder = opened;
        request.foldersOnly = true;
        std::optional<std::vector<std::string>> picked = RunFileChooser(request);
        if (!picked)
            return nullptr;
        // Put in the form of a queued answer, so that both sources pass the same checks below.
        answer = ModalAnswer{ModalAnswer::Kind::Folder, 0, *picked, 0};
    }
    if (!answer) {
        ReportModal(question + ": Cancel");
        return nullptr;
    }
    if (answer->kind == ModalAnswer::Kind::Cancel)
        return nullptr;
    std::error_code error;
    // The kind is tested first because other kinds may carry no path, and front() needs one.
    if (answer->kind != ModalAnswer::Kind::Folder || !std::filesystem::is_directory(answer->paths.front(), error)) {
        ReportModal(question + ": the queued answer is no existing folder; Cancel");
        return nullptr;
    }
    std::string path = answer->paths.front();
    if (info->pszDisplayName) {
        // A trailing slash leaves filename() empty, so the name comes from the parent: "/home/u/"
        // gives "u". For "/home/u" the second line finds "u" directly and wins.
        std::string name = std::filesystem::path(path).lexically_normal().parent_path().filename().string();
        std::string own = std::filesystem::path(path).filename().string();
        name = own.empty() ? name : own;
        name = name.substr(0, MAX_PATH - 1);
        std::memcpy(info->pszDisplayName, name.c_str(), name.size() + 1);
    }
    return MakeList(path);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path)
{
    if (!list || !path || std::memcmp(list->marker, Platform::Detail::FolderMarker, 4) != 0)
        return FALSE;
    size_t length = std::strlen(list->path);
    // MAX_PATH counts the NUL, so the longest path that fits has MAX_PATH - 1 characters.
    if (length >= static_cast<size_t>(MAX_PATH))
        return FALSE;
    std::memcpy(path, list->path, length + 1);
    return TRUE;
}

HRESULT SHGetMalloc(IMalloc** allocator)
{
    static Platform::Detail::ShellAllocator shared;
    if (!allocator)
        return E_FAIL;
    *allocator = &shared;
    return S_OK;
}

void CoTaskMemFree(void* block)
{
    std::free(block);
}
