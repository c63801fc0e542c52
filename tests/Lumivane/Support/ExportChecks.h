#pragma once

// Small readers of what an export left behind: the lines of a table and what the message boxes told.

#include <string>
#include <vector>

namespace LumivaneTest {

// Lines of a text split at CR LF; a text that does not end in CR LF keeps its last piece.
inline std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// How often the part stands in the text, without overlaps: a message box that no answer was queued for tells
// standard error its text once each time it is shown.
inline size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace LumivaneTest
