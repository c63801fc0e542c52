#pragma once

#include "Kelvora/ScreenBases/AuthenticationWorkflowBase.h"
#include "Type/String.h"

#include <cstdint>
#include <source_location>
#include <string>

namespace Tessarin::Kelvora {
class UserAccess;
}

TESSARIN_DATUM(AuthenticationWorkflowInternal, Copyright)

// String_Kelvora::<Name>: where the password tip sends a user who is stuck (settings of the application store).
namespace String_Kelvora {
inline ::Tessarin::Type::String SiteUrl(std::source_location where = std::source_location::current())
{
    return ::Tessarin::Type::String("String_Kelvora::SiteUrl", where.file_name(), static_cast<int32_t>(where.line()),
                                    ::Tessarin::Type::String::kApplicationStore);
}
inline ::Tessarin::Type::String SupportEmail(std::source_location where = std::source_location::current())
{
    return ::Tessarin::Type::String("String_Kelvora::SupportEmail", where.file_name(),
                                    static_cast<int32_t>(where.line()), ::Tessarin::Type::String::kApplicationStore);
}
}  // namespace String_Kelvora

// The sign-in dialog: binds the e-mail and password fields and the status line to the account client's items,
// Submit to Command_UserAccess::Submit and the copyright line to its own item; adds a tip to each field while it
// is empty; Enter in the e-mail field moves to the password field, and in the password field or on Submit submits.
// Every command is left to the authentication workflow above it.
class AuthenticationWorkflowInternal : public AuthenticationWorkflowBase {
public:
    static constexpr int kCopyrightClosingYear = 2026;
    static constexpr int kTipIdleSeconds = 3;

    // Either may be null; neither is owned.
    AuthenticationWorkflowInternal(Tessarin::Workflow::IWorkflow* applicationWorkflow,
                                   Tessarin::Kelvora::UserAccess* userAccess);
    ~AuthenticationWorkflowInternal() override;

    int OnFontSizeCommand(int kind) override;
    int GetCommandStateHook(const Tessarin::Type::CommandID& id) override;
    void OnCommand(const Tessarin::Type::CommandID& id) override;
    void OnControlsCreated() override;
    Tessarin::Workflow::IWorkflow* GetApplicationWorkflow() override;

    // The copyright line is the dialog's own; everything else is the layout's.
    bool Get(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::BaseID& id,
             std::string& value) override;
    bool Set(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::BaseID& id,
             const std::string& value) override;
    using AuthenticationWorkflowBase::Get;
    using AuthenticationWorkflowBase::Set;

    static std::string CopyrightText();
    // The password tip's three lines, with the site address and the support address of the settings.
    static std::string PasswordTipText();

private:
    Tessarin::Kelvora::UserAccess* m_userAccess;
};
