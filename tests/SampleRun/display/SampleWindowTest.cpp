#include "WaitUntil.h"
#include "../SampleTools.h"

#include "../../Platform/display/X11Support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace SampleRunTest;

namespace {

// The program runs as a process of its own; the test is the person (and the window manager) at the X server.
class SampleWindow : public PlatformDisplayTest::XServerFixture {
protected:
    // The window's pixels as the X server shows them, empty when they cannot be read.
    std::vector<unsigned long> Pixels(Window window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_x, window, &attributes);
        XImage* image = XGetImage(m_x, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        std::vector<unsigned long> pixels;
        if (image == nullptr)
            return pixels;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }

    // The window's pixels once a picture is painted (many colours) and they hold still for a moment, and differ
    // from other when it is given; empty when that does not come about.
    std::vector<unsigned long> Painted(Window window, const std::vector<unsigned long>* other = nullptr)
    {
        std::vector<unsigned long> last;
        std::vector<unsigned long> now;
        const bool painted = PlatformDisplayTest::PumpUntil([&] {
            last = std::move(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            now = Pixels(window);
            std::vector<unsigned long> sample(now);
            std::sort(sample.begin(), sample.end());
            const bool colourful = std::unique(sample.begin(), sample.end()) - sample.begin() > 16;
            return colourful && now == last && (other == nullptr || now != *other);
        });
        return painted ? now : std::vector<unsigned long>();
    }

    void ClickCentre(Window window)
    {
        const RECT geometry = Geometry(window);
        XTestFakeMotionEvent(m_x, -1, (geometry.left + geometry.right) / 2, (geometry.top + geometry.bottom) / 2,
                             CurrentTime);
        XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
        XFlush(m_x);
    }
};

TEST_F(SampleWindow, ShowsThePicturesInTurnOnClicksUntilTheWindowIsClosed)
{
    LumivaneTest::TempFolder folder;
    const std::string series = SampleFolder("ct");
    const std::string log = folder.File("run.out");
    const std::string out = folder.File("out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* arguments[] = {"showscan", series.c_str(), out.c_str(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, SHOWSCAN_PROGRAM, &actions, nullptr,
                                    const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);

    // The program loads the series and draws both pictures before its window shows, which on a busy machine takes
    // minutes: the wait ends when the window shows or the program ends, within the suite's own time limit.
    const std::string title = "Lumivane scan: " + series;
    Window window = 0;
    int status = -1;
    bool ended = false;
    LumivaneTest::WaitUntil(
        [&] {
            if (const Window found = FindByName(title); found != 0 && IsMapped(found))
                window = found;
            else
                ended = waitpid(child, &status, WNOHANG) == child;
            return window != 0 || ended;
        },
        std::chrono::minutes(8));
    const bool shown = window != 0;
    if (shown) {
        const RECT geometry = Geometry(window);
        EXPECT_GE(geometry.right - geometry.left, 1100);
        EXPECT_GE(geometry.bottom - geometry.top, 768);
        EXPECT_TRUE(std::filesystem::exists(out + "/scan-surface.png")) << "the picture is written first";
        EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the program waits while its window is open";
        // A click shows the other picture, a second one the first again.
        const std::vector<unsigned long> first = Painted(window);
        ASSERT_FALSE(first.empty());
        ClickCentre(window);
        const std::vector<unsigned long> second = Painted(window, &first);
        EXPECT_FALSE(second.empty()) << "the surface frame replaces the volume frame";
        ClickCentre(window);
        EXPECT_TRUE(PlatformDisplayTest::PumpUntil([&] { return Pixels(window) == first; }))
            << "the volume frame comes back";
        SendWindowManagerClose(window);
        ended = PlatformDisplayTest::PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(shown) << folder.Read("run.out");
    ASSERT_TRUE(ended) << "closing the window ends the program";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(folder.Read("run.out").find("close it to end"), std::string::npos);
}

}  // namespace
