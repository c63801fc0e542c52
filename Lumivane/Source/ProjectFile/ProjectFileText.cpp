/*
 * Turns numbers and texts into the words and lines of a project file and back. The number parsers
 * report no failure: they take the leading part that fits and return 0 for a text without a
 * number, so a caller cannot tell a bad number from a stored 0. The line functions at the end pass
 * the text to an IFile, and their results say whether the file went along.
 */
#include "ProjectFile/ProjectFileText.h"

#include "Tools/IFile.h"
#include "Tools/StringUtilities.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ProjectFileText {

namespace {

size_t SkipLeadingSpace(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                               text[i] == '\f' || text[i] == '\r'))
        ++i;
    return i;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

}  // namespace

std::string Real(double value)
{
    // Room for the longest fixed form: the largest double has 309 digits before the point, and
    // sign, point and six decimals bring it to 317 characters.
    char digits[400];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, 6);
    return std::string(digits, written.ptr);
}

std::string ExactReal(float value)
{
    char digits[400];
    // 1e-7f shows the search: six decimals give 0.000000, which reads back as 0, while seven give
    // 0.0000001, which reads back as the same float.
    for (int decimals = 6; decimals <= 12; ++decimals) {
        const std::to_chars_result written =
            std::to_chars(digits, digits + sizeof(digits), double(value), std::chars_format::fixed, decimals);
        // Read back as the reader reads it: a double, then a float.
        double back = 0.0;
        std::from_chars(digits, written.ptr, back);
        // Not a number never equals itself, so the second test lets it out in the first round.
        if (float(back) == value || !(value == value))
            return std::string(digits, written.ptr);
    }
    // Reached by values too small for twelve decimals, such as 1e-20f. Passing the float itself,
    // not a double, gives the shortest text for a float.
    return std::string(digits, std::to_chars(digits, digits + sizeof(digits), value).ptr);
}

std::string OneLine(const std::string& text)
{
    std::string line = text;
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

std::string OneWord(const std::string& text)
{
    std::string word = text;
    std::replace_if(word.begin(), word.end(), [](char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; },
                    '_');
    return word;
}

int32_t Integer(const std::string& text)
{
    size_t i = SkipLeadingSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // One more than the largest int32_t, so that -2147483648 can be read exactly; a positive value
    // is cut to 2147483647 at the end. Stopping at the limit after every digit keeps the 64-bit
    // product from overflowing on long texts.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    if (negative)
        return int32_t(-value);
    return int32_t(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

double RealNumber(const std::string& text)
{
    size_t i = SkipLeadingSpace(text);
    // from_chars takes a minus sign but no plus sign.
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-')
        ++i;
    double value = 0.0;
    const std::from_chars_result read =
        std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range) {
        const bool negative = i < text.size() && text[i] == '-';
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return read.ec == std::errc() ? value : 0.0;
}

uint32_t Hexadecimal(const std::string& text)
{
    size_t i = SkipLeadingSpace(text);
    if (i + 1 < text.size() && text[i] == '0' && LowerAscii(text[i + 1]) == 'x')
        i += 2;
    uint64_t value = 0;
    // The value is capped at every digit, so the product stays far below 64 bits however many
    // digits follow.
    for (; i < text.size() && Tessarin::Tools::HexDigitValue(text[i]) >= 0; ++i)
        value = std::min<uint64_t>(value * 16 + uint64_t(Tessarin::Tools::HexDigitValue(text[i])), 0xffffffffu);
    return uint32_t(value);
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string WithoutEndQuotes(const std::string& text)
{
    const size_t first = text.find_first_not_of('"');
    // A text of nothing but quotes ends here, so the search from the end below is sure to find a
    // character. Quotes inside the text stay.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of('"') - first + 1);
}

bool WriteLine(Tessarin::Tools::IFile& file, const std::string& text)
{
    return file.WriteLine(text, "Project Line", nullptr, true);
}

bool ReadKeyLine(Tessarin::Tools::IFile& file, std::string& value)
{
    std::string label;
    if (!file.ReadWord(label))
        return false;
    // The result is not tested: a label with nothing after it still counts as a key line.
    file.ReadLine(value);
    return true;
}

bool ReadCount(Tessarin::Tools::IFile& file, int32_t& count)
{
    std::string value;
    if (!ReadKeyLine(file, value))
        return false;
    count = std::max(0, Integer(value));
    return true;
}

}  // namespace ProjectFileText
