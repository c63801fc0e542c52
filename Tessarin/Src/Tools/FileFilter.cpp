/*
 * Gives access by position to the items of a semicolon-separated pattern list, splitting the text
 * anew on each call.
 */
#include "Tools/FileFilter.h"

#include "Tools/StringUtilities.h"

#include <vector>

namespace Tessarin::Tools {

namespace {

std::vector<std::string> Items(const std::string& patterns)
{
    std::vector<std::string> tokens;
    Split(patterns, tokens, ';');
    std::vector<std::string> items;
    for (std::string& token : tokens) {
        // Empty pieces are left out, so "*.tif;;*.dcm" has two items at indexes 0 and 1.
        if (!token.empty())
            items.push_back(std::move(token));
    }
    return items;
}

}  // namespace

int FileFilter::Count() const
{
    return static_cast<int>(Items(m_patterns).size());
}

bool FileFilter::GetItem(int index, std::string& item) const
{
    // A negative index leaves item as it was, while one past the end clears it.
    if (index < 0)
        return false;
    std::vector<std::string> items = Items(m_patterns);
    if (static_cast<size_t>(index) >= items.size()) {
        item.clear();
        return false;
    }
    item = items[static_cast<size_t>(index)];
    return true;
}

}  // namespace Tessarin::Tools
