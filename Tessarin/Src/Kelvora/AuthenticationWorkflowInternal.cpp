#include "Kelvora/AuthenticationWorkflowInternal.h"

#include "Kelvora/UserAccess.h"
#include "Tools/StringUtilities.h"
#include "UI/BridgeToWin32/ControlBaseImp.h"

using Tessarin::Workflow::IWorkflow;

namespace {

const char* const kSignInCopyrightFormat = "Copyright 2012-%d Quorvalen. All rights reserved.";
const char* const kUserNameTip = "Enter the email address you used to signup";

Tessarin::Workflow::DataContext* LayoutDataContext(Tessarin::Pivra::Specification2D& layout)
{
    return &layout;
}

}  // namespace

AuthenticationWorkflowInternal::AuthenticationWorkflowInternal(IWorkflow* applicationWorkflow,
                                                               Tessarin::Kelvora::UserAccess* userAccess)
    : m_userAccess(userAccess)
{
    m_pApplicationWorkflow = applicationWorkflow;
    LayoutDataContext(*this)->CreateConnectionPoint(Datum_AuthenticationWorkflowInternal::Copyright());
}

AuthenticationWorkflowInternal::~AuthenticationWorkflowInternal() = default;

IWorkflow* AuthenticationWorkflowInternal::GetApplicationWorkflow()
{
    return m_pApplicationWorkflow;
}

std::string AuthenticationWorkflowInternal::CopyrightText()
{
    return Tessarin::Tools::FormatToString(kSignInCopyrightFormat, kCopyrightClosingYear);
}

std::string AuthenticationWorkflowInternal::PasswordTipText()
{
    return "You should have received an email with a temporary password after signing up.\r\n"
           "If you forgot your password, you can reset your password from our website: " +
           String_Kelvora::SiteUrl().Get() +
           "\r\n"
           "If you're still having problems, please contact customer support: " +
           String_Kelvora::SupportEmail().Get();
}

void AuthenticationWorkflowInternal::OnControlsCreated()
{
    Tessarin::Tools::HttpSession::CreateProgressSelectionSet(*this);

    Tessarin::UI::IControl::ControlFlow copyright(this, LayoutDataContext(*this));
    copyright.SetData(this, Datum_AuthenticationWorkflowInternal::Copyright(), Tessarin::Type::SelectionSet());
    m_staticCopyright.SetControlFlow(copyright);

    Tessarin::UI::IControl::ControlFlow submit(this, nullptr);
    submit.SetCommand(Command_UserAccess::Submit(), Tessarin::Type::SelectionSet());
    m_butSubmit.SetControlFlow(submit);

    if (m_userAccess == nullptr)
        return;
    Tessarin::UI::IControl::ControlFlow account(this, m_userAccess);
    account.SetData(m_userAccess, Datum_UserAccess::UserName(), Tessarin::Type::SelectionSet());
    m_editUserName.SetControlFlow(account);
    account.SetData(m_userAccess, Datum_UserAccess::Password(), Tessarin::Type::SelectionSet());
    m_editPassword.SetControlFlow(account);
    account.SetData(m_userAccess, Datum_UserAccess::Status(), Tessarin::Type::SelectionSet());
    m_staticStatus.SetControlFlow(account);

    TutorialTip userNameTip;
    userNameTip.m_window = &m_editUserName;
    userNameTip.m_idleSeconds = kTipIdleSeconds;
    userNameTip.m_text = kUserNameTip;
    userNameTip.m_dataAccess = m_userAccess;
    userNameTip.m_textEqualDatum = Datum_UserAccess::UserName();
    AddTutorialTip(userNameTip);

    TutorialTip passwordTip = userNameTip;
    passwordTip.m_window = &m_editPassword;
    passwordTip.m_text = PasswordTipText();
    passwordTip.m_textEqualDatum = Datum_UserAccess::Password();
    AddTutorialTip(passwordTip);
}

int AuthenticationWorkflowInternal::OnFontSizeCommand(int kind)
{
    if (kind != Tessarin::Workflow::kKeyEnter)
        return 0;
    if (!IsSelected(SelectionSet_AuthenticationWorkflowBase::ActiveConfiguration(), 0).IsTrue())
        return 0;
    if (m_editUserName.HasFocus()) {
        m_editPassword.SetFocus();
        return 1;
    }
    if (m_editPassword.HasFocus() || m_butSubmit.HasFocus()) {
        // What was typed just before Enter is the account client's before the login reads it.
        Tessarin::UI::ControlBaseImp::CommitPendingEdits(m_editPassword.GetHandle());
        if (GetCommandState(Command_UserAccess::Submit()) == 1)
            SubmitCommand(Command_UserAccess::Submit());
    }
    return 1;
}

int AuthenticationWorkflowInternal::GetCommandStateHook(const Tessarin::Type::CommandID&)
{
    return 0;
}

void AuthenticationWorkflowInternal::OnCommand(const Tessarin::Type::CommandID&) {}

bool AuthenticationWorkflowInternal::Get(Tessarin::Workflow::SelectionContextState& state,
                                         const Tessarin::Type::BaseID& id, std::string& value)
{
    if (id == Datum_AuthenticationWorkflowInternal::Copyright()) {
        value = CopyrightText();
        return true;
    }
    return AuthenticationWorkflowBase::Get(state, id, value);
}

bool AuthenticationWorkflowInternal::Set(Tessarin::Workflow::SelectionContextState& state,
                                         const Tessarin::Type::BaseID& id, const std::string& value)
{
    return AuthenticationWorkflowBase::Set(state, id, value);
}
