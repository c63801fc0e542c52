/*
 * Checks the vadrun launcher in two ways: inside this process through vadrunConsoleApp::Run(),
 * where message boxes, QA mode and the opener can be watched, and as a child process, where exit
 * status, standard output and standard error can. The programs it starts are often small shell
 * scripts from WriteRecorder(), which leave their working folder and arguments in record files for
 * the tests to compare. Run() answers the program's own status, 1 without a program, 2 when
 * nothing could be started and -1 when nested. The fixture restores the process-wide state that
 * tests change.
 */
#include "vadrunConsoleApp.h"

#include "App/IApp.h"
#include "Platform/Testing.h"
#include "TempFolder.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/Process.h"
#include "UI/CommonDialogs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using LumivaneTest::TempFolder;

constexpr const char* kCaption = "Quorvalen Tessarin Application";

// A program of the test's own: it writes its working folder to <record>.cwd and each argument, one a line in
// angle brackets, to <record>.args, then runs the tail.
void WriteRecorder(const std::string& path, const std::string& record, const std::string& tail = "exit 0")
{
    fs::create_directories(fs::path(path).parent_path());
    const std::string script = "#!/bin/sh\npwd -P > '" + record + ".cwd'\n: > '" + record +
                               ".args'\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\" >> '" + record +
                               ".args'; done\n" + tail + "\n";
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is made executable and run.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << script;
    fs::permissions(path, fs::perms::owner_all);
}

std::string ReadText(const std::string& path)
{
    // A file that does not exist reads as an empty string, so a program that never ran fails the
    // comparison with its expected record.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Resolves links and adds a line end to match what pwd -P writes. The folder has to exist, or
// fs::canonical() throws.
std::string Canonical(const fs::path& path)
{
    return fs::canonical(path).string() + "\n";
}

// The arguments start with the program's name here, unlike those of RunProgram(), which puts
// vadrun in front itself.
int RunInProcess(const std::vector<std::string>& arguments)
{
    vadrunConsoleApp launcher;
    return launcher.Run(arguments);
}

struct LauncherRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The built launcher as a child, started in the working folder with exactly these arguments after its own name;
// its standard output and error go to files of the folder.
LauncherRun RunProgram(const TempFolder& folder, const fs::path& workingFolder, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"vadrun"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // Taken once argv is complete: a string added later could move the others and leave these
    // pointers dangling. posix_spawn() needs the null at the end of the list.
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const std::string out = folder.File("launcher.out");
    const std::string err = folder.File("launcher.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child in this order, so the folder change leaves this process where
    // it is and comes before the two output files are opened.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    LauncherRun run;
    const int started = posix_spawn(&pid, VADRUN_PROGRAM, &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return run;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal answers as a shell would: signal 15 gives 128 + 15 = 143.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
}

// Each test starts in a folder of its own ("start" in its temporary folder) and gets the process's working folder,
// QA mode, PATH and desktop opener back afterwards.
class Launcher : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousFolder = fs::current_path();
        m_previousPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        fs::create_directories(Start());
        fs::current_path(Start());
    }
    void TearDown() override
    {
        fs::current_path(m_previousFolder);
        setenv("PATH", m_previousPath.c_str(), 1);
        Tessarin::Tools::SetQATestMode(false);
        // Drops an opener that refers to locals of a test body, which are gone by now.
        Tessarin::Tools::SetShellOpener({});
        Tessarin::App::IApp::SetApplication(nullptr);
    }

    fs::path Start() const { return m_folder.Path() / "start"; }
    std::string Record(const std::string& name) const { return m_folder.File(name); }

    TempFolder m_folder;

private:
    fs::path m_previousFolder;
    std::string m_previousPath;
};

TEST_F(Launcher, WithoutAProgramItAnswersOneAndShowsNothing)
{
    // A box shown by the test itself marks the record; if the launcher showed one, its text would
    // replace this.
    Tessarin::UI::ShowMessageBox("before", nullptr, 1);
    EXPECT_EQ(RunInProcess({"vadrun"}), 1);
    EXPECT_EQ(RunInProcess({}), 1);
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, "before") << "no message box";

    const LauncherRun run = RunProgram(m_folder, Start(), {});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(Launcher, AnswersTheProgramsExitStatus)
{
    WriteRecorder(Record("bin/seven.sh"), Record("seven"), "exit 7");
    WriteRecorder(Record("bin/killed.sh"), Record("killed"), "kill -TERM $$");
    struct Case {
        std::string program;
        int exitCode;
    };
    const Case cases[] = {
        {"/bin/true", 0},
        {"/bin/false", 1},
        {Record("bin/seven.sh"), 7},
        {Record("bin/killed.sh"), 128 + 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunInProcess({"vadrun", c.program}), c.exitCode) << c.program;
        const LauncherRun run = RunProgram(m_folder, Start(), {c.program});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.program;
        EXPECT_EQ(run.out + run.err, "") << c.program;
    }
}

TEST_F(Launcher, APathThatStartsNothingShowsTheMessageAndAnswersTwo)
{
    fs::create_directories(m_folder.Path() / "a folder");
    // Longer than Linux allows for a file name or a path; the message must still carry the name
    // uncut.
    const std::string longName(5000, 'n');
    struct Case {
        std::string program;
        std::string message;
    };
    // The message names the program with backslashes turned into slashes and without the argument
    // passed after it. The folder does exist, but cannot be run.
    const Case cases[] = {
        {"/no/such/prog", "Could not run: /no/such/prog"},
        {"\\no\\such\\prog", "Could not run: /no/such/prog"},
        {"no-such-program-anywhere", "Could not run: no-such-program-anywhere"},
        {m_folder.File("a folder"), "Could not run: " + m_folder.File("a folder")},
        {"", "Could not run: "},
        {"/tmp/" + longName, "Could not run: /tmp/" + longName},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunInProcess({"vadrun", c.program, "argument"}), 2) << c.message;
        const Platform::Testing::MessageBoxRecord box = Platform::Testing::LastMessageBox();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, kCaption);
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(fs::current_path(), Start()) << c.message;
    }

    const LauncherRun run = RunProgram(m_folder, Start(), {"/no/such/prog"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Could not run: /no/such/prog"), std::string::npos)
        << "the headless display reports the box: " << run.err;
}

TEST_F(Launcher, RunsTheProgramInItsFolderAndComesBack)
{
    WriteRecorder(Record("bin/where.sh"), Record("where"));
    EXPECT_EQ(RunInProcess({"vadrun", Record("bin/where.sh")}), 0);
    EXPECT_EQ(ReadText(Record("where.cwd")), Canonical(m_folder.Path() / "bin"));
    EXPECT_EQ(fs::current_path(), Start());

    // A bare name is found on PATH and starts in the launcher's own folder, which stays.
    WriteRecorder(Record("path/lumivane-recorder"), Record("bare"));
    // The first folder on this PATH is not created here, so the search has to go on to the second.
    setenv("PATH", (m_folder.File("empty") + ":" + m_folder.File("path") + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(RunInProcess({"vadrun", "lumivane-recorder", "x"}), 0);
    EXPECT_EQ(ReadText(Record("bare.cwd")), Canonical(Start()));
    EXPECT_EQ(ReadText(Record("bare.args")), "<x>\n");
    EXPECT_EQ(RunInProcess({"vadrun", "true"}), 0);
    EXPECT_EQ(RunInProcess({"vadrun", "false"}), 1);
    EXPECT_EQ(fs::current_path(), Start());

    // A relative path with a folder part names the program from the launcher's folder, which it runs in its own
    // folder: not the file of that name beneath it.
    WriteRecorder((Start() / "sub/rec.sh").string(), Record("outer"));
    // If the launcher changed into sub before looking up sub/rec.sh, it would find this inner
    // script, and inner.cwd would exist.
    WriteRecorder((Start() / "sub/sub/rec.sh").string(), Record("inner"));
    EXPECT_EQ(RunInProcess({"vadrun", "sub/rec.sh"}), 0);
    EXPECT_EQ(ReadText(Record("outer.cwd")), Canonical(Start() / "sub"));
    EXPECT_FALSE(fs::exists(Record("inner.cwd")));
    EXPECT_EQ(fs::current_path(), Start());

    const LauncherRun run = RunProgram(m_folder, Start(), {Record("bin/where.sh")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(Record("where.cwd")), Canonical(m_folder.Path() / "bin"));
}

TEST_F(Launcher, APathWithBlanksQuotesOrBackslashesStartsWhole)
{
    const std::string program = m_folder.File("my tools/rec one.sh");
    WriteRecorder(program, Record("blanks"));
    std::string backslashed = program;
    for (char& c : backslashed)
        c = c == '/' ? '\\' : c;
    for (const std::string& text : {program, "\"" + program + "\"", backslashed}) {
        // Without this the record of the previous round could pass for that of the current one.
        fs::remove(Record("blanks.cwd"));
        EXPECT_EQ(RunInProcess({"vadrun", text}), 0) << text;
        EXPECT_EQ(ReadText(Record("blanks.cwd")), Canonical(m_folder.Path() / "my tools")) << text;
    }
    fs::remove(Record("blanks.cwd"));
    EXPECT_EQ(RunProgram(m_folder, Start(), {backslashed}).exitCode, 0);
    EXPECT_EQ(ReadText(Record("blanks.cwd")), Canonical(m_folder.Path() / "my tools"));
}

TEST_F(Launcher, EachArgumentReachesTheProgramIntact)
{
    WriteRecorder(Record("bin/args.sh"), Record("args"));
    // Blanks, an empty text, quotes, a variable and a command separator could all be altered if a
    // shell or a rejoined command line came in between; /qatest checks that the launcher passes on
    // a switch it reads itself.
    const std::vector<std::string> arguments{"a b", "", "/qatest", "x\"y", "$HOME", "; touch pwned", "'q'"};
    const std::string expected = "<a b>\n<>\n</qatest>\n<x\"y>\n<$HOME>\n<; touch pwned>\n<'q'>\n";
    std::vector<std::string> command{"vadrun", Record("bin/args.sh")};
    command.insert(command.end(), arguments.begin(), arguments.end());

    EXPECT_EQ(RunInProcess(command), 0);
    EXPECT_EQ(ReadText(Record("args.args")), expected);
    EXPECT_TRUE(Tessarin::Tools::IsQATestMode()) << "/qatest also switches the launcher's QA mode on";

    fs::remove(Record("args.args"));
    const LauncherRun run = RunProgram(m_folder, Start(), {command.begin() + 1, command.end()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(Record("args.args")), expected);
    // The script runs in its own folder, so a command carried out from the argument would have
    // left its file in bin.
    EXPECT_FALSE(fs::exists(m_folder.Path() / "bin/pwned"));
    EXPECT_EQ(run.out + run.err, "");
}

TEST_F(Launcher, ADocumentGoesToTheOpenerAsOneArgument)
{
    m_folder.Write("my notes.txt", "text");
    std::vector<std::vector<std::string>> opened;
    bool answer = true;
    // answer is held by reference, so changing it below makes the same opener refuse.
    Tessarin::Tools::SetShellOpener([&](const std::vector<std::string>& arguments, bool wait) {
        opened.push_back(arguments);
        EXPECT_TRUE(wait);
        return answer;
    });
    EXPECT_EQ(RunInProcess({"vadrun", m_folder.File("my notes.txt"), "ignored"}), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", m_folder.File("my notes.txt")}));

    answer = false;
    EXPECT_EQ(RunInProcess({"vadrun", m_folder.File("my notes.txt")}), 2);
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, "Could not run: " + m_folder.File("my notes.txt"));
    EXPECT_EQ(fs::current_path(), Start());
}

TEST_F(Launcher, ANestedRunAnswersMinusOne)
{
    class NestingLauncher : public vadrunConsoleApp {
    public:
        int OnRun() override
        {
            vadrunConsoleApp inner;
            // Run while the outer Run() is still active: the answer is -1, not the 1 that
            // /bin/false would give, and the outer run still ends with 0.
            nested = inner.Run({"vadrun", "/bin/false"});
            return vadrunConsoleApp::OnRun();
        }
        int nested = 0;
    };
    NestingLauncher launcher;
    EXPECT_EQ(launcher.Run({"vadrun", "/bin/true"}), 0);
    EXPECT_EQ(launcher.nested, -1);
}

TEST_F(Launcher, FoldersThatVanishWhileTheProgramRunsArePassedOver)
{
    // The script deletes both the folder the launcher came from and the one it runs in, so there
    // is no folder to return to; the status 3 still comes through, with no output.
    const std::string remove = "rm -rf '" + Start().string() + "' '" + m_folder.File("bin") + "'";
    WriteRecorder(Record("bin/vanish.sh"), Record("vanish"), remove + "\nexit 3");
    const LauncherRun run = RunProgram(m_folder, Start(), {Record("bin/vanish.sh")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_FALSE(fs::exists(Start()));
}

TEST_F(Launcher, AnArgumentTooLongToPassIsAFailedStart)
{
    // Linux limits a single argument to 131072 bytes with its terminator: 200000 characters fail
    // at the start of the program, while the 100000 used below pass whole.
    EXPECT_EQ(RunInProcess({"vadrun", "/bin/true", std::string(200000, 'a')}), 2);
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, "Could not run: /bin/true");

    WriteRecorder(Record("bin/long.sh"), Record("long"));
    const std::string longArgument(100000, 'b');
    const LauncherRun run = RunProgram(m_folder, Start(), {Record("bin/long.sh"), longArgument});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(ReadText(Record("long.args")), "<" + longArgument + ">\n");
}

}  // namespace
