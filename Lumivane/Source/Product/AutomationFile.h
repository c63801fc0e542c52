#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The QA automation file: one "key: value" per line. Every "Load" value (the key in any letter case) names a file
// to open, kept in file order.
namespace AutomationFile {

// Lines longer than this are dropped whole, so that one huge line cannot make the reader grow without bound.
constexpr size_t kMaximumLineLength = 64 * 1024;

// Blanks, then double quotes, trimmed from both ends.
std::string TrimBlanksAndQuotes(const std::string& text);

// The file's "Load" values, trimmed, appended to the entries; a file that cannot be opened adds nothing. A line
// ends at a line feed and its carriage returns are dropped; the key is the text up to the first colon after any
// leading colons; a line without a colon is a key with no value. An empty value is no file and is not kept.
void ReadEntries(const std::string& path, std::vector<std::string>& entries);

}  // namespace AutomationFile
