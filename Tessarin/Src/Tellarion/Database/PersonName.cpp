/*
 * Splits a person name written with carets into five parts and keeps several ready-made spellings
 * of it. Parse hands its parts to Set, and both Set and Clear finish with Format, which derives
 * all the spellings again from the cleaned parts.
 */
#include "Tellarion/Database/PersonName.h"

#include "Tools/StringUtilities.h"

namespace Tessarin::Tellarion {

namespace {

constexpr size_t kTabColumn = 20;
constexpr int kParts = 5;

std::string Clean(const std::string& part)
{
    return Tools::ToTitleCase(Tools::Trim(part, ' '));
}

}  // namespace

// The dots count towards n: with n at 20, a text of 25 characters keeps 17 and gets three dots.
// For n below 3 the result is still the three dots.
std::string TruncateWithEllipsis(const std::string& text, size_t n)
{
    if (text.size() <= n)
        return text;
    return text.substr(0, n >= 3 ? n - 3 : 0) + "...";
}

void PersonName::Parse(const std::string& value)
{
    std::string parts[kParts];
    int index = 0;
    for (char c : value) {
        if (c == '^') {
            // The fifth caret ends the parsing, which keeps index inside parts; what follows is
            // ignored. Parts that are missing stay empty.
            if (++index == kParts)
                break;
            continue;
        }
        parts[index] += c;
    }
    Set(parts[0], parts[1], parts[2], parts[3], parts[4]);
}

void PersonName::Set(const std::string& last, const std::string& first, const std::string& middle,
                     const std::string& prefix, const std::string& suffix)
{
    m_last = Clean(last);
    m_first = Clean(first);
    m_middle = Clean(middle);
    m_prefix = Clean(prefix);
    m_suffix = Clean(suffix);
    Format();
}

void PersonName::Clear()
{
    m_last.clear();
    m_first.clear();
    m_middle.clear();
    m_prefix.clear();
    m_suffix.clear();
    Format();
}

void PersonName::Format()
{
    using Tools::FormatString;
    FormatString(m_dicomForm, "%s^%s^%s^%s^%s", Tools::ToUpper(m_last).c_str(), Tools::ToUpper(m_first).c_str(),
                 Tools::ToUpper(m_middle).c_str(), Tools::ToUpper(m_prefix).c_str(), Tools::ToUpper(m_suffix).c_str());
    // DICOM values have an even length, padded with a blank: "DOE^JANE^^^" has 11 characters and
    // becomes 12.
    if (m_dicomForm.size() % 2 != 0)
        m_dicomForm += ' ';

    FormatString(m_displayForm, "%s, %s, %s, %s, %s", m_last.c_str(), m_first.c_str(), m_middle.c_str(),
                 m_prefix.c_str(), m_suffix.c_str());
    // Each pass takes one empty part off the end, so "Doe, Jane, , , " shrinks to "Doe, Jane". An
    // empty part between filled ones keeps its comma.
    for (int pass = 0; pass < kParts; ++pass)
        m_displayForm = Tools::TrimRight(Tools::TrimRight(m_displayForm, ' '), ',');

    FormatString(m_tabForm, "%s\t%s\t%s\t%s\t%s", TruncateWithEllipsis(m_last, kTabColumn).c_str(),
                 TruncateWithEllipsis(m_first, kTabColumn).c_str(), TruncateWithEllipsis(m_middle, kTabColumn).c_str(),
                 TruncateWithEllipsis(m_prefix, kTabColumn).c_str(), TruncateWithEllipsis(m_suffix, kTabColumn).c_str());

    FormatString(m_compactForm, "%s%s%s%s%s", Tools::ToLower(m_last).c_str(), Tools::ToLower(m_first).c_str(),
                 Tools::ToLower(m_middle).c_str(), Tools::ToLower(m_prefix).c_str(), Tools::ToLower(m_suffix).c_str());
}

}  // namespace Tessarin::Tellarion
