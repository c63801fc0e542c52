/*
 * Checks that a program with no display to open falls back to headless and says why exactly once.
 * The second test starts this same binary anew for each environment, narrowed by a filter to the
 * first test, and counts phrases in what that process wrote. A marker variable in the environment
 * links the two: without it the first test skips itself.
 */
#include "MessageRecorder.h"
#include "Platform/Display.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs this test program again, alone in the child test below, with the environment changed as given; answers
// what it wrote.
std::string RunChild(const std::vector<std::string>& changes)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        // An inherited entry left in would stand before the one a case appends, and getenv would
        // find the inherited one.
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("LUMIVANE_HEADLESS=", 0) != 0)
            environment.push_back(text);
    }
    environment.insert(environment.end(), changes.begin(), changes.end());
    environment.push_back("LUMIVANE_DISPLAY_CHOICE_CHILD=1");
    std::vector<char*> envp;
    // The pointers are taken only when the list is complete, since a later push_back could move
    // the strings.
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=DisplayChoiceChild.*";
    char* argv[] = {program.data(), filter.data(), nullptr};

    int pipes[2];
    if (pipe(pipes) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], STDOUT_FILENO);
    // Both streams share one pipe, so a phrase is found whichever of them it was written to.
    posix_spawn_file_actions_adddup2(&actions, pipes[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // This end must close before the loop: read reports the end only once no writer is left. After
    // a failed spawn the loop then ends at once with empty output.
    close(pipes[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(pipes[0], buffer, sizeof(buffer))) > 0;)
        output.append(buffer, static_cast<size_t>(got));
    close(pipes[0]);
    // Waiting comes after draining, as a child blocked on a full pipe would never exit.
    if (spawned == 0)
        waitpid(child, nullptr, 0);
    return output;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

// The child: makes several top-level windows, as a program does; only runs when started by the test below.
TEST(DisplayChoiceChild, MakesWindowsHeadless)
{
    if (!std::getenv("LUMIVANE_DISPLAY_CHOICE_CHILD"))
        GTEST_SKIP() << "started only by DisplayChoice.SaysOnceWhyThereIsNoDisplay";
    // Several windows give the notice several chances to be repeated.
    for (int i = 0; i < 3; ++i) {
        HWND window = CreateWindowExA(0, PlatformTest::RecordingClass(), "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                                      nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        DestroyWindow(window);
    }
    EXPECT_EQ(Platform::CurrentDisplay(), Platform::DisplayKind::Headless);
}

TEST(DisplayChoice, SaysOnceWhyThereIsNoDisplay)
{
    struct Case {
        std::vector<std::string> environment;
        const char* reason;
    };
    const Case cases[] = {
        {{}, "$DISPLAY is not set"},
        {{"DISPLAY=:9999"}, "cannot open \":9999\""},
        {{"DISPLAY=:9999", "LUMIVANE_HEADLESS=1"}, "LUMIVANE_HEADLESS=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::string output = RunChild(c.environment);
        EXPECT_EQ(CountOf(output, "Lumivane: no display"), 1u) << output;
        EXPECT_EQ(CountOf(output, c.reason), 1u) << output;
        // A skipped child would report 0 passed tests, so this also proves that the marker
        // arrived.
        EXPECT_EQ(CountOf(output, "[  PASSED  ] 1 test"), 1u) << output;
    }
}
