#pragma once

#include "Tellarion/ScreenBases/PatientWorkflowBase.h"
#include "Tellarion/ImageStackWorkflow.h"
#include "Type/BaseID.h"
#include "Tools/Timer.h"
#include "Type/String.h"
#include "UI/Dialog.h"

TESSARIN_COMMAND(Workflow, BrowsePatientFolder, "BrowseFolder", "BrowseFolder")
TESSARIN_COMMAND(Workflow, PrepareImageStack, "PrepareImageStack", "PrepareImageStack")
TESSARIN_COMMAND(Workflow, SupportedFileTypes, "Supported File Types", "Supported File Types")
TESSARIN_STRING_USER(PatientWorkflow, BrowseFolder)

// The texts of the browser's tutorial tips, served by the module workflow's text access.
TESSARIN_DATUM(Workflow, UITutorial_EmptyPatientFolder)
TESSARIN_DATUM(Workflow, UITutorial_EmptyPatientList)
TESSARIN_DATUM(Workflow, UITutorial_NoSelectPatientList)
TESSARIN_DATUM(Workflow, UITutorial_OpenPatient)

namespace Tessarin::Tellarion {

class LocalDatabase;

// The patient browser: the local patient database's root folder, search, patient, study and series lists and
// texts, bound to the database; the choice among the six layouts (DICOM or not, wide or tall, with or without
// the image-stack button); the Open, Browse, "?" and Image Stack commands; and the tutorial tips of an empty or
// unchosen list.
//
// The module workflow supplies the tips' texts through its text access and receives the image-stack screen's
// save. The browser owns that screen and runs it in its own dialog; without one, Prepare Image Stack is disabled.
class PatientWorkflow : public PatientWorkflowBase {
public:
    static constexpr int kTipIdleSeconds = 3;
    // How often the root folder is looked at for folders added to it while the program runs.
    static constexpr uint32_t kNewFolderMilliseconds = 2000;

    PatientWorkflow(LocalDatabase* database, Workflow::IWorkflow* moduleWorkflow);
    ~PatientWorkflow() override;

    // The screen Prepare Image Stack runs modally: the browser's own unless another is given (not owned; null
    // for none).
    void SetImageStackWorkflow(Workflow::IWorkflow* imageStack) { m_imageStackWorkflow = imageStack; }
    ImageStackWorkflow& GetOwnImageStackWorkflow() { return m_ownImageStack; }
    UI::Dialog& GetImageStackDialog() { return m_imageStackDialog; }

    void OnChange(const Type::SelectionSet& set, unsigned flags) override;
    // Remembers the window as the owner of the folder chooser, then builds the generated screen.
    bool BuildLayout(UI::IWindow* window) override;
    int GetCommandStateHook(const Type::CommandID& id) override;
    void OnCommand(const Type::CommandID& id) override;
    // Enter in the root folder field takes the folder typed there and looks at it again; it opens nothing.
    int OnFontSizeCommand(int kind) override;
    int GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* flag) override;
    // The configuration set, then the patient, study and series lists, each under the one before.
    bool CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& dependency) override;
    // Binds the controls, restores the root folder and registers the tutorial tips.
    void OnLayoutBuilt() override;
    // Chooses the configuration for the area (orientation, image-stack availability) and lays it out.
    void OnSetRectangle(const Tools::Box2D<int>& rectangle) override;

private:
    class NewFolderTimer : public Tools::Timer {
    public:
        explicit NewFolderTimer(PatientWorkflow& owner);
        ~NewFolderTimer() override;
        void OnTimer() override;

    private:
        PatientWorkflow& m_owner;
    };

    void BindControls();
    void RestoreRootFolder();
    void AddTips();
    void SelectOnly(const Type::SelectionSet& set, int item);
    void OnPatientChosen();
    void BrowseRootFolder();
    void RescanRootFolder();
    void ShowSupportedFileTypes();
    void RunImageStack();

    ImageStackWorkflow m_ownImageStack;
    UI::Dialog m_imageStackDialog;
    Workflow::IWorkflow* m_imageStackWorkflow = &m_ownImageStack;
    UI::IWindow* m_window = nullptr;
    LocalDatabase* m_database;
    Workflow::IWorkflow* m_moduleWorkflow;
    NewFolderTimer m_newFolderTimer{*this};
};

}  // namespace Tessarin::Tellarion
