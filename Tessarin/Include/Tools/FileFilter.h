#pragma once

#include <string>

namespace Tessarin::Tools {

// A description and ';'-separated wildcard patterns, as open and save dialogs show them.
class FileFilter {
public:
    FileFilter() = default;
    FileFilter(std::string description, std::string patterns)
        : m_description(std::move(description)), m_patterns(std::move(patterns))
    {
    }

    const std::string& GetDescription() const { return m_description; }
    const std::string& GetPatterns() const { return m_patterns; }

    // The number of non-empty patterns.
    int Count() const;
    // The index-th non-empty pattern; past the end the target is emptied, a negative index leaves it alone.
    bool GetItem(int index, std::string& item) const;

private:
    std::string m_description;
    std::string m_patterns;
};

}  // namespace Tessarin::Tools
