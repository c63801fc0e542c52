#pragma once

#include "Product/MyTellarionWorkflow.h"

#include "Tellarion/Database/LocalDatabaseDICOM.h"

#include <set>
#include <string>

// The product's local patient database: the DICOM database, which also lists each mesh, volume, project file and
// stack file of the product's own kinds as a specimen of its own (a patient of one study and one series holding
// the file, its full path as the patient ID), and speaks of specimens in its texts.
class OrbelleDialogApp::MyTellarionWorkflow::OrbelleLocalDatabase : public Tessarin::Tellarion::LocalDatabaseDICOM {
public:
    using FilePath = Tessarin::Tools::FilePath;

    OrbelleLocalDatabase();
    // Stops the scan first: its thread reads the extension set.
    ~OrbelleLocalDatabase() override;

    Tessarin::Tools::FileFilter GetFileMask() override;
    // A product file is never skipped; the extension is compared ignoring case, so "SKULL.PLY" is one.
    bool ShouldSkipFile(const FilePath& file) override;
    // "Filename:", "Folder:" and, for a regular file that opens, "Size:" in bytes.
    bool FormatPatientInfo(const Patient& patient, bool dicom, std::string& text) const override;
    // The name's columns and the folder, "./" and the rest for a folder inside the root.
    bool FormatPatientListItem(const Patient& patient, bool dicom, std::string& text) const override;
    // A project file is listed only when it holds an image stack.
    bool ProcessFile(const FilePath& file, FileEntry& entry) override;
    using LocalDatabaseDICOM::Get;
    bool Get(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::BaseID& id,
             std::string& value) override;

    bool IsProductFile(const FilePath& file) const;
    // The product file's record: the name from the file's name and extension, the full path as ID, nothing else.
    static void FillProductEntry(const FilePath& file, FileEntry& entry);

private:
    std::set<std::string> m_productExtensions;
};
