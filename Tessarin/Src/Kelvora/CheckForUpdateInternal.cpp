#include "Kelvora/CheckForUpdateInternal.h"

#include "App/IApp.h"
#include "Kelvora/InstallerSignature.h"
#include "Kelvora/UserAccess.h"
#include "Tools/Process.h"
#include "Tools/StringUtilities.h"
#include "UI/CommonDialogs.h"
#include "Workflow/SelectionContextState.h"

#include <unistd.h>

#include <vector>

using Tessarin::Tools::FilePath;
using Tessarin::Type::CommandID;

namespace {

const char* const kCouldNotSaveUpdate = "Could not save downloaded file to:\r\n\r\n\t%s";
const char* const kNoDistributionText = "Invalid distribution id";
const char* const kNotVerifiedText = "The downloaded update was not installed, since its signature could not be verified:";
const char* const kNotStartedText = "Could not start the update installer:";

// The verified copy of an installer that did not start goes, with the private folder it was made in.
void DiscardUnstartedInstaller(const FilePath& installer)
{
    ::unlink(installer.GetFullPath().c_str());
    ::rmdir(installer.GetFolder().GetFullPath().c_str());
}

}  // namespace

CheckForUpdateInternal::CheckForUpdateInternal(Tessarin::Kelvora::UserAccess* userAccess) : m_pUserAccess(userAccess)
{
}

CheckForUpdateInternal::~CheckForUpdateInternal() = default;

void CheckForUpdateInternal::OnControlsCreated()
{
    m_downloadSucceeded = false;
    m_updateFound = false;
    Tessarin::Workflow::DataContextListener::SetContext(m_pUserAccess);
    Tessarin::Tools::HttpSession::CreateProgressSelectionSet(*this);

    if (m_pUserAccess != nullptr) {
        Tessarin::UI::IControl::ControlFlow texts(this, m_pUserAccess);
        texts.SetData(m_pUserAccess, Datum_UserAccess::CheckForUpdateStatus(), Tessarin::Type::SelectionSet());
        m_staticCheckStatus.SetControlFlow(texts);
        texts.SetData(m_pUserAccess, Datum_UserAccess::CheckForUpdateReleaseNotes(), Tessarin::Type::SelectionSet());
        m_editReleaseNotes.SetControlFlow(texts);
        texts.SetData(m_pUserAccess, Datum_UserAccess::CheckForUpdateStatus(), Tessarin::Type::SelectionSet());
        m_staticError.SetControlFlow(texts);

        Tessarin::UI::IControl::ControlFlow progress(this, m_pUserAccess);
        progress.SetStateDatum(SelectionSet_HttpSession::Progress());
        m_progressDownload.SetControlFlow(progress);

        Tessarin::UI::IControl::ControlFlow status(this, m_pUserAccess);
        status.SetData(m_pUserAccess, Datum_HttpSession::Status(), Tessarin::Type::SelectionSet());
        m_staticDownloadStatus.SetControlFlow(status);
    }

    Tessarin::UI::IControl::ControlFlow close(this, nullptr);
    close.SetCommand(Command_CheckForUpdateInternal::Close(), Tessarin::Type::SelectionSet());
    m_butClose.SetControlFlow(close);
    m_butCancelDownload.SetControlFlow(close);
    Tessarin::UI::IControl::ControlFlow download(this, nullptr);
    download.SetCommand(Command_CheckForUpdateInternal::DownloadAndInstallUpdate(), Tessarin::Type::SelectionSet());
    m_butDownloadAndInstall.SetControlFlow(download);
    Tessarin::UI::IControl::ControlFlow install(this, nullptr);
    install.SetCommand(Command_CheckForUpdateInternal::InstallUpdate(), Tessarin::Type::SelectionSet());
    m_butInstall.SetControlFlow(install);

    ShowPage(kPageCheckForUpdate);
}

int CheckForUpdateInternal::GetCommandStateHook(const CommandID& id)
{
    if (id == Command_CheckForUpdateInternal::Close())
        return 1;
    if (id == Command_CheckForUpdateInternal::DownloadAndInstallUpdate())
        return m_updateFound ? 1 : 2;
    if (id == Command_CheckForUpdateInternal::InstallUpdate())
        return m_downloadSucceeded ? 1 : 2;
    return CheckForUpdateBase::GetCommandStateHook(id);
}

void CheckForUpdateInternal::OnCommand(const CommandID& id)
{
    if (id == Command_UserAccess::ThereIsAnApplicationUpdate()) {
        m_updateFound = true;
        ShowPage(kPageFoundAnUpdate);
    } else if (id == Command_UserAccess::ThereIsNOTAnApplicationUpdate()) {
        m_updateFound = false;
        ShowPage(kPageNothingNew);
    } else if (id == Command_UserAccess::ApplicationUpdateError()) {
        m_updateFound = false;
        ShowPage(kPageErrorPage);
    } else if (id == Command_CheckForUpdateInternal::Close()) {
        if (Tessarin::UI::IWindow* dialog = m_butClose.GetParent())
            dialog->Close();
    } else if (id == Command_CheckForUpdateInternal::DownloadAndInstallUpdate()) {
        ShowPage(kPageDownloadNewApp);
        if (m_pUserAccess != nullptr)
            StartDownload();
    } else if (id == Command_UserAccess::DownloadUpdateSucceeded()) {
        m_downloadSucceeded = true;
        ShowPage(kPageInstallNewApp);
    } else if (id == Command_UserAccess::DownloadUpdateFailed()) {
        m_downloadSucceeded = false;
        ShowPage(kPageErrorPage);
    } else if (id == Command_CheckForUpdateInternal::InstallUpdate()) {
        if (m_pUserAccess != nullptr)
            Install();
    } else {
        CheckForUpdateBase::OnCommand(id);
    }
}

int CheckForUpdateInternal::OnFontSizeCommand(int kind)
{
    const int page = GetSelection(SelectionSet_CheckForUpdateBase::ActiveConfiguration());
    const bool closePage = page == kPageNothingNew || page == kPageErrorPage;
    if (kind == Tessarin::Workflow::kKeyEscape || (kind == Tessarin::Workflow::kKeyEnter && closePage)) {
        OnCommand(Command_CheckForUpdateInternal::Close());
        return 1;
    }
    return CheckForUpdateBase::OnFontSizeCommand(kind);
}

void CheckForUpdateInternal::ShowPage(int page)
{
    Select(SelectionSet_CheckForUpdateBase::ActiveConfiguration(), page, true).IsTrue();
}

void CheckForUpdateInternal::ShowError(const std::string& text)
{
    Tessarin::Workflow::SelectionContextState none;
    m_pUserAccess->Set(none, Datum_UserAccess::CheckForUpdateStatus(), text);
    ShowPage(kPageErrorPage);
}

void CheckForUpdateInternal::StartDownload()
{
    std::string userName;
    m_pUserAccess->Get(*this, Datum_UserAccess::UserName(), userName);
    // Without a found update nothing is queued and no result would ever leave the download page, which has no
    // button: the error page says why instead.
    if (!m_pUserAccess->StartDownloadUpdate(this, userName))
        ShowError(kNoDistributionText);
}

void CheckForUpdateInternal::Install()
{
    FilePath saved;
    if (!m_pUserAccess->SaveDownloadedUpdate(saved)) {
        Tessarin::UI::ShowMessageBox(
            Tessarin::Tools::FormatToString(kCouldNotSaveUpdate, saved.GetFullPath().c_str()), nullptr, 1);
        return;
    }
    FilePath installer;
    std::string reason;
    const bool verified = Tessarin::Kelvora::InstallerSignature::VerifyToFile(
        saved, String_CheckForUpdateInternal::PublisherCertificate().Get(), Tessarin::App::GetTemporaryFolder(),
        installer, reason);
    // Only the verified copy may run: the signed download is of no further use.
    ::unlink(saved.GetFullPath().c_str());
    if (!verified) {
        ShowError(std::string(kNotVerifiedText) + "\r\n\t" + reason);
        return;
    }
    std::string program;
    if (!StartInstaller(installer, program)) {
        DiscardUnstartedInstaller(installer);
        ShowError(std::string(kNotStartedText) + "\r\n\t" + program);
        return;
    }
    Tessarin::App::Quit(0);
}

bool CheckForUpdateInternal::StartInstaller(const FilePath& installer, std::string& program)
{
    const Tessarin::Type::String setting = String_CheckForUpdateInternal::InstallLauncher();
    const std::string launcher = setting.IsSet() ? setting.Get() : std::string(kDefaultInstallLauncher);
    std::vector<std::string> arguments;
    FilePath path = installer;
    if (!launcher.empty()) {
        path = FilePath(launcher);
        if (path.GetFolder().IsEmpty()) {
            const std::string found = Tessarin::Tools::FindOnSearchPath(launcher);
            if (!found.empty())
                path = FilePath(found);
        }
        arguments.push_back(installer.GetFullPath());
    }
    program = path.GetFullPath();
    return Tessarin::Tools::Spawn(path, arguments, 1) > 0;
}
