#pragma once

#include "Tellarion/Database/PersonName.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <map>
#include <string>
#include <vector>

namespace Tessarin::Tellarion {

// The local patient database: its patient, study and series records, whose keys decide which files belong
// together, and the texts it shows them by. The records are plain values; the texts are virtual so that a
// database of another kind can show its own.
class LocalDatabase {
public:
    // Sort key of a file (its header line, or an archive entry number) to its path, in byte-wise key order.
    using FileMap = std::map<std::string, Tools::FilePath>;

    class Patient {
    public:
        void Set(const PersonName& name, const std::string& id, const std::string& birthDate, const std::string& sex);
        void Clear();
        void UpdateKey();

        const PersonName& GetName() const { return m_name; }
        const std::string& GetID() const { return m_id; }
        const std::string& GetBirthDate() const { return m_birthDate; }
        const std::string& GetSex() const { return m_sex; }
        // Empty until Set or Clear builds it.
        const std::string& GetKey() const { return m_key; }

    private:
        PersonName m_name;
        std::string m_id;
        std::string m_birthDate;
        std::string m_sex;
        std::string m_key;
    };

    class Study {
    public:
        void Set(const std::string& id, const std::string& instanceUID, const std::string& date, const std::string& time,
                 const std::string& description, const PersonName& referringPhysician,
                 const PersonName& readingPhysician);
        void Clear();
        // The instance UID is not part of the key: studies alike in everything else are one study.
        void UpdateKey();

        const std::string& GetID() const { return m_id; }
        const std::string& GetInstanceUID() const { return m_instanceUID; }
        const std::string& GetDate() const { return m_date; }
        const std::string& GetTime() const { return m_time; }
        const std::string& GetDescription() const { return m_description; }
        const PersonName& GetReferringPhysician() const { return m_referringPhysician; }
        const PersonName& GetReadingPhysician() const { return m_readingPhysician; }
        const std::string& GetKey() const { return m_key; }

    private:
        std::string m_id;
        std::string m_instanceUID;
        std::string m_date;
        std::string m_time;
        std::string m_description;
        PersonName m_referringPhysician;
        PersonName m_readingPhysician;
        std::string m_key;
    };

    class Series {
    public:
        Series();

        // The fields, and the one file under its sort key; the folder stays.
        void Set(const Tools::FilePath& file, const std::string& sortKey, const std::string& instanceUID,
                 const std::string& number, const std::string& date, const std::string& time,
                 const std::string& modality, const std::string& protocolName, const std::string& bodyPart,
                 const std::string& description, const PersonName& performingPhysician, const PersonName& operatorName);
        void Clear();
        // Adds the other map's entries; an equal sort key takes the other's path.
        void MergeFiles(const FileMap& files);
        // The fields and the folder of the other series; the files stay.
        void Assign(const Series& other);
        // The instance UID and the protocol name are not part of the key.
        void UpdateKey();

        void SetFolder(const Tools::Folder& folder) { m_folder = folder; }
        std::vector<Tools::FilePath> GetSortedFiles() const;

        const std::string& GetInstanceUID() const { return m_instanceUID; }
        const std::string& GetNumber() const { return m_number; }
        const std::string& GetDate() const { return m_date; }
        const std::string& GetTime() const { return m_time; }
        const std::string& GetModality() const { return m_modality; }
        const std::string& GetProtocolName() const { return m_protocolName; }
        const std::string& GetBodyPart() const { return m_bodyPart; }
        const std::string& GetDescription() const { return m_description; }
        const PersonName& GetPerformingPhysician() const { return m_performingPhysician; }
        const PersonName& GetOperator() const { return m_operator; }
        const FileMap& GetFileMap() const { return m_files; }
        const std::string& GetKey() const { return m_key; }
        const Tools::Folder& GetFolder() const { return m_folder; }

    private:
        std::string m_instanceUID;
        std::string m_number;
        std::string m_date;
        std::string m_time;
        std::string m_modality;
        std::string m_protocolName;
        std::string m_bodyPart;
        std::string m_description;
        PersonName m_performingPhysician;
        PersonName m_operator;
        FileMap m_files;
        std::string m_key;
        Tools::Folder m_folder;
    };

    LocalDatabase() = default;
    virtual ~LocalDatabase() = default;

    // Each writes the whole text into text and answers true. The DICOM flag is for databases of other kinds.
    virtual bool FormatPatientInfo(const Patient& patient, bool dicom, std::string& text) const;
    virtual bool FormatStudyInfo(const Study& study, std::string& text) const;
    virtual bool FormatSeriesInfo(const Series& series, std::string& text) const;
    virtual bool FormatPatientListItem(const Patient& patient, bool dicom, std::string& text) const;
    virtual bool FormatStudyListItem(const Study& study, std::string& text) const;
    virtual bool FormatSeriesListItem(const Series& series, std::string& text) const;
};

// Letters, digits, "." and "," kept; every inner run of anything else one "_"; leading and trailing runs dropped.
std::string SanitizeKeyText(const std::string& text);

// The sanitised value, or width minus signs for an empty one.
std::string FormatListColumn(const std::string& value, int width);

}  // namespace Tessarin::Tellarion
