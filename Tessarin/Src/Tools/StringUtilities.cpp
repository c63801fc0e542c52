/*
 * Formats printf-style text into std::string and provides comparison, case change, trimming,
 * padding and splitting. All formatting ends up in FormatStringV, which reports failure as -1; the
 * functions that return a string drop that result. The text functions leave their input unchanged
 * and count bytes, not characters, so a multi-byte character takes up several places in a width or
 * count.
 */
#include "Tools/StringUtilities.h"

#include "Tools/LowMemoryNotice.h"

#include <cctype>
#include <cstdio>
#include <new>

namespace Tessarin::Tools {

namespace {

// True for bytes 0 to 127. Every byte of a multi-byte UTF-8 character has the top bit set, so the
// case functions that test this leave such characters intact.
bool IsSevenBit(char c)
{
    return (static_cast<unsigned char>(c) & 0x80) == 0;
}

}  // namespace

// Returns the length without the terminator, or -1 with target unchanged if formatting or memory
// fails. The arguments may point into target's own text, since target is written only after
// formatting is done.
int FormatStringV(std::string& target, const char* format, va_list arguments)
{
    // Most texts are short: one pass into a buffer on the stack, and a second one only for a longer text.
    char shortText[256];
    va_list first;
    // vsnprintf uses up the va_list it is given, so each pass gets its own copy and arguments
    // stays valid for the second.
    va_copy(first, arguments);
    int length = std::vsnprintf(shortText, sizeof(shortText), format, first);
    va_end(first);
    if (length < 0)
        return -1;
    try {
        // vsnprintf returns the full length even when it cut the text: 255 fits beside the
        // terminator, 256 needs the second pass.
        if (static_cast<size_t>(length) < sizeof(shortText)) {
            target.assign(shortText, static_cast<size_t>(length));
            return length;
        }
        // One extra byte for the terminator that vsnprintf writes; the resize below drops it
        // again.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        va_list copy;
        va_copy(copy, arguments);
        int written = std::vsnprintf(text.data(), text.size(), format, copy);
        va_end(copy);
        if (written != length)
            return -1;
        text.resize(static_cast<size_t>(length));
        target = std::move(text);
        return length;
    } catch (...) {
        ShowLowMemoryNotice();
        return -1;
    }
}

int FormatString(std::string& target, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int length = FormatStringV(target, format, arguments);
    va_end(arguments);
    return length;
}

// After a failure the caller gets an empty string, the same as for a format that yields no text.
std::string FormatToStringV(const char* format, va_list arguments)
{
    std::string text;
    FormatStringV(text, format, arguments);
    return text;
}

std::string FormatToString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatToStringV(format, arguments);
    va_end(arguments);
    return text;
}

bool Equals(const std::string& a, const std::string& b)
{
    return a == b;
}

bool NotEquals(const std::string& a, const std::string& b)
{
    return !Equals(a, b);
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, hence the casts for bytes above
        // 127.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool NotEqualsIgnoreCase(const std::string& a, const std::string& b)
{
    return !EqualsIgnoreCase(a, b);
}

std::string ToUpper(const std::string& text)
{
    std::string result(text);
    for (char& c : result) {
        if (IsSevenBit(c))
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string ToLower(const std::string& text)
{
    std::string result(text);
    for (char& c : result) {
        if (IsSevenBit(c))
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// Words are separated by whitespace only: "hELLO wORLD-WIDE" becomes "Hello World-wide".
std::string ToTitleCase(const std::string& text)
{
    std::string result(text);
    bool wordStart = true;
    for (char& c : result) {
        auto byte = static_cast<unsigned char>(c);
        if (!IsSevenBit(c)) {
            // A multi-byte character counts as the start of its word, so an ASCII letter after it
            // is lowered, not raised.
            wordStart = false;
        } else if (std::isspace(byte)) {
            wordStart = true;
        } else {
            c = static_cast<char>(wordStart ? std::toupper(byte) : std::tolower(byte));
            wordStart = false;
        }
    }
    return result;
}

std::string TrimRight(const std::string& text, char c)
{
    size_t end = text.size();
    // Testing end first keeps the index valid when the text is empty or consists only of c; both
    // give an empty string.
    while (end > 0 && text[end - 1] == c)
        --end;
    return text.substr(0, end);
}

std::string TrimLeft(const std::string& text, char c)
{
    size_t begin = 0;
    while (begin < text.size() && text[begin] == c)
        ++begin;
    return text.substr(begin);
}

std::string Trim(const std::string& text, char c)
{
    return TrimLeft(TrimRight(text, c), c);
}

namespace {

// Turns a signed count into one within the text: for four bytes, -2 becomes 0 and 9 becomes 4.
// Right needs this so that its subtraction cannot wrap around.
size_t ClampCount(const std::string& text, int n)
{
    if (n < 0)
        return 0;
    return static_cast<size_t>(n) > text.size() ? text.size() : static_cast<size_t>(n);
}

}  // namespace

// 'b' and 'B' both give 11; -1 marks a character that is no hex digit, as 0 is a real value.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string Left(const std::string& text, int n)
{
    return text.substr(0, ClampCount(text, n));
}

std::string Right(const std::string& text, int n)
{
    return text.substr(text.size() - ClampCount(text, n));
}

std::string PadLeft(const std::string& text, int width, char fill)
{
    // The sign is tested before the cast, which would turn a negative width into a huge one. The
    // width is a minimum: a longer text comes back whole.
    if (width < 0 || text.size() >= static_cast<size_t>(width))
        return text;
    return std::string(static_cast<size_t>(width) - text.size(), fill) + text;
}

std::string PadRight(const std::string& text, int width, char fill)
{
    if (width < 0 || text.size() >= static_cast<size_t>(width))
        return text;
    return text + std::string(static_cast<size_t>(width) - text.size(), fill);
}

// Empty tokens are kept except after a final separator: "a,,b," gives "a", "" and "b". A trim
// character of 0 switches that trim off. The list is cleared first, so text must not be one of its
// elements.
void Split(const std::string& text, std::vector<std::string>& tokens, char separator, char leadingTrim,
           char trailingTrim)
{
    tokens.clear();
    auto append = [&](std::string token) {
        if (leadingTrim != 0)
            token = TrimLeft(token, leadingTrim);
        if (trailingTrim != 0)
            token = TrimRight(token, trailingTrim);
        tokens.push_back(std::move(token));
    };
    std::string current;
    for (char c : text) {
        if (c == separator) {
            append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Tested before trimming, so a last token made only of trim characters is still added, as an
    // empty string.
    if (!current.empty())
        append(current);
}

}  // namespace Tessarin::Tools
