/*
 * Shows message boxes, file dialogs and folder choosers for portable windows, translating between
 * the portable button bits and the Win32 styles and answers. Owners are resolved to native handles
 * first, and the dialogs then run through the application window's main-thread helpers. In an
 * automated run on an X11 display, a question with more than an OK button is written to the test
 * report and answered by default instead. FolderChooserHook is separate from these calls: it
 * adapts a common file dialog to choosing folders by reacting to its notifications.
 */
#include "UI/CommonDialogs.h"

#include "App/IApp.h"
#include "App/IWindow.h"
#include "Platform/CommCtrl.h"
#include "Platform/CommDlg.h"
#include "Platform/Display.h"
#include "Tools/FileDialog.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/QATestReport.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/IWindow.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace Tessarin::UI {

namespace {

constexpr int kListTextLength = 260;
constexpr const char* kFolderLabel = "Folder &name:";
constexpr const char* kChooserTitle = "Choose a folder:";
constexpr const char* kInaccessibleFolder =
    "The folder '%s' isn't accessible. The folder may be located in an unavailable location, password protected, "
    "or the filename contains a / or \\.";

// The native window of the owner, else of the application's main window; null when neither is a window of ours.
HWND OwnerHandle(IWindow* owner)
{
    IWindow* window = owner != nullptr ? owner : App::GetMainWindow();
    if (window == nullptr)
        return nullptr;
    // The window may be a native implementation itself or a portable object holding one as its
    // bridge, so both are tried in that order.
    auto* implementation = dynamic_cast<BaseImp*>(window);
    if (implementation == nullptr)
        implementation = dynamic_cast<BaseImp*>(window->GetBridge());
    return implementation != nullptr ? implementation->GetWindowHandle() : nullptr;
}

int BrowseForFolderCallback(HWND browser, UINT message, LPARAM, LPARAM data)
{
    // The start folder can be selected only once the browser reports that it is initialized. TRUE
    // tells it that data is a path string and not an item list; zero data means that no start
    // folder was given.
    if (message == BFFM_INITIALIZED && data != 0)
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat status {};
    // stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
    // examined, the empty one included, counts as none.
    return stat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == S_IFDIR;
}

// The folder the dialog shows, with its trailing separator; empty when the dialog does not tell.
std::string CurrentFolderOf(HWND dialog)
{
    std::array<char, MAX_PATH> folder{};
    const LRESULT length =
        SendMessageA(dialog, CDM_GETFOLDERPATH, folder.size(), reinterpret_cast<LPARAM>(folder.data()));
    // The length includes the terminating null, so 1 means an empty path; a negative value reports
    // an error.
    if (length <= 1)
        return std::string();
    folder.back() = '\0';
    return Tools::Folder(folder.data()).GetFullPath();
}

// The entries of the shell view that are no folders are taken out, from the last to the first. The names are
// taken in the folder the dialog shows, since the working folder never follows the dialog here.
void KeepOnlyFolders(HWND dialog)
{
    HWND view = GetDlgItem(dialog, lst2);
    // The check on view matters: with a null parent, FindWindowExA would search the top-level
    // windows of the desktop instead.
    HWND list = view != nullptr ? FindWindowExA(view, nullptr, WC_LISTVIEWA, nullptr) : nullptr;
    if (list == nullptr)
        return;
    const std::string folder = CurrentFolderOf(dialog);
    const auto count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    // Deleting an item shifts those after it down by one. Counting down leaves the indices still
    // to be visited unchanged: removing item 4 of 6 moves only item 5, which has already been
    // handled.
    for (int item = count - 1; item >= 0; --item) {
        std::array<char, kListTextLength + 1> text{};
        LVITEMA entry{};
        entry.mask = LVIF_TEXT;
        entry.iItem = item;
        entry.pszText = text.data();
        entry.cchTextMax = kListTextLength;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry));
        // The array holds one character more than the list is told of, so the text is terminated
        // even when it fills the whole length.
        text.back() = '\0';
        const std::string name = text.data();
        // An absolute name is tested as it stands and any other is appended to the folder:
        // "/data/" and "maps" give "/data/maps". An empty name stays empty, fails the test and its
        // entry is removed.
        if (!IsDirectory(name.empty() || name.front() == '/' ? name : folder + name))
            SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(item), 0);
    }
}

UINT_PTR AcceptFolder(HWND dialog, const OFNOTIFYA& notification)
{
    const OPENFILENAMEA* info = notification.lpOFN;
    if (info == nullptr || info->lpstrFile == nullptr)
        return 0;
    // The length is bounded by nMaxFile, so reading stops at the end of the dialog's buffer even
    // if no terminator is found there.
    const Tools::Folder folder(std::string(info->lpstrFile, strnlen(info->lpstrFile, info->nMaxFile)));
    if (folder.Exists())
        return 1;
    const std::string name = folder.GetLastComponent();
    // The format's own length still counts the two characters of %s, so the buffer has room for
    // the name, the terminator and two characters to spare.
    std::vector<char> text(std::strlen(kInaccessibleFolder) + name.size() + 1);
    std::snprintf(text.data(), text.size(), kInaccessibleFolder, name.c_str());
    App::IWindow::MessageBoxOnMainThread(dialog, text.data(), nullptr, MB_OK);
    return 0;
}

}  // namespace

// Only these exact combinations have a style of their own; any other mask, such as Retry with
// Cancel, gives a box with just OK.
UINT MessageBoxStyleOf(int kind)
{
    switch (kind) {
    case kButtonOk | kButtonCancel:
        return MB_OKCANCEL;
    case kButtonYes | kButtonNo:
        return MB_YESNO;
    case kButtonYes | kButtonNo | kButtonCancel:
        return MB_YESNOCANCEL;
    case kButtonAbort | kButtonRetry | kButtonIgnore:
        return MB_ABORTRETRYIGNORE;
    default:
        return MB_OK;
    }
}

// Answers without a case of their own, among them IDCANCEL and the 0 of a box that failed to open,
// count as Cancel.
int ButtonBitOf(int messageBoxAnswer)
{
    switch (messageBoxAnswer) {
    case IDOK:
        return kButtonOk;
    case IDABORT:
        return kButtonAbort;
    case IDRETRY:
        return kButtonRetry;
    case IDIGNORE:
        return kButtonIgnore;
    case IDYES:
        return kButtonYes;
    case IDNO:
        return kButtonNo;
    default:
        return kButtonCancel;
    }
}

namespace {

// The box's first button, which a box without a default of its own answers with.
int DefaultButtonOf(int kind)
{
    // The order decides: Yes, No and Cancel together give Yes, while OK and Cancel give OK. A mask
    // with none of the three falls back to OK.
    for (int button : {kButtonOk, kButtonYes, kButtonAbort})
        if ((kind & button) != 0)
            return button;
    return kButtonOk;
}

// Covers just the three buttons DefaultButtonOf can return, with OK as the fallback.
const char* ButtonName(int button)
{
    switch (button) {
    case kButtonYes:
        return "Yes";
    case kButtonAbort:
        return "Abort";
    default:
        return "OK";
    }
}

// The question in the run's report: a "[MSG]" line for each line of its text, then the answer taken.
int ReportAndAnswerByDefault(const std::string& text, int kind)
{
    Tools::ReportTestMessageLines(text);
    const int answer = DefaultButtonOf(kind);
    Tools::ReportTestMessage(std::string("Answered: ") + ButtonName(answer));
    return answer;
}

}  // namespace

bool IsAutomatedRun()
{
    App::IApp* application = App::IApp::GetApplication();
    // A run counts as automated only while test mode is on and the application still has
    // automation pending, so the answer can change during one run.
    return Tools::IsQATestMode() && application != nullptr && application->IsAutomationPending();
}

// The result is a single button bit, not a Win32 answer code. A box with only OK goes to the
// platform even in an automated run.
int ShowMessageBox(const std::string& text, IWindow* owner, int kind)
{
    // Without a display the platform answers by default itself (and a test may have queued the answer).
    if (kind != kButtonOk && IsAutomatedRun() && Platform::CurrentDisplay() == Platform::DisplayKind::X11)
        return ReportAndAnswerByDefault(text, kind);
    const std::string caption = App::GetApplicationName();
    const int answer =
        App::IWindow::MessageBoxOnMainThread(OwnerHandle(owner), text.c_str(), caption.c_str(), MessageBoxStyleOf(kind));
    return ButtonBitOf(answer);
}

bool ShowFileDialog(bool multiple, bool open, const std::vector<Tools::FileFilter>& filters,
                    std::vector<Tools::FilePath>& chosen, const Tools::FilePath& initial, IWindow* owner)
{
    chosen.clear();
    const HWND ownerHandle = OwnerHandle(owner);
    bool shown = false;
    // The lambda writes to locals and to chosen by reference, so the helper must not return before
    // the dialog has finished.
    App::IWindow::RunModalDialogOnMainThread(
        [&] { shown = Tools::ShowPlatformFileDialog(multiple, open, filters, chosen, initial, ownerHandle); });
    return shown;
}

bool BrowseForFileName(bool open, const std::vector<Tools::FileFilter>& filters, Tools::FilePath& chosen,
                       const Tools::FilePath& initial, IWindow* owner)
{
    // Copied before chosen is cleared, because a caller may pass the same object as chosen and
    // initial; the start path would otherwise be lost.
    const Tools::FilePath start = initial;
    const Tools::FilePath previous = chosen;
    chosen = Tools::FilePath();
    std::vector<Tools::FilePath> files;
    if (ShowFileDialog(false, open, filters, files, start, owner)) {
        chosen = files.front();
        return !chosen.GetFullPath().empty();
    }
    // A cancelled or failed dialog gives the caller back the value it came with.
    chosen = previous;
    return false;
}

bool BrowseForFileNames(bool open, const std::vector<Tools::FileFilter>& filters,
                        std::vector<Tools::FilePath>& chosen, const Tools::FilePath& initial, IWindow* owner)
{
    return ShowFileDialog(true, open, filters, chosen, initial, owner);
}

bool BrowseForFolder(Tools::Folder& folder, const std::string& title, IWindow* owner)
{
    IMalloc* allocator = nullptr;
    if (SHGetMalloc(&allocator) != S_OK || allocator == nullptr)
        return false;
    // This string must outlive the dialog, since lParam carries a pointer to its characters, which
    // the callback passes on.
    const std::string initial = folder.GetFullPath();
    std::array<char, MAX_PATH> displayName{};
    BROWSEINFOA info{};
    info.hwndOwner = OwnerHandle(owner);
    info.pszDisplayName = displayName.data();
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = &BrowseForFolderCallback;
    info.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.c_str());
    PIDLIST_ABSOLUTE list = nullptr;
    // The browser returns an item list that the caller must free, or null when the user cancels.
    // Both exits therefore release the allocator, and the one with a list frees that first.
    App::IWindow::RunModalDialogOnMainThread([&] { list = SHBrowseForFolderA(&info); });
    if (list == nullptr) {
        allocator->Release();
        return false;
    }
    std::array<char, MAX_PATH> path{};
    // Some shell items have no file system path; for those the conversion fails and folder keeps
    // its old value.
    const bool found = SHGetPathFromIDListA(list, path.data()) && path.front() != '\0';
    if (found)
        folder = Tools::Folder(path.data());
    allocator->Free(list);
    allocator->Release();
    // A chosen folder whose path cannot be told is a failure, not the old folder over again.
    return found && !folder.GetFullPath().empty();
}

UINT_PTR FolderChooserHook(HWND hook, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY || lParam == 0)
        return 0;
    const auto* notification = reinterpret_cast<const OFNOTIFYA*>(lParam);
    // The hook receives its own child window, while the controls and the CDM messages belong to
    // the dialog above it.
    HWND dialog = GetParent(hook);
    switch (notification->hdr.code) {
    case CDN_INITDONE:
        // The file type label and its list go, as they mean nothing when choosing folders, and the
        // file name label is reworded.
        SendMessageA(dialog, CDM_HIDECONTROL, stc2, 0);
        SendMessageA(dialog, CDM_HIDECONTROL, cmb1, 0);
        SendMessageA(dialog, CDM_SETCONTROLTEXT, stc3, reinterpret_cast<LPARAM>(kFolderLabel));
        SetWindowTextA(dialog, kChooserTitle);
        return 0;
    case CDN_FOLDERCHANGE:
        // The view is filled anew for each folder shown, so the filter has to run again on every
        // change.
        KeepOnlyFolders(dialog);
        return 0;
    case CDN_FILEOK:
        return AcceptFolder(dialog, *notification);
    default:
        return 0;
    }
}

}  // namespace Tessarin::UI
