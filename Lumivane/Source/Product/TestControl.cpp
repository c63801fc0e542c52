/*
 * Answers requests that arrive as files in a folder, using a timer on the thread that started it.
 * StartFromEnvironment checks the folder, stores it in g_folder and sets the timer; each tick runs
 * HandleRequests, which passes a request's first line to Answer and the result to WriteReply. An
 * empty g_folder means the control is off, and HandleRequests then does nothing. WatchMainWorkflow
 * supplies the one object that is asked directly; the window answers are gathered afresh through
 * window messages and calls.
 */
#include "Product/TestControl.h"

#include "MainWorkflow/MainWorkflow.h"
#include "Platform/CommCtrl.h"
#include "Platform/Controls.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "GLUI/IGL/IGLTrackball.h"
#include "GLUI/IGL/IGLWindow.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace ProductTestControl {

namespace {

namespace fs = std::filesystem;

// A request waits about this long at most while the thread is handling its messages.
constexpr UINT kPollMilliseconds = 50;

fs::path g_folder;
UINT_PTR g_timer = 0;
const MainWorkflow* g_mainWorkflow = nullptr;

// " rows " and the texts of a list's rows, each ended by "|"; nothing for a list without rows.
std::string RowTexts(HWND list, UINT countMessage, UINT lengthMessage, UINT textMessage)
{
    // List boxes and drop-down lists share this code because only the three message numbers
    // differ. Rows "Skull" and "" give " rows Skull||".
    const LRESULT count = SendMessageA(list, countMessage, 0, 0);
    if (count <= 0)
        return std::string();
    std::string rows = " rows ";
    for (LRESULT row = 0; row < count; ++row) {
        const LRESULT length = SendMessageA(list, lengthMessage, static_cast<WPARAM>(row), 0);
        // The extra byte holds the terminating null that the text message writes. A negative
        // length, the error answer, is taken as 0, so the row appears as an empty text and still
        // keeps its place.
        std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
        if (length > 0)
            SendMessageA(list, textMessage, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        rows += text + "|";
    }
    return rows;
}

// Builds one line of tab-separated fields. The window's own text is fetched first, and the class
// checks then replace it for password edits, lists and sliders.
std::string Describe(HWND window)
{
    char className[256] = {};
    GetClassNameA(window, className, sizeof className);
    const int length = std::max(GetWindowTextLengthA(window), 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // The buffer had room for the terminating null; the resize cuts it to the number of characters
    // really copied.
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    // A password edit's text stays in the process.
    if ((GetWindowLongA(window, GWL_STYLE) & ES_PASSWORD) != 0 && strcasecmp(className, "edit") == 0)
        text = "*";
    // A list box tells its items: how many, which is selected (-1 for none), their height and their texts; a
    // drop-down list the same but the height.
    if (strcasecmp(className, "listbox") == 0)
        text = "items " + std::to_string(SendMessageA(window, LB_GETCOUNT, 0, 0)) + " selected " +
               std::to_string(static_cast<int>(SendMessageA(window, LB_GETCURSEL, 0, 0))) + " height " +
               std::to_string(SendMessageA(window, LB_GETITEMHEIGHT, 0, 0)) +
               RowTexts(window, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
    if (strcasecmp(className, "combobox") == 0)
        text = "items " + std::to_string(SendMessageA(window, CB_GETCOUNT, 0, 0)) + " selected " +
               std::to_string(static_cast<int>(SendMessageA(window, CB_GETCURSEL, 0, 0))) +
               RowTexts(window, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
    // A slider tells its position and range.
    if (strcasecmp(className, "msctls_trackbar32") == 0)
        text = "position " + std::to_string(SendMessageA(window, TBM_GETPOS, 0, 0)) + " range " +
               std::to_string(SendMessageA(window, TBM_GETRANGEMIN, 0, 0)) + " " +
               std::to_string(SendMessageA(window, TBM_GETRANGEMAX, 0, 0));
    // A tab or line break inside a text would look like the end of a field or of the line, so each
    // becomes a space.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    RECT rect{};
    GetWindowRect(window, &rect);
    std::ostringstream line;
    // The handle is written as a decimal number, the form DescribeCamera parses back.
    line << reinterpret_cast<uintptr_t>(window) << '\t' << className << '\t' << (IsWindowVisible(window) ? 1 : 0)
         << '\t' << (IsWindowEnabled(window) ? 1 : 0) << '\t' << rect.left << ' ' << rect.top << ' ' << rect.right
         << ' ' << rect.bottom << '\t' << text << '\n';
    return line.str();
}

// A toolbar's buttons follow it, each as a line of its own: the toolbar's handle, "toolbar-button", shown and
// enabled, the button's screen rectangle, its index and whether it is checked.
std::string DescribeButtons(HWND toolbar)
{
    std::string lines;
    const LRESULT count = SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        TBBUTTON button{};
        RECT rect{};
        // A button that cannot be queried is left out, but the others keep their real index, so
        // the indexes listed may have gaps.
        if (!SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)) ||
            !SendMessageA(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)))
            continue;
        // The toolbar gives the rectangle in its own client coordinates; both corners are
        // converted so that it can be compared with the window rectangles, which are in screen
        // coordinates.
        POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        ClientToScreen(toolbar, &corners[0]);
        ClientToScreen(toolbar, &corners[1]);
        std::ostringstream line;
        line << reinterpret_cast<uintptr_t>(toolbar) << "\ttoolbar-button\t"
             << ((button.fsState & TBSTATE_HIDDEN) != 0 ? 0 : 1) << '\t'
             << ((button.fsState & TBSTATE_ENABLED) != 0 ? 1 : 0) << '\t' << corners[0].x << ' ' << corners[0].y
             << ' ' << corners[1].x << ' ' << corners[1].y << '\t' << index << '\t'
             << ((button.fsState & TBSTATE_CHECKED) != 0 ? 1 : 0) << '\n';
        lines += line.str();
    }
    return lines;
}

// Called for each window that EnumChildWindows finds, nested ones included, so it does not recurse
// itself. The parameter is the address of ListWindows' string, which outlives the enumeration, and
// returning TRUE keeps the enumeration going.
BOOL CALLBACK AddChild(HWND window, LPARAM parameter)
{
    std::string& list = *reinterpret_cast<std::string*>(parameter);
    list += Describe(window);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (strcasecmp(className, "ToolbarWindow32") == 0)
        list += DescribeButtons(window);
    return TRUE;
}

std::string ListWindows()
{
    std::string list = "focus\t" + std::to_string(reinterpret_cast<uintptr_t>(GetFocus())) + "\n";
    // Walks the top-level windows from the front of the stacking order to the back, so the order
    // of the lines shows which window lies over which.
    for (HWND top = GetTopWindow(nullptr); top != nullptr; top = GetWindow(top, GW_HWNDNEXT)) {
        list += Describe(top);
        EnumChildWindows(top, &AddChild, reinterpret_cast<LPARAM>(&list));
    }
    return list;
}

// The model-view and projection matrices the GL window's camera behaviour took at the start of its last drag,
// 32 numbers (column-major, as GL keeps them); "none" for a window without one.
std::string DescribeCamera(const std::string& handle)
{
    // The request carries the handle in decimal, as the windows answer prints it; text that is no
    // number becomes 0.
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(handle.c_str(), nullptr, 10)));
    auto* view = dynamic_cast<Tessarin::UI::IGLWindow*>(Tessarin::UI::BaseImp::FromHandle(window));
    Tessarin::UI::IGLTrackball* trackball = view != nullptr ? view->GetTrackball() : nullptr;
    if (trackball == nullptr)
        return "none\n";
    const Tessarin::GL::ViewingMatrices& matrices = trackball->GetDragStartMatrices();
    std::ostringstream numbers;
    // Seventeen significant digits let the reader get back exactly the same double values.
    numbers.precision(17);
    for (const double* matrix : {matrices.GetModelviewArray(), matrices.GetProjectionArray()})
        for (int i = 0; i < 16; ++i)
            numbers << matrix[i] << ' ';
    numbers << '\n';
    return numbers.str();
}

std::string Answer(const std::string& request)
{
    std::istringstream words(request);
    std::string command;
    words >> command;
    std::string rest;
    std::getline(words, rest);
    // The rest still begins with the space after the command. For "answer-file /data/my skull.ply"
    // this leaves "/data/my skull.ply", with the inner space kept; a rest of nothing but spaces
    // becomes empty.
    rest.erase(0, rest.find_first_not_of(' '));
    if (command == "windows")
        return ListWindows();
    // A command that needs an argument but has none falls through to the "unknown request" answer
    // at the end.
    if (command == "answer-file" && !rest.empty()) {
        Platform::Testing::QueueFileAnswer({rest});
        return "queued\n";
    }
    if (command == "answer-button" && !rest.empty()) {
        Platform::Testing::QueueButtonAnswer(std::atoi(rest.c_str()));
        return "queued\n";
    }
    if (command == "camera" && !rest.empty())
        return DescribeCamera(rest);
    if (command == "answers")
        return std::to_string(Platform::Testing::QueuedAnswerCount()) + "\n";
    if (command == "iso-request-wait")
        return g_mainWorkflow == nullptr ? "none\n" : std::to_string(g_mainWorkflow->GetIsoRequestWait()) + "\n";
    return "unknown request: " + command + "\n";
}

void WriteReply(const fs::path& request, const std::string& reply)
{
    // For "a.request" the text goes to "a.partial" and is then renamed to "a.reply", so a reader
    // that waits for the reply never sees half of it. The inner block closes the stream before the
    // rename; otherwise part of the text could still be in its buffer.
    fs::path partial = request;
    partial.replace_extension(".partial");
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << reply;
    }
    fs::path answer = request;
    answer.replace_extension(".reply");
    std::error_code ignored;
    fs::rename(partial, answer, ignored);
}

void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD)
{
    HandleRequests();
}

}  // namespace

bool StartFromEnvironment()
{
    // A second call starts over: the old timer and folder go first, so a failed check leaves the
    // control off and not on its former folder.
    if (g_timer != 0)
        KillTimer(nullptr, g_timer);
    g_timer = 0;
    g_folder.clear();
    const char* folder = std::getenv(kVariable);
    if (folder == nullptr || *folder == '\0')
        return false;
    // Whoever can write into the folder steers the program: it must be a folder of this user's that nobody else
    // can write to.
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a folder is refused as well.
    if (lstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        std::fprintf(stderr, "%s: %s is not a folder of this user's that only this user can write to; the test "
                             "control stays off\n", kVariable, folder);
        return false;
    }
    g_folder = folder;
    // Without a window the timer gets a new identifier, which is kept because KillTimer needs it.
    g_timer = SetTimer(nullptr, 0, kPollMilliseconds, &Poll);
    return true;
}

void WatchMainWorkflow(const MainWorkflow* main)
{
    // The pointer is only borrowed and is used on later polls, so it must be set to null before
    // the workflow is destroyed.
    g_mainWorkflow = main;
}

int HandleRequests()
{
    if (g_folder.empty())
        return 0;
    // The paths are collected before any is handled, because handling removes and creates files in
    // the folder being listed. Sorting gives a fixed order, by name and not by number:
    // "10.request" comes before "2.request".
    std::vector<fs::path> requests;
    std::error_code error;
    for (fs::directory_iterator entry(g_folder, error), end; !error && entry != end; entry.increment(error))
        if (entry->path().extension() == ".request")
            requests.push_back(entry->path());
    std::sort(requests.begin(), requests.end());
    for (const fs::path& request : requests) {
        std::string text;
        {
            std::ifstream file(request, std::ios::binary);
            std::getline(file, text);
        }
        // Removed before the reply is written, so that the next poll does not take the request
        // again and a test that sees the reply can reuse the name.
        fs::remove(request, error);
        WriteReply(request, Answer(text));
    }
    return static_cast<int>(requests.size());
}

}  // namespace ProductTestControl
