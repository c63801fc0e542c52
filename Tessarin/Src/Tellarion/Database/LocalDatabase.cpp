#include "Tellarion/Database/LocalDatabase.h"

#include "Tools/StringUtilities.h"

namespace Tessarin::Tellarion {

bool LocalDatabase::FormatPatientInfo(const Patient& patient, bool, std::string& text) const
{
    Tools::FormatString(text, "Name:\t\t%s\r\nBirthdate:\t\t%s\r\nSex:\t\t%s\r\nID:\t\t%s",
                        patient.GetName().GetDisplayForm().c_str(), FormatListColumn(patient.GetBirthDate(), 8).c_str(),
                        FormatListColumn(patient.GetSex(), 1).c_str(), FormatListColumn(patient.GetID(), 5).c_str());
    return true;
}

bool LocalDatabase::FormatStudyInfo(const Study& study, std::string& text) const
{
    Tools::FormatString(text, "Date:\t\t%s\r\nID:\t\t%s\r\nRef. Phys.:\t%s\r\nRead. Phys.:\t%s\r\nDescription:\r\n%s",
                        FormatListColumn(study.GetDate(), 8).c_str(), FormatListColumn(study.GetID(), 5).c_str(),
                        study.GetReferringPhysician().GetDisplayForm().c_str(),
                        study.GetReadingPhysician().GetDisplayForm().c_str(),
                        FormatListColumn(study.GetDescription(), 10).c_str());
    return true;
}

bool LocalDatabase::FormatSeriesInfo(const Series& series, std::string& text) const
{
    const FileMap& files = series.GetFileMap();
    Tools::Folder folder = files.empty() ? Tools::Folder("") : files.begin()->second.GetFolder();
    Tools::FormatString(text,
                        "Number of files:\t%d\r\nDate:\t\t%s\r\nTime:\t\t%s\r\nNumber:\t\t%s\r\nModality:\t\t%s\r\n"
                        "Body Part:\t%s\r\n\r\nPerf. Phys.:\t%s\r\nOperator:\t%s\r\nDescription:\r\n%s\r\n\r\n"
                        "Folder:\r\n%s",
                        static_cast<int>(files.size()), FormatListColumn(series.GetDate(), 8).c_str(),
                        FormatListColumn(series.GetTime(), 10).c_str(), FormatListColumn(series.GetNumber(), 5).c_str(),
                        FormatListColumn(series.GetModality(), 2).c_str(),
                        FormatListColumn(series.GetBodyPart(), 8).c_str(),
                        series.GetPerformingPhysician().GetDisplayForm().c_str(),
                        series.GetOperator().GetDisplayForm().c_str(),
                        FormatListColumn(series.GetDescription(), 10).c_str(), folder.GetFullPath().c_str());
    return true;
}

bool LocalDatabase::FormatPatientListItem(const Patient& patient, bool, std::string& text) const
{
    Tools::FormatString(text, "%s\t%s\t%s\t%s", patient.GetName().GetTabForm().c_str(),
                        FormatListColumn(patient.GetBirthDate(), 8).c_str(),
                        FormatListColumn(patient.GetSex(), 1).c_str(), FormatListColumn(patient.GetID(), 5).c_str());
    return true;
}

bool LocalDatabase::FormatStudyListItem(const Study& study, std::string& text) const
{
    Tools::FormatString(text, "%s\t%s\t%s\t%s\t%s", FormatListColumn(study.GetDate(), 8).c_str(),
                        FormatListColumn(study.GetID(), 5).c_str(), study.GetReferringPhysician().GetTabForm().c_str(),
                        study.GetReadingPhysician().GetTabForm().c_str(),
                        FormatListColumn(study.GetDescription(), 10).c_str());
    return true;
}

bool LocalDatabase::FormatSeriesListItem(const Series& series, std::string& text) const
{
    Tools::FormatString(text, "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s", FormatListColumn(series.GetDate(), 8).c_str(),
                        FormatListColumn(series.GetTime(), 10).c_str(), FormatListColumn(series.GetNumber(), 5).c_str(),
                        FormatListColumn(series.GetModality(), 2).c_str(),
                        FormatListColumn(series.GetBodyPart(), 8).c_str(),
                        series.GetPerformingPhysician().GetTabForm().c_str(), series.GetOperator().GetTabForm().c_str(),
                        FormatListColumn(series.GetDescription(), 10).c_str());
    return true;
}

}  // namespace Tessarin::Tellarion
