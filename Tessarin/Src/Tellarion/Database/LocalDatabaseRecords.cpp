/*
 * Builds the lower-case text keys by which patients, studies and series are told apart, together
 * with the setters that fill their fields. The setters rebuild m_key as their last step, so the
 * key keeps up with the fields. Plain values go through SanitizeKeyText before they are joined
 * with dots, while person names go in as their display form. A series also holds a map from sort
 * key to file path, which MergeFiles extends and GetSortedFiles reads out.
 */
#include "Tellarion/Database/LocalDatabase.h"

#include "Tools/StringUtilities.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace Tessarin::Tellarion {

namespace {

// The cast comes first because std::isalnum is undefined for negative values, and the 0x80 test
// keeps bytes of multi-byte characters out in whatever locale is set.
bool IsKeptKeyByte(char c)
{
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && (std::isalnum(byte) || c == '.' || c == ',');
}

}  // namespace

// A run of dropped bytes between kept ones becomes a single underscore, and runs at either end
// vanish. " CT  Chest (1)" gives "CT_Chest_1": the leading blank adds nothing because lastKept is
// still false, and the underscore made for ")" is taken off after the loop.
std::string SanitizeKeyText(const std::string& text)
{
    std::string result;
    bool lastKept = false;
    for (char c : text) {
        if (IsKeptKeyByte(c)) {
            result += c;
            lastKept = true;
        } else if (lastKept) {
            result += '_';
            lastKept = false;
        }
    }
    // With text in result, lastKept is false only when the last character added was an underscore.
    // Input without a kept byte leaves result empty, and pop_back must not run on that.
    if (!lastKept && !result.empty())
        result.pop_back();
    return result;
}

// Only an empty value is drawn as dashes, width of them, or none when width is negative. Other
// values are neither padded nor cut to width.
std::string FormatListColumn(const std::string& value, int width)
{
    if (value.empty())
        return std::string(static_cast<size_t>(std::max(width, 0)), '-');
    return SanitizeKeyText(value);
}

void LocalDatabase::Patient::Set(const PersonName& name, const std::string& id, const std::string& birthDate,
                                 const std::string& sex)
{
    m_name = name;
    m_id = id;
    m_birthDate = birthDate;
    m_sex = sex;
    UpdateKey();
}

void LocalDatabase::Patient::Clear()
{
    m_name.Clear();
    m_id.clear();
    m_birthDate.clear();
    m_sex.clear();
    UpdateKey();
}

// The name keeps its blanks and commas, since it is not sanitized. Display form "Doe, Jane", birth
// date 19700102, sex F and id "A-17" give "doe, jane.19700102.f.a_17".
void LocalDatabase::Patient::UpdateKey()
{
    Tools::FormatString(m_key, "%s.%s.%s.%s", m_name.GetDisplayForm().c_str(), SanitizeKeyText(m_birthDate).c_str(),
                        SanitizeKeyText(m_sex).c_str(), SanitizeKeyText(m_id).c_str());
    m_key = Tools::ToLower(m_key);
}

void LocalDatabase::Study::Set(const std::string& id, const std::string& instanceUID, const std::string& date,
                               const std::string& time, const std::string& description,
                               const PersonName& referringPhysician, const PersonName& readingPhysician)
{
    m_id = id;
    m_instanceUID = instanceUID;
    m_date = date;
    m_time = time;
    m_description = description;
    m_referringPhysician = referringPhysician;
    m_readingPhysician = readingPhysician;
    UpdateKey();
}

// The key does not end up empty: UpdateKey joins six empty fields, which leaves the five dots
// between them.
void LocalDatabase::Study::Clear()
{
    m_id.clear();
    m_instanceUID.clear();
    m_date.clear();
    m_time.clear();
    m_description.clear();
    m_referringPhysician.Clear();
    m_readingPhysician.Clear();
    m_key.clear();
    UpdateKey();
}

void LocalDatabase::Study::UpdateKey()
{
    Tools::FormatString(m_key, "%s.%s.%s.%s.%s.%s", SanitizeKeyText(m_date).c_str(), SanitizeKeyText(m_time).c_str(),
                        SanitizeKeyText(m_id).c_str(), SanitizeKeyText(m_description).c_str(),
                        m_referringPhysician.GetDisplayForm().c_str(), m_readingPhysician.GetDisplayForm().c_str());
    m_key = Tools::ToLower(m_key);
}

LocalDatabase::Series::Series() : m_folder("") {}

// The file map is started afresh with this one file. SetTexts has to come last, because the key it
// builds also takes in the physician and operator names.
void LocalDatabase::Series::Set(const Tools::FilePath& file, const std::string& sortKey,
                                const std::string& instanceUID, const std::string& number, const std::string& date,
                                const std::string& time, const std::string& modality, const std::string& protocolName,
                                const std::string& bodyPart, const std::string& description,
                                const PersonName& performingPhysician, const PersonName& operatorName)
{
    m_performingPhysician = performingPhysician;
    m_operator = operatorName;
    m_files.clear();
    m_files[sortKey] = file;
    SetTexts(instanceUID, number, date, time, modality, protocolName, bodyPart, description);
}

void LocalDatabase::Series::SetTexts(const std::string& instanceUID, const std::string& number,
                                     const std::string& date, const std::string& time, const std::string& modality,
                                     const std::string& protocolName, const std::string& bodyPart,
                                     const std::string& description)
{
    m_instanceUID = instanceUID;
    m_number = number;
    m_date = date;
    m_time = time;
    m_modality = modality;
    m_protocolName = protocolName;
    m_bodyPart = bodyPart;
    m_description = description;
    UpdateKey();
}

void LocalDatabase::Series::Clear()
{
    for (std::string* text : {&m_instanceUID, &m_number, &m_date, &m_time, &m_modality, &m_protocolName, &m_bodyPart,
                              &m_description})
        text->clear();
    m_performingPhysician.Clear();
    m_operator.Clear();
    m_files.clear();
    m_key.clear();
    m_folder.Set("");
    UpdateKey();
}

// A sort key that is already present takes the new path, so the map never holds two files for one
// key.
void LocalDatabase::Series::MergeFiles(const FileMap& files)
{
    for (const auto& [sortKey, path] : files)
        m_files[sortKey] = path;
    UpdateKey();
}

// Copies everything except the file map: this series keeps the files it had, under the other one's
// texts, names and folder.
void LocalDatabase::Series::Assign(const Series& other)
{
    m_instanceUID = other.m_instanceUID;
    m_number = other.m_number;
    m_date = other.m_date;
    m_time = other.m_time;
    m_modality = other.m_modality;
    m_protocolName = other.m_protocolName;
    m_bodyPart = other.m_bodyPart;
    m_description = other.m_description;
    m_performingPhysician = other.m_performingPhysician;
    m_operator = other.m_operator;
    m_folder = other.m_folder;
    UpdateKey();
}

// The instance UID and the protocol name take no part, so series that differ in nothing else share
// one key.
void LocalDatabase::Series::UpdateKey()
{
    Tools::FormatString(m_key, "%s.%s.%s.%s.%s.%s.%s.%s", SanitizeKeyText(m_date).c_str(),
                        SanitizeKeyText(m_time).c_str(), SanitizeKeyText(m_number).c_str(),
                        SanitizeKeyText(m_modality).c_str(), SanitizeKeyText(m_bodyPart).c_str(),
                        SanitizeKeyText(m_description).c_str(), m_performingPhysician.GetDisplayForm().c_str(),
                        m_operator.GetDisplayForm().c_str());
    m_key = Tools::ToLower(m_key);
}

// Gives one path for each sort key. As the order is by bytes, a key "10" comes before "9".
std::vector<Tools::FilePath> LocalDatabase::Series::GetSortedFiles() const
{
    // The map is ordered by its byte-wise keys already.
    std::vector<Tools::FilePath> files;
    files.reserve(m_files.size());
    for (const auto& entry : m_files)
        files.push_back(entry.second);
    return files;
}

}  // namespace Tessarin::Tellarion
