/*
 * Counts a label's code points and, once they reach the maximum, cuts it at a byte offset that
 * lies on a code point boundary.
 */
#include "ShortenText.h"

#include "Tools/StringUtilities.h"

namespace {

constexpr const char* kEllipsis = "...";
constexpr int kEllipsisLength = 3;

// UTF-8 continuation bytes have the bit form 10xxxxxx, so a byte of another form begins a code
// point.
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t CountCodePoints(const std::string& text)
{
    size_t count = 0;
    for (char c : text)
        if (!IsContinuationByte(c))
            ++count;
    return count;
}

// The byte offset at which the text's count-th code point begins, or the text's size when it has fewer.
size_t OffsetOfCodePoint(const std::string& text, int count)
{
    size_t offset = 0;
    for (int n = 0; n < count && offset < text.size(); ++n)
        do
            ++offset;
        while (offset < text.size() && IsContinuationByte(text[offset]));
    return offset;
}

}  // namespace

std::string ShortenText(const std::string& text, int maximum)
{
    if (maximum > 0 && CountCodePoints(text) < size_t(maximum))
        return text;
    // When a text is cut, a maximum of 10 keeps 7 code points before the dots; 3 or less keeps
    // none, leaving just the dots.
    const int kept = maximum > kEllipsisLength ? maximum - kEllipsisLength : 0;
    return Tessarin::Tools::TrimRight(text.substr(0, OffsetOfCodePoint(text, kept)), ' ') + kEllipsis;
}
