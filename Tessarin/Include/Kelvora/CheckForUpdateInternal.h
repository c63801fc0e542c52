#pragma once

#include "Kelvora/ScreenBases/CheckForUpdateBase.h"
#include "Tools/FilePath.h"
#include "Type/String.h"

#include <atomic>
#include <cstdint>
#include <source_location>
#include <string>

namespace Tessarin::Kelvora {
class UserAccess;
}

TESSARIN_COMMAND(CheckForUpdateInternal, Close, "Close", "Close")
TESSARIN_COMMAND(CheckForUpdateInternal, DownloadAndInstallUpdate, "DownloadAndInstallUpdate", "DownloadAndInstallUpdate")
TESSARIN_COMMAND(CheckForUpdateInternal, InstallUpdate, "InstallUpdate", "InstallUpdate")

// String_CheckForUpdateInternal::<Name>: settings of the application store.
namespace String_CheckForUpdateInternal {
// The PEM certificate of the publisher whose signature a downloaded installer must carry; unset, nothing verifies.
inline ::Tessarin::Type::String PublisherCertificate(std::source_location where = std::source_location::current())
{
    return ::Tessarin::Type::String("String_CheckForUpdateInternal::PublisherCertificate", where.file_name(),
                                    static_cast<int32_t>(where.line()), ::Tessarin::Type::String::kApplicationStore);
}
// The program that starts the verified installer with raised rights, given the installer as its one argument: a
// path or a name looked up in PATH; "pkexec" while unset. Set empty, the installer is started by itself.
inline ::Tessarin::Type::String InstallLauncher(std::source_location where = std::source_location::current())
{
    return ::Tessarin::Type::String("String_CheckForUpdateInternal::InstallLauncher", where.file_name(),
                                    static_cast<int32_t>(where.line()), ::Tessarin::Type::String::kApplicationStore);
}
}  // namespace String_CheckForUpdateInternal

// The check-for-update dialog: shows the account client's update check, the release notes of a newer build, the
// download with its progress, and starts the downloaded installer once its publisher's signature is verified,
// after which the application quits. The page follows the account client's results from whatever page is shown;
// the workflow outlives its window, so a download keeps going and still moves the page after the window closed.
class CheckForUpdateInternal : public CheckForUpdateBase {
public:
    enum Page : int {
        kPageCheckForUpdate = 0,
        kPageFoundAnUpdate = 1,
        kPageDownloadNewApp = 2,
        kPageInstallNewApp = 3,
        kPageNothingNew = 4,
        kPageErrorPage = 5,
    };
    static constexpr const char* kDefaultInstallLauncher = "pkexec";

    // The client may be null: then nothing is bound, started or installed. Not owned.
    explicit CheckForUpdateInternal(Tessarin::Kelvora::UserAccess* userAccess);
    ~CheckForUpdateInternal() override;

    int GetCommandStateHook(const Tessarin::Type::CommandID& id) override;
    void OnCommand(const Tessarin::Type::CommandID& id) override;
    // Escape closes the box on every page, as its Cancel and Close do (a check or a download goes on); Enter
    // closes it where Close is the page's one button. Enter on the pages that offer the update's download or its
    // install starts neither.
    int OnFontSizeCommand(int kind) override;
    void OnControlsCreated() override;

private:
    void ShowPage(int page);
    void StartDownload();
    void Install();
    // Starts the verified installer through the launcher of the settings without waiting; false when nothing
    // started.
    bool StartInstaller(const Tessarin::Tools::FilePath& installer, std::string& program);
    void ShowError(const std::string& text);

    Tessarin::Kelvora::UserAccess* m_pUserAccess;
    // Written by the service thread's results, read by the main thread's command states.
    std::atomic<bool> m_updateFound{false};
    std::atomic<bool> m_downloadSucceeded{false};
};
