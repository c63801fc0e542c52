/*
 * Checks how arguments reach an application: split from one command-line text, copied from an
 * array, or taken from the running process.
 */
#include "App/IApp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Tessarin;

namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, SplitsOnBlanksAndGroupsWithQuotes)
{
    // Quotes switch grouping on and off and are dropped, so ab"c d"ef gives one argument, abc def.
    // A backslash is an ordinary character and does not escape a quote. An unclosed quote groups
    // to the end of the text. An empty pair of quotes gives an empty argument, while blanks alone
    // give none.
    const struct {
        const char* text;
        Arguments expected;
    } cases[] = {
        {R"(p  "a b"   c)", {"p", "a b", "c"}},
        {R"(ab"c d"ef)", {"abc def"}},
        {R"(p "" q)", {"p", "", "q"}},
        {"p q   ", {"p", "q"}},
        {R"(p "a b)", {"p", "a b"}},
        {R"(p a\"b c")", {"p", R"(a\b c)"}},
        {"p\ta\rb\nc", {"p", "a", "b", "c"}},
        {R"(p "x	y")", {"p", "x\ty"}},
        {R"(C:\Program Files\x.exe "D:\data\")", {R"(C:\Program)", R"(Files\x.exe)", R"(D:\data\)"}},
        {"", {}},
        {"  \t ", {}},
        {R"("")", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(App::SplitCommandLine(c.text), c.expected) << c.text;
}

TEST(CommandLine, ArgumentListsCopyEveryEntryInOrder)
{
    const char* const entries[] = {"/usr/bin/lumivane", "", "two words"};
    EXPECT_EQ(App::MakeArgumentList(3, entries), (Arguments{"/usr/bin/lumivane", "", "two words"}));
    EXPECT_TRUE(App::MakeArgumentList(0, entries).empty());
    // A null array gives an empty list whatever the count says.
    EXPECT_TRUE(App::MakeArgumentList(2, nullptr).empty());
}

// The shell split them already: what the process was started with comes back unchanged.
TEST(CommandLine, TheProcessArgumentsAreTakenAsTheShellPassedThem)
{
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    Arguments expected;
    // The system ends each argument with a null character, so the next one starts just behind it
    // and empty arguments are kept.
    for (size_t start = 0; start < content.size(); start = content.find('\0', start) + 1)
        expected.emplace_back(content.c_str() + start);

    Arguments arguments = App::GetCommandLineArguments();
    EXPECT_EQ(arguments, expected);
    ASSERT_FALSE(arguments.empty());
    EXPECT_NE(arguments[0].find("AppTests"), std::string::npos);
}

}  // namespace
