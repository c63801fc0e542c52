/*
 * Runs real child processes and checks what goes in, what comes out and what is returned. Execute
 * takes a command line and passes the standard streams through MemoryFile objects, Spawn takes
 * ready-made arguments, and ShellOpen decides between printing, opening and running. Most
 * ShellOpen decisions are observed through a replaced opener that records the call and starts
 * nothing, so such a test has to put the previous opener back. The commands are ordinary Unix ones
 * such as sh, cat and printf.
 */
#include "Tools/MemoryFile.h"
#include "Tools/Process.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

// Built from pointer and length, so zero bytes in the output do not cut the text short.
std::string Contents(MemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
}

// A file that cannot be opened gives empty text, which then fails the caller's comparison.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(Execute, OneStreamReceivesBothOutputAndErrors)
{
    MemoryFile both;
    // With an empty program path the first word of the command line names the program. The child's
    // exit code, here 3, is the result.
    EXPECT_EQ(Execute(FilePath(), "sh -c \"echo out; echo err 1>&2; exit 3\"", nullptr, &both, &both), 3);
    std::string text = Contents(both);
    // Each line is looked for by itself, so the order in which they arrive does not matter.
    EXPECT_NE(text.find("out\n"), std::string::npos);
    EXPECT_NE(text.find("err\n"), std::string::npos);
}

TEST(Execute, InputOfManyPiecesArrivesWhole)
{
    MemoryFile input;
    ASSERT_TRUE(input.OpenForReadWrite("input"));
    std::string bytes;
    // The running alphabet makes a lost or misplaced piece visible, which a single repeated letter
    // would not.
    for (int i = 0; i < 20000; ++i)
        bytes += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(input.WriteCharArray(bytes.data(), bytes.size(), ""));
    MemoryFile output;
    EXPECT_EQ(Execute(FilePath(), "cat", &input, &output, nullptr), 0);
    EXPECT_EQ(Contents(output), bytes);
}

TEST(Execute, AMissingProgramGivesMinus1009AndAnOpenEmptyOutput)
{
    MemoryFile output;
    // When the start fails, the output is still opened and left empty, so a caller may read it
    // without checking the code first.
    EXPECT_EQ(Execute(FilePath("/nonexistent/program"), "", nullptr, &output, nullptr), -1009);
    EXPECT_EQ(output.GetMode(), IFile::kReadWrite);
    EXPECT_EQ(output.GetLength(), 0u);
    EXPECT_EQ(Execute(FilePath(), "", nullptr, nullptr, nullptr), -1009);
}

TEST(Execute, AChildThatFillsItsErrorStreamFirstDoesNotDeadlock)
{
    MemoryFile output;
    MemoryFile errors;
    // Although the program is given as a path, the first word "sh" is still its own name and not
    // an argument. The 300000 bytes exceed the usual pipe capacity on Linux: reading output to its
    // end before errors would leave child and parent waiting for each other.
    EXPECT_EQ(Execute(FilePath("/bin/sh"), "sh -c \"head -c 300000 /dev/zero 1>&2; echo done\"", nullptr, &output,
                      &errors),
              0);
    EXPECT_EQ(errors.GetLength(), 300000u);
    EXPECT_EQ(Contents(output), "done\n");
}

TEST(Execute, SeparateStreamsGetOutputAndErrorsApart)
{
    MemoryFile output;
    MemoryFile errors;
    EXPECT_EQ(Execute(FilePath(), "sh -c \"echo OUT; echo ERR 1>&2\"", nullptr, &output, &errors), 0);
    EXPECT_EQ(Contents(output), "OUT\n");
    EXPECT_EQ(Contents(errors), "ERR\n");

    // A mebibyte of errors is far more than a pipe holds: both pipes are read together.
    EXPECT_EQ(Execute(FilePath(), "sh -c \"head -c 1048576 /dev/zero 1>&2; echo done\"", nullptr, &output, &errors), 0);
    // Both files still held text from the run before, so the exact contents also show that Execute
    // starts them afresh.
    EXPECT_EQ(Contents(output), "done\n");
    EXPECT_EQ(errors.GetLength(), 1048576u);
}

// A stream that is not given is no stream for the child: it reads nothing of our input and writes nothing into
// our error output.
TEST(Execute, AStreamNotGivenIsTheNullDevice)
{
    int input[2], errors[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(errors), 0);
    ASSERT_EQ(write(input[1], "ours\n", 5), 5);
    // With the writing end closed, a child that did inherit this input would read "ours" and then
    // the end.
    close(input[1]);
    // Descriptors 0 and 2 of the test process itself are replaced for the call, so copies are
    // needed to restore them.
    const int savedInput = dup(0), savedErrors = dup(2);
    dup2(input[0], 0);
    dup2(errors[1], 2);
    MemoryFile output;
    const int32_t code = Execute(
        FilePath(), "sh -c \"if read line; then echo got $line; else echo none; fi; echo leaked 1>&2\"", nullptr,
        &output, nullptr);
    // Restored before the first expectation, so that a failure message reaches the real error
    // stream and not the pipe.
    dup2(savedInput, 0);
    dup2(savedErrors, 2);
    close(savedInput);
    close(savedErrors);
    close(input[0]);
    // Descriptor 2 no longer refers to the pipe, so this closes our last writing end. Otherwise
    // the read below would wait forever instead of returning 0 when nothing leaked.
    close(errors[1]);
    char leaked[64] = {};
    const ssize_t got = read(errors[0], leaked, sizeof leaked);
    close(errors[0]);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Contents(output), "none\n");
    EXPECT_EQ(got, 0) << leaked;
}

TEST(Execute, TheChildGetsNoOtherDescriptorOfOurs)
{
    // Opened without close-on-exec, so the child would inherit it unless Execute prevents that. It
    // must be 3 or more to differ from the standard streams.
    int stray = open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 3);
    MemoryFile output;
    // "checked" is printed in either case, which tells a clean result from a shell that never ran.
    std::string check = "sh -c \"test -e /proc/self/fd/" + std::to_string(stray) + " && echo leaked; echo checked\"";
    Execute(FilePath(), check, nullptr, &output, nullptr);
    close(stray);
    EXPECT_EQ(Contents(output), "checked\n");
}

TEST(Spawn, PassesEveryArgumentIntact)
{
    LumivaneTest::TempFolder folder;
    std::string listing = folder.File("arguments.txt");
    const std::vector<std::string> given = {"a b", "\"quoted\"", "it's", ""};
    // After -c and its script, sh takes the next word as $0 and the rest as "$@". The listing path
    // thus names the file to write, and printf repeats its format for each given argument, the
    // empty one included.
    std::vector<std::string> arguments = {"-c", "printf '[%s]\\n' \"$@\" > \"$0\"", listing};
    arguments.insert(arguments.end(), given.begin(), given.end());
    // Mode 0 waits and returns the exit code; mode 1 returns the process id at once, and the
    // caller has to collect the child with waitpid.
    EXPECT_EQ(Spawn(FilePath("/bin/sh"), arguments, 0), 0);
    EXPECT_EQ(ReadText(listing), "[a b]\n[\"quoted\"]\n[it's]\n[]\n");

    EXPECT_EQ(Spawn(FilePath("/nonexistent/program"), {}, 0), -1);
    int32_t pid = Spawn(FilePath("/bin/true"), {}, 1);
    ASSERT_GT(pid, 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
}

TEST(ShellOpen, PrintsInModeOneAndOpensInEveryOtherMode)
{
    LumivaneTest::TempFolder folder;
    folder.Write("report.txt", "text");
    std::string document = folder.File("report.txt");
    std::vector<std::pair<std::vector<std::string>, bool>> calls;
    // The lambda refers to local variables, so the previous opener must be back before they go out
    // of scope.
    ShellOpener previous = SetShellOpener([&](const std::vector<std::string>& arguments, bool wait) {
        calls.emplace_back(arguments, wait);
        return true;
    });
    EXPECT_TRUE(ShellOpen(FilePath(document), 1, {}, false));
    EXPECT_TRUE(ShellOpen(FilePath(document), 0, {"ignored"}, true));
    EXPECT_TRUE(ShellOpen(FilePath(document), 7, {}, false));
    // A missing document is refused before the opener is reached, which is why only three calls
    // are recorded.
    EXPECT_FALSE(ShellOpen(FilePath(folder.File("missing.txt")), 0, {}, false));
    SetShellOpener(previous);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].first, (std::vector<std::string>{"lp", document}));
    EXPECT_TRUE(calls[0].second);
    EXPECT_EQ(calls[1].first, (std::vector<std::string>{"xdg-open", document}));
    // This call asked to wait and passed an argument, but opening a document does neither.
    // Printing waits although it was not asked to.
    EXPECT_FALSE(calls[1].second);
    EXPECT_EQ(calls[2].first, (std::vector<std::string>{"xdg-open", document}));
}

TEST(ShellOpen, OpeningAProgramRunsItWithItsArgumentsAndWaits)
{
    LumivaneTest::TempFolder folder;
    std::string marker = folder.File("ran.txt");
    folder.Write("program.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + marker + "\"\n");
    std::string program = folder.File("program.sh");
    chmod(program.c_str(), 0755);
    // The marker is read right after the call, which works only because running a program waits
    // even with false given.
    EXPECT_TRUE(ShellOpen(FilePath(program), 0, {"one two", "three"}, false));
    EXPECT_EQ(ReadText(marker), "one two|three|");
}

TEST(ShellOpen, AProgramRunsInItsWorkingFolderWhileOursStays)
{
    LumivaneTest::TempFolder folder;
    std::string marker = folder.File("where.txt");
    folder.Write("program.sh", "#!/bin/sh\npwd > \"" + marker + "\"\n");
    std::string program = folder.File("program.sh");
    chmod(program.c_str(), 0755);
    const Folder before;
    EXPECT_TRUE(ShellOpen(FilePath(program), 0, {}, false, Folder(folder.Text())));
    // pwd prints no closing slash, hence Path() and not Text().
    EXPECT_EQ(ReadText(marker), folder.Path().string() + "\n");
    EXPECT_EQ(Folder(), before);
}

TEST(ShellOpen, AnExecutableDocumentIsOpenedNotRun)
{
    LumivaneTest::TempFolder folder;
    // As on a vfat or SMB mount, where every file carries an execute bit.
    folder.Write("manual.pdf", "%PDF-1.4\n");
    folder.Write("tiny", "#!");
    std::vector<std::vector<std::string>> calls;
    ShellOpener previous = SetShellOpener([&](const std::vector<std::string>& arguments, bool) {
        calls.push_back(arguments);
        return true;
    });
    for (const char* name : {"manual.pdf", "tiny"})
        chmod(folder.File(name).c_str(), 0755);
    EXPECT_TRUE(ShellOpen(FilePath(folder.File("manual.pdf")), 0, {"x"}, false));
    EXPECT_TRUE(ShellOpen(FilePath(folder.File("tiny")), 0, {}, false));
    EXPECT_TRUE(ShellOpen(FilePath("/bin/true"), 0, {"x"}, false));
    SetShellOpener(previous);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", folder.File("manual.pdf")}));
    // The two characters "#!" are enough to count as a script and be run directly, while the PDF
    // with the same execute bit goes to xdg-open without its argument.
    EXPECT_EQ(calls[1], (std::vector<std::string>{folder.File("tiny")}));
    EXPECT_EQ(calls[2], (std::vector<std::string>{"/bin/true", "x"}));
}

// Backslashes are special only before a quote. In a\\\"b the first two give one backslash and the
// third makes the quote literal: a\"b. With four before the quote, two remain and the quote opens
// a quoted part that may hold blanks.
TEST(Execute, TheCommandLineIsSplitByTheCRuntimeRules)
{
    // Each case: the command line after the program's own name, and the words the child receives.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {R"("say \"hi there\"")", {R"(say "hi there")"}},
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("a\\" b)", {R"(a\)", "b"}},
        {R"(a\\\\"b c" d)", {R"(a\\b c)", "d"}},
        {R"(C:\dir\file.txt \\server\share)", {R"(C:\dir\file.txt)", R"(\\server\share)"}},
        {R"("" x\)", {"", R"(x\)"}},
        {"\ttab\t  blank ", {"tab", "blank"}},
    };
    for (const auto& [line, expected] : cases) {
        MemoryFile output;
        // No shell is involved, so the bar is plain text in the printf format. It closes each
        // word, which makes empty words and kept blanks visible.
        ASSERT_EQ(Execute(FilePath(), "printf %s| " + line, nullptr, &output, nullptr), 0) << line;
        std::string joined;
        for (const std::string& word : expected)
            joined += word + "|";
        EXPECT_EQ(Contents(output), joined) << line;
    }
    // The application's own command line keeps its simpler rule.
    EXPECT_EQ(SplitCommandLine(R"(open "C:\data\" x)"), (std::vector<std::string>{R"(open)", R"(C:\data\)", "x"}));
}
