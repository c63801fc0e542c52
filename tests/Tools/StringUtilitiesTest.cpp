/*
 * Pins down what the string helpers and small templates answer, with weight on edge cases such as
 * empty text, negative or too large lengths, bytes above 127 and equal arguments.
 */
#include "Tools/StringUtilities.h"
#include "Tools/Templates.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarin::Tools;

TEST(FormatString, FormatsTextsOfAnyLength)
{
    std::string big(70000, 'x');
    std::string target;
    // The answer is the number of characters written: 70000 plus the two brackets.
    EXPECT_EQ(FormatString(target, "<%s>", big.c_str()), 70002);
    EXPECT_EQ(target, "<" + big + ">");
    EXPECT_EQ(FormatToString("%d-%s", 7, "a"), "7-a");
}

TEST(FormatString, AFailedFormatAnswersMinusOneAndKeepsTheTarget)
{
    std::string target = "kept";
    // A wide character that the C locale cannot encode makes the formatter fail.
    EXPECT_EQ(FormatString(target, "%lc", static_cast<wint_t>(0x4E2D)), -1);
    // A failed format leaves the earlier text alone, so the caller must look at the -1 to notice
    // it.
    EXPECT_EQ(target, "kept");
}

TEST(StringUtilities, Comparisons)
{
    EXPECT_TRUE(Equals("abc", "abc"));
    EXPECT_FALSE(Equals("abc", "abcd"));
    EXPECT_TRUE(NotEquals("abc", "abC"));
    EXPECT_TRUE(EqualsIgnoreCase("ABC", "abc"));
    EXPECT_FALSE(EqualsIgnoreCase("ABC", "abcd"));
    EXPECT_TRUE(NotEqualsIgnoreCase("ABC", "abd"));
}

TEST(StringUtilities, CaseConversionsTouchSevenBitsOnly)
{
    EXPECT_EQ(ToUpper("ab\xe9z"), "AB\xe9Z");
    EXPECT_EQ(ToLower("AB\xc9Z"), "ab\xc9z");
    EXPECT_EQ(ToTitleCase("ALL yOUR base"), "All Your Base");
    // A high-bit character belongs to the word, so the letter after it is lower-cased.
    EXPECT_EQ(ToTitleCase("\xe9LAN vital"), "\xe9lan Vital");
}

TEST(StringUtilities, TrimLeftRightAndPad)
{
    EXPECT_EQ(Trim("xxaxx", 'x'), "a");
    EXPECT_EQ(Trim("xxxx", 'x'), "");
    EXPECT_EQ(TrimLeft("--a-", '-'), "a-");
    EXPECT_EQ(TrimRight("--a-", '-'), "--a");
    // A negative length counts as 0, and one beyond the end gives the whole text.
    EXPECT_EQ(Left("abc", -1), "");
    EXPECT_EQ(Left("abc", 2), "ab");
    EXPECT_EQ(Left("abc", 9), "abc");
    EXPECT_EQ(Right("abc", -1), "");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", 9), "abc");
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    // Padding only adds: a text already longer than the width is not cut.
    EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
    EXPECT_EQ(PadRight("7", 3, '.'), "7..");
}

TEST(StringUtilities, Split)
{
    struct Case {
        std::string text;
        char leading;
        char trailing;
        std::vector<std::string> tokens;
    };
    // A zero for leading or trailing turns trimming off. A separator at the end starts no further
    // token, so ",," gives two empty tokens and not three, and an empty text gives none.
    const Case cases[] = {
        {"a,,b,", 0, 0, {"a", "", "b"}},
        {",a", 0, 0, {"", "a"}},
        {"", 0, 0, {}},
        {"a", 0, 0, {"a"}},
        {"a,", 0, 0, {"a"}},
        {",,", 0, 0, {"", ""}},
        {" a , b ", ' ', ' ', {"a", "b"}},
    };
    for (const Case& c : cases) {
        // The old entry must be gone afterwards, which shows that Split replaces the contents and
        // doesn't append.
        std::vector<std::string> tokens = {"stale"};
        Split(c.text, tokens, ',', c.leading, c.trailing);
        EXPECT_EQ(tokens, c.tokens) << "text: [" << c.text << "]";
    }
}

TEST(Templates, OrderOfTheArgumentsDecidesTies)
{
    // With the limits crossed, 5 is below the first limit of 10, and that limit wins over the
    // second.
    EXPECT_EQ(Clamp(5, 10, 0), 10);
    EXPECT_EQ(Clamp(5, 0, 10), 5);
    EXPECT_EQ(Clamp(11, 0, 10), 10);
    // 0.0f and -0.0f compare equal, so only the sign bit tells which argument came back. On a tie
    // Min gives the second and Max the first.
    EXPECT_TRUE(std::signbit(Min(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(Max(0.0f, -0.0f)));
    EXPECT_EQ(Min(3, 1, 2), 1);
    EXPECT_EQ(Max(3, 1, 2), 3);
    EXPECT_EQ(Abs(-4), 4);
    EXPECT_EQ(Abs(short(3)), 3);

    int* value = new int(3);
    // Sets the caller's own pointer to null after deleting, so it can't be used again by mistake.
    SafeDelete(value);
    EXPECT_EQ(value, nullptr);
    int* values = new int[3];
    SafeDeleteArray(values);
    EXPECT_EQ(values, nullptr);
}
