#pragma once

#include "Kelvora/ScreenBases/AccountScreenLayout.h"
#include "UI/Button.h"
#include "UI/Edit.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/ProgressBar.h"
#include "UI/Static.h"

TESSARIN_SELECTION_SET(CheckForUpdateBase, ActiveConfiguration)

// The generated layout of the check-for-update dialog: one configuration per page, "CheckForUpdate",
// "FoundAnUpdate", "DownloadNewApp", "InstallNewApp", "NothingNew" and "ErrorPage", over 21 controls (Cancel,
// Close and the resize grip stand on several pages). The selected item of
// SelectionSet_CheckForUpdateBase::ActiveConfiguration is the page shown.
class CheckForUpdateBase : public Tessarin::Kelvora::AccountScreenLayout {
public:
    CheckForUpdateBase();
    ~CheckForUpdateBase() override;

    // Builds the six pages and makes the controls in the parent; the creations stop at the first failure, the
    // rest always runs. The answer is whether the selection set and every control were made.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;

protected:
    Tessarin::UI::Static m_staticPromptStart;
    Tessarin::UI::Static m_staticCheckStatus;
    Tessarin::UI::Static m_staticStatusLabel;
    Tessarin::UI::PivraResize m_pivraResize;
    Tessarin::UI::Static m_staticNewerPrompt;
    Tessarin::UI::Static m_staticFoundNote;
    Tessarin::UI::Static m_staticReleaseNotesLabel;
    Tessarin::UI::Edit m_editReleaseNotes;
    Tessarin::UI::Button m_butDownloadAndInstall;
    Tessarin::UI::Button m_butCancelDownload;
    Tessarin::UI::Static m_staticPromptDownloadUpdate;
    Tessarin::UI::Static m_staticDownloadStatus;
    Tessarin::UI::ProgressBar m_progressDownload;
    Tessarin::UI::Static m_staticPromptInstallUpdate;
    Tessarin::UI::Static m_staticInstallInfo;
    Tessarin::UI::Button m_butInstall;
    Tessarin::UI::Static m_staticNothingNewPrompt;
    Tessarin::UI::Static m_staticNothingNewNote;
    Tessarin::UI::Button m_butClose;
    Tessarin::UI::Static m_staticErrorPrompt;
    Tessarin::UI::Static m_staticError;
};
