// The files the command line names: the automation file's "Load" entries and the password option's sources.
#include "TempFolder.h"

#include "Product/AutomationFile.h"
#include "Product/PasswordOption.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using LumivaneTest::TempFolder;
using Entries = std::vector<std::string>;

// Passes the text through a real file and answers the entries read back. The vector starts empty
// on each call because ReadEntries appends to what it is given.
Entries EntriesOf(const TempFolder& folder, const std::string& text)
{
    folder.Write("automation.txt", text);
    Entries entries;
    AutomationFile::ReadEntries(folder.File("automation.txt"), entries);
    return entries;
}

}  // namespace

TEST(AutomationFile, LoadValuesAreKeptInOrderWithBlanksAndQuotesTrimmed)
{
    TempFolder folder;
    // The key matches in any case but must start the line, leading colons aside. The value runs
    // from the colon after the key to the end of the line, so "/a:b.ply" keeps its own colon. A
    // value that is empty after trimming adds no entry, and trimming the double quotes leaves the
    // single quotes inside them alone.
    struct Case {
        const char* text;
        Entries entries;
    } cases[] = {
        {"load: \"/data/my scans/a.ply\" \n", {"/data/my scans/a.ply"}},
        {"LOAD:/a.ply\r\nLoad:  /b.ply\r\n", {"/a.ply", "/b.ply"}},
        {"Open: /x.ply\nload /y.ply\nLoad: /z.ply", {"/z.ply"}},
        // A line without a colon is a key alone: it does not take the next line as its value.
        {"Load\n/next.ply\nLoad: /c.ply\n", {"/c.ply"}},
        {"::Load: /d.ply\n", {"/d.ply"}},
        {" Load: /not-a-key.ply\n", {}},
        {"Load: \"\"\nLoad:   \n\n", {}},
        {"Load: \t\"'quoted' name.stl\"\t\n", {"'quoted' name.stl"}},
        {"Load: /a:b.ply\n", {"/a:b.ply"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntriesOf(folder, c.text), c.entries) << testing::PrintToString(std::string(c.text));

    Entries kept = {"/first.ply"};
    folder.Write("more.txt", "Load: /second.ply\n");
    AutomationFile::ReadEntries(folder.File("more.txt"), kept);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(kept, (Entries{"/first.ply", "/second.ply"})) << "appended";
    EXPECT_EQ(AutomationFile::TrimBlanksAndQuotes("  \"/a b/c.txt\"  "), "/a b/c.txt");
}

TEST(AutomationFile, DamagedOrUnreadableFilesGiveWhatTheyHoldAndNoMore)
{
    TempFolder folder;
    std::string binary;
    // 37 is odd, so the 512 steps pass through all 256 byte values exactly twice, line ends,
    // colons and zero bytes included.
    for (int i = 0; i < 512; ++i)
        binary.push_back(static_cast<char>(i * 37));
    EXPECT_EQ(EntriesOf(folder, binary + "\nLoad: /after-binary.ply\n" + std::string(3, '\0')),
              Entries{"/after-binary.ply"});

    const std::string huge = "Load: /" + std::string(AutomationFile::kMaximumLineLength, 'h') + ".ply\n";
    EXPECT_EQ(EntriesOf(folder, huge + "Load: /short.ply\n"), Entries{"/short.ply"}) << "the long line is dropped";
    // "Load: /" has 7 characters and ".ply" has 4, which makes the 11 taken off here; the line is
    // exactly at the limit, not counting its line end.
    const std::string longest = "Load: /" + std::string(AutomationFile::kMaximumLineLength - 11, 'k') + ".ply";
    ASSERT_EQ(longest.size(), AutomationFile::kMaximumLineLength);
    EXPECT_EQ(EntriesOf(folder, longest + "\r\n").size(), 1u) << "a line of the limit is kept, its CR dropped";

    Entries none;
    AutomationFile::ReadEntries(folder.File("missing.txt"), none);
    AutomationFile::ReadEntries(folder.Text(), none);
    // Nothing writes to this pipe, so an ordinary blocking open for reading would hang the test.
    const std::string pipe = folder.File("pipe.txt");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    AutomationFile::ReadEntries(pipe, none);
    EXPECT_TRUE(none.empty()) << "a missing file, a folder and a pipe add nothing, and nothing waits";
}

TEST(PasswordOption, TheValueIsThePasswordOrNamesAVariableOrAPrivateFile)
{
    TempFolder folder;
    const PasswordOption::Value literal = PasswordOption::Resolve("s3cret");
    EXPECT_EQ(literal.source, PasswordOption::Source::Literal);
    EXPECT_TRUE(literal.found);
    EXPECT_EQ(literal.password, "s3cret");

    setenv("PRODUCT_TEST_PASSWORD", "from the environment", 1);
    const PasswordOption::Value variable = PasswordOption::Resolve("env:PRODUCT_TEST_PASSWORD");
    EXPECT_EQ(variable.source, PasswordOption::Source::Environment);
    EXPECT_EQ(variable.password, "from the environment");
    unsetenv("PRODUCT_TEST_PASSWORD");
    const PasswordOption::Value unset = PasswordOption::Resolve("env:PRODUCT_TEST_PASSWORD");
    EXPECT_FALSE(unset.found);
    EXPECT_NE(unset.problem.find("PRODUCT_TEST_PASSWORD"), std::string::npos);

    // Two lines with a CR LF between them show that the password is the first line alone, without
    // its line end.
    folder.Write("pw", "first line\r\nsecond line\n");
    const std::string file = folder.File("pw");
    struct Case {
        mode_t mode;
        bool found;
    } cases[] = {{0600, true}, {0644, false}, {0640, false}, {0400, false}, {0700, false}, {04600, false}};
    // The mode must be exactly 0600: 0400 is refused although it grants less, and 04600 because of
    // its one extra bit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        const PasswordOption::Value value = PasswordOption::Resolve("file:" + file);
        EXPECT_EQ(value.source, PasswordOption::Source::File);
        EXPECT_EQ(value.found, c.found);
        EXPECT_EQ(value.password, c.found ? "first line" : "");
        EXPECT_EQ(value.problem.find("first line"), std::string::npos) << "the problem never shows the password";
    }
    const std::string link = folder.File("link");
    // The loop left the mode at 04600. It is set back so that the link is the one remaining reason
    // for a refusal.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    EXPECT_FALSE(PasswordOption::Resolve("file:" + link).found) << "a link is not followed";
    EXPECT_FALSE(PasswordOption::Resolve("file:" + folder.File("none")).found);
    // Giving a file to another user takes root, so the check is left out for others. Root could
    // still read the file, so the refusal has to come from looking at the owner.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), 12345, 12345), 0);
        EXPECT_FALSE(PasswordOption::Resolve("file:" + file).found) << "another user's file";
    }

    std::string text = "wipe me";
    // Taken before the wipe, so that the check sees the storage the password lay in and not just
    // the string's new length.
    const char* bytes = text.data();
    PasswordOption::Wipe(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(std::string(bytes, 7), std::string(7, '\0'));
    char argument[] = "argv-secret";
    PasswordOption::Wipe(argument);
    // sizeof counts the terminator as well: 11 characters and the closing zero, 12 bytes in all.
    EXPECT_EQ(std::string(argument, sizeof argument), std::string(sizeof argument, '\0'));
}
