#pragma once

#include <string>

namespace Tessarin::Tellarion {

// One person's name from a DICOM person-name value: five parts taken apart at "^", cleaned, and the four texts
// the database shows and compares, built once whenever the parts change.
class PersonName {
public:
    // Nine empty texts: the forms are built by the first Parse, Set, Clear or Format.
    PersonName() = default;

    void Parse(const std::string& value);
    void Set(const std::string& last, const std::string& first, const std::string& middle, const std::string& prefix,
             const std::string& suffix);
    void Clear();
    void Format();

    const std::string& GetLast() const { return m_last; }
    const std::string& GetFirst() const { return m_first; }
    const std::string& GetMiddle() const { return m_middle; }
    const std::string& GetPrefix() const { return m_prefix; }
    const std::string& GetSuffix() const { return m_suffix; }
    // The parts upper-cased, joined with "^", padded to an even length.
    const std::string& GetDicomForm() const { return m_dicomForm; }
    // The parts joined with ", ", empty trailing parts left out.
    const std::string& GetDisplayForm() const { return m_displayForm; }
    // The parts, each at most 20 characters, joined with tabs: always five columns.
    const std::string& GetTabForm() const { return m_tabForm; }
    // The parts lower-cased and run together.
    const std::string& GetCompactForm() const { return m_compactForm; }

private:
    std::string m_last;
    std::string m_first;
    std::string m_middle;
    std::string m_prefix;
    std::string m_suffix;
    std::string m_dicomForm;
    std::string m_displayForm;
    std::string m_tabForm;
    std::string m_compactForm;
};

// The text when it has at most n characters; else its first n - 3 followed by "...".
std::string TruncateWithEllipsis(const std::string& text, size_t n);

}  // namespace Tessarin::Tellarion
