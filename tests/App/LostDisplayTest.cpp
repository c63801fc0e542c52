// A display that goes away while a message box is shown, and a worker waits for the main thread meanwhile: the
// program ends at once, tears down nothing the worker still waits on, and writes nothing.
#include "App/IWindow.h"
#include "ChildProgram.h"
#include "TempFolder.h"
#include "Tools/ThreadIdentity.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

constexpr const char* kLostDisplayCaption = "Lost display box";

std::string ReadLostDisplayFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

// The child: on the display it is given, a worker asks for a box on the main thread, which shows it; the parent
// then kills the X server. Only runs when started by the test below.
TEST(LostDisplayChild, ShowsABoxForAWorker)
{
    if (!std::getenv("LUMIVANE_LOST_DISPLAY_CHILD"))
        GTEST_SKIP() << "started only by LostDisplay.TheProgramEndsAtOnceAndWritesNothing";
    Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    std::thread worker([] {
        Tessarin::App::IWindow::MessageBoxOnMainThread(nullptr, "The display will go.", kLostDisplayCaption, MB_OK);
    });
    worker.detach();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
}

// A private X server, killed while the child shows its box: the child ends within 10 s, and the project file
// beside it is as it was.
TEST(LostDisplay, TheProgramEndsAtOnceAndWritesNothing)
{
    LumivaneTest::TempFolder folder;
    const std::string project = folder.File("specimen.qlmr");
    { std::ofstream(project, std::ios::binary) << "kept as it was\r\n"; }
    const std::string displayFile = folder.File("display");
    LumivaneTest::ChildProgram server;
    ASSERT_TRUE(server.Start("/bin/sh",
                             {"-c", "exec Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> '" + displayFile +
                                        "' 2> /dev/null"},
                             folder.Text(), folder.File("xvfb.out")));
    std::string number;
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] {
        const std::string text = ReadLostDisplayFile(displayFile);
        if (text.empty() || text.back() != '\n')
            return false;
        number = text.substr(0, text.size() - 1);
        return true;
    })) << "no X server";

    const std::string display = ":" + number;
    const char* before = std::getenv("DISPLAY");
    const std::string previous = before != nullptr ? before : "";
    setenv("DISPLAY", display.c_str(), 1);
    setenv("LUMIVANE_LOST_DISPLAY_CHILD", "1", 1);
    LumivaneTest::ChildProgram child;
    const bool started = child.Start("/proc/self/exe", {"--gtest_filter=LostDisplayChild.*"}, folder.Text(),
                                     folder.File("child.out"));
    unsetenv("LUMIVANE_LOST_DISPLAY_CHILD");
    if (before != nullptr)
        setenv("DISPLAY", previous.c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_TRUE(started);
    // The box is on the server once its window is found there by its title.
    const std::string search =
        "xwininfo -display " + display + " -name '" + kLostDisplayCaption + "' > /dev/null 2>&1";
    EXPECT_TRUE(LumivaneTest::WaitUntil([&] { return std::system(search.c_str()) == 0; })) << "no box shown";

    kill(server.Pid(), SIGKILL);
    server.WaitForExit(std::chrono::seconds(10));
    EXPECT_NE(child.WaitForExit(std::chrono::seconds(10)), -1000) << "the program still runs 10 s after its display went";
    EXPECT_EQ(ReadLostDisplayFile(project), "kept as it was\r\n");
}
