// The product as a new user meets it, run as a process of its own on the X server against the local account
// service: the test is the person at the keyboard and the mouse (XTest through the X server) and asks the product's
// test control where its windows are and what its file dialogs answer.
#include "TempFolder.h"
#include "WaitUntil.h"
#include "../SampleTools.h"
#include "../../Lumivane/NiftiFixtures.h"

#include "../../Platform/display/X11Support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace ProductUseTest {

namespace fs = std::filesystem;
using LumivaneTest::TempFolder;
using LumivaneTest::WaitUntil;
using namespace std::chrono_literals;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A window of the product as its test control lists it.
struct ProductWindow {
    uintptr_t handle = 0;
    std::string className;
    bool visible = false;
    bool enabled = false;
    // A toolbar button's check: the landmark tool in use.
    bool checked = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string text;
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct WindowList {
    uintptr_t focus = 0;
    std::vector<ProductWindow> windows;
    std::string raw;

    const ProductWindow* Find(const std::function<bool(const ProductWindow&)>& wanted) const
    {
        for (const ProductWindow& window : windows)
            if (window.visible && wanted(window))
                return &window;
        return nullptr;
    }
    const ProductWindow* WithText(const std::string& text) const
    {
        return Find([&](const ProductWindow& w) { return w.text == text; });
    }
};

// The list box under the label, and what it tells of its items.
const ProductWindow* ListBelow(const WindowList& list, const std::string& label)
{
    const ProductWindow* text = list.WithText(label);
    if (text == nullptr)
        return nullptr;
    return list.Find([&](const ProductWindow& w) {
        return w.className == "LISTBOX" && w.left == text->left && w.top >= text->bottom && w.top - text->bottom < 30;
    });
}
int ListField(const ProductWindow& list, const std::string& name)
{
    std::istringstream words(list.text);
    std::string word;
    while (words >> word)
        if (word == name && words >> word)
            return std::atoi(word.c_str());
    return -1;
}
int ListItems(const ProductWindow& list) { return ListField(list, "items"); }
// The texts of a list box's or a drop-down list's rows, as its window's text ends with them.
std::vector<std::string> ListRows(const ProductWindow& list)
{
    std::vector<std::string> rows;
    const size_t start = list.text.find(" rows ");
    if (start == std::string::npos)
        return rows;
    std::istringstream texts(list.text.substr(start + 6));
    std::string row;
    while (std::getline(texts, row, '|'))
        rows.push_back(row);
    return rows;
}
int RowStarting(const ProductWindow& list, const std::string& start)
{
    const std::vector<std::string> rows = ListRows(list);
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row].rfind(start, 0) == 0)
            return int(row);
    return -1;
}
int ListItemHeight(const ProductWindow& list) { return ListField(list, "height"); }

WindowList ParseWindows(const std::string& text)
{
    WindowList list;
    list.raw = text;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, '\t'))
            fields.push_back(field);
        if (fields.size() == 2 && fields[0] == "focus") {
            list.focus = std::stoull(fields[1]);
            continue;
        }
        if (fields.size() < 5)
            continue;
        ProductWindow window;
        window.handle = std::stoull(fields[0]);
        window.className = fields[1];
        window.visible = fields[2] == "1";
        window.enabled = fields[3] == "1";
        std::istringstream(fields[4]) >> window.left >> window.top >> window.right >> window.bottom;
        window.text = fields.size() > 5 ? fields[5] : "";
        window.checked = fields.size() > 6 && fields[6] == "1";
        list.windows.push_back(window);
    }
    return list;
}

// A child process whose output goes to files; ended by its id at the end of the test.
class Child {
public:
    ~Child() { End(SIGKILL); }
    bool Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::string& out, const std::string& err)
    {
        std::vector<std::string> argumentCopy(arguments);
        std::vector<char*> argv;
        for (std::string& argument : argumentCopy)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> environmentCopy(environment);
        std::vector<char*> envp;
        for (std::string& variable : environmentCopy)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            m_pid = -1;
        return spawned == 0;
    }
    bool Running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_pid = -1;
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
        return false;
    }
    // The exit code once the child has ended within the time; else it is still running.
    bool WaitForExit(std::chrono::milliseconds limit) { return WaitUntil([&] { return !Running(); }, limit); }
    int ExitCode() const { return m_exitCode; }
    pid_t Pid() const { return m_pid; }
    void End(int signal)
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, signal);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_exitCode = -2000;
};

// The environment of this process with HOME replaced and the product's own variables added; the product draws on
// the X server, so LUMIVANE_HEADLESS goes.
std::vector<std::string> ProductEnvironment(const std::string& home, const std::string& control)
{
    std::vector<std::string> variables = {"HOME=" + home, "LUMIVANE_TEST_CONTROL=" + control};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.rfind("HOME=", 0) != 0 && text.rfind("LUMIVANE_HEADLESS=", 0) != 0 &&
            text.rfind("LUMIVANE_TEST_CONTROL=", 0) != 0)
            variables.push_back(text);
    }
    return variables;
}

class ProductUse : public PlatformDisplayTest::XServerFixture {
protected:
    void SetUp() override
    {
        XServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartService();
        PrepareProgramFolder();
        // The specimen's own folder: the project file is saved beside its slices.
        fs::create_directories(m_files.Path() / "scans");
        for (const auto& entry : fs::directory_iterator(SampleRunTest::SampleFolder("ct")))
            fs::copy_file(entry.path(), m_files.Path() / "scans" / entry.path().filename());
    }
    void TearDown() override
    {
        m_product.End(SIGKILL);
        m_service.End(SIGTERM);
        XServerFixture::TearDown();
    }

    void StartService()
    {
        const std::string folder = m_files.File("service");
        ASSERT_TRUE(m_service.Start({"/usr/bin/python3", LOCAL_SERVICE_SCRIPT, folder},
                                    {"PATH=/usr/bin:/bin", "HOME=" + m_home.Text(), "PYTHONDONTWRITEBYTECODE=1"},
                                    m_files.File("service.out"), m_files.File("service.err")));
        std::string ready;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::string out = ReadFile(m_files.File("service.out"));
                const size_t end = out.find('\n');
                if (out.rfind("READY ", 0) == 0 && end != std::string::npos)
                    ready = out.substr(0, end);
                return !ready.empty() || !m_service.Running();
            },
            1min))
            << ReadFile(m_files.File("service.err"));
        ASSERT_FALSE(ready.empty()) << ReadFile(m_files.File("service.err"));
        std::istringstream words(ready);
        std::string marker, passwordFile;
        words >> marker >> m_base >> m_ca >> m_user >> passwordFile;
        std::ifstream password(passwordFile);
        std::getline(password, m_password);
        ASSERT_FALSE(m_password.empty());
    }

    // The product and its bundle in a folder of the test's own, whose settings point at the local service: the
    // build folder's program and the bundle the build put beside it, copied as a user copies them.
    void PrepareProgramFolder()
    {
        m_program = m_programFolder.File("Lumivane");
        std::error_code linked;
        fs::create_hard_link(LUMIVANE_PRODUCT_PROGRAM, m_program, linked);
        if (linked)
            fs::copy_file(LUMIVANE_PRODUCT_PROGRAM, m_program);
        fs::copy_file(fs::path(LUMIVANE_PRODUCT_PROGRAM).parent_path() / "Lumivane.bundle",
                      m_programFolder.File("Lumivane.bundle"));
        const SampleRunTest::ProgramRun set = SampleRunTest::RunIn(
            m_files, std::string("'") + PRODUCTSETTINGS_PROGRAM + "' '" + m_programFolder.Text() +
                         "' set 'String_Kelvora::ServiceBaseUrl=" + m_base +
                         "' 'String_Kelvora::ServiceDomain=127.0.0.1' 'String_HttpSession::TrustedCAFile=" + m_ca +
                         "'");
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }

    void StartProduct(const std::string& run)
    {
        m_control = m_files.File(run + "-control");
        fs::create_directories(m_control);
        // The product takes requests only from a folder that nobody else can write to.
        fs::permissions(m_control, fs::perms::owner_all);
        m_out = m_files.File(run + ".out");
        m_err = m_files.File(run + ".err");
        ASSERT_TRUE(m_product.Start({m_program, "-o", m_files.File("scans")},
                                    ProductEnvironment(m_home.Text(), m_control), m_out, m_err));
    }

    // Sends a request to the product's test control and waits for its reply; empty when none comes.
    std::string Ask(const std::string& request, std::chrono::milliseconds limit = 1min)
    {
        const std::string name = std::to_string(++m_requests);
        const std::string partial = m_control + "/" + name + ".partial-request";
        {
            std::ofstream file(partial);
            file << request << "\n";
        }
        fs::rename(partial, m_control + "/" + name + ".request");
        const std::string reply = m_control + "/" + name + ".reply";
        if (!WaitUntil([&] { return fs::exists(reply) || !m_product.Running(); }, limit))
            return std::string();
        return ReadFile(reply);
    }
    WindowList Windows() { return ParseWindows(Ask("windows")); }

    // Waits until the product shows a window for which the test holds; the list it was found in.
    WindowList WaitForWindows(const std::function<bool(const WindowList&)>& wanted, std::chrono::milliseconds limit)
    {
        WindowList list;
        WaitUntil(
            [&] {
                list = Windows();
                return wanted(list) || !m_product.Running();
            },
            limit);
        return list;
    }

    // A toolbar button by its index, separators counted.
    static const ProductWindow* ToolbarButton(const WindowList& list, const std::string& index)
    {
        return list.Find([&](const ProductWindow& w) { return w.className == "toolbar-button" && w.text == index; });
    }
    static bool Enabled(const ProductWindow* button) { return button != nullptr && button->enabled; }
    // The toolbar's first button, File > Save: enabled while the specimen has unsaved changes and its data is not
    // busy.
    static const ProductWindow* SaveButton(const WindowList& list) { return ToolbarButton(list, "0"); }
    static bool CanSave(const WindowList& list) { return Enabled(SaveButton(list)); }
    // Increase Landmark Size, after the three view options: enabled once a specimen is open and its data is not
    // busy (loading, extracting, saving), when the tabs and the toolbar take clicks again.
    static bool Ready(const WindowList& list) { return Enabled(ToolbarButton(list, "22")); }
    static bool Checked(const ProductWindow* button) { return button != nullptr && button->checked; }
    // The last two view options of the toolbar: the bounding box and the black background.
    static const ProductWindow* BoundingBoxButton(const WindowList& list) { return ToolbarButton(list, "31"); }
    static const ProductWindow* BlackBackgroundButton(const WindowList& list) { return ToolbarButton(list, "32"); }

    bool WaitForFocus(uintptr_t window)
    {
        return WaitForWindows([&](const WindowList& l) { return l.focus == window; }, 1min).focus == window;
    }

    // ---- the person at the X server ----

    void Click(int x, int y, bool shift = false)
    {
        const KeyCode shiftKey = XKeysymToKeycode(m_x, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(m_x, shiftKey, True, CurrentTime);
        XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(m_x, shiftKey, False, CurrentTime);
        XFlush(m_x);
    }
    void MovePointer(int x, int y)
    {
        XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime);
        XFlush(m_x);
    }
    void HoldKey(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, symbol), down ? True : False, CurrentTime);
        XFlush(m_x);
    }
    void PressKey(KeySym symbol)
    {
        const KeyCode key = XKeysymToKeycode(m_x, symbol);
        XTestFakeKeyEvent(m_x, key, True, CurrentTime);
        XTestFakeKeyEvent(m_x, key, False, CurrentTime);
        XFlush(m_x);
    }
    // A drag with the button from the point by the offset, in steps a hand makes; the pointer rests before the
    // release, so that the 3-D view does not spin on.
    void Drag(unsigned button, int x, int y, int dx, int dy)
    {
        XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_x, button, True, CurrentTime);
        XFlush(m_x);
        for (int step = 1; step <= 10; ++step) {
            XTestFakeMotionEvent(m_x, -1, x + dx * step / 10, y + dy * step / 10, 20);
            XFlush(m_x);
        }
        XTestFakeMotionEvent(m_x, -1, x + dx, y + dy, 400);
        XTestFakeButtonEvent(m_x, button, False, 400);
        XFlush(m_x);
    }
    void Wheel(int x, int y, unsigned button, int turns)
    {
        XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime);
        for (int turn = 0; turn < turns; ++turn) {
            XTestFakeButtonEvent(m_x, button, True, CurrentTime);
            XTestFakeButtonEvent(m_x, button, False, CurrentTime);
        }
        XFlush(m_x);
    }
    // The model-view (0-15) and projection (16-31) the view's camera took when its last drag started.
    std::vector<double> Camera(const ProductWindow& view)
    {
        std::istringstream numbers(Ask("camera " + std::to_string(view.handle)));
        std::vector<double> camera;
        double number = 0.0;
        while (numbers >> number)
            camera.push_back(number);
        return camera;
    }
    // The camera after a still click at the point: the click starts a drag that takes the matrices as they are.
    std::vector<double> CameraNow(const ProductWindow& view, int x, int y)
    {
        const std::vector<double> before = Camera(view);
        Click(x, y);
        std::vector<double> now;
        WaitUntil([&] { return (now = Camera(view)) != before; }, 5s);
        return now;
    }

    // Each character with the Shift key where the keyboard map puts it on the shifted level.
    void Type(const std::string& text)
    {
        const KeyCode shiftKey = XKeysymToKeycode(m_x, XK_Shift_L);
        for (char c : text) {
            const KeySym symbol = static_cast<KeySym>(static_cast<unsigned char>(c));
            const KeyCode key = XKeysymToKeycode(m_x, symbol);
            ASSERT_NE(key, 0) << "no key gives '" << c << "'";
            KeySym* map = nullptr;
            int perCode = 0;
            map = XGetKeyboardMapping(m_x, key, 1, &perCode);
            const bool shifted = map != nullptr && perCode > 1 && map[0] != symbol && map[1] == symbol;
            if (map != nullptr)
                XFree(map);
            if (shifted)
                XTestFakeKeyEvent(m_x, shiftKey, True, CurrentTime);
            XTestFakeKeyEvent(m_x, key, True, CurrentTime);
            XTestFakeKeyEvent(m_x, key, False, CurrentTime);
            if (shifted)
                XTestFakeKeyEvent(m_x, shiftKey, False, CurrentTime);
        }
        XFlush(m_x);
    }

    // The screen's pixels in the rectangle, as the X server shows them.
    std::vector<unsigned long> Pixels(int left, int top, int width, int height)
    {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(m_x, DefaultRootWindow(m_x), left, top, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }
    // The middles of the texts drawn black along a tab strip, left to right. The tabs' outlines are grey, and the
    // gap between two tabs is wider than a word space.
    std::vector<int> TabTextMiddles(const ProductWindow& strip)
    {
        constexpr int kWordSpace = 7;
        const int width = strip.Width();
        const std::vector<unsigned long> pixels = Pixels(strip.left, strip.top, width, strip.Height());
        std::vector<bool> ink(size_t(width), false);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const unsigned long pixel = pixels[i];
            if ((pixel & 0xff) < 60 && ((pixel >> 8) & 0xff) < 60 && ((pixel >> 16) & 0xff) < 60)
                ink[i % size_t(width)] = true;
        }
        std::vector<int> middles;
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            if (!ink[size_t(x)])
                continue;
            if (first < 0 || x - last > kWordSpace) {
                if (first >= 0)
                    middles.push_back(strip.left + (first + last) / 2);
                first = x;
            }
            last = x;
        }
        if (first >= 0)
            middles.push_back(strip.left + (first + last) / 2);
        return middles;
    }
    // The view's pixels above its foot, where the frame rate is written anew with every frame.
    std::vector<unsigned long> ViewPixels(const ProductWindow& view)
    {
        return Pixels(view.left, view.top, view.Width(), view.Height() - 30);
    }
    // How many pixels of the three screen rows around y, from left to right, the colour test takes.
    int CountAlong(int left, int right, int y, bool (*colour)(int, int, int))
    {
        int found = 0;
        for (unsigned long pixel : Pixels(left, y - 1, right - left, 3))
            found += colour(int((pixel >> 16) & 0xff), int((pixel >> 8) & 0xff), int(pixel & 0xff)) ? 1 : 0;
        return found;
    }
    // The histogram panel's colours on a white background: the current surface's marker, the others', and the gold
    // of the cue under the pointer (or of a marker under it).
    static bool MarkerRed(int r, int g, int b) { return r - g > 60 && r - b > 60 && r > 150; }
    static bool MarkerBlue(int r, int g, int b) { return b - r > 60 && g - r > 40; }
    static bool CueGold(int r, int g, int b) { return r > 180 && g > 150 && b < 90; }
    // The pointer comes to rest on a line of the histogram panel between left and right, as a hand holds it still
    // after a few moves; true once a picture shows the gold there.
    bool RestOnPanelLine(int left, int right, int y)
    {
        for (int step = 1; step <= 8; ++step)
            XTestFakeMotionEvent(m_x, -1, left + 40 + step * 5, y - 8 + step, CurrentTime);
        XFlush(m_x);
        return WaitUntil([&] { return CountAlong(left, right, y, &CueGold) > 20; }, 1min);
    }
    // Whether the panel comes to show what is wanted. The pointer rests by turns on two lines away from every marker
    // (a marker under the pointer shows gold, not its own colour), and each rest waits for a picture with the cue
    // at its line, so every look reads a picture drawn after the last.
    bool PanelShows(int left, int right, int restOne, int restOther, const std::function<bool()>& wanted)
    {
        int turn = 0;
        return WaitUntil(
                   [&] {
                       const int y = turn++ % 2 == 0 ? restOne : restOther;
                       return (RestOnPanelLine(left, right, y) && wanted()) || !m_product.Running();
                   },
                   2min) &&
               wanted();
    }
    void ControlClick(int x, int y)
    {
        HoldKey(XK_Control_L, true);
        Click(x, y);
        HoldKey(XK_Control_L, false);
    }

    // The middle third of the view against its corners: how many of its pixels differ from the corner that is
    // most like it, and how many from the middle's own commonest colour (an empty scene shows a flat box there,
    // with a letter). The corners at the foot are taken above its line of text.
    struct ViewLook {
        size_t differing = 0;
        size_t unlikeCommonest = 0;
        size_t pixels = 0;
    };
    ViewLook Look(const ProductWindow& view)
    {
        ViewLook look;
        const int width = view.Width() / 3;
        const int height = view.Height() / 3;
        std::vector<unsigned long> middle = Pixels(view.left + width, view.top + height, width, height);
        std::vector<unsigned long> corners;
        for (const auto& [x, y] : {std::pair{view.left + 4, view.top + 4}, std::pair{view.right - 5, view.top + 4},
                                   std::pair{view.left + 4, view.bottom - 40},
                                   std::pair{view.right - 5, view.bottom - 40}}) {
            const std::vector<unsigned long> corner = Pixels(x, y, 1, 1);
            if (corner.empty())
                return look;
            corners.push_back(corner.front());
        }
        if (middle.empty())
            return look;
        const auto channelsDiffer = [](unsigned long a, unsigned long b) {
            int sum = 0;
            for (int shift : {0, 8, 16})
                sum += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
            return sum > 24;
        };
        look.pixels = middle.size();
        look.differing = look.pixels;
        for (unsigned long corner : corners) {
            size_t differing = 0;
            for (unsigned long pixel : middle)
                differing += channelsDiffer(pixel, corner) ? 1 : 0;
            look.differing = std::min(look.differing, differing);
        }
        std::map<unsigned long, size_t> counts;
        for (unsigned long pixel : middle)
            ++counts[pixel];
        const auto commonest = std::max_element(counts.begin(), counts.end(),
                                                [](const auto& a, const auto& b) { return a.second < b.second; });
        for (unsigned long pixel : middle)
            look.unlikeCommonest += channelsDiffer(pixel, commonest->first) ? 1 : 0;
        return look;
    }
    bool ShowsSpecimen(const ProductWindow& view)
    {
        const ViewLook look = Look(view);
        return look.differing > look.pixels / 10 && look.unlikeCommonest > look.pixels / 20;
    }

    // ---- what the person does ----

    // The sign-in screen: the e-mail and the password typed into their edits, then Submit; answers once the
    // specimen browser shows. A mistyped password is first typed, then selected whole with Ctrl+A and typed over.
    void SignIn(bool mistypedFirst = false)
    {
        const auto signIn = [](const WindowList& l) { return l.WithText("Email:") && l.WithText("Submit"); };
        WindowList list = WaitForWindows(signIn, 1min);
        ASSERT_TRUE(signIn(list)) << list.raw << ReadFile(m_err);
        const auto editRightOf = [&](const std::string& label) {
            const ProductWindow* text = list.WithText(label);
            return list.Find([&](const ProductWindow& w) {
                return w.className == "EDIT" && w.left >= text->right && std::abs(w.top - text->top) < 4;
            });
        };
        const ProductWindow* email = editRightOf("Email:");
        const ProductWindow* password = editRightOf("Password:");
        ASSERT_TRUE(email != nullptr && password != nullptr) << list.raw;
        // The e-mail of the last sign-in is filled in already.
        if (email->text != m_user) {
            ASSERT_EQ(email->text, "") << "the e-mail edit holds another's e-mail";
            Click(email->CentreX(), email->CentreY());
            ASSERT_TRUE(WaitForFocus(email->handle)) << "a click puts the focus into the e-mail edit";
            Type(m_user);
        }
        ASSERT_TRUE(WaitForWindows([&](const WindowList& l) { return l.WithText(m_user) != nullptr; }, 1min)
                        .WithText(m_user))
            << "the e-mail is typed in";
        // Typed keys go to the focus as the product has it when it takes them: the click first.
        Click(password->CentreX(), password->CentreY());
        ASSERT_TRUE(WaitForFocus(password->handle)) << "a click puts the focus into the password edit";
        if (mistypedFirst) {
            Type("mistyped");
            HoldKey(XK_Control_L, true);
            PressKey(XK_a);
            HoldKey(XK_Control_L, false);
        }
        Type(m_password);
        const ProductWindow* submit = list.WithText("Submit");
        Click(submit->CentreX(), submit->CentreY());
        const auto browser = [](const WindowList& l) { return l.WithText("Open Specimen") != nullptr; };
        list = WaitForWindows(browser, 2min);
        ASSERT_TRUE(browser(list)) << "no specimen browser after the sign-in\n"
                                   << list.raw << ReadFile(m_err) << ReadFile(m_files.File("service/requests.log"));
    }

    // The row of the list under the label whose text starts so (the first row for an empty start), clicked and
    // selected.
    void ChooseRowBelow(const std::string& label, const std::string& start = std::string())
    {
        int row = -1;
        const auto listed = [&](const WindowList& l) {
            const ProductWindow* box = ListBelow(l, label);
            if (box == nullptr || !box->enabled || ListItems(*box) <= 0)
                return false;
            row = start.empty() ? 0 : RowStarting(*box, start);
            return row >= 0;
        };
        WindowList list = WaitForWindows(listed, 2min);
        ASSERT_TRUE(listed(list)) << "no row " << start << " listed under " << label << "\n" << list.raw;
        const ProductWindow* box = ListBelow(list, label);
        const uintptr_t handle = box->handle;
        Click(box->left + 30, box->top + 2 + ListItemHeight(*box) * row + ListItemHeight(*box) / 2);
        const std::string selected = " selected " + std::to_string(row) + " ";
        const auto chosen = [&](const WindowList& l) {
            const ProductWindow* now = l.Find([&](const ProductWindow& w) { return w.handle == handle; });
            return now != nullptr && now->text.find(selected) != std::string::npos;
        };
        ASSERT_TRUE(chosen(WaitForWindows(chosen, 1min))) << label << "\n" << Windows().raw;
    }
    // With pointerOffTheViews the pointer leaves the button for the menu bar: the button lies where the main
    // screen's 3-D view comes, and a pointer left there rests on the view while the specimen loads, long enough on
    // a busy machine for the view's tips to come up there before the test itself points anywhere.
    void ClickOpenSpecimen(bool pointerOffTheViews = false)
    {
        const auto canOpen = [](const WindowList& l) {
            const ProductWindow* open = l.WithText("Open Specimen");
            return open != nullptr && open->enabled;
        };
        const WindowList list = WaitForWindows(canOpen, 1min);
        ASSERT_TRUE(canOpen(list)) << list.raw;
        const ProductWindow* open = list.WithText("Open Specimen");
        Click(open->CentreX(), open->CentreY());
        if (!pointerOffTheViews)
            return;
        const ProductWindow* toolbar =
            list.Find([](const ProductWindow& w) { return w.className == "ToolbarWindow32"; });
        ASSERT_NE(toolbar, nullptr) << list.raw;
        MovePointer(toolbar->right - 60, toolbar->top - 10);
    }

    // In the specimen browser, the patient (the first when none is named), its first study and its first series,
    // then Open Specimen; answers the main 3-D view once it shows the specimen, drawn to the end.
    void OpenFirstSpecimen(ProductWindow& view, const std::string& patient = std::string(),
                           bool pointerOffTheViews = false)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Search (name, ID, birthdate, etc.):", patient));
        ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Study:"));
        ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Series:"));
        ASSERT_NO_FATAL_FAILURE(ClickOpenSpecimen(pointerOffTheViews));
        WindowList list;

        const auto mainView = [](const WindowList& l) {
            return l.Find(
                [](const ProductWindow& w) { return w.className == "QuorvalenGL3DWndClass" && w.Width() > 400; });
        };
        list = WaitForWindows([&](const WindowList& l) { return mainView(l) != nullptr; }, 2min);
        ASSERT_NE(mainView(list), nullptr) << list.raw;
        view = *mainView(list);
        const bool shown = WaitUntil([&] { return ShowsSpecimen(view); }, 2min);
        const ViewLook look = Look(view);
        ASSERT_TRUE(shown) << "the 3-D view does not show the specimen: " << look.differing << " of " << look.pixels
                           << " pixels in its middle differ from its corners, " << look.unlikeCommonest
                           << " from their commonest colour";
        ASSERT_NO_FATAL_FAILURE(SettleView(view));
    }
    // Settled: the same picture for 200 ms of the clock, however often the pictures come.
    // One curve entered as a user enters it: Shift held through a click at each place (from the view's centre),
    // each waited for until the view shows its point.
    void EnterCurve(const ProductWindow& view, const int (&places)[3][2])
    {
        HoldKey(XK_Shift_L, true);
        for (const auto& place : places) {
            const std::vector<unsigned long> before = ViewPixels(view);
            Click(view.CentreX() + place[0], view.CentreY() + place[1]);
            if (!WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) {
                HoldKey(XK_Shift_L, false);
                FAIL() << "no curve point at " << place[0] << ", " << place[1];
            }
        }
        HoldKey(XK_Shift_L, false);
    }

    // Landmarks placed with Shift-clicks at the places (from the view's centre), then picked in their order (red,
    // white, blue, green) with Ctrl+clicks; each click waited for until the view shows it.
    void PlaceAndPick(const ProductWindow& view, const std::vector<std::pair<int, int>>& places)
    {
        for (const auto& [x, y] : places) {
            ASSERT_NO_FATAL_FAILURE(SettleView(view));
            const std::vector<unsigned long> before = ViewPixels(view);
            Click(view.CentreX() + x, view.CentreY() + y, true);
            ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) << "no landmark";
        }
        for (const auto& [x, y] : places) {
            ASSERT_NO_FATAL_FAILURE(SettleView(view));
            const std::vector<unsigned long> before = ViewPixels(view);
            HoldKey(XK_Control_L, true);
            Click(view.CentreX() + x, view.CentreY() + y);
            HoldKey(XK_Control_L, false);
            ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) << "the pick shows nothing";
        }
        ASSERT_NO_FATAL_FAILURE(SettleView(view));
    }

    void SettleView(const ProductWindow& view)
    {
        std::vector<unsigned long> last = ViewPixels(view);
        auto lastSince = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::vector<unsigned long> now = ViewPixels(view);
                const auto at = std::chrono::steady_clock::now();
                if (now != last) {
                    last = std::move(now);
                    lastSince = at;
                    return false;
                }
                return at - lastSince >= 200ms;
            },
            1min))
            << "the 3-D view does not settle";
    }

    // The product started, signed in and showing the first specimen drawn to the end, its data no longer busy
    // (the surface that the open extracts may still be on its way once the view shows the volume).
    void StartWithTheSample(const std::string& run, ProductWindow& view, WindowList& list,
                            bool mistypedPassword = false, bool pointerOffTheViews = false)
    {
        StartProduct(run);
        ASSERT_NO_FATAL_FAILURE(SignIn(mistypedPassword));
        ASSERT_NO_FATAL_FAILURE(OpenFirstSpecimen(view, std::string(), pointerOffTheViews));
        list = WaitForWindows(Ready, 1min);
        ASSERT_TRUE(Ready(list)) << list.raw;
    }
    // The same, then "Show Surface" on the toolbar: the Volume tab hides the surfaces, and the histogram panel lists
    // and offers them only while they are shown.
    void StartShowingSurfaces(const std::string& run, ProductWindow& view, WindowList& list,
                              bool pointerOffTheViews = false)
    {
        ASSERT_NO_FATAL_FAILURE(StartWithTheSample(run, view, list, false, pointerOffTheViews));
        const ProductWindow* showSurface = ToolbarButton(list, "19");
        ASSERT_TRUE(Enabled(showSurface)) << list.raw;
        Click(showSurface->CentreX(), showSurface->CentreY());
    }

    std::string ExportLandmarks(const std::string& path, bool clickOk = false)
    {
        return Export("Export Landmarks", path, clickOk);
    }
    std::string ExportSurface(const std::string& path) { return Export("Export Surface", path); }

    // The Export tab (the sixth of the strip under the toolbar), then the export's button, whose file dialog takes
    // the path; answers the file's text once it is written. The notice that follows goes with Enter, or with a
    // click on its OK button.
    std::string Export(const std::string& buttonText, const std::string& path, bool clickOk = false)
    {
        WindowList list = WaitForWindows(Ready, 1min);
        if (!Ready(list)) {
            ADD_FAILURE() << "the specimen stays busy\n" << list.raw;
            return std::string();
        }
        // Specimen, Kinect Scan, Volume, Surface and Landmarks come before Export.
        constexpr size_t kExportTab = 5;
        if (!ClickTab(kExportTab))
            return std::string();
        const auto exportButton = [&](const WindowList& l) { return l.WithText(buttonText); };
        list = WaitForWindows([&](const WindowList& l) { return exportButton(l) != nullptr; }, 1min);
        if (exportButton(list) == nullptr) {
            ADD_FAILURE() << "no Export tab\n" << list.raw;
            return std::string();
        }
        const ProductWindow* button = exportButton(list);
        Click(button->CentreX(), button->CentreY());
        // The export's own save dialog. Keys go to the product's focus, which its name field takes only some time
        // after the dialog shows on a busy machine: the path is typed once the field has it, and Enter confirms
        // once the field shows the whole path.
        if (!WaitUntil([&] { return FindByName("Save As") != 0 && IsMapped(FindByName("Save As")); }, 1min)) {
            ADD_FAILURE() << "no save dialog on the screen\n" << ReadFile(m_err) << Windows().raw;
            return std::string();
        }
        const auto nameField = [](const WindowList& l) -> const ProductWindow* {
            const ProductWindow* dialog = l.WithText("Save As");
            return dialog == nullptr ? nullptr : l.Find([&](const ProductWindow& w) {
                return w.handle == l.focus && w.className == "EDIT" && w.left >= dialog->left &&
                       w.right <= dialog->right && w.top >= dialog->top && w.bottom <= dialog->bottom;
            });
        };
        list = WaitForWindows([&](const WindowList& l) { return nameField(l) != nullptr; }, 1min);
        if (nameField(list) == nullptr) {
            ADD_FAILURE() << "the save dialog's name field never has the focus\n" << list.raw;
            return std::string();
        }
        Type(path);
        const auto typed = [&](const WindowList& l) {
            const ProductWindow* field = nameField(l);
            return field != nullptr && field->text == path;
        };
        list = WaitForWindows(typed, 1min);
        if (!typed(list)) {
            ADD_FAILURE() << "the save dialog's name field does not show the typed path\n" << list.raw;
            return std::string();
        }
        PressKey(XK_Return);
        std::string text;
        const bool written = WaitUntil(
            [&] {
                if (!fs::exists(path))
                    return !m_product.Running();
                const std::string now = ReadFile(path);
                const bool settled = !now.empty() && now == text;
                text = now;
                return settled;
            },
            1min);
        EXPECT_TRUE(written && !text.empty()) << "nothing written by " << buttonText << " in " << path << "\n" << ReadFile(m_err);
        EXPECT_EQ(FindByName("Save As"), 0u) << "the save dialog stays on the screen";
        const auto notice = [](const WindowList& l) {
            return l.Find([](const ProductWindow& w) { return w.className == "BUTTON" && w.text == "OK"; });
        };
        const ProductWindow* ok = notice(WaitForWindows([&](const WindowList& l) { return notice(l) != nullptr; }, 1min));
        if (ok == nullptr) {
            ADD_FAILURE() << "no notice of the export\n" << Windows().raw;
            return text;
        }
        if (clickOk)
            Click(ok->CentreX(), ok->CentreY());
        else
            PressKey(XK_Return);
        EXPECT_TRUE(WaitForWindows([&](const WindowList& l) { return notice(l) == nullptr; }, 1min).Find(
                        [](const ProductWindow& w) { return w.className == "BUTTON" && w.text == "OK"; }) == nullptr)
            << "the notice stays";
        return text;
    }

    // The drop-down right of the label (or below it) opened with a click and the row whose text starts so chosen
    // from its list with another.
    void ChooseInCombo(const std::string& label, const std::string& start, bool belowLabel = false)
    {
        int row = -1;
        const auto comboOf = [&](const WindowList& l) -> const ProductWindow* {
            const ProductWindow* text = l.WithText(label);
            if (text == nullptr)
                return nullptr;
            return l.Find([&](const ProductWindow& w) {
                if (w.className != "COMBOBOX")
                    return false;
                if (belowLabel)
                    return w.left == text->left && w.top >= text->bottom && w.top - text->bottom < 30;
                return w.left >= text->right && w.left - text->right < 20 && std::abs(w.top - text->top) < 6;
            });
        };
        const auto listed = [&](const WindowList& l) {
            const ProductWindow* combo = comboOf(l);
            return combo != nullptr && combo->enabled && (row = RowStarting(*combo, start)) >= 0;
        };
        WindowList list = WaitForWindows(listed, 2min);
        ASSERT_TRUE(listed(list)) << "no row " << start << " in the drop-down right of " << label << "\n" << list.raw;
        const ProductWindow combo = *comboOf(list);
        Click(combo.CentreX(), combo.CentreY());
        const auto dropped = [](const WindowList& l) {
            return l.Find([](const ProductWindow& w) { return w.className == "ComboLBox"; });
        };
        list = WaitForWindows([&](const WindowList& l) { return dropped(l) != nullptr; }, 1min);
        ASSERT_NE(dropped(list), nullptr) << "a click on the drop-down right of " << label << " opens no list\n"
                                          << list.raw;
        const ProductWindow rows = *dropped(list);
        // The closed field is a row and its margins high.
        const int rowHeight = combo.Height() - 6;
        Click(rows.left + 20, rows.top + 1 + rowHeight * row + rowHeight / 2);
        const std::string selected = " selected " + std::to_string(row) + " ";
        const auto chosen = [&](const WindowList& l) {
            const ProductWindow* now = comboOf(l);
            return now != nullptr && now->text.find(selected) != std::string::npos && dropped(l) == nullptr;
        };
        ASSERT_TRUE(chosen(WaitForWindows(chosen, 1min)))
            << "a click on row " << row << " of the list right of " << label << "\n" << Windows().raw;
    }

    // A click on the tab of the strip under the toolbar, counted from the left among the tabs drawn enabled; a
    // mesh has one tab fewer enabled than a volume (its Volume tab is greyed).
    static constexpr size_t kTabsOfAnOpenSpecimen = 6;
    bool ClickTab(size_t tab, size_t enabledTabs = kTabsOfAnOpenSpecimen)
    {
        const WindowList list = Windows();
        const ProductWindow* toolbar =
            list.Find([](const ProductWindow& w) { return w.className == "ToolbarWindow32"; });
        if (toolbar == nullptr) {
            ADD_FAILURE() << "no toolbar\n" << list.raw;
            return false;
        }
        const ProductWindow* strip = list.Find([&](const ProductWindow& w) {
            return w.className == "QuorvalenGL2DWndClass" && w.top >= toolbar->bottom &&
                   w.top - toolbar->bottom < 10 && w.Width() == toolbar->Width();
        });
        if (strip == nullptr) {
            ADD_FAILURE() << "no tab strip\n" << list.raw;
            return false;
        }
        // The tabs are drawn in one window, found by their texts. A tab takes clicks from the frame that draws it
        // enabled (its letters black, not grey) on: a frame drawn while the specimen was busy may still be the last
        // one. The tests click tabs only with a specimen open and not busy, when the first six tabs (Specimen to
        // Export) are drawn enabled: a strip with fewer is a frame from before, where the Specimen tab may still be
        // drawn black from the browser or another tab be the first black one, so the click would miss. The
        // pointer leaves the toolbar's last button, whose tip would cover the first tabs.
        MovePointer(strip->right - 4, strip->CentreY());
        std::vector<int> tabs;
        const size_t drawn = std::max(tab + 1, enabledTabs);
        if (!WaitUntil([&] { return (tabs = TabTextMiddles(*strip)).size() >= drawn; }, 1min)) {
            std::ostringstream drawn;
            for (int middle : tabs)
                drawn << ' ' << middle;
            ADD_FAILURE() << "tab " << tab << " is not drawn enabled (tab texts drawn black at" << drawn.str()
                          << ")\n" << Windows().raw;
            return false;
        }
        Click(tabs[tab], strip->CentreY());
        return true;
    }

    // Closes the main window as the window manager does when the person closes it; answers the exit code, -3000
    // when the program does not end within the time, -4000 when it has no window to close.
    int CloseProduct(std::chrono::milliseconds limit = 1min)
    {
        const Window window = FindByName(PRODUCT_TITLE);
        if (window == 0)
            return -4000;
        SendWindowManagerClose(window);
        if (!m_product.WaitForExit(limit))
            return -3000;
        return m_product.ExitCode();
    }
    // Closes the main window; the question whether to save, when the close asks it, is answered No with a click.
    // Answers the exit code, -3000 when the program still runs the time after the close (or after the answer).
    int CloseAnsweringNo(std::chrono::milliseconds limit)
    {
        const Window window = FindByName(PRODUCT_TITLE);
        if (window == 0)
            return -4000;
        SendWindowManagerClose(window);
        const auto no = [](const WindowList& l) {
            return l.Find([](const ProductWindow& w) { return w.className == "BUTTON" && w.text == "No"; });
        };
        const ProductWindow* answer = nullptr;
        WindowList list;
        const bool ended = WaitUntil(
            [&] {
                if (!m_product.Running())
                    return true;
                if (answer == nullptr && (answer = no(list = Windows())) != nullptr)
                    Click(answer->CentreX(), answer->CentreY());
                return false;
            },
            limit);
        return ended ? m_product.ExitCode() : -3000;
    }
    TempFolder m_files;
    TempFolder m_home;
    TempFolder m_programFolder;
    Child m_service;
    Child m_product;
    std::string m_program;
    std::string m_control;
    std::string m_out;
    std::string m_err;
    std::string m_base, m_ca, m_user, m_password;
    int m_requests = 0;
};

// A landmark row of a landmark CSV export after its number: its name ("S." a single point, "C." a curve's
// semi-landmark) and the fields after it as numbers.
struct LandmarkRow {
    std::string name;
    std::vector<double> numbers;
};
std::vector<LandmarkRow> LandmarkRows(const std::string& csv)
{
    std::vector<LandmarkRow> rows;
    std::istringstream lines(csv);
    std::string line;
    // The first line names the export and the count, the second the columns.
    for (int skipped = 0; skipped < 2 && std::getline(lines, line); ++skipped) {
    }
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        LandmarkRow row;
        std::istringstream fields(line);
        std::string field;
        std::getline(fields, field, ',');
        std::getline(fields, row.name, ',');
        while (std::getline(fields, field, ','))
            row.numbers.push_back(std::strtod(field.c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}

// The angle in degrees of the turn that takes the first camera's orientation to the second's: the model-view's
// upper 3 x 3, its scale taken out.
double TurnBetween(const std::vector<double>& first, const std::vector<double>& second)
{
    const auto column = [](const std::vector<double>& m, int c) {
        const double length = std::sqrt(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]);
        return std::vector<double>{m[4 * c] / length, m[4 * c + 1] / length, m[4 * c + 2] / length};
    };
    // The trace of second * first^T is the sum of the products of their matching columns.
    double trace = 0.0;
    for (int c = 0; c < 3; ++c) {
        const std::vector<double> a = column(first, c), b = column(second, c);
        trace += a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }
    return std::acos(std::clamp((trace - 1.0) / 2.0, -1.0, 1.0)) * 180.0 / M_PI;
}

TEST_F(ProductUse, SignInOpenTheSamplePlaceLandmarksSaveExportAndFindThemAgain)
{
    ProductWindow view;
    WindowList list;
    ASSERT_NO_FATAL_FAILURE(StartWithTheSample("first", view, list, true));
    // A specimen just opened has nothing to save.
    EXPECT_FALSE(CanSave(list));


    // Three landmarks with Shift and the left button on the specimen's shell (above its middle and below either
    // side, clear of the holes at its middle), each drawn before the next.
    const int step = view.Width() / 11;
    const int places[3][2] = {{0, -step}, {-step, step}, {step, step}};
    for (const auto& place : places) {
        const std::vector<unsigned long> before = ViewPixels(view);
        Click(view.CentreX() + place[0], view.CentreY() + place[1], true);
        ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min))
            << "no landmark at " << place[0] << ", " << place[1];
    }

    // A curve: the curve tool on the toolbar (the second landmark tool, after Save, Undo, Redo and a separator),
    // then three points clicked with Shift held, each drawn before the next; releasing Shift ends the curve.
    list = WaitForWindows(Ready, 1min);
    const ProductWindow* curveTool = ToolbarButton(list, "5");
    ASSERT_TRUE(Enabled(curveTool)) << list.raw;
    Click(curveTool->CentreX(), curveTool->CentreY());
    const auto curveChecked = [](const WindowList& l) {
        const ProductWindow* tool = ToolbarButton(l, "5");
        return tool != nullptr && tool->checked;
    };
    ASSERT_TRUE(curveChecked(WaitForWindows(curveChecked, 1min))) << "the curve tool is not taken at its click";
    const int curvePlaces[3][2] = {{step / 2, -step}, {-step / 2, step}, {step / 2, step}};
    ASSERT_NO_FATAL_FAILURE(EnterCurve(view, curvePlaces));

    // The landmarks are a change to save; the save writes the project beside the specimen's slices.
    list = WaitForWindows(CanSave, 1min);
    ASSERT_TRUE(CanSave(list)) << list.raw;
    const ProductWindow* save = SaveButton(list);
    Click(save->CentreX(), save->CentreY());
    const auto project = [&] {
        for (const auto& entry : fs::directory_iterator(m_files.Path() / "scans"))
            if (entry.path().extension() == ".qlmr")
                return entry.path().string();
        return std::string();
    };
    std::string saved;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string path = project();
            const std::string now = path.empty() ? std::string() : ReadFile(path);
            const bool settled = !now.empty() && now == saved;
            saved = now;
            return settled;
        },
        1min))
        << "no project file beside the slices\n" << ReadFile(m_err);
    // The save leaves the picture: from a second of the clock after it, the 3-D view shows the specimen again
    // (while the project is written the views may show nothing).
    const auto savedAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() - savedAt >= 1s && ShowsSpecimen(view); },
                          5s))
        << "the 3-D view stays blank after the save";

    // The landmarks leave in millimetres, the display units chosen on the Export tab (Specimen, Kinect Scan,
    // Volume, Surface and Landmarks come before it); the next start keeps them, so its export reads alike.
    ASSERT_TRUE(ClickTab(5));
    // The landmark export's units come first, the surface export's follow.
    ASSERT_NO_FATAL_FAILURE(ChooseInCombo("Using these units:", "Millimeters", true));
    const std::string csv = ExportLandmarks(m_files.File("landmarks.csv"));
    ASSERT_NE(csv.find("(mm)"), std::string::npos) << "the export is not in the units chosen\n" << csv.substr(0, 100);
    const std::vector<LandmarkRow> placed = LandmarkRows(csv);
    const auto named = [&](const std::string& prefix) {
        return std::count_if(placed.begin(), placed.end(),
                             [&](const LandmarkRow& row) { return row.name.rfind(prefix, 0) == 0; });
    };
    ASSERT_EQ(named("S."), 3) << csv;
    EXPECT_GT(named("C."), 0) << "the curve has no semi-landmarks in the export\n" << csv;
    for (const LandmarkRow& row : placed)
        ASSERT_GE(row.numbers.size(), 3u) << csv;
    EXPECT_EQ(csv.rfind("Landmarks," + std::to_string(placed.size()) + ",", 0), 0u) << csv;

    // The surface leaves as PLY through the same tab: a header (its lines may end in CR LF) and a vertex count,
    // then the vertices.
    const std::string ply = ExportSurface(m_files.File("surface.ply"));
    const std::string firstLine = ply.substr(0, ply.find('\n'));
    EXPECT_TRUE(firstLine == "ply" || firstLine == "ply\r") << ply.substr(0, 200);
    const size_t vertexLine = ply.find("\nelement vertex ");
    ASSERT_NE(vertexLine, std::string::npos) << ply.substr(0, 200);
    EXPECT_GT(std::strtol(ply.c_str() + vertexLine + 16, nullptr, 10), 0) << ply.substr(0, 200);

    // The camera: a left drag turns the view by its length over the mean of the view's sides times 360 degrees,
    // a right drag pans it, the wheel zooms it; each changes the picture. The drags start on the background near
    // the view's corner, clear of the specimen, its slice planes and the notices at the view's top.
    const uintptr_t viewHandle = view.handle;
    view = *Windows().Find([&](const ProductWindow& w) { return w.handle == viewHandle; });
    const int x = view.left + view.Width() / 8, y = view.top + view.Height() * 3 / 4;
    const std::vector<double> start = CameraNow(view, x, y);
    ASSERT_EQ(start.size(), 32u) << "the 3-D view has no camera behaviour";
    std::vector<unsigned long> before = ViewPixels(view);
    Drag(1, x, y, 100, 0);
    ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) << "a left drag leaves the view as it was";
    const std::vector<double> turned = CameraNow(view, x, y);
    const double expected = 100.0 / ((view.Width() + view.Height()) / 2.0) * 360.0;
    EXPECT_NEAR(TurnBetween(start, turned), expected, 3.0) << "the drag turns the camera by its angle";

    before = ViewPixels(view);
    Drag(3, x, y, 40, -30);
    ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) << "a right drag leaves the view as it was";
    const std::vector<double> panned = CameraNow(view, x, y);
    EXPECT_LT(TurnBetween(turned, panned), 0.5) << "a pan turns nothing";
    EXPECT_TRUE(std::abs(panned[12] - turned[12]) > 1e-6 || std::abs(panned[13] - turned[13]) > 1e-6)
        << "a right drag moves the camera sideways";

    before = ViewPixels(view);
    Wheel(view.CentreX(), view.CentreY(), 4, 3);
    ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) << "the wheel leaves the view as it was";

    // The menu bar after the work in the view: one click on File (in the bar's strip above the toolbar) opens its
    // menu; Escape closes it.
    list = Windows();
    const ProductWindow* toolbar = list.Find([](const ProductWindow& w) { return w.className == "ToolbarWindow32"; });
    ASSERT_NE(toolbar, nullptr) << list.raw;
    const auto menuOpen = [](const WindowList& l) {
        return l.Find([](const ProductWindow& w) { return w.className == "PlatformPopupMenu"; }) != nullptr;
    };
    Click(toolbar->left + 10, toolbar->top - 10);
    ASSERT_TRUE(menuOpen(WaitForWindows(menuOpen, 1min))) << "one click on File opens its menu";
    PressKey(XK_Escape);
    ASSERT_FALSE(menuOpen(WaitForWindows([&](const WindowList& l) { return !menuOpen(l); }, 1min)))
        << "Escape closes the menu";
    // A second Escape, with no menu open, and again one click opens the menu.
    PressKey(XK_Escape);
    Click(toolbar->left + 10, toolbar->top - 10);
    ASSERT_TRUE(menuOpen(WaitForWindows(menuOpen, 1min))) << "one click on File after two Escapes opens its menu";
    PressKey(XK_Escape);
    ASSERT_FALSE(menuOpen(WaitForWindows([&](const WindowList& l) { return !menuOpen(l); }, 1min)));

    // The black background from the toolbar, a view option that the next start brings back.
    list = WaitForWindows(Ready, 1min);
    ASSERT_TRUE(Enabled(BlackBackgroundButton(list)) && !Checked(BlackBackgroundButton(list))) << list.raw;
    ASSERT_TRUE(Checked(BoundingBoxButton(list))) << list.raw;
    Click(BlackBackgroundButton(list)->CentreX(), BlackBackgroundButton(list)->CentreY());
    const auto blackBackground = [](const WindowList& l) { return Checked(BlackBackgroundButton(l)); };
    ASSERT_TRUE(blackBackground(WaitForWindows(blackBackground, 1min))) << "the black background is not taken";

    // Closing asks nothing more (all is saved: a question would hold the program open), and the program ends well.
    ASSERT_EQ(CloseProduct(), 0) << ReadFile(m_err) << Windows().raw;
    EXPECT_EQ(ReadFile(project()), saved) << "the close leaves the project as saved";

    // Again: the same specimen opens with its saved project, unchanged, whose landmarks export alike in the units
    // kept from the first run; the view options are those it was left with.
    StartProduct("second");
    ASSERT_NO_FATAL_FAILURE(SignIn());
    ASSERT_NO_FATAL_FAILURE(OpenFirstSpecimen(view));
    list = WaitForWindows(Ready, 1min);
    EXPECT_FALSE(CanSave(list)) << "the reopened project counts as changed\n" << list.raw;
    EXPECT_TRUE(Checked(BlackBackgroundButton(list))) << "the black background is lost\n" << list.raw;
    EXPECT_TRUE(Checked(BoundingBoxButton(list))) << "the bounding box is no longer shown\n" << list.raw;
    const std::string again = ExportLandmarks(m_files.File("landmarks-again.csv"));
    EXPECT_NE(again.find("(mm)"), std::string::npos) << "the display units are lost\n" << again.substr(0, 100);
    const std::vector<LandmarkRow> found = LandmarkRows(again);
    ASSERT_EQ(found.size(), placed.size()) << again;
    for (size_t row = 0; row < placed.size(); ++row) {
        EXPECT_EQ(found[row].name, placed[row].name) << again;
        ASSERT_EQ(found[row].numbers.size(), placed[row].numbers.size()) << again;
        for (size_t column = 0; column < placed[row].numbers.size(); ++column)
            EXPECT_NEAR(found[row].numbers[column], placed[row].numbers[column], 1e-4) << "landmark " << row + 1 << ", column "
                                                                        << column + 1 << "\n" << csv << again;
    }

    // Help > User Manual: Help is the fourth word along the menu bar above the toolbar, User Manual the second row
    // of its menu, taken with the keys. No manual lies beside this program, and a box says so until Enter closes it.
    list = Windows();
    const ProductWindow* toolbarNow =
        list.Find([](const ProductWindow& w) { return w.className == "ToolbarWindow32"; });
    ASSERT_NE(toolbarNow, nullptr) << list.raw;
    ProductWindow bar = *toolbarNow;
    bar.top = toolbarNow->top - 18;
    bar.bottom = toolbarNow->top - 2;
    bar.right = bar.left + 300;
    std::vector<int> barItems;
    ASSERT_TRUE(WaitUntil([&] { return (barItems = TabTextMiddles(bar)).size() >= 4; }, 1min))
        << barItems.size() << " words on the menu bar";
    Click(barItems[3], (bar.top + bar.bottom) / 2);
    ASSERT_TRUE(menuOpen(WaitForWindows(menuOpen, 1min))) << "a click on Help opens its menu";
    PressKey(XK_Down);
    PressKey(XK_Down);
    PressKey(XK_Return);
    const auto missing = [](const WindowList& l) {
        return l.Find([](const ProductWindow& w) { return w.text.find("The user manual is missing") == 0; });
    };
    ASSERT_NE(missing(WaitForWindows([&](const WindowList& l) { return missing(l) != nullptr; }, 1min)), nullptr)
        << "nothing says that the manual is missing\n" << Windows().raw;
    PressKey(XK_Return);
    EXPECT_EQ(missing(WaitForWindows([&](const WindowList& l) { return missing(l) == nullptr; }, 1min)), nullptr);
    EXPECT_EQ(CloseProduct(), 0) << ReadFile(m_err) << Windows().raw;
}

// The slice views beside the 3-D view, the axial first, each with the slider at its right that shows its slice.
struct SliceView {
    ProductWindow view;
    ProductWindow slider;
};
std::vector<SliceView> SliceViews(const WindowList& list)
{
    std::vector<SliceView> views;
    for (const ProductWindow& slider : list.windows) {
        if (!slider.visible || slider.className != "msctls_trackbar32")
            continue;
        const ProductWindow* view = list.Find([&](const ProductWindow& w) {
            return w.className == "QuorvalenGL3DWndClass" && w.right == slider.left && w.top == slider.top;
        });
        if (view != nullptr)
            views.push_back({*view, slider});
    }
    std::sort(views.begin(), views.end(), [](const SliceView& a, const SliceView& b) { return a.view.top < b.view.top; });
    return views;
}
int SliderPosition(const ProductWindow& slider) { return ListField(slider, "position"); }

TEST_F(ProductUse, TheWheelAndTheSliderMoveTheSlices)
{
    StartProduct("slices");
    ASSERT_NO_FATAL_FAILURE(SignIn());
    ProductWindow view;
    ASSERT_NO_FATAL_FAILURE(OpenFirstSpecimen(view));
    std::vector<SliceView> slices = SliceViews(Windows());
    ASSERT_EQ(slices.size(), 3u) << Windows().raw;
    const auto positions = [&] {
        std::vector<int> now;
        for (const SliceView& slice : SliceViews(Windows()))
            now.push_back(SliderPosition(slice.slider));
        return now;
    };
    // Waits until the sliders stand at the positions; answers where they stand.
    const auto reach = [&](const std::vector<int>& wanted) {
        std::vector<int> now;
        WaitUntil([&] { return (now = positions()) == wanted; }, 1min);
        return now;
    };
    // The open puts each slice at the middle of its range.
    const auto middle = [](const WindowList& l) {
        const std::vector<SliceView> now = SliceViews(l);
        return now.size() == 3 && std::all_of(now.begin(), now.end(), [](const SliceView& slice) {
                   std::istringstream words(slice.slider.text);
                   std::string word;
                   int position = -1, low = -1, high = -1;
                   words >> word >> position >> word >> low >> high;
                   return high > 0 && position == high / 2;
               });
    };
    ASSERT_TRUE(middle(WaitForWindows(middle, 1min))) << Windows().raw;
    const std::vector<int> start = positions();
    const SliceView axial = slices[0];

    // The wheel over the axial view: a slice a turn, down for a turn towards the person.
    Wheel(axial.view.CentreX(), axial.view.CentreY() + 20, 5, 3);
    std::vector<int> wanted = {start[0] - 3, start[1], start[2]};
    ASSERT_EQ(reach(wanted), wanted) << "the wheel over the axial view";

    // The slider's thumb, found by its colour down the slider's middle.
    const auto thumb = [&](const ProductWindow& slider) {
        int sum = 0, rows = 0;
        const std::vector<unsigned long> column = Pixels(slider.CentreX(), slider.top, 1, slider.Height());
        for (int row = 0; row < slider.Height(); ++row) {
            const unsigned long pixel = column[size_t(row)];
            if ((pixel & 0xff) > 150 && ((pixel >> 16) & 0xff) < 80) {
                sum += row;
                ++rows;
            }
        }
        return rows == 0 ? -1 : slider.top + sum / rows;
    };
    int at = -1;
    ASSERT_TRUE(WaitUntil([&] { return (at = thumb(axial.slider)) != -1; }, 1min)) << "no thumb on the slider";
    // A click on the track below the thumb pages down, at the first click.
    Click(axial.slider.CentreX(), std::min(at + 40, axial.slider.bottom - 4));
    ASSERT_TRUE(WaitUntil([&] { return positions()[0] > wanted[0]; }, 1min)) << "a click on the slider's track";
    // Keys on the slider once it has the focus: Up a slice back, Page Down a page on.
    wanted = positions();
    PressKey(XK_Up);
    wanted[0] -= 1;
    ASSERT_EQ(reach(wanted), wanted) << "Up on the slider";
    PressKey(XK_Next);
    ASSERT_TRUE(WaitUntil([&] { return positions()[0] > wanted[0]; }, 1min)) << "Page Down on the slider";
    // A drag of the thumb moves the slice with it, and the thumb is drawn where it was left.
    wanted = positions();
    ASSERT_TRUE(WaitUntil([&] { return (at = thumb(axial.slider)) != -1; }, 1min)) << "the thumb is gone";
    Drag(1, axial.slider.CentreX(), at, 0, -30);
    ASSERT_TRUE(WaitUntil([&] { return positions()[0] < wanted[0]; }, 1min)) << "a drag of the slider's thumb";
    ASSERT_TRUE(WaitUntil([&] { return std::abs(thumb(axial.slider) - (at - 30)) < 6; }, 1min))
        << "the thumb stays under the pointer after the drag";

    // The axial crosshair, found down the view's columns and along its rows, inside the frame the focus draws:
    // a plain line is a grey blended over the picture (the sample is black and white), a chosen or lit one yellow.
    struct Crosshair {
        int x = -1, y = -1;
    };
    const auto yellow = [](int red, int green, int blue) {
        return std::abs(red - green) < 12 && blue < red - 0x40 && red >= 0x60;
    };
    const auto crosshair = [&] {
        const ProductWindow& v = axial.view;
        constexpr int kFrame = 4;
        const std::vector<unsigned long> pixels = Pixels(v.left, v.top, v.Width(), v.Height());
        std::vector<int> columns(size_t(v.Width()), 0), rows(size_t(v.Height()), 0);
        for (int y = kFrame; y < v.Height() - kFrame; ++y)
            for (int x = kFrame; x < v.Width() - kFrame; ++x) {
                const unsigned long pixel = pixels[size_t(y * v.Width() + x)];
                const int red = int((pixel >> 16) & 0xff), green = int((pixel >> 8) & 0xff), blue = int(pixel & 0xff);
                const bool same = std::abs(red - green) < 4 && std::abs(green - blue) < 4;
                const bool grey = same && ((red >= 0x20 && red <= 0x60) || (red >= 0xa0 && red <= 0xe0));
                if (grey || yellow(red, green, blue)) {
                    ++columns[size_t(x)];
                    ++rows[size_t(y)];
                }
            }
        const auto longest = [](const std::vector<int>& counts, int least) {
            const auto most = std::max_element(counts.begin(), counts.end());
            return *most < least ? -1 : int(most - counts.begin());
        };
        const int x = longest(columns, v.Height() / 3), y = longest(rows, v.Width() / 3);
        return x < 0 || y < 0 ? Crosshair{} : Crosshair{x + v.left, y + v.top};
    };
    Crosshair centre;
    ASSERT_TRUE(WaitUntil([&] { return (centre = crosshair()).x != -1; }, 1min)) << "no crosshair in the axial view";
    // The horizontal line lights up under a pointer that comes to rest on it, away from the centre.
    const auto litAlong = [&](int y) {
        int lit = 0;
        for (unsigned long pixel : Pixels(axial.view.left, y, axial.view.Width(), 1)) {
            const int red = int((pixel >> 16) & 0xff), green = int((pixel >> 8) & 0xff), blue = int(pixel & 0xff);
            lit += yellow(red, green, blue) ? 1 : 0;
        }
        return lit;
    };
    ASSERT_LT(litAlong(centre.y), axial.view.Width() / 3) << "the line is lit before the pointer comes";
    // A hand's moves, 20 ms apart (the server's delay).
    for (int step = 0; step <= 5; ++step)
        XTestFakeMotionEvent(m_x, -1, centre.x - 60 + step * 4, centre.y - 10 + step * 2, 20);
    XFlush(m_x);
    EXPECT_TRUE(WaitUntil([&] { return litAlong(centre.y) > axial.view.Width() / 2; }, 30s))
        << "the horizontal line lights up under the pointer";
    // A drag from the crosshair's centre moves the other two planes, and the crosshair with the pointer.
    wanted = positions();
    Drag(1, centre.x, centre.y, 20, 20);
    ASSERT_TRUE(WaitUntil([&] { return positions()[1] != wanted[1] && positions()[2] != wanted[2]; }, 1min))
        << "a drag of the crosshair's centre moves the other planes";
    EXPECT_EQ(positions()[0], wanted[0]) << "the axial slice stays";
    Crosshair moved;
    EXPECT_TRUE(WaitUntil([&] {
        moved = crosshair();
        return std::abs(moved.x - (centre.x + 20)) < 5 && std::abs(moved.y - (centre.y + 20)) < 5;
    }, 1min)) << "the crosshair is drawn at " << moved.x << "," << moved.y << ", not under the pointer";

    EXPECT_EQ(CloseProduct(), 0) << ReadFile(m_err) << Windows().raw;
}

}  // namespace ProductUseTest

namespace ProductUseTest {

// The data histogram panel in the 3-D view's lower right corner, as the product's overlay layout places it: 220 by
// 140 pixels, 1 in from the client area's right edge and 21 above its foot (the status line), inside the view's
// 2-pixel edge.
struct HistogramPanelArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    explicit HistogramPanelArea(const ProductWindow& view)
        : left(view.right - 223), top(view.bottom - 163), right(view.right - 3), bottom(view.bottom - 23)
    {
    }
    // The screen line of a value of the sample's axis, which runs from -1000 at the foot to 1200 at the top.
    int LineOf(int value) const { return bottom - (bottom - top) * (value + 1000) / 2200; }
};

TEST_F(ProductUse, TheHistogramPanelServesEveryCtrlClickAndUndoBringsADeletedSurfaceBack)
{
    ProductWindow view;
    WindowList list;
    ASSERT_NO_FATAL_FAILURE(StartShowingSurfaces("histogram", view, list));

    const HistogramPanelArea panel(view);
    const auto count = [&](int y, bool (*colour)(int, int, int)) {
        return CountAlong(panel.left, panel.right, y, colour);
    };
    const auto hoverAt = [&](int y) { return RestOnPanelLine(panel.left, panel.right, y); };
    // The offer under the pointer, the current surface listed, and a Ctrl+click there: a new surface, made the
    // current one.
    const int current = panel.LineOf(1200);
    const int made = panel.LineOf(250);
    const int elsewhere = panel.LineOf(-600);
    ASSERT_TRUE(hoverAt(made)) << "no offer of a new isosurface under the pointer";
    ASSERT_TRUE(WaitUntil([&] { return count(current, &MarkerRed) > 20; }, 1min)) << "the current surface is listed";
    // Ctrl+clicks as a hand makes them: the first straight after the open, the next as soon as the first surface
    // shows, each well within the 2000 ms the main screen leaves between two isosurface requests (the first may
    // come within 2000 ms of the screen's start). Each is served, once the throttle allows.
    const int second = panel.LineOf(600);
    const auto listed = [&](int y) { return count(y, &MarkerRed) > 20 || count(y, &MarkerBlue) > 20; };
    // A row is read with the pointer away from it: under the pointer a row shows gold.
    const auto shows = [&](const std::function<bool()>& wanted) {
        return PanelShows(panel.left, panel.right, elsewhere, panel.LineOf(-400), wanted);
    };
    ControlClick(panel.left + 80, made);
    ASSERT_TRUE(shows([&] { return listed(made); })) << "the first Ctrl+click made no surface at its line";
    ControlClick(panel.left + 80, second);
    ASSERT_TRUE(shows([&] { return count(second, &MarkerRed) > 20; }))
        << "a Ctrl+click soon after the last one made no surface";
    ASSERT_TRUE(WaitUntil([&] { return Ready(Windows()); }, 2min));
    ASSERT_TRUE(hoverAt(elsewhere)) << "no offer once the surfaces exist";
    ASSERT_TRUE(WaitUntil([&] { return count(made, &MarkerBlue) > 20 && count(current, &MarkerBlue) > 20; }, 1min))
        << "the first Ctrl+click made no surface at its line";

    // A click on the first surface's row makes it the current one again, and one on the new row the new one.
    Click(panel.left + 80, current + 1);
    ASSERT_TRUE(hoverAt(elsewhere));
    EXPECT_TRUE(WaitUntil([&] { return count(current, &MarkerRed) > 20 && count(made, &MarkerBlue) > 20; }, 1min))
        << "a click on a row selects its surface";
    Click(panel.left + 80, made);
    ASSERT_TRUE(hoverAt(elsewhere));
    ASSERT_TRUE(WaitUntil([&] { return count(made, &MarkerRed) > 20; }, 1min)) << "a click on the new row";

    // The delete icon beside the current row, 12 in from the panel's right edge and 12 above the row.
    Click(panel.right - 7, made - 7);
    ASSERT_TRUE(hoverAt(elsewhere));
    EXPECT_TRUE(WaitUntil([&] { return !listed(made) && count(current, &MarkerRed) > 20; }, 1min))
        << "the delete icon deletes the current surface and the first becomes current";

    // Undo on the toolbar (after Save) brings the deleted surface back at its line.
    list = WaitForWindows([](const WindowList& l) { return Ready(l) && Enabled(ToolbarButton(l, "1")); }, 1min);
    const ProductWindow* undo = ToolbarButton(list, "1");
    ASSERT_TRUE(Enabled(undo)) << list.raw;
    Click(undo->CentreX(), undo->CentreY());
    ASSERT_TRUE(hoverAt(elsewhere));
    EXPECT_TRUE(WaitUntil([&] { return listed(made); }, 2min)) << "Undo of the deletion does not bring the surface back";
}

// A Ctrl+click at a place of the panel where the product never had the pointer: another program's window lay over
// the screen while the pointer went there, and the click comes straight after that window goes, with no move before
// it and no picture drawn with the pointer there. It still makes its surface.
TEST_F(ProductUse, ACtrlClickOnTheHistogramMakesItsSurfaceWhereTheProductNeverSawThePointer)
{
    ProductWindow view;
    WindowList list;
    ASSERT_NO_FATAL_FAILURE(StartShowingSurfaces("unseen", view, list, true));
    const ProductWindow* toolbar = list.Find([](const ProductWindow& w) { return w.className == "ToolbarWindow32"; });
    ASSERT_NE(toolbar, nullptr) << list.raw;
    MovePointer(toolbar->right - 60, toolbar->top - 10);
    ASSERT_NO_FATAL_FAILURE(SettleView(view));

    const HistogramPanelArea panel(view);
    const int made = panel.LineOf(250);
    const int screen = DefaultScreen(m_x);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(m_x, screen);
    const Window cover = XCreateWindow(m_x, DefaultRootWindow(m_x), 0, 0, unsigned(DisplayWidth(m_x, screen)),
                                       unsigned(DisplayHeight(m_x, screen)), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(m_x, cover);
    XSync(m_x, False);
    ASSERT_TRUE(WaitUntil([&] {
        XWindowAttributes state{};
        return XGetWindowAttributes(m_x, cover, &state) != 0 && state.map_state == IsViewable;
    })) << "the covering window never shows";
    XTestFakeMotionEvent(m_x, -1, panel.left + 80, made, CurrentTime);
    XSync(m_x, False);
    XDestroyWindow(m_x, cover);
    HoldKey(XK_Control_L, true);
    XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
    HoldKey(XK_Control_L, false);

    EXPECT_TRUE(PanelShows(panel.left, panel.right, panel.LineOf(-600), panel.LineOf(-400), [&] {
        return CountAlong(panel.left, panel.right, made, &MarkerRed) > 20;
    })) << "the Ctrl+click made no surface at its line";
    EXPECT_EQ(CloseAnsweringNo(1min), 0) << ReadFile(m_err) << Windows().raw;
}

// Three Ctrl+clicks at three values, a third of a second apart as a hand makes them: all of them within the 2000 ms
// the main screen leaves between two isosurface requests. Each waits its turn and makes its own surface, the middle
// one as well as the last.
TEST_F(ProductUse, ThreeCtrlClicksInQuickSuccessionOnTheHistogramMakeThreeSurfaces)
{
    ProductWindow view;
    WindowList list;
    ASSERT_NO_FATAL_FAILURE(StartShowingSurfaces("burst", view, list));

    const HistogramPanelArea panel(view);
    const auto count = [&](int y, bool (*colour)(int, int, int)) {
        return CountAlong(panel.left, panel.right, y, colour);
    };
    // Lines 22 pixels apart, clear of one another's labels and of the surface the open made at the top.
    const std::vector<int> lines = {panel.LineOf(-100), panel.LineOf(250), panel.LineOf(600)};
    ASSERT_TRUE(RestOnPanelLine(panel.left, panel.right, lines[0])) << "no offer of a new isosurface there";
    ASSERT_TRUE(WaitUntil([&] { return count(panel.LineOf(1200), &MarkerRed) > 20; }, 1min))
        << "the current surface is listed";

    // The X server spaces the clicks: each move waits 300 ms behind the click before it.
    const KeyCode control = XKeysymToKeycode(m_x, XK_Control_L);
    for (size_t i = 0; i < lines.size(); ++i) {
        XTestFakeMotionEvent(m_x, -1, panel.left + 80, lines[i], i == 0 ? CurrentTime : 300);
        XTestFakeKeyEvent(m_x, control, True, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
        XTestFakeKeyEvent(m_x, control, False, CurrentTime);
    }
    XFlush(m_x);

    // Every clicked line lists a surface, the last clicked the current one; the others' rows are blue.
    const auto listedAt = [&](size_t i) {
        return count(lines[i], i + 1 == lines.size() ? &MarkerRed : &MarkerBlue) > 20;
    };
    // What the panel lists, for a failure: the lines whose rows show red (the current surface) or blue.
    const auto rows = [&] {
        std::ostringstream text;
        for (int y = panel.top + 1; y < panel.bottom; ++y) {
            const char* colour = count(y, &MarkerRed) > 20 ? "red" : count(y, &MarkerBlue) > 20 ? "blue" : nullptr;
            if (colour != nullptr)
                text << " " << colour << "@" << y;
        }
        return text.str();
    };
    EXPECT_TRUE(PanelShows(panel.left, panel.right, panel.LineOf(-600), panel.LineOf(-400),
                           [&] { return listedAt(0) && listedAt(1) && listedAt(2); }))
        << "a surface listed at -100, 250 and 600 (lines " << lines[0] << ", " << lines[1] << ", " << lines[2]
        << "): " << listedAt(0) << " " << listedAt(1) << " " << listedAt(2) << "; rows:" << rows();
    EXPECT_EQ(CloseAnsweringNo(1min), 0) << ReadFile(m_err) << Windows().raw;
}

}  // namespace ProductUseTest

namespace ProductUseTest {

// A NIfTI volume of the given voxels at 1 x 1 x sliceSpacing mm, each voxel's value given by its indices.
void WriteVolume(const std::string& path, int width, int height, int depth, float sliceSpacing,
                 const std::function<int16_t(int, int, int)>& value)
{
    NiftiFixtures::NiftiFile nifti;
    nifti.dims[1] = int16_t(width);
    nifti.dims[2] = int16_t(height);
    nifti.dims[3] = int16_t(depth);
    nifti.pixdim[0] = 1.0f;
    nifti.pixdim[1] = 1.0f;
    nifti.pixdim[2] = sliceSpacing;
    nifti.sclSlope = 1.0f;
    nifti.samples.reserve(size_t(width) * size_t(height) * size_t(depth));
    for (int k = 0; k < depth; ++k)
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                nifti.samples.push_back(value(i, j, k));
    std::ofstream(path, std::ios::binary) << nifti.Single();
}

// A NIfTI volume of 64 x 64 x 32 voxels at 1 x 1 x 2 mm, which opens with its first voxel at the origin of the
// sample's space: a ball of two shells around that voxel (1000 inside 14 mm, 400 out to 26 mm), and a ball of 1000
// out to 12 mm around (50, 50, 50), beyond the sample's corner, where the 3-D view shows it outside the sample's
// shell.
void WriteTwoBalls(const std::string& path)
{
    WriteVolume(path, 64, 64, 32, 2.0f, [](int i, int j, int k) {
        const double x = i, y = j, z = 2.0 * k;
        const double corner = std::sqrt(x * x + y * y + z * z);
        const double far = std::sqrt((x - 50) * (x - 50) + (y - 50) * (y - 50) + (z - 50) * (z - 50));
        return int16_t(corner < 14 || far < 12 ? 1000 : corner < 26 ? 400 : 0);
    });
}

// A view's pixels by the tint the fusion gives them: the atlas gold, the fused scan cyan, bright where its voxels
// are high and dim where they are lower.
struct Tints {
    int gold = 0;
    int cyan = 0;
    int brightCyan = 0;
    int dimCyan = 0;
    std::string Text() const
    {
        return std::to_string(gold) + " gold, " + std::to_string(cyan) + " cyan (" + std::to_string(brightCyan) +
               " bright, " + std::to_string(dimCyan) + " dim) pixels";
    }
};
Tints TintsOf(const std::vector<unsigned long>& pixels)
{
    Tints found;
    for (unsigned long pixel : pixels) {
        const int red = int((pixel >> 16) & 0xff), green = int((pixel >> 8) & 0xff), blue = int(pixel & 0xff);
        if (red > 150 && green > 110 && blue < red - 80)
            ++found.gold;
        // The fused scan is drawn at half its opacity over the slices: its brightest cyan is half the palette's.
        if (blue > red + 20 && green > red + 15) {
            ++found.cyan;
            found.brightCyan += blue >= 100 ? 1 : 0;
            found.dimCyan += blue < 60 ? 1 : 0;
        }
    }
    return found;
}

TEST_F(ProductUse, TwoVolumesFusedOnTheFusionTabShowInTheSliceViewsAndTheThreeDView)
{
    WriteTwoBalls(m_files.File("scans/ball.nii"));
    StartProduct("fusion");
    ASSERT_NO_FATAL_FAILURE(SignIn());
    ProductWindow view;
    ASSERT_NO_FATAL_FAILURE(OpenFirstSpecimen(view, "Sample"));
    ASSERT_TRUE(Ready(WaitForWindows(Ready, 1min)));

    // The NIfTI volume opened beside it, from the Specimen tab.
    ASSERT_TRUE(ClickTab(0));
    ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Search (name, ID, birthdate, etc.):", "Ball"));
    ASSERT_NO_FATAL_FAILURE(ClickOpenSpecimen());

    // The Fusion tab, the last of seven, is drawn enabled once two volumes are open; its atlas list names both.
    constexpr size_t kFusionTab = 6;
    ASSERT_TRUE(ClickTab(kFusionTab));
    ASSERT_NO_FATAL_FAILURE(ChooseInCombo("Atlas:", "Sample"));
    ASSERT_TRUE(Ready(WaitForWindows(Ready, 1min)));

    // The sample's middle planes lie half a voxel short of the NIfTI volume's first voxel: three turns of the
    // wheel take the axial slice 3 mm into it.
    const std::vector<SliceView> slices = SliceViews(Windows());
    ASSERT_EQ(slices.size(), 3u) << Windows().raw;
    const SliceView& axial = slices[0];
    const int middle = SliderPosition(axial.slider);
    Wheel(axial.view.CentreX() - 20, axial.view.CentreY() - 20, 4, 3);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<SliceView> now = SliceViews(Windows());
            return now.size() == 3 && SliderPosition(now[0].slider) == middle + 3;
        },
        1min))
        << "the wheel over the axial view\n" << Windows().raw;

    // The pictures inside the frame the focus draws; the 3-D view's above its middle, clear of the axes drawn in
    // its lower corner.
    constexpr int kFrame = 4;
    const auto slicePicture = [&] {
        const ProductWindow& v = axial.view;
        return Pixels(v.left + kFrame, v.top + kFrame, v.Width() - 2 * kFrame, v.Height() - 2 * kFrame);
    };
    const auto viewPicture = [&] {
        return Pixels(view.left + kFrame, view.top + kFrame, view.Width() - 2 * kFrame, view.Height() / 2);
    };
    // The atlas alone: gold, nothing cyan.
    Tints slice, scene;
    EXPECT_TRUE(WaitUntil([&] { return (slice = TintsOf(slicePicture())).gold > 300 && slice.cyan < 20; }, 1min))
        << "the atlas alone in the axial view: " << slice.Text();
    EXPECT_TRUE(WaitUntil([&] { return (scene = TintsOf(viewPicture())).gold > 300 && scene.cyan < 20; }, 1min))
        << "the atlas alone in the 3-D view: " << scene.Text();

    ASSERT_NO_FATAL_FAILURE(ChooseInCombo("Open:", "Ball"));
    const WindowList list = Windows();
    const ProductWindow* moveRight = list.WithText(">>");
    ASSERT_NE(moveRight, nullptr) << list.raw;
    Click(moveRight->CentreX(), moveRight->CentreY());

    // The axial slice cuts the first ball in one quarter: its two shells, bright and dim, beside the gold atlas;
    // the 3-D view shows the far ball beside the atlas's shell.
    EXPECT_TRUE(WaitUntil(
        [&] {
            slice = TintsOf(slicePicture());
            return slice.gold > 300 && slice.brightCyan > 50 && slice.dimCyan > 50;
        },
        1min))
        << "the axial view of the fused pair: " << slice.Text();
    EXPECT_TRUE(WaitUntil([&] { return (scene = TintsOf(viewPicture())).gold > 300 && scene.cyan > 200; }, 1min))
        << "the 3-D view of the fused pair: " << scene.Text();
    EXPECT_EQ(CloseProduct(), 0) << ReadFile(m_err) << Windows().raw;
}

}  // namespace ProductUseTest

namespace ProductUseTest {

// The program copied from the build folder as a user copies it, and the same program without its bundle: the bundle
// gives every tool button its icon, and a program that has none says why its buttons are blank.
TEST_F(ProductUse, TheBuildsBundleGivesTheToolbarItsIconsAndAProgramWithoutOneSaysSo)
{
    fs::remove(m_programFolder.File("Lumivane.bundle"));
    StartProduct("no-bundle");
    const std::string missing = "The program's resources are missing";
    const auto box = [&](const WindowList& l) { return l.raw.find(missing) != std::string::npos; };
    WindowList list = WaitForWindows(box, 1min);
    ASSERT_TRUE(box(list)) << list.raw << ReadFile(m_err);
    EXPECT_NE(ReadFile(m_err).find(missing + ": no resource bundle (*.bundle) opens in " + m_programFolder.Text()),
              std::string::npos)
        << ReadFile(m_err);
    const ProductWindow* ok = list.Find([](const ProductWindow& w) { return w.className == "BUTTON" && w.text == "OK"; });
    ASSERT_NE(ok, nullptr) << list.raw;
    Click(ok->CentreX(), ok->CentreY());
    const auto signIn = [](const WindowList& l) { return l.WithText("Email:") != nullptr; };
    list = WaitForWindows(signIn, 1min);
    EXPECT_TRUE(signIn(list) && !box(list)) << "the box stays or no sign-in follows it\n" << list.raw;
    EXPECT_EQ(CloseProduct(), 0) << ReadFile(m_err);

    fs::copy_file(fs::path(LUMIVANE_PRODUCT_PROGRAM).parent_path() / "Lumivane.bundle",
                  m_programFolder.File("Lumivane.bundle"));
    ProductWindow view;
    ASSERT_NO_FATAL_FAILURE(StartWithTheSample("bundle", view, list));
    EXPECT_EQ(ReadFile(m_err).find(missing), std::string::npos) << ReadFile(m_err);
    // Inside its edge a blank button is one flat colour; an icon draws in several.
    int buttons = 0;
    for (const ProductWindow& button : list.windows) {
        if (button.className != "toolbar-button" || !button.visible || button.Width() < 16 || button.Height() < 16)
            continue;
        ++buttons;
        const std::vector<unsigned long> inside =
            Pixels(button.left + 4, button.top + 4, button.Width() - 8, button.Height() - 8);
        std::map<unsigned long, size_t> counts;
        for (unsigned long pixel : inside)
            ++counts[pixel];
        size_t commonest = 0;
        for (const auto& [pixel, count] : counts)
            commonest = std::max(commonest, count);
        EXPECT_GT(inside.size() - commonest, inside.size() / 20) << "tool button " << button.text << " is blank";
    }
    EXPECT_GT(buttons, 10) << list.raw;
    EXPECT_EQ(CloseProduct(), 0) << ReadFile(m_err) << Windows().raw;
}

// Where the tips' colour (the system's tooltip background) shows in the rectangle, and how much of it.
struct TipPatch {
    int left = 0, top = 0, right = -1, bottom = -1;
    int pixels = 0;
    int Width() const { return right - left + 1; }
};

// A tip rests below the pointer over its own window and goes as soon as the pointer moves on or a button or the
// wheel is used there, which works the view at once; the GPU notice is such a tip, shown once in the run.
TEST_F(ProductUse, TipsShowBelowThePointerAndTakeNothingAndTheGpuNoticeShowsOnce)
{
    ProductWindow view;
    WindowList list;
    // The notice comes once, at the first rest on the view: the pointer stays off the views until this one.
    ASSERT_NO_FATAL_FAILURE(StartWithTheSample("tips", view, list, false, true));
    const auto tipBelow = [&](int x, int y) {
        TipPatch patch;
        patch.left = x + 1000;
        patch.top = y + 1000;
        const int width = 720, height = 160;
        const std::vector<unsigned long> pixels = Pixels(x - 20, y, width, height);
        for (int row = 0; row < height && !pixels.empty(); ++row)
            for (int column = 0; column < width; ++column)
                if (pixels[size_t(row * width + column)] == 0xffffe1ul) {
                    ++patch.pixels;
                    patch.left = std::min(patch.left, x - 20 + column);
                    patch.top = std::min(patch.top, y + row);
                    patch.right = std::max(patch.right, x - 20 + column);
                    patch.bottom = std::max(patch.bottom, y + row);
                }
        return patch;
    };
    // On software GL the notice names the adapter in lines wider than any other tip of the 3-D view.
    constexpr int kNoticeWidth = 450;
    const auto restAt = [&](int x, int y) {
        for (int step = 5; step >= 0; --step)
            XTestFakeMotionEvent(m_x, -1, x - step * 6, y - step * 3, 20);
        XFlush(m_x);
    };
    const int x = view.left + 60, y = view.top + 60;
    restAt(x, y);
    TipPatch notice;
    ASSERT_TRUE(WaitUntil([&] { return (notice = tipBelow(x, y)).pixels > 1000; }, 1min))
        << "no GPU notice while the pointer rests on the 3-D view";
    EXPECT_GT(notice.Width(), kNoticeWidth) << "another tip came first";
    EXPECT_LE(std::abs(notice.left - x), 4) << "the notice shows away from the pointer";
    EXPECT_GE(notice.top - y, 10);
    EXPECT_LE(notice.top - y, 30);

    // The first click works the view under the notice, and the notice goes with it.
    const std::vector<double> before = Camera(view);
    Click(x, y);
    std::vector<double> camera;
    EXPECT_TRUE(WaitUntil([&] { return (camera = Camera(view)) != before && !camera.empty(); }, 30s))
        << "the notice took the click";
    EXPECT_TRUE(WaitUntil([&] { return tipBelow(x, y).pixels == 0; }, 30s)) << "the notice stays after the click";

    // Another tab and back, and the pointer rests on the view again: the view's own tip comes now, not the notice.
    constexpr size_t kVolumeTab = 2, kSurfaceTab = 3;
    ASSERT_TRUE(ClickTab(kSurfaceTab));
    ASSERT_TRUE(WaitUntil([&] { return Ready(Windows()); }, 1min));
    ASSERT_TRUE(ClickTab(kVolumeTab));
    ASSERT_TRUE(WaitUntil([&] { return Ready(Windows()); }, 1min));
    restAt(x, y);
    TipPatch tip;
    ASSERT_TRUE(WaitUntil([&] { return (tip = tipBelow(x, y)).pixels > 500; }, 1min)) << "no tip on the 3-D view";
    EXPECT_LT(tip.Width(), kNoticeWidth) << "the GPU notice again";
    // The pointer moves on into the axial view: the tip goes with its first move there.
    const std::vector<SliceView> slices = SliceViews(Windows());
    ASSERT_EQ(slices.size(), 3u);
    const ProductWindow& axial = slices[0].view;
    MovePointer(axial.CentreX(), axial.CentreY() + 30);
    EXPECT_TRUE(WaitUntil([&] { return tipBelow(x, y).pixels == 0; }, 30s)) << "the tip stays over the 3-D view";

    // The axial view's tip, and a turn of the wheel under it: the tip goes and the slice moves with that turn.
    const int ax = axial.CentreX(), ay = axial.CentreY() + 30;
    restAt(ax, ay);
    ASSERT_TRUE(WaitUntil([&] { return tipBelow(ax, ay).pixels > 500; }, 1min)) << "no tip on the axial view";
    const int slice = SliderPosition(slices[0].slider);
    Wheel(ax, ay, 5, 1);
    EXPECT_TRUE(WaitUntil([&] { return SliderPosition(SliceViews(Windows())[0].slider) == slice - 1; }, 30s))
        << "the tip took the turn of the wheel";
    EXPECT_TRUE(WaitUntil([&] { return tipBelow(ax, ay).pixels == 0; }, 30s)) << "the tip stays after the wheel";

    EXPECT_EQ(CloseProduct(), 0) << ReadFile(m_err) << Windows().raw;
}

}  // namespace ProductUseTest

namespace ProductUseTest {

// Help > Check for Updates puts its box over the 3-D view; while it says that this is the most current version, the
// views around it keep their picture, and once it is closed the whole view shows again.
TEST_F(ProductUse, TheViewsKeepTheirPictureBehindTheCheckForUpdateBox)
{
    ProductWindow view;
    WindowList list;
    ASSERT_NO_FATAL_FAILURE(StartWithTheSample("update", view, list));
    const std::vector<SliceView> slices = SliceViews(list);
    ASSERT_EQ(slices.size(), 3u) << list.raw;
    const ProductWindow axial = slices[0].view;
    // The pointer rests away from the views, where no tip comes up over them.
    const ProductWindow* toolbar = list.Find([](const ProductWindow& w) { return w.className == "ToolbarWindow32"; });
    ASSERT_NE(toolbar, nullptr) << list.raw;
    MovePointer(toolbar->right - 60, toolbar->top - 10);
    // Both pictures are read once they are whole: the slice views draw where the open's surface meets their plane
    // some time after the 3-D view has settled.
    ASSERT_NO_FATAL_FAILURE(SettleView(view));
    ASSERT_NO_FATAL_FAILURE(SettleView(axial));
    const std::vector<unsigned long> viewBefore = ViewPixels(view);
    const std::vector<unsigned long> axialBefore = ViewPixels(axial);

    // Help is the fourth menu of the bar; Check for Updates its first item.
    const auto menuOpen = [](const WindowList& l) {
        return l.Find([](const ProductWindow& w) { return w.className == "PlatformPopupMenu"; }) != nullptr;
    };
    Click(toolbar->left + 118, toolbar->top - 10);
    list = WaitForWindows(menuOpen, 1min);
    ASSERT_TRUE(menuOpen(list)) << list.raw;
    const ProductWindow* menu = list.Find([](const ProductWindow& w) { return w.className == "PlatformPopupMenu"; });
    Click(menu->left + 30, menu->top + 10);
    const auto current = [](const WindowList& l) { return l.WithText("You Have the Most Current Version") != nullptr; };
    list = WaitForWindows([&](const WindowList& l) { return current(l) && l.WithText("Close") != nullptr; }, 1min);
    ASSERT_TRUE(current(list)) << "no Check for Update box\n" << list.raw;
    const ProductWindow* box = list.Find([](const ProductWindow& w) { return w.text == "Check for Update"; });
    ASSERT_NE(box, nullptr) << list.raw;
    MovePointer(toolbar->right - 60, toolbar->top - 10);

    // The view's pixels outside the box that have turned another colour, white above all.
    const auto changedAroundBox = [&] {
        const std::vector<unsigned long> now = ViewPixels(view);
        size_t changed = 0, outside = 0;
        for (int y = 0; y < view.Height() - 30; ++y)
            for (int x = 0; x < view.Width(); ++x) {
                const int sx = view.left + x, sy = view.top + y;
                if (sx >= box->left - 2 && sx <= box->right + 2 && sy >= box->top - 2 && sy <= box->bottom + 2)
                    continue;
                const size_t at = size_t(y * view.Width() + x);
                ++outside;
                changed += now[at] != viewBefore[at] && now[at] == 0xfffffful ? 1 : 0;
            }
        return outside == 0 ? 1.0 : double(changed) / double(outside);
    };
    // The box stays while the test looks a few times, each look after a round trip to the program. A frame drawn
    // while the data is busy for a moment (a pick) shows an empty scene until the next, a moment later: each look
    // waits for the pictures, which a view that lost them for good never shows again.
    for (int look = 0; look < 5; ++look) {
        ASSERT_TRUE(current(Windows())) << "the box went by itself";
        double changed = 1.0;
        EXPECT_TRUE(WaitUntil([&] { return (changed = changedAroundBox()) < 0.02; }, 30s))
            << "the 3-D view turned white behind the box, look " << look << ": " << changed * 100.0
            << " % of its pixels outside the box";
        EXPECT_TRUE(WaitUntil([&] { return ViewPixels(axial) == axialBefore; }, 30s))
            << "the axial view changed behind the box, look " << look;
    }

    const ProductWindow* close = list.WithText("Close");
    Click(close->CentreX(), close->CentreY());
    list = WaitForWindows([&](const WindowList& l) { return !current(l); }, 1min);
    ASSERT_FALSE(current(list)) << "Close leaves the box" << list.raw;
    MovePointer(toolbar->right - 60, toolbar->top - 10);
    EXPECT_TRUE(WaitUntil([&] { return ShowsSpecimen(view); }, 1min)) << "the 3-D view is empty after the box";

    EXPECT_EQ(CloseProduct(), 0) << ReadFile(m_err) << Windows().raw;
}

bool ShowsABox(const WindowList& list)
{
    return list.Find([](const ProductWindow& w) { return w.className == "PlatformModalWindow"; }) != nullptr;
}

// With no window manager, as on a bare X server, the main window has the keyboard again when a box in front of it
// ends, and its first click acts: Ctrl+Z undoes a landmark after the export's notice went with Enter, and one click
// on a tab shows the tab after the notice went with a click on OK.
TEST_F(ProductUse, AfterABoxEndsTheMainWindowHasTheKeyboardAndTheFirstClickActs)
{
    ProductWindow view;
    WindowList list;
    ASSERT_NO_FATAL_FAILURE(StartWithTheSample("focus", view, list));
    const std::vector<unsigned long> before = ViewPixels(view);
    Click(view.CentreX(), view.CentreY() - view.Width() / 11, true);
    ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) << "no landmark placed";
    const auto canUndo = [](const WindowList& l) { return Enabled(ToolbarButton(l, "1")); };
    const auto canRedo = [](const WindowList& l) { return Enabled(ToolbarButton(l, "2")); };
    list = WaitForWindows(canUndo, 1min);
    ASSERT_TRUE(canUndo(list) && !canRedo(list)) << list.raw;

    ASSERT_FALSE(ExportLandmarks(m_files.File("first.csv")).empty());
    HoldKey(XK_Control_L, true);
    PressKey(XK_z);
    HoldKey(XK_Control_L, false);
    list = WaitForWindows(canRedo, 30s);
    EXPECT_TRUE(canRedo(list)) << "Ctrl+Z after the notice undoes nothing\n" << list.raw;

    // The landmark is undone by now: the second notice is the surface export's, dismissed with a click.
    ASSERT_FALSE(Export("Export Surface", m_files.File("second.ply"), true).empty());
    const auto specimenTab = [](const WindowList& l) { return l.WithText("Open Specimen") != nullptr; };
    ASSERT_FALSE(specimenTab(Windows()));
    ASSERT_TRUE(ClickTab(0));
    EXPECT_TRUE(specimenTab(WaitForWindows(specimenTab, 30s))) << "the first click on a tab after the notice is lost";
    EXPECT_EQ(CloseAnsweringNo(1min), 0) << ReadFile(m_err);
}

// The product's own X server, killed while the product asks whether to save (a landmark placed after a save, then
// the window closed): the product ends at once with the lost display's exit code and message, and the project
// stays as it was saved. The product runs on an X server of the test's own, so that the kill leaves the test's.
TEST_F(ProductUse, ItsXServerKilledWhileABoxIsUpEndsTheProductAndLeavesTheProject)
{
    const std::string displayFile = m_files.File("display");
    Child server;
    ASSERT_TRUE(server.Start({"/bin/sh", "-c",
                              "exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3> '" + displayFile + "'"},
                             {"PATH=/usr/bin:/bin"}, m_files.File("xvfb.out"), m_files.File("xvfb.err")));
    std::string number;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string text = ReadFile(displayFile);
            if (text.empty() || text.back() != '\n')
                return false;
            number = text.substr(0, text.size() - 1);
            return true;
        },
        1min))
        << "no X server of the test's own";
    const std::string display = ":" + number;
    Display* own = XOpenDisplay(display.c_str());
    ASSERT_NE(own, nullptr);
    // The test's requests go to the product's server until it is killed.
    struct OwnServer {
        Display*& used;
        Display* kept;
        Display* own;
        ~OwnServer()
        {
            used = kept;
            if (own != nullptr)
                XCloseDisplay(own);
        }
    } serverScope{m_x, m_x, own};
    m_x = own;
    const std::string previous = std::getenv("DISPLAY");
    setenv("DISPLAY", display.c_str(), 1);
    ProductWindow view;
    WindowList list;
    StartWithTheSample("lost", view, list);
    setenv("DISPLAY", previous.c_str(), 1);
    ASSERT_FALSE(HasFatalFailure());

    const auto placeLandmark = [&](int dx) {
        const std::vector<unsigned long> before = ViewPixels(view);
        Click(view.CentreX() + dx, view.CentreY() - view.Width() / 11, true);
        return WaitUntil([&] { return ViewPixels(view) != before; }, 1min);
    };
    ASSERT_TRUE(placeLandmark(0)) << "no landmark placed";
    list = WaitForWindows(CanSave, 1min);
    ASSERT_TRUE(CanSave(list)) << list.raw;
    Click(SaveButton(list)->CentreX(), SaveButton(list)->CentreY());
    list = WaitForWindows([](const WindowList& l) { return !CanSave(l) && Ready(l); }, 1min);
    ASSERT_FALSE(CanSave(list)) << "the save does not end\n" << list.raw;
    std::string project;
    const auto projectWritten = [&] {
        for (const auto& entry : fs::directory_iterator(m_files.Path() / "scans"))
            if (entry.path().extension() == ".qlmr")
                project = entry.path().string();
        return !project.empty();
    };
    ASSERT_TRUE(WaitUntil(projectWritten, 1min)) << "no project saved";
    const std::string saved = ReadFile(project);
    ASSERT_TRUE(placeLandmark(view.Width() / 11)) << "no second landmark placed";

    SendWindowManagerClose(FindByName(PRODUCT_TITLE));
    list = WaitForWindows(ShowsABox, 1min);
    ASSERT_TRUE(ShowsABox(list)) << "the close asks nothing\n" << list.raw;
    XCloseDisplay(own);
    serverScope.own = nullptr;
    m_x = serverScope.kept;
    server.End(SIGKILL);
    ASSERT_TRUE(m_product.WaitForExit(10s)) << "the product still runs 10 s after its display went";
    EXPECT_EQ(m_product.ExitCode(), 3);
    EXPECT_NE(ReadFile(m_err).find("The connection to the display was lost; the program ends.\n"), std::string::npos)
        << ReadFile(m_err);
    EXPECT_EQ(ReadFile(project), saved) << "the project changed";
}

// A NIfTI volume of 800 x 128 x 128 voxels: its longest side beyond the surface extraction's default limit (768),
// so that its load asks the large-scan question, and large enough that the load takes a while. A ball of 1000 in
// a field of 0 gives the surface something to find.
void WriteLargeVolume(const std::string& path)
{
    WriteVolume(path, 800, 128, 128, 1.0f, [](int i, int j, int k) {
        const double x = i - 400, y = j - 64, z = k - 64;
        return int16_t(x * x + y * y + z * z < 50.0 * 50.0 ? 1000 : 0);
    });
}

// The moments at which a person closes the main window, as a window manager sends the close.
enum class CloseMoment { AtRest, DuringALoad, AtTheLargeScanQuestion, JustAfterASave, AtALoadNotice };

const char* MomentName(CloseMoment moment)
{
    switch (moment) {
    case CloseMoment::AtRest: return "at rest";
    case CloseMoment::DuringALoad: return "during a large load";
    case CloseMoment::AtTheLargeScanQuestion: return "at the large-scan question";
    case CloseMoment::JustAfterASave: return "just after a save";
    case CloseMoment::AtALoadNotice: return "at a load's notice";
    }
    return "";
}

class ProductClose : public ProductUse {
protected:
    // Brings the product to the moment, each known by what the screen shows; the close follows at once.
    void ReachMoment(CloseMoment moment)
    {
        WriteLargeVolume(m_files.File("scans/large.nii"));
        StartProduct("close");
        ASSERT_NO_FATAL_FAILURE(SignIn());
        switch (moment) {
        case CloseMoment::AtRest: {
            const auto browsing = [](const WindowList& l) { return l.WithText("Open Specimen") != nullptr; };
            ASSERT_TRUE(browsing(WaitForWindows(browsing, 1min))) << "no specimen browser\n" << ReadFile(m_err);
            return;
        }
        case CloseMoment::DuringALoad:
            ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Search (name, ID, birthdate, etc.):", "Large"));
            // The large volume is still being read when the close comes.
            ASSERT_NO_FATAL_FAILURE(ClickOpenSpecimen());
            return;
        case CloseMoment::AtTheLargeScanQuestion: {
            ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Search (name, ID, birthdate, etc.):", "Large"));
            ASSERT_NO_FATAL_FAILURE(ClickOpenSpecimen());
            const WindowList list = WaitForWindows(ShowsABox, 2min);
            ASSERT_TRUE(ShowsABox(list)) << "no large-scan question\n" << list.raw << ReadFile(m_err);
            return;
        }
        case CloseMoment::AtALoadNotice: {
            // A slice cut short: the load names it in a notice, which waits for OK.
            std::vector<fs::path> slices;
            for (const auto& entry : fs::directory_iterator(m_files.Path() / "scans"))
                if (entry.path().extension() != ".nii" && entry.path().extension() != ".qlmr")
                    slices.push_back(entry.path());
            ASSERT_FALSE(slices.empty());
            std::sort(slices.begin(), slices.end());
            const fs::path cut = slices[slices.size() / 2];
            fs::resize_file(cut, fs::file_size(cut) * 6 / 10);
            ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Search (name, ID, birthdate, etc.):", "Sample"));
            ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Study:"));
            ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Series:"));
            ASSERT_NO_FATAL_FAILURE(ClickOpenSpecimen());
            const WindowList list = WaitForWindows(ShowsABox, 2min);
            ASSERT_TRUE(ShowsABox(list)) << "no notice of the damaged slice\n" << list.raw;
            return;
        }
        case CloseMoment::JustAfterASave: {
            ProductWindow view;
            ASSERT_NO_FATAL_FAILURE(OpenFirstSpecimen(view, "Sample"));
            const std::vector<unsigned long> before = ViewPixels(view);
            Click(view.CentreX(), view.CentreY() - view.Width() / 11, true);
            ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) << "no landmark placed";
            WindowList list = WaitForWindows(CanSave, 1min);
            ASSERT_TRUE(CanSave(list)) << list.raw;
            const ProductWindow* save = SaveButton(list);
            // The close comes behind the click, while the save it asked for is still to run or running.
            Click(save->CentreX(), save->CentreY());
            return;
        }
        }
    }
};

// Every close ends the program, whenever it comes, and asks nothing, since nothing is left unsaved: at rest, while
// a large specimen loads, while each kind of box of a load is up (the large-scan question, a notice of a damaged
// slice), and just after a save, whose changes are being saved. LUMIVANE_CLOSE_MOMENTS picks moments by their
// numbers, for a stress run repeated many times; the notice comes last, since it damages the sample.
TEST_F(ProductClose, AWindowCloseEndsTheProgramAtAnyMoment)
{
    const char* chosen = std::getenv("LUMIVANE_CLOSE_MOMENTS");
    const std::string moments = chosen != nullptr ? chosen : "01234";
    for (const char which : moments) {
        const auto moment = static_cast<CloseMoment>(which - '0');
        SCOPED_TRACE(MomentName(moment));
        ASSERT_NO_FATAL_FAILURE(ReachMoment(moment));
        EXPECT_EQ(CloseProduct(15s), 0) << ReadFile(m_err) << Windows().raw;
        m_product.End(SIGKILL);
    }
}

}  // namespace ProductUseTest

namespace ProductUseTest {

// A torus of 10 mm about z, 3 mm thick, as VTK's parametric source and STL writer make it.
constexpr const char* kTorusWriter = R"(
import sys
from vtkmodules.vtkCommonComputationalGeometry import vtkParametricTorus
from vtkmodules.vtkFiltersSources import vtkParametricFunctionSource
from vtkmodules.vtkFiltersCore import vtkTriangleFilter
from vtkmodules.vtkIOGeometry import vtkSTLWriter
torus = vtkParametricTorus()
torus.SetRingRadius(10)
torus.SetCrossSectionRadius(3)
source = vtkParametricFunctionSource()
source.SetParametricFunction(torus)
source.SetUResolution(40)
source.SetVResolution(20)
triangles = vtkTriangleFilter()
triangles.SetInputConnection(source.GetOutputPort())
writer = vtkSTLWriter()
writer.SetFileName(sys.argv[1])
writer.SetInputConnection(triangles.GetOutputPort())
writer.Write()
)";

// Pixels of the red that a mesh's cut in a slice view and a scan tab's close mark are drawn in.
bool IsMarkRed(unsigned long pixel)
{
    const int red = int((pixel >> 16) & 0xff), green = int((pixel >> 8) & 0xff), blue = int(pixel & 0xff);
    return red > 180 && green < 90 && blue < 90;
}

// A mesh opened first, then a volume beside it on the Volume tab: when the volume's tab is closed, the mesh comes
// back on a tab that shows it, its cut drawn in the slice views and the torus in the 3-D view, not on the Volume
// tab, which is greyed for a mesh and draws nothing of it.
TEST_F(ProductUse, AMeshShownAgainAfterAVolumeIsClosedComesBackOnATabThatShowsIt)
{
    if (std::system("/usr/bin/python3 -c 'import vtkmodules.vtkIOGeometry' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-vtk9 is not installed";
    m_files.Write("torus.py", kTorusWriter);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + m_files.File("torus.py") + "' '" + m_files.File("scans/Torus.stl") +
                           "'").c_str()),
              0);
    StartProduct("tabs");
    ASSERT_NO_FATAL_FAILURE(SignIn());
    // A mesh is a specimen of its own, with no study or series to choose.
    ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Search (name, ID, birthdate, etc.):", "Torus"));
    ASSERT_NO_FATAL_FAILURE(ClickOpenSpecimen());
    const auto mainView = [](const WindowList& l) {
        return l.Find([](const ProductWindow& w) { return w.className == "QuorvalenGL3DWndClass" && w.Width() > 400; });
    };
    WindowList opened = WaitForWindows([&](const WindowList& l) { return mainView(l) != nullptr; }, 2min);
    ASSERT_NE(mainView(opened), nullptr) << opened.raw;
    const ProductWindow view = *mainView(opened);
    ASSERT_TRUE(WaitUntil([&] { return ShowsSpecimen(view); }, 2min)) << "the 3-D view does not show the torus";
    ASSERT_TRUE(Ready(WaitForWindows(Ready, 1min)));

    // The sample beside it, whose axial slice is drawn on black where the torus's cut is red on white.
    const auto axialPixels = [&] {
        const std::vector<SliceView> slices = SliceViews(Windows());
        if (slices.empty())
            return std::vector<unsigned long>();
        const ProductWindow& axial = slices[0].view;
        return Pixels(axial.left, axial.top, axial.Width(), axial.Height());
    };
    const auto dark = [](unsigned long pixel) { return (pixel & 0xffffff) < 0x202020; };
    ASSERT_TRUE(ClickTab(0, kTabsOfAnOpenSpecimen - 1));
    ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Search (name, ID, birthdate, etc.):", "Sample"));
    ASSERT_NO_FATAL_FAILURE(ClickOpenSpecimen());
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<unsigned long> pixels = axialPixels();
            return std::count_if(pixels.begin(), pixels.end(), dark) > 1000;
        },
        2min))
        << "the sample's axial slice is not drawn";
    ASSERT_TRUE(Ready(WaitForWindows(Ready, 1min)));

    // The scans' strip under the views: the selected scan's tab carries the red close mark.
    WindowList list = Windows();
    const ProductWindow* strip = list.Find([&](const ProductWindow& w) {
        return w.visible && w.className == "QuorvalenGL2DWndClass" && w.top >= view.bottom && w.Width() > 400;
    });
    ASSERT_NE(strip, nullptr) << list.raw;
    const ProductWindow scans = *strip;
    int left = scans.right, right = -1, top = scans.bottom, bottom = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<unsigned long> pixels = Pixels(scans.left, scans.top, scans.Width(), scans.Height());
            for (size_t i = 0; i < pixels.size(); ++i) {
                if (!IsMarkRed(pixels[i]))
                    continue;
                const int x = scans.left + int(i % size_t(scans.Width())), y = scans.top + int(i / size_t(scans.Width()));
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            return right >= 0;
        },
        1min))
        << "no close mark on the scans' strip";
    Click((left + right) / 2, (top + bottom) / 2);
    const auto question = [](const WindowList& l) { return l.WithText("Close the current scan?"); };
    list = WaitForWindows([&](const WindowList& l) { return question(l) != nullptr; }, 1min);
    ASSERT_NE(question(list), nullptr) << "the close mark asks nothing\n" << list.raw;
    const ProductWindow* yes = list.WithText("Yes");
    ASSERT_NE(yes, nullptr) << list.raw;
    Click(yes->CentreX(), yes->CentreY());
    ASSERT_EQ(question(WaitForWindows([&](const WindowList& l) { return question(l) == nullptr; }, 1min)), nullptr);

    // The torus's ring crosses the axial plane in two red circles.
    const auto cutDrawn = [&] {
        const std::vector<unsigned long> pixels = axialPixels();
        return std::count_if(pixels.begin(), pixels.end(), IsMarkRed) > 100;
    };
    EXPECT_TRUE(WaitUntil(cutDrawn, 1min)) << "the axial view does not show the torus's cut\n" << Windows().raw;
    EXPECT_TRUE(WaitUntil([&] { return ShowsSpecimen(view); }, 1min)) << "the 3-D view does not show the torus";
    EXPECT_EQ(CloseProduct(), 0) << ReadFile(m_err) << Windows().raw;
}

}  // namespace ProductUseTest

namespace ProductUseTest {

// With the curve tool, three Shift-clicks with Shift released between them: each makes a curve of one point, which
// goes again, leaving no undo step and taking no number. The curve entered next with Shift held through its clicks
// is curve 1 in the export, and one press of Undo takes it back, after which there is nothing left to undo.
TEST_F(ProductUse, CurveClicksThatMakeNothingLeaveNoUndoStepAndTakeNoNumber)
{
    ProductWindow view;
    WindowList list;
    ASSERT_NO_FATAL_FAILURE(StartWithTheSample("curve-clicks", view, list));
    const ProductWindow* curveTool = ToolbarButton(list, "5");
    ASSERT_TRUE(Enabled(curveTool)) << list.raw;
    Click(curveTool->CentreX(), curveTool->CentreY());
    const auto curveChecked = [](const WindowList& l) { return Checked(ToolbarButton(l, "5")); };
    ASSERT_TRUE(curveChecked(WaitForWindows(curveChecked, 1min))) << "the curve tool is not taken at its click";
    // Undo, after Save on the toolbar.
    const auto canUndo = [](const WindowList& l) { return Enabled(ToolbarButton(l, "1")); };
    ASSERT_FALSE(canUndo(list)) << "a specimen just opened has nothing to undo\n" << list.raw;

    const int step = view.Width() / 11;
    const int places[3][2] = {{step / 2, -step}, {-step / 2, step}, {step / 2, step}};
    // The view takes the keys from a click on it: a still click on the background, which turns nothing.
    const int x = view.left + view.Width() / 8, y = view.top + view.Height() * 3 / 4;
    CameraNow(view, x, y);
    for (const auto& place : places) {
        const std::vector<unsigned long> before = ViewPixels(view);
        MovePointer(view.CentreX() + place[0], view.CentreY() + place[1]);
        HoldKey(XK_Shift_L, true);
        Click(view.CentreX() + place[0], view.CentreY() + place[1]);
        // The click's point shows, and goes with the release of Shift.
        const bool shown = WaitUntil([&] { return ViewPixels(view) != before; }, 1min);
        HoldKey(XK_Shift_L, false);
        ASSERT_TRUE(shown) << "nothing drawn at " << place[0] << ", " << place[1];
        ASSERT_NO_FATAL_FAILURE(SettleView(view));
    }
    ASSERT_NO_FATAL_FAILURE(EnterCurve(view, places));
    ASSERT_NO_FATAL_FAILURE(SettleView(view));
    const std::vector<unsigned long> drawn = ViewPixels(view);

    // One press of Undo takes the curve back; then nothing is left to undo. Redo brings it back.
    const auto press = [&](const std::string& button, const std::function<bool(const WindowList&)>& can) {
        const WindowList ready = WaitForWindows([&](const WindowList& l) { return Ready(l) && can(l); }, 1min);
        const ProductWindow* found = ToolbarButton(ready, button);
        ASSERT_TRUE(Enabled(found)) << ready.raw;
        Click(found->CentreX(), found->CentreY());
    };
    const auto canRedo = [](const WindowList& l) { return Enabled(ToolbarButton(l, "2")); };
    ASSERT_NO_FATAL_FAILURE(press("1", canUndo));
    ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != drawn; }, 1min)) << "the first Undo leaves the curve";
    EXPECT_FALSE(canUndo(WaitForWindows([&](const WindowList& l) { return Ready(l) && !canUndo(l); }, 1min)))
        << "a click that made nothing left a step to undo";
    ASSERT_NO_FATAL_FAILURE(SettleView(view));
    const std::vector<unsigned long> undone = ViewPixels(view);
    // The redone curve is drawn again (its semi-landmarks may settle a pixel apart from the first drawing on a busy
    // machine), and the export below finds its points.
    ASSERT_NO_FATAL_FAILURE(press("2", canRedo));
    ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != undone; }, 1min)) << "Redo brings the curve back";
    ASSERT_TRUE(canUndo(WaitForWindows(canUndo, 1min))) << "the redone curve is no step to undo";

    // The curve made properly is curve 1 in the export.
    const std::vector<LandmarkRow> rows = LandmarkRows(ExportLandmarks(m_files.File("curve.csv")));
    ASSERT_FALSE(rows.empty());
    for (const LandmarkRow& row : rows)
        EXPECT_EQ(row.name.rfind("C.1.", 0), 0u) << "the curve made properly is not curve 1: " << row.name;
}

}  // namespace ProductUseTest

namespace ProductUseTest {

// The tallest block of consecutive rows in which at least minimum pixels of the view changed between the two
// pictures: a label's box, where the lines beside it change a few pixels of a row.
int TallestChangedBlock(const std::vector<unsigned long>& before, const std::vector<unsigned long>& after, int width,
                        int minimum)
{
    int tallest = 0, run = 0;
    for (size_t row = 0; width > 0 && (row + 1) * size_t(width) <= std::min(before.size(), after.size()); ++row) {
        int changed = 0;
        for (size_t x = 0; x < size_t(width); ++x)
            changed += before[row * size_t(width) + x] != after[row * size_t(width) + x] ? 1 : 0;
        run = changed >= minimum ? run + 1 : 0;
        tallest = std::max(tallest, run);
    }
    return tallest;
}

// The thinner of the tallest block of such rows and the widest block of such columns: the thickness of a label's
// box whichever way its text runs on screen, where a line drawn across the box is thin one way and a label seen
// edge-on the other.
int ThinnerChangedBlock(const std::vector<unsigned long>& before, const std::vector<unsigned long>& after, int width,
                        int minimum)
{
    if (width <= 0)
        return 0;
    const size_t columns = size_t(width), rows = std::min(before.size(), after.size()) / columns;
    const auto transposed = [&](const std::vector<unsigned long>& pixels) {
        std::vector<unsigned long> turned(rows * columns);
        for (size_t row = 0; row < rows; ++row)
            for (size_t x = 0; x < columns; ++x)
                turned[x * rows + row] = pixels[row * columns + x];
        return turned;
    };
    return std::min(TallestChangedBlock(before, after, width, minimum),
                    TallestChangedBlock(transposed(before), transposed(after), int(rows), minimum));
}

// A length between two landmarks picked with Ctrl+clicks: its label in the 3-D view reads at its point size in
// window pixels, as the view's other labels do, not a few pixels high over its dimension line.
TEST_F(ProductUse, ALengthsLabelReadsAtTheSizeOfTheViewsOtherLabels)
{
    ProductWindow view;
    WindowList list;
    ASSERT_NO_FATAL_FAILURE(StartWithTheSample("length-label", view, list));
    const int step = view.Width() / 11;
    ASSERT_NO_FATAL_FAILURE(PlaceAndPick(view, {{-step, -step}, {step, step}}));
    // Add Length, after the four landmark tools and a separator. The label stands near the middle between the
    // landmarks, clear of their markers, whose colours change as the picks are emptied.
    list = WaitForWindows(Ready, 1min);
    const ProductWindow* lengthTool = ToolbarButton(list, "9");
    ASSERT_TRUE(Enabled(lengthTool)) << list.raw;
    const int half = step * 2 / 3;
    const auto middle = [&] { return Pixels(view.CentreX() - half, view.CentreY() - half, 2 * half, 2 * half); };
    const std::vector<unsigned long> before = middle();
    Click(lengthTool->CentreX(), lengthTool->CentreY());
    // The pointer leaves the toolbar, whose tip comes and goes.
    MovePointer(view.right - 5, view.top + 5);
    ASSERT_TRUE(WaitUntil([&] { return middle() != before; }, 1min)) << "no length drawn between the landmarks";
    ASSERT_NO_FATAL_FAILURE(SettleView(view));
    const int drawn = TallestChangedBlock(before, middle(), 2 * half, 20);
    // Its box at 12 points is some 20 pixels high; a label drawn at the scene's text scale took 10, its text 5.
    EXPECT_GE(drawn, 15) << "the length's label is " << drawn << " pixels high";
    EXPECT_LE(drawn, 30) << "the length's label is " << drawn << " pixels high";
}

}  // namespace ProductUseTest

namespace ProductUseTest {

// A cup of radius 30 mm with walls and floor 3 mm thick and 40 mm high, turned from its profile by python3-vtk9 and
// laid on its side, its mouth to +x: the viewer of a specimen just opened looks at its round outer wall.
constexpr const char* kCupWriter = R"(
import sys
from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData
from vtkmodules.vtkCommonTransforms import vtkTransform
from vtkmodules.vtkFiltersCore import vtkCleanPolyData, vtkPolyDataNormals, vtkTriangleFilter
from vtkmodules.vtkFiltersGeneral import vtkTransformPolyDataFilter
from vtkmodules.vtkFiltersModeling import vtkLinearSubdivisionFilter, vtkRotationalExtrusionFilter
from vtkmodules.vtkIOGeometry import vtkSTLWriter
profile = [(0, 3), (27, 3), (27, 40), (30, 40), (30, 0), (0, 0)]
points = vtkPoints()
line = vtkCellArray()
line.InsertNextCell(len(profile))
for i, (r, z) in enumerate(profile):
    points.InsertNextPoint(r, 0, z)
    line.InsertCellPoint(i)
shape = vtkPolyData()
shape.SetPoints(points)
shape.SetLines(line)
turned = vtkRotationalExtrusionFilter()
turned.SetInputData(shape)
turned.SetResolution(120)
turned.SetAngle(360)
triangles = vtkTriangleFilter()
triangles.SetInputConnection(turned.GetOutputPort())
clean = vtkCleanPolyData()
clean.SetInputConnection(triangles.GetOutputPort())
# The cleaning folds the triangles at the axis into lines.
only = vtkTriangleFilter()
only.PassLinesOff()
only.PassVertsOff()
only.SetInputConnection(clean.GetOutputPort())
finer = vtkLinearSubdivisionFilter()
finer.SetNumberOfSubdivisions(2)
finer.SetInputConnection(only.GetOutputPort())
normals = vtkPolyDataNormals()
normals.SetInputConnection(finer.GetOutputPort())
normals.ConsistencyOn()
normals.AutoOrientNormalsOn()
normals.SplittingOff()
turn = vtkTransform()
turn.RotateY(90)
placed = vtkTransformPolyDataFilter()
placed.SetTransform(turn)
placed.SetInputConnection(normals.GetOutputPort())
writer = vtkSTLWriter()
writer.SetFileTypeToBinary()
writer.SetInputConnection(placed.GetOutputPort())
writer.SetFileName(sys.argv[1])
writer.Write()
)";

// The angle at a landmark between two others, added as a user adds it, on the round wall of a cup laid on its side
// and on the sample's shell: the lines between the landmarks run through the specimen, and the surface used to
// hide the arc and the value. The value reads in the 3-D view, its label as high as the view's other labels.
TEST_F(ProductUse, AnAnglesValueReadsInTheThreeDViewOnARoundWallAndOnTheSample)
{
    if (std::system("/usr/bin/python3 -c 'import vtkmodules.vtkFiltersModeling' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-vtk9 is not installed";
    m_files.Write("cup.py", kCupWriter);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + m_files.File("cup.py") + "' '" + m_files.File("scans/Cup.stl") +
                           "'").c_str()),
              0);
    StartProduct("angle-label");
    ASSERT_NO_FATAL_FAILURE(SignIn());
    const auto mainView = [](const WindowList& l) {
        return l.Find([](const ProductWindow& w) { return w.className == "QuorvalenGL3DWndClass" && w.Width() > 400; });
    };
    // Three landmarks placed with Shift-clicks at the given places (in steps of a view's eleventh from its middle),
    // picked red, white and blue with Ctrl+clicks, then Add Angle: the angle at the white one. The label's
    // thickness is measured in the given box, clear of the three markers, whose colours change as the picks are
    // emptied.
    struct Box {
        double left, top, width, height;
    };
    const auto addAngleAndMeasureItsLabel = [&](const ProductWindow& view,
                                                const std::vector<std::pair<double, double>>& places,
                                                const Box& inSteps) {
        const int step = view.Width() / 11;
        std::vector<std::pair<int, int>> clicks;
        for (const auto& [x, y] : places)
            clicks.emplace_back(int(x * step), int(y * step));
        ASSERT_NO_FATAL_FAILURE(PlaceAndPick(view, clicks));
        // Add Angle, after Add Length.
        const WindowList tools = WaitForWindows(Ready, 1min);
        const ProductWindow* angleTool = ToolbarButton(tools, "10");
        ASSERT_TRUE(Enabled(angleTool)) << tools.raw;
        const int left = view.CentreX() + int(inSteps.left * step), top = view.CentreY() + int(inSteps.top * step);
        const int width = int(inSteps.width * step), height = int(inSteps.height * step);
        const auto box = [&] { return Pixels(left, top, width, height); };
        const std::vector<unsigned long> before = box();
        Click(angleTool->CentreX(), angleTool->CentreY());
        MovePointer(view.right - 5, view.top + 5);
        ASSERT_TRUE(WaitUntil([&] { return box() != before; }, 1min)) << "nothing of the angle drawn in its box";
        ASSERT_NO_FATAL_FAILURE(SettleView(view));
        const int drawn = ThinnerChangedBlock(before, box(), width, 10);
        // Its box at 12 points is some 20 pixels high, as a length's is.
        EXPECT_GE(drawn, 15) << "the angle's label is " << drawn << " pixels thick";
        EXPECT_LE(drawn, 30) << "the angle's label is " << drawn << " pixels thick";
    };
    // The angle in the view's middle between lines up and down on its left. The lines run back into the specimen,
    // so the arc's middle is seen a step or so left of the vertex, and the label beyond it: a band through the
    // vertex's row on its left.
    const std::vector<std::pair<double, double>> openingLeft = {{-1, -1}, {0, 0}, {-1, 1}};
    const Box leftOfTheVertex = {-3, -0.5, 2.5, 1};
    ASSERT_NO_FATAL_FAILURE(ChooseRowBelow("Search (name, ID, birthdate, etc.):", "Cup"));
    ASSERT_NO_FATAL_FAILURE(ClickOpenSpecimen());
    WindowList list = WaitForWindows([&](const WindowList& l) { return mainView(l) != nullptr; }, 2min);
    ASSERT_NE(mainView(list), nullptr) << list.raw;
    const ProductWindow cupView = *mainView(list);
    ASSERT_TRUE(WaitUntil([&] { return ShowsSpecimen(cupView); }, 2min)) << "the 3-D view does not show the cup";
    ASSERT_TRUE(Ready(WaitForWindows(Ready, 1min)));
    {
        SCOPED_TRACE("the cup's round wall");
        ASSERT_NO_FATAL_FAILURE(addAngleAndMeasureItsLabel(cupView, openingLeft, leftOfTheVertex));
    }

    // A mesh has no Volume tab to take clicks.
    ASSERT_TRUE(ClickTab(0, kTabsOfAnOpenSpecimen - 1));
    ProductWindow sampleView;
    ASSERT_NO_FATAL_FAILURE(OpenFirstSpecimen(sampleView, "Sample"));
    ASSERT_TRUE(Ready(WaitForWindows(Ready, 1min)));
    {
        SCOPED_TRACE("the sample's shell");
        ASSERT_NO_FATAL_FAILURE(addAngleAndMeasureItsLabel(sampleView, openingLeft, leftOfTheVertex));
    }
    {
        // At a vertex low on the shell between lines up to its left and right, the middle of the arc lies up the
        // view and back into the shell: the label runs up the view from it. Laid along that direction in space it
        // would be seen edge-on.
        SCOPED_TRACE("the sample's shell, the angle opening upwards");
        ASSERT_NO_FATAL_FAILURE(
            addAngleAndMeasureItsLabel(sampleView, {{-1, -1.5}, {0, 0.5}, {1, -1.5}}, {-0.5, -2.5, 1, 1.5}));
    }
}

}  // namespace ProductUseTest

namespace ProductUseTest {

// A text as the test control gives a window's: tabs and line ends become blanks. The CSV file has no line end
// after its last row, where the preview has one: the blanks at the end go.
std::string AsWindowText(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// A patch, two points and a length between them, then Undo and Redo with Ctrl+Z and Ctrl+Y on the Export tab: after
// each, the landmark export preview shows what Export Landmarks writes at that moment, the patch's semi-landmarks,
// which the worker puts back after the step, included.
TEST_F(ProductUse, TheLandmarkExportPreviewFollowsUndoAndRedo)
{
    ProductWindow view;
    WindowList list;
    ASSERT_NO_FATAL_FAILURE(StartWithTheSample("export-preview", view, list));
    const int step = view.Width() / 11;
    // The patch tool, after the point and curve tools: one Shift-click lays a patch.
    const ProductWindow* patchTool = ToolbarButton(list, "6");
    ASSERT_TRUE(Enabled(patchTool)) << list.raw;
    Click(patchTool->CentreX(), patchTool->CentreY());
    const auto toolChecked = [](const std::string& tool) {
        return [tool](const WindowList& l) { return Checked(ToolbarButton(l, tool)); };
    };
    ASSERT_TRUE(toolChecked("6")(WaitForWindows(toolChecked("6"), 1min))) << "the patch tool is not taken";
    ASSERT_NO_FATAL_FAILURE(SettleView(view));
    std::vector<unsigned long> before = ViewPixels(view);
    Click(view.CentreX(), view.CentreY() - step, true);
    ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) << "no patch";

    list = WaitForWindows(Ready, 1min);
    const ProductWindow* pointTool = ToolbarButton(list, "4");
    ASSERT_TRUE(Enabled(pointTool)) << list.raw;
    Click(pointTool->CentreX(), pointTool->CentreY());
    ASSERT_TRUE(toolChecked("4")(WaitForWindows(toolChecked("4"), 1min))) << "the point tool is not taken";
    ASSERT_NO_FATAL_FAILURE(PlaceAndPick(view, {{-step, step}, {step, step}}));
    list = WaitForWindows(Ready, 1min);
    const ProductWindow* lengthTool = ToolbarButton(list, "9");
    ASSERT_TRUE(Enabled(lengthTool)) << list.raw;
    before = ViewPixels(view);
    Click(lengthTool->CentreX(), lengthTool->CentreY());
    MovePointer(view.right - 5, view.top + 5);
    ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) << "no length";

    // The preview edit under its label on the Export tab.
    const auto preview = [&] {
        const WindowList now = Windows();
        const ProductWindow* label = now.WithText("Landmark export preview:");
        const ProductWindow* edit = label == nullptr ? nullptr : now.Find([&](const ProductWindow& w) {
            return w.className == "EDIT" && w.left == label->left && w.top >= label->bottom &&
                   w.top - label->bottom < 30;
        });
        return edit == nullptr ? std::string() : edit->text;
    };
    int exports = 0;
    // Enough of a table to name its count.
    constexpr size_t kHeaderShown = 24;
    // What Export Landmarks writes now, and the preview that shows it; answers the rows written.
    const auto expectThePreviewShowsTheExport = [&](const std::string& when) {
        const std::string written = ExportLandmarks(m_files.File("preview-" + std::to_string(++exports) + ".csv"));
        std::string shown;
        EXPECT_TRUE(WaitUntil([&] { return (shown = AsWindowText(preview())) == AsWindowText(written); }, 1min))
            << when << ": the preview begins " << shown.substr(0, kHeaderShown) << ", the file "
            << written.substr(0, kHeaderShown);
        return LandmarkRows(written).size();
    };
    const size_t all = expectThePreviewShowsTheExport("all made");
    ASSERT_GT(all, 20u) << "the patch's semi-landmarks are exported";

    // Each key on the Export tab, where the 3-D view shows the surface to export, until that view shows the step:
    // the length goes or comes back, a point goes or comes back.
    const auto stepHistory = [&](KeySym key) {
        const WindowList now = Windows();
        const ProductWindow* shown =
            now.Find([](const ProductWindow& w) { return w.className == "QuorvalenGL3DWndClass"; });
        ASSERT_NE(shown, nullptr) << now.raw;
        const ProductWindow exportView = *shown;
        ASSERT_NO_FATAL_FAILURE(SettleView(exportView));
        const std::vector<unsigned long> drawn = ViewPixels(exportView);
        HoldKey(XK_Control_L, true);
        PressKey(key);
        HoldKey(XK_Control_L, false);
        ASSERT_TRUE(WaitUntil([&] { return ViewPixels(exportView) != drawn; }, 1min)) << "the step shows nothing";
    };
    ASSERT_NO_FATAL_FAILURE(stepHistory(XK_z));
    EXPECT_EQ(expectThePreviewShowsTheExport("after Ctrl+Z"), all) << "a length is not exported";
    ASSERT_NO_FATAL_FAILURE(stepHistory(XK_z));
    ASSERT_NO_FATAL_FAILURE(stepHistory(XK_z));
    EXPECT_EQ(expectThePreviewShowsTheExport("after three Ctrl+Z"), all - 2) << "two points are taken back";
    for (int redo = 0; redo < 3; ++redo)
        ASSERT_NO_FATAL_FAILURE(stepHistory(XK_y));
    EXPECT_EQ(expectThePreviewShowsTheExport("after three Ctrl+Y"), all);
}

// The boxes of the Help menu, opened as a person opens them: the menu from the bar (its fourth menu), then the
// item, Check for Updates the first and About the last.
class HelpBoxes : public ProductUse {
protected:
    static constexpr const char* kCheckForUpdate = "Check for Update";
    static std::string AboutTitle() { return std::string("About ") + PRODUCT_TITLE; }

    // Answers the box's window once it shows, ready for its keys: About with its Close button, Check for Update
    // once it says that this is the most current version (the page whose one button is Close).
    const ProductWindow* OpenHelpBox(bool about, WindowList& list)
    {
        const auto menuOpen = [](const WindowList& l) {
            return l.Find([](const ProductWindow& w) { return w.className == "PlatformPopupMenu"; });
        };
        const ProductWindow* toolbar =
            Windows().Find([](const ProductWindow& w) { return w.className == "ToolbarWindow32"; });
        if (toolbar == nullptr) {
            ADD_FAILURE() << "no toolbar";
            return nullptr;
        }
        Click(toolbar->left + 118, toolbar->top - 10);
        list = WaitForWindows([&](const WindowList& l) { return menuOpen(l) != nullptr; }, 1min);
        const ProductWindow* menu = menuOpen(list);
        if (menu == nullptr) {
            ADD_FAILURE() << "no Help menu\n" << list.raw;
            return nullptr;
        }
        Click(menu->left + 30, about ? menu->bottom - 12 : menu->top + 10);
        const std::string title = about ? AboutTitle() : kCheckForUpdate;
        // The keys go to the product's focus, which the box takes as it shows.
        const auto ready = [&](const WindowList& l) {
            const bool page = about ? l.WithText("Close") != nullptr
                                    : l.WithText("You Have the Most Current Version") != nullptr;
            const ProductWindow* box = l.WithText(title);
            const ProductWindow* focus = l.Find([&](const ProductWindow& w) { return w.handle == l.focus; });
            return page && box != nullptr && focus != nullptr && focus->left >= box->left &&
                   focus->right <= box->right && focus->top >= box->top && focus->bottom <= box->bottom;
        };
        list = WaitForWindows(ready, 1min);
        if (!ready(list)) {
            ADD_FAILURE() << "no " << title << " box with the keyboard\n" << list.raw;
            return nullptr;
        }
        return list.WithText(title);
    }
};

// Return and Escape on the X server's keyboard close the About box and the Check for Update box, as they close a
// notice; and a close of the main window, as a window manager sends it, ends the program while the About box is
// up, after the question about the unsaved landmark.
TEST_F(HelpBoxes, EnterAndEscapeCloseTheHelpBoxesAndAWindowCloseEndsTheProgramWithTheAboutBoxUp)
{
    ProductWindow view;
    WindowList list;
    ASSERT_NO_FATAL_FAILURE(StartWithTheSample("help", view, list));
    for (const bool about : {true, false})
        for (const KeySym key : {XK_Return, XK_Escape}) {
            const std::string title = about ? AboutTitle() : kCheckForUpdate;
            SCOPED_TRACE(title + (key == XK_Return ? " with Return" : " with Escape"));
            ASSERT_NE(OpenHelpBox(about, list), nullptr);
            PressKey(key);
            list = WaitForWindows([&](const WindowList& l) { return l.WithText(title) == nullptr; }, 1min);
            EXPECT_EQ(list.WithText(title), nullptr) << "the key leaves the box\n" << list.raw;
            ASSERT_TRUE(WaitUntil([&] { return FindByName(title) == 0; }, 1min)) << "the box stays on the screen";
        }

    const std::vector<unsigned long> before = ViewPixels(view);
    Click(view.CentreX(), view.CentreY() - view.Width() / 11, true);
    ASSERT_TRUE(WaitUntil([&] { return ViewPixels(view) != before; }, 1min)) << "no landmark placed";
    ASSERT_TRUE(CanSave(WaitForWindows(CanSave, 1min)));
    ASSERT_NE(OpenHelpBox(true, list), nullptr);
    EXPECT_EQ(CloseAnsweringNo(1min), 0) << "the program still runs with the About box alone on the screen\n"
                                          << ReadFile(m_err) << Windows().raw;
}

}  // namespace ProductUseTest
