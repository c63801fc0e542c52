#include "FileChooserWindow.h"

#include "ModalWindow.h"

#include "Platform/Gdi.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>

namespace Platform::Detail {

namespace {

namespace fs = std::filesystem;

constexpr char ChooserClassName[] = "PlatformFileChooser";
constexpr int FolderId = 100;
constexpr int EntriesId = 101;
constexpr int NameId = 102;
constexpr int FilterId = 103;
constexpr int Width = 480;
constexpr int Height = 380;
constexpr int FilterListHeight = 140;

struct ChooserState {
    const FileChooserRequest* request = nullptr;
    fs::path folder;
    std::optional<std::vector<std::string>> result;
    bool done = false;
};

HWND Child(HWND window, const char* className, const char* text, DWORD style, RECT rect, int id)
{
    HWND child = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, window,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return child;
}

std::string TextOf(HWND window)
{
    int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

bool Matches(const std::string& name, const std::string& patterns)
{
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        std::string pattern = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!pattern.empty() && (pattern == "*.*" || fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0))
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

std::string CurrentPatterns(HWND window, const ChooserState& state)
{
    const auto& filters = state.request->filters;
    if (filters.empty())
        return "*.*";
    LRESULT index = SendMessageA(GetDlgItem(window, FilterId), CB_GETCURSEL, 0, 0);
    return filters[index < 0 || static_cast<size_t>(index) >= filters.size() ? 0 : static_cast<size_t>(index)].patterns;
}

// Shows the folder's entries: "..", the folders with a trailing '/', then the files the filter lets through.
void Fill(HWND window, ChooserState& state)
{
    SetWindowTextA(GetDlgItem(window, FolderId), state.folder.string().c_str());
    HWND list = GetDlgItem(window, EntriesId);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> folders, files;
    std::error_code error;
    for (fs::directory_iterator it(state.folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code kindError;
        if (it->is_directory(kindError))
            folders.push_back(name + "/");
        else if (!state.request->foldersOnly && Matches(name, CurrentPatterns(window, state)))
            files.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    if (state.folder.has_parent_path() && state.folder != state.folder.root_path())
        folders.insert(folders.begin(), "../");
    for (const auto* group : {&folders, &files})
        for (const std::string& name : *group)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void Navigate(HWND window, ChooserState& state, const std::string& entry)
{
    fs::path next = entry == "../" ? state.folder.parent_path() : state.folder / entry.substr(0, entry.size() - 1);
    std::error_code error;
    if (!fs::is_directory(next, error))
        return;
    state.folder = fs::weakly_canonical(next, error);
    Fill(window, state);
}

std::vector<std::string> SelectedEntries(HWND window)
{
    HWND list = GetDlgItem(window, EntriesId);
    std::vector<std::string> names;
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
            continue;
        std::string name(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, '\0');
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name.data()));
        names.push_back(name.c_str());
    }
    return names;
}

// The names of a name field that holds several in double quotes ("a.tif" "b.tif"); one name as typed otherwise.
std::vector<std::string> NamesTyped(const std::string& text)
{
    if (text.find('"') == std::string::npos)
        return {text};
    std::vector<std::string> names;
    for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open)) {
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            break;
        if (close > open + 1)
            names.push_back(text.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return names;
}

void Accept(HWND window, ChooserState& state)
{
    std::vector<std::string> chosen;
    const std::vector<std::string> typed =
        NamesTyped(state.request->foldersOnly ? "" : TextOf(GetDlgItem(window, NameId)));
    std::string name = typed.empty() ? "" : typed.front();
    std::vector<std::string> selected = SelectedEntries(window);
    if (state.request->foldersOnly) {
        bool folderSelected = selected.size() == 1 && selected[0] != "../" && selected[0].back() == '/';
        fs::path folder = folderSelected ? state.folder / selected[0].substr(0, selected[0].size() - 1) : state.folder;
        chosen.push_back(folder.string());
    } else if (name.empty() && state.request->multiple && selected.size() > 1) {
        for (const std::string& entry : selected)
            if (entry.back() != '/')
                chosen.push_back((state.folder / entry).string());
    } else if (state.request->multiple && typed.size() > 1) {
        for (const std::string& each : typed)
            chosen.push_back((fs::path(each).is_absolute() ? fs::path(each) : state.folder / each).string());
    } else {
        if (name.empty())
            return;
        fs::path path = fs::path(name).is_absolute() ? fs::path(name) : state.folder / name;
        std::error_code error;
        if (fs::is_directory(path, error)) {
            state.folder = fs::weakly_canonical(path, error);
            SetWindowTextA(GetDlgItem(window, NameId), "");
            Fill(window, state);
            return;
        }
        chosen.push_back(path.string());
    }
    if (chosen.empty())
        return;
    if (state.request->check) {
        std::string refusal = state.request->check(chosen);
        if (!refusal.empty()) {
            MessageBoxA(window, refusal.c_str(), state.request->title.c_str(), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    state.result = chosen;
    state.done = true;
}

void Command(HWND window, ChooserState& state, WORD id, WORD code)
{
    if (id == IDOK && code == BN_CLICKED) {
        Accept(window, state);
    } else if (id == IDCANCEL && code == BN_CLICKED) {
        state.done = true;
    } else if (id == FilterId && code == CBN_SELCHANGE) {
        Fill(window, state);
    } else if (id == EntriesId && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        std::vector<std::string> selected = SelectedEntries(window);
        if (selected.size() > 1 && code == LBN_SELCHANGE) {
            // Several files chosen: the name field shows them quoted, as it takes them back.
            std::string names;
            for (const std::string& entry : selected)
                if (entry.back() != '/')
                    names += (names.empty() ? "\"" : " \"") + entry + "\"";
            SetWindowTextA(GetDlgItem(window, NameId), names.c_str());
            return;
        }
        if (selected.size() != 1)
            return;
        bool folder = selected[0].back() == '/';
        if (code == LBN_DBLCLK && folder)
            Navigate(window, state, selected[0]);
        else if (!folder && !state.request->foldersOnly)
            SetWindowTextA(GetDlgItem(window, NameId), selected[0].c_str());
        if (code == LBN_DBLCLK && !folder)
            Accept(window, state);
    }
}

LRESULT ChooserProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<ChooserState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (state && message == WM_COMMAND) {
        Command(window, *state, LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    if (state && (message == WM_CLOSE || (message == WM_KEYDOWN && wParam == VK_ESCAPE))) {
        state->done = true;
        return 0;
    }
    if (state && message == WM_KEYDOWN && wParam == VK_RETURN) {
        Accept(window, *state);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void LayOutChooser(HWND window, const FileChooserRequest& request)
{
    RECT client;
    GetClientRect(window, &client);
    int right = client.right - 10, bottom = client.bottom - 10;
    Child(window, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {10, 10, right, 32}, FolderId);
    DWORD listStyle = LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | (request.multiple ? LBS_EXTENDEDSEL : 0);
    int listBottom = request.foldersOnly ? bottom - 36 : bottom - 96;
    Child(window, "LISTBOX", "", listStyle, {10, 40, right, listBottom}, EntriesId);
    if (!request.foldersOnly) {
        Child(window, "STATIC", "File name:", SS_LEFT, {10, bottom - 86, 90, bottom - 66}, 0xFFFF);
        HWND name = Child(window, "EDIT", request.name.c_str(), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                          {95, bottom - 88, right, bottom - 66}, NameId);
        SetFocus(name);
        // As for any drop-down list, the height asked for is the room of the open list below the field.
        RECT filterRect{95, bottom - 60, right, bottom - 60 + FilterListHeight};
        HWND filter = Child(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP, filterRect, FilterId);
        for (const FileFilterEntry& entry : request.filters) {
            const bool shown = entry.description.find(entry.patterns) != std::string::npos;
            std::string label = shown ? entry.description : entry.description + " (" + entry.patterns + ")";
            SendMessageA(filter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
        }
        SendMessageA(filter, CB_SETCURSEL, request.filter, 0);
    }
    Child(window, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, {right - 170, bottom - 28, right - 90, bottom}, IDOK);
    Child(window, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, {right - 80, bottom - 28, right, bottom}, IDCANCEL);
}

}  // namespace

std::optional<std::vector<std::string>> RunFileChooser(const FileChooserRequest& request)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ChooserProcedure;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = ChooserClassName;
    RegisterClassA(&windowClass);  // already registered on later calls
    ChooserState state;
    state.request = &request;
    std::error_code error;
    state.folder = request.folder.empty() ? fs::current_path(error) : fs::path(request.folder);
    if (!fs::is_directory(state.folder, error))
        state.folder = fs::current_path(error);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (request.owner && IsWindow(request.owner))
        GetWindowRect(request.owner, &area);
    int left = area.left + (area.right - area.left - Width) / 2, top = area.top + (area.bottom - area.top - Height) / 2;
    HWND window = CreateWindowExA(0, ChooserClassName, request.title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  std::max(0, left), std::max(0, top), Width, Height, request.owner, nullptr, nullptr,
                                  &state);
    if (!window)
        return std::nullopt;
    LayOutChooser(window, request);
    Fill(window, state);
    bool ownerWasEnabled = request.owner && IsWindow(request.owner) && IsWindowEnabled(request.owner);
    if (ownerWasEnabled)
        EnableWindow(request.owner, FALSE);
    ShowWindow(window, SW_SHOW);
    SetActiveWindow(window);
    bool ended = RunNestedLoop(state.done, window, false);
    if (ownerWasEnabled)
        EnableWindow(request.owner, TRUE);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    return ended ? state.result : std::nullopt;
}

}  // namespace Platform::Detail
