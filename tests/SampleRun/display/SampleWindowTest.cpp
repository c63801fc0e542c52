#include "../SampleTools.h"

#include "../../Platform/display/X11Support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

extern char** environ;

using namespace SampleRunTest;

namespace {

// The program runs as a process of its own; the test is the person (and the window manager) at the X server.
using SampleWindow = PlatformDisplayTest::XServerFixture;

TEST_F(SampleWindow, ShowsTheSurfaceFrameUntilTheWindowIsClosed)
{
    LumivaneTest::TempFolder folder;
    const std::string series = SampleFolder("ct");
    const std::string log = folder.File("run.out");
    const std::string out = folder.File("out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* arguments[] = {"showspecimen", series.c_str(), out.c_str(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, SHOWSPECIMEN_PROGRAM, &actions, nullptr,
                                    const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);

    const Window window = WaitForWindow("Lumivane specimen: " + series);
    const bool shown = window != 0;
    int status = -1;
    bool ended = false;
    if (shown) {
        const RECT geometry = Geometry(window);
        EXPECT_GE(geometry.right - geometry.left, 1100);
        EXPECT_GE(geometry.bottom - geometry.top, 768);
        EXPECT_TRUE(std::filesystem::exists(out + "/specimen-surface.png")) << "the picture is written first";
        EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the program waits while its window is open";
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
