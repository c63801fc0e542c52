#pragma once

#include "Tellarion/ScreenBases/GeneratedScreen.h"
#include "UI/Button.h"
#include "UI/Edit.h"
#include "UI/ListBox.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/Static.h"

TESSARIN_SELECTION_SET(PatientWorkflowBase, ActiveConfiguration)

// The generated base of the patient browser: the root folder of the local patient database with its browse and
// image-stack buttons, the search field, the patient, study and series lists with their descriptions, the open
// button, the database status with the supported-file-types button and the resize grip, in six configurations:
// with DICOM data or without (no study and series), wide or tall, and with DICOM data without the image-stack
// button. The set SelectionSet_PatientWorkflowBase::ActiveConfiguration names the shown configuration; the patient
// browser workflow also switches the layout itself.
class PatientWorkflowBase : public Tessarin::Tellarion::GeneratedScreen {
public:
    PatientWorkflowBase();
    ~PatientWorkflowBase() override;

    // Lays out the six configurations and makes the controls in the parent, each once however many
    // configurations place it; see GeneratedScreen::BuildScreen.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;

protected:
    Tessarin::UI::Static m_staticSearch;
    Tessarin::UI::Edit m_editSearch;
    Tessarin::UI::ListBox m_listPatients;
    Tessarin::UI::Static m_staticStudy;
    Tessarin::UI::ListBox m_listStudy;
    Tessarin::UI::Static m_staticSeries;
    Tessarin::UI::ListBox m_listSeries;
    Tessarin::UI::Button m_butOpen;
    // The three descriptions are read-only edits of several lines, whatever their names say.
    Tessarin::UI::Edit m_staticPatientDesc;
    Tessarin::UI::Static m_staticRoot;
    Tessarin::UI::Edit m_editRoot;
    Tessarin::UI::Button m_butBrowseRoot;
    Tessarin::UI::Static m_staticDatabaseStatus;
    Tessarin::UI::Edit m_staticStudyDesc;
    Tessarin::UI::Edit m_staticSeriesDesc;
    Tessarin::UI::PivraResize m_pivraResize;
    Tessarin::UI::Button m_butImageStack;
    Tessarin::UI::Button m_butSupportedFileTypes;
};
