#pragma once

#include "Kelvora/ScreenBases/AccountScreenLayout.h"
#include "Kelvora/UI/SplashLogo.h"
#include "Kelvora/UI/TessarinLogo.h"
#include "UI/Button.h"
#include "UI/Edit.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/Static.h"

TESSARIN_SELECTION_SET(AuthenticationWorkflowBase, ActiveConfiguration)

// The generated layout of the sign-in dialog. Configuration 0, "Authentication", holds the e-mail and password
// fields, Submit, the status and copyright lines, the two logos and the resize grip; configuration 1,
// "Application", holds only the application's workflow, embedded and filling the dialog. The selected item of
// SelectionSet_AuthenticationWorkflowBase::ActiveConfiguration names the configuration shown.
class AuthenticationWorkflowBase : public Tessarin::Kelvora::AccountScreenLayout {
public:
    AuthenticationWorkflowBase();
    ~AuthenticationWorkflowBase() override;

    // Builds both configurations and makes the controls in the parent; the creations stop at the first failure,
    // the rest always runs. The answer is whether every step succeeded.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;

    // The workflow shown in "Application"; none here.
    virtual Tessarin::Workflow::IWorkflow* GetApplicationWorkflow();

    Tessarin::UI::Edit& GetUserNameEdit() { return m_editUserName; }
    Tessarin::UI::Edit& GetPasswordEdit() { return m_editPassword; }
    Tessarin::UI::Button& GetSubmitButton() { return m_butSubmit; }
    Tessarin::UI::Static& GetStatusLine() { return m_staticStatus; }
    Tessarin::UI::Static& GetCopyrightLine() { return m_staticCopyright; }
    Tessarin::Kelvora::SplashLogo& GetSplashLogo() { return m_logoSplash; }
    Tessarin::Kelvora::TessarinLogo& GetTessarinLogo() { return m_logoTessarin; }
    Tessarin::UI::PivraResize& GetResizeGrip() { return m_pivraResize; }

protected:
    Tessarin::UI::Static m_staticUserName;
    Tessarin::UI::Static m_staticPassword;
    Tessarin::UI::Edit m_editUserName;
    Tessarin::UI::Edit m_editPassword;
    Tessarin::UI::Static m_staticCopyright;
    Tessarin::Kelvora::TessarinLogo m_logoTessarin;
    Tessarin::UI::Button m_butSubmit;
    Tessarin::UI::Static m_staticStatus;
    Tessarin::Kelvora::SplashLogo m_logoSplash;
    Tessarin::UI::PivraResize m_pivraResize;
    // Not owned.
    Tessarin::Workflow::IWorkflow* m_pApplicationWorkflow = nullptr;
};
