/*
 * Gives the patient screen tests a subclass that hands out the base's member windows by name,
 * along with tables of what the screen should hold. Member names tie the parts together: a string
 * in the tables has to match a key of the lookup and the name of the region in the screen.
 * PlacedMembers turns a configuration's left-out names into the list of regions expected, in the
 * order in which the tests walk them.
 */
#pragma once

#include "ScreenFixture.h"

#include "Tellarion/ScreenBases/PatientWorkflowBase.h"

#include <map>
#include <string>
#include <vector>

namespace ScreenTest {

// The patient browser's base with its members open to the test.
class OpenPatientScreen : public PatientWorkflowBase {
public:
    // The pointers lead into this object, so they are good only while the screen lives. A name
    // that is not a key gives null.
    Tessarin::UI::IWindow* Member(const std::string& name)
    {
        const std::map<std::string, Tessarin::UI::IWindow*> members = {
            {"m_staticSearch", &m_staticSearch},
            {"m_editSearch", &m_editSearch},
            {"m_listPatients", &m_listPatients},
            {"m_staticStudy", &m_staticStudy},
            {"m_listStudy", &m_listStudy},
            {"m_staticSeries", &m_staticSeries},
            {"m_listSeries", &m_listSeries},
            {"m_butOpen", &m_butOpen},
            {"m_staticPatientDesc", &m_staticPatientDesc},
            {"m_staticRoot", &m_staticRoot},
            {"m_editRoot", &m_editRoot},
            {"m_butBrowseRoot", &m_butBrowseRoot},
            {"m_staticDatabaseStatus", &m_staticDatabaseStatus},
            {"m_staticStudyDesc", &m_staticStudyDesc},
            {"m_staticSeriesDesc", &m_staticSeriesDesc},
            {"m_pivraResize", &m_pivraResize},
            {"m_butImageStack", &m_butImageStack},
            {"m_butSupportedFileTypes", &m_butSupportedFileTypes},
        };
        auto found = members.find(name);
        return found != members.end() ? found->second : nullptr;
    }
};

// The members in declaration order.
inline const std::vector<std::string> kPatientMembers = {
    "m_staticSearch",      "m_editSearch",       "m_listPatients",    "m_staticStudy",
    "m_listStudy",         "m_staticSeries",     "m_listSeries",      "m_butOpen",
    "m_staticPatientDesc", "m_staticRoot",       "m_editRoot",        "m_butBrowseRoot",
    "m_staticDatabaseStatus", "m_staticStudyDesc", "m_staticSeriesDesc", "m_pivraResize",
    "m_butImageStack",     "m_butSupportedFileTypes",
};

// A configuration as the screen's tables give it: name, reference sizes, and the members it leaves out.
struct PatientConfiguration {
    const char* name;
    // Design 0 is measured against size0, designs 1 and 2 against size1.
    Vector2D<float> size0;
    Vector2D<float> size1;
    std::vector<std::string> leftOut;
};

// Both NonDICOM configurations leave these six out, so 12 of the 18 members remain.
inline const std::vector<std::string> kStudyAndSeries = {"m_staticStudy", "m_listStudy",       "m_staticSeries",
                                                         "m_listSeries",  "m_staticStudyDesc", "m_staticSeriesDesc"};

// The order counts: tests take entry i as the expectation for the screen's configuration i.
inline const std::vector<PatientConfiguration> kPatientConfigurations = {
    {"DICOMHorizontal", {204, 240}, {1312, 948}, {}},
    {"DICOMVertical", {204, 284}, {816, 956}, {}},
    {"NonDICOMHorizontal", {204, 240}, {1312, 948}, kStudyAndSeries},
    {"NonDICOMVertical", {204, 284}, {816, 956}, kStudyAndSeries},
    {"DICOMHorizontalWithoutIS", {204, 240}, {1312, 948}, {"m_butImageStack"}},
    {"DICOMVerticalWithoutIS", {204, 284}, {816, 956}, {"m_butImageStack"}},
};

// The members a configuration places, in declaration order.
inline std::vector<std::string> PlacedMembers(const PatientConfiguration& configuration)
{
    // Walking kPatientMembers keeps the declaration order however leftOut is sorted.
    std::vector<std::string> placed;
    for (const std::string& member : kPatientMembers)
        if (std::find(configuration.leftOut.begin(), configuration.leftOut.end(), member) ==
            configuration.leftOut.end())
            placed.push_back(member);
    return placed;
}

}  // namespace ScreenTest
