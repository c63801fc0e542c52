#include "AccountTestSupport.h"
#include "App/IApp.h"
#include "App/IWindow.h"
#include "Kelvora/CheckForUpdateInternal.h"
#include "Kelvora/ServerConnection.h"
#include "Kelvora/Tessarin_Internal_UserAccessSingleton.h"
#include "MessagePump.h"
#include "Platform/CommCtrl.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "SignedInstaller.h"
#include "UI/Dialog.h"
#include "WaitUntil.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using KelvoraTest::GetText;
using LumivaneTest::LoopbackHttps;
using LumivaneTest::PumpMessagesUntil;
using Tessarin::Kelvora::GetUserAccessSingleton;
using Tessarin::Kelvora::ServerConnection;
using Tessarin::Kelvora::UserAccess;
using Tessarin::UI::IWindow;

// The dialog's workflow with its controls in reach of the test.
class UpdateDialog : public CheckForUpdateInternal {
public:
    using CheckForUpdateInternal::CheckForUpdateInternal;
    using CheckForUpdateBase::m_butCancelDownload;
    using CheckForUpdateBase::m_butClose;
    using CheckForUpdateBase::m_butDownloadAndInstall;
    using CheckForUpdateBase::m_butInstall;
    using CheckForUpdateBase::m_editReleaseNotes;
    using CheckForUpdateBase::m_progressDownload;
    using CheckForUpdateBase::m_staticCheckStatus;
    using CheckForUpdateBase::m_staticDownloadStatus;
    using CheckForUpdateBase::m_staticError;
};

std::unique_ptr<Tessarin::Workflow::IWorkflow> MakeUpdateDialog(UserAccess* owner)
{
    return std::make_unique<UpdateDialog>(owner);
}

// The application as far as the dialog reaches it: it records the quits asked of it.
class QuitRecorder : public Tessarin::App::IWindow {
public:
    void Quit(int exitCode) override { codes.push_back(exitCode); }
    std::vector<int> codes;
};

std::string WindowText(IWindow& window)
{
    char text[4096] = {};
    GetWindowTextA(window.GetHandle(), text, sizeof text);
    return text;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Entries of the private temporary folder whose names begin with the prefix.
std::vector<std::string> TemporaryEntries(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Tessarin::App::GetTemporaryFolder().GetFullPath())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}

Tessarin::Type::CommandID DownloadAndInstallCommand()
{
    return Command_CheckForUpdateInternal::DownloadAndInstallUpdate();
}

Tessarin::Type::CommandID InstallCommand()
{
    return Command_CheckForUpdateInternal::InstallUpdate();
}

class CheckForUpdateTest : public KelvoraTest::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        Tessarin::App::IApp::SetApplication(&m_application);
    }
    void TearDown() override
    {
        m_dialog.Destroy();
        Platform::Testing::RunUntilIdle();
        ServerConnection::SetCheckForUpdateFactory(nullptr);
        String_CheckForUpdateInternal::PublisherCertificate().Unset();
        String_CheckForUpdateInternal::InstallLauncher().Unset();
        Tessarin::App::IApp::SetApplication(nullptr);
        AccountTest::TearDown();
    }
    bool WaitForPage(UpdateDialog& dialog, int page)
    {
        return PumpMessagesUntil([&] { return dialog.GetActiveConfiguration() == page; });
    }
    bool Show(UpdateDialog& dialog)
    {
        return m_dialog.ShowModeless(&dialog, "Check for Update", nullptr, IWindow::Point(0, 0), IWindow::Point(0, 0));
    }

    QuitRecorder m_application;
    Tessarin::UI::Dialog m_dialog;
};

TEST_F(CheckForUpdateTest, EveryResultChoosesItsPageFromAnyPage)
{
    UserAccess client;
    UpdateDialog dialog(&client);
    ASSERT_TRUE(Show(dialog));
    EXPECT_EQ(dialog.GetActiveConfiguration(), CheckForUpdateInternal::kPageCheckForUpdate);
    const struct {
        Tessarin::Type::CommandID result;
        int page;
        int downloadVote;
        int installVote;
    } results[] = {
        {Command_UserAccess::ThereIsAnApplicationUpdate(), 1, 1, 2},
        {Command_UserAccess::ThereIsNOTAnApplicationUpdate(), 4, 2, 2},
        {Command_UserAccess::ApplicationUpdateError(), 5, 2, 2},
        {Command_UserAccess::DownloadUpdateSucceeded(), 3, 2, 1},
        {Command_UserAccess::DownloadUpdateFailed(), 5, 2, 2},
    };
    for (const auto& result : results) {
        for (int from = 0; from < 6; ++from) {
            SCOPED_TRACE(result.result.GetName() + " from page " + std::to_string(from));
            dialog.Select(SelectionSet_CheckForUpdateBase::ActiveConfiguration(), from, true).IsTrue();
            ASSERT_TRUE(WaitForPage(dialog, from));
            dialog.SubmitCommand(result.result);
            EXPECT_TRUE(WaitForPage(dialog, result.page));
        }
    }

    // A found update, then none: Download and Install is refused again; a failed download after a good one
    // refuses Install again.
    const auto votes = [&] {
        return std::make_pair(dialog.GetCommandState(DownloadAndInstallCommand()), dialog.GetCommandState(InstallCommand()));
    };
    dialog.SubmitCommand(Command_UserAccess::ThereIsAnApplicationUpdate());
    EXPECT_EQ(votes(), std::make_pair(1, 2));
    dialog.SubmitCommand(Command_UserAccess::ThereIsNOTAnApplicationUpdate());
    EXPECT_EQ(votes(), std::make_pair(2, 2));
    dialog.SubmitCommand(Command_UserAccess::ThereIsAnApplicationUpdate());
    dialog.SubmitCommand(Command_UserAccess::DownloadUpdateSucceeded());
    EXPECT_EQ(votes(), std::make_pair(1, 1));
    dialog.SubmitCommand(Command_UserAccess::DownloadUpdateFailed());
    EXPECT_EQ(votes(), std::make_pair(1, 2));
    EXPECT_EQ(dialog.GetCommandState(Command_CheckForUpdateInternal::Close()), 1);

    // Another screen's result changes nothing.
    dialog.SubmitCommand(Command_UserAccess::DownloadUpdateSucceeded());
    ASSERT_TRUE(WaitForPage(dialog, 3));
    dialog.SubmitCommand(Command_UserAccess::AuthenticationSucceeded());
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(dialog.GetActiveConfiguration(), 3);
    EXPECT_EQ(votes(), std::make_pair(1, 1));
}

TEST_F(CheckForUpdateTest, ANewWindowStartsOnTheFirstPageWithBothStepsRefused)
{
    UserAccess client;
    UpdateDialog dialog(&client);
    ASSERT_TRUE(Show(dialog));
    EXPECT_EQ(dialog.GetCommandState(DownloadAndInstallCommand()), 2);
    EXPECT_EQ(dialog.GetCommandState(InstallCommand()), 2);
    dialog.SubmitCommand(Command_UserAccess::ThereIsAnApplicationUpdate());
    dialog.SubmitCommand(Command_UserAccess::DownloadUpdateSucceeded());
    ASSERT_TRUE(WaitForPage(dialog, 3));

    // Cancel on pages 1 and 3 and Close on pages 4 and 5 close the window and change nothing else.
    const struct {
        int page;
        Tessarin::UI::Button* button;
    } closers[] = {{1, &dialog.m_butCancelDownload},
                   {3, &dialog.m_butCancelDownload},
                   {4, &dialog.m_butClose},
                   {5, &dialog.m_butClose}};
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.page);
        if (m_dialog.GetHandle() == nullptr) {
            ASSERT_TRUE(Show(dialog));
        }
        dialog.SubmitCommand(Command_UserAccess::ThereIsAnApplicationUpdate());
        dialog.SubmitCommand(Command_UserAccess::DownloadUpdateSucceeded());
        dialog.Select(SelectionSet_CheckForUpdateBase::ActiveConfiguration(), closer.page, true).IsTrue();
        ASSERT_TRUE(WaitForPage(dialog, closer.page));
        ASSERT_TRUE(IsWindowVisible(closer.button->GetHandle()));
        EXPECT_EQ(closer.button->GetControlFlow().GetCommand(), Command_CheckForUpdateInternal::Close());
        SendMessageA(closer.button->GetHandle(), BM_CLICK, 0, 0);
        EXPECT_TRUE(PumpMessagesUntil([&] { return m_dialog.GetHandle() == nullptr; })) << "the window closes";
        EXPECT_EQ(dialog.GetActiveConfiguration(), closer.page);
        EXPECT_EQ(dialog.GetCommandState(DownloadAndInstallCommand()), 1);
        EXPECT_EQ(dialog.GetCommandState(InstallCommand()), 1);
    }

    ASSERT_TRUE(Show(dialog));
    EXPECT_TRUE(WaitForPage(dialog, 0));
    EXPECT_EQ(dialog.GetCommandState(DownloadAndInstallCommand()), 2) << "a new window forgets the found update";
    EXPECT_EQ(dialog.GetCommandState(InstallCommand()), 2) << "and the download";
}

TEST_F(CheckForUpdateTest, WithoutAClientTheButtonsStartNothing)
{
    UpdateDialog dialog(nullptr);
    ASSERT_TRUE(Show(dialog));
    EXPECT_EQ(WindowText(dialog.m_staticCheckStatus), "Status...") << "nothing is bound";
    dialog.SubmitCommand(Command_UserAccess::ThereIsAnApplicationUpdate());
    dialog.SubmitCommand(DownloadAndInstallCommand());
    EXPECT_TRUE(WaitForPage(dialog, 2));
    dialog.SubmitCommand(Command_UserAccess::DownloadUpdateSucceeded());
    dialog.SubmitCommand(InstallCommand());
    EXPECT_TRUE(WaitForPage(dialog, 3));
    EXPECT_TRUE(m_application.codes.empty());
}

TEST_F(CheckForUpdateTest, ARefusedDownloadShowsTheErrorPageAndAFailedSaveTheBox)
{
    UserAccess client;
    UpdateDialog dialog(&client);
    ASSERT_TRUE(Show(dialog));
    // No update was found by the client, so it queues no download: the download page would wait for ever.
    dialog.SubmitCommand(Command_UserAccess::ThereIsAnApplicationUpdate());
    dialog.SubmitCommand(DownloadAndInstallCommand());
    EXPECT_TRUE(WaitForPage(dialog, 5));
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()), "Invalid distribution id");
    EXPECT_TRUE(PumpMessagesUntil([&] { return WindowText(dialog.m_staticError) == "Invalid distribution id"; }));

    // Nothing was downloaded: the save stops before it chose a name.
    dialog.SubmitCommand(Command_UserAccess::DownloadUpdateSucceeded());
    ASSERT_TRUE(WaitForPage(dialog, 3));
    dialog.SubmitCommand(InstallCommand());
    EXPECT_EQ(Platform::Testing::LastMessageBox().text, "Could not save downloaded file to:\r\n\r\n\t");
    EXPECT_EQ(Platform::Testing::LastMessageBox().type & 0xF, UINT(MB_OK));
    EXPECT_EQ(dialog.GetActiveConfiguration(), 3);
    EXPECT_EQ(dialog.GetCommandState(InstallCommand()), 1) << "Install can be pressed again";
    EXPECT_TRUE(m_application.codes.empty());
}

// The account service on the loopback server, offering one newer build whose installer is the n-th file served.
class UpdateServiceTest : public CheckForUpdateTest {
protected:
    void SetUp() override
    {
        CheckForUpdateTest::SetUp();
        ServerConnection::SetCheckForUpdateFactory(&MakeUpdateDialog);
    }
    std::unique_ptr<LoopbackHttps> ServeInstallers(const std::vector<std::string>& installerFiles,
                                                   const std::string& installerAnswer = "")
    {
        std::string answers;
        for (const std::string& file : installerFiles)
            answers += std::string(answers.empty() ? "" : ", ") + R"({"file": ")" + file + R"("})";
        if (!installerAnswer.empty())
            answers = installerAnswer;
        return Serve(R"({
            "/user/latestversion.php": [{"status": 200, "body": "BEGIN_APP DID: d5 AID: 2 PLA: LINUX BIT: 64 VER: 2013-01-01 END_APP"}],
            "/user/releasenotes.php": [{"status": 200, "body": "BEGIN_APPFaster loading.END_APP"}],
            "/user/getdistribution.php": [{"status": 302, "headers": [["Location", "{SELF}/files/Setup.sh"]]}],
            "/files/Setup.sh": [)" + answers + "]}");
    }
    // The dialog shown by a check without a workflow, once the check found the update.
    UpdateDialog* CheckWithoutWorkflow(UserAccess& client)
    {
        KelvoraTest::SetText(client, Datum_UserAccess::UserName(), "user@example.invalid");
        client.StartCheckForUpdate(nullptr, "2", "2012-07-12");
        auto* dialog = dynamic_cast<UpdateDialog*>(
            GetUserAccessSingleton()->GetServerConnection(&client)->GetCheckForUpdateWorkflow());
        if (dialog == nullptr || !WaitForPage(*dialog, 1))
            return nullptr;
        return dialog;
    }
    bool Download(UpdateDialog& dialog)
    {
        if (dialog.GetCommandState(DownloadAndInstallCommand()) != 1)
            return false;
        dialog.SubmitCommand(DownloadAndInstallCommand());
        return WaitForPage(dialog, 3);
    }
    // A launcher that writes the arguments it was given, its own path first, one a line.
    std::string WriteLauncherStub()
    {
        const std::string stub = m_folder.File("launcher.sh");
        m_folder.Write("launcher.sh", "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                          m_folder.File("argv.part") + "'\nmv '" + m_folder.File("argv.part") + "' '" +
                                          ArgvLog() + "'\n");
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
        return stub;
    }
    std::string ArgvLog() const { return m_folder.File("argv.log"); }

    LumivaneTest::TempFolder m_folder;
    KelvoraTest::SignedInstallers m_installers;
};

TEST_F(UpdateServiceTest, ACheckWithoutAWorkflowShowsTheDialogAnewAndAnswersIt)
{
    ServerConnection::SetCheckForUpdateFactory(nullptr);
    const auto server = Serve(R"({"/user/latestversion.php": [{"status": 200, "body": "none newer"}]})");
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    ServerConnection* connection = GetUserAccessSingleton()->GetServerConnection(&client);
    EXPECT_NE(dynamic_cast<CheckForUpdateInternal*>(connection->GetCheckForUpdateWorkflow()), nullptr)
        << "the dialog's own workflow";
    auto* dialog = static_cast<CheckForUpdateInternal*>(connection->GetCheckForUpdateWorkflow());
    Tessarin::UI::Dialog& window = connection->GetCheckForUpdateDialog();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        client.StartCheckForUpdate(nullptr, "2", "2012-07-12");
        ASSERT_NE(window.GetHandle(), nullptr);
        EXPECT_EQ(window.GetWorkflow(), dialog);
        EXPECT_TRUE(PumpMessagesUntil([&] { return dialog->GetActiveConfiguration() == 4; }));
        // The answer is shown from the client's thread, which is still laying the page out when the page number
        // changes; the next check waits for it, since closing the dialog under it is not safe.
        EXPECT_TRUE(PumpMessagesUntil([&] { return !client.IsBusy(); }));
        ASSERT_NE(window.GetHandle(), nullptr) << "no late close ends the new window";
        EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
        char title[64] = {};
        GetWindowTextA(window.GetHandle(), title, sizeof title);
        EXPECT_STREQ(title, "Check for Update");
    }
}

// The next check comes as soon as the answer's page is chosen, while the client's thread is still laying that page
// out: closing the dialog for the new check waits for that work, and the dialog stays whole for the next one.
TEST_F(UpdateServiceTest, ChecksBackToBackCloseTheDialogOnlyOnceTheClientIsDoneWithIt)
{
    ServerConnection::SetCheckForUpdateFactory(nullptr);
    const auto server = Serve(R"({"/user/latestversion.php": [{"status": 200, "body": "none newer"}]})");
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    ServerConnection* connection = GetUserAccessSingleton()->GetServerConnection(&client);
    auto* dialog = static_cast<CheckForUpdateInternal*>(connection->GetCheckForUpdateWorkflow());
    Tessarin::UI::Dialog& window = connection->GetCheckForUpdateDialog();
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        client.StartCheckForUpdate(nullptr, "2", "2012-07-12");
        ASSERT_NE(window.GetHandle(), nullptr);
        ASSERT_TRUE(PumpMessagesUntil([&] { return dialog->GetActiveConfiguration() == 4; }));
    }
    EXPECT_TRUE(PumpMessagesUntil([&] { return !client.IsBusy(); }));
    EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
    window.Destroy();
}

TEST_F(UpdateServiceTest, TheDownloadPageFollowsTheTransfer)
{
    const auto server = ServeInstallers({}, R"({"bytes": 16777216, "drip": [131072, 0.01]})");
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    UpdateDialog* dialog = CheckWithoutWorkflow(client);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(PumpMessagesUntil([&] { return WindowText(dialog->m_editReleaseNotes) == "Faster loading."; }));
    dialog->SubmitCommand(DownloadAndInstallCommand());
    ASSERT_TRUE(WaitForPage(*dialog, 2));
    const HWND bar = dialog->m_progressDownload.GetHandle();
    EXPECT_TRUE(PumpMessagesUntil([&] {
        const LRESULT position = SendMessageA(bar, PBM_GETPOS, 0, 0);
        return position > 0 && position < 100;
    })) << "the bar moves while the transfer runs";
    EXPECT_TRUE(PumpMessagesUntil([&] {
        const std::string status = GetText(client, Datum_HttpSession::Status());
        return dialog->GetActiveConfiguration() != 2 ||
               (!status.empty() && WindowText(dialog->m_staticDownloadStatus) == status);
    }));
    EXPECT_EQ(dialog->GetActiveConfiguration(), 2) << "the status line shows the session's status during the transfer";
    ASSERT_TRUE(WaitForPage(*dialog, 3));
    EXPECT_TRUE(PumpMessagesUntil([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) == 100; }));

    // Closing the window while a download runs stops nothing: the result still reaches the workflow.
    dialog->SubmitCommand(DownloadAndInstallCommand());
    ASSERT_TRUE(WaitForPage(*dialog, 2));
    dialog->SubmitCommand(Command_CheckForUpdateInternal::Close());
    Tessarin::UI::Dialog& window = GetUserAccessSingleton()->GetServerConnection(&client)->GetCheckForUpdateDialog();
    EXPECT_TRUE(PumpMessagesUntil([&] { return window.GetHandle() == nullptr; }));
    EXPECT_TRUE(WaitForPage(*dialog, 3));
    EXPECT_EQ(dialog->GetCommandState(InstallCommand()), 1);
}

TEST_F(UpdateServiceTest, AnInstallerThatIsNotThePublishersNeverRuns)
{
    ASSERT_TRUE(m_installers.IsReady());
    const std::string script = "#!/bin/sh\ntouch '" + m_folder.File("installer-ran") + "'\n";
    const std::string other = "#!/bin/sh\ntouch '" + m_folder.File("installer-RAN") + "'\n";
    const std::string good = m_installers.Sign(script, "publisher");
    std::string changed = good;
    changed[good.find("touch") + 1] ^= 1;
    const struct {
        const char* name;
        std::string package;
        std::string certificate;
    } refused[] = {
        {"unsigned", script, m_installers.PublisherPem()},
        {"signed by another key", m_installers.Sign(script, "stranger"), m_installers.PublisherPem()},
        {"one byte changed", changed, m_installers.PublisherPem()},
        {"a valid signature over other content", KelvoraTest::SignedInstallers::WithContent(good, script, other),
         m_installers.PublisherPem()},
        {"no certificate set", good, ""},
        {"a certificate setting that is not PEM", good, "publisher.pem"},
    };
    std::vector<std::string> files;
    for (size_t i = 0; i < std::size(refused); ++i) {
        ASSERT_FALSE(refused[i].package.empty()) << refused[i].name;
        m_folder.Write("refused" + std::to_string(i), refused[i].package);
        files.push_back(m_folder.File("refused" + std::to_string(i)));
    }
    const auto server = ServeInstallers(files);
    ASSERT_TRUE(server->IsRunning());
    String_CheckForUpdateInternal::InstallLauncher().Set(WriteLauncherStub());
    UserAccess client;
    UpdateDialog* dialog = CheckWithoutWorkflow(client);
    ASSERT_NE(dialog, nullptr);
    for (const auto& test : refused) {
        SCOPED_TRACE(test.name);
        String_CheckForUpdateInternal::PublisherCertificate().Set(test.certificate);
        ASSERT_TRUE(Download(*dialog));
        dialog->SubmitCommand(InstallCommand());
        EXPECT_TRUE(WaitForPage(*dialog, 5));
        EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus())
                      .rfind("The downloaded update was not installed, since its signature could not be verified:", 0),
                  0u)
            << GetText(client, Datum_UserAccess::CheckForUpdateStatus());
        EXPECT_TRUE(m_application.codes.empty()) << "the application keeps running";
        EXPECT_FALSE(std::filesystem::exists(ArgvLog())) << "the launcher never ran";
        EXPECT_TRUE(TemporaryEntries("update_").empty()) << "no verified copy is left";
        EXPECT_TRUE(TemporaryEntries("quorvalen_").empty()) << "nor the download";
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("installer-ran")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("installer-RAN")));
}

TEST_F(UpdateServiceTest, TheVerifiedBytesAreStartedThroughTheLauncherAndTheApplicationQuits)
{
    ASSERT_TRUE(m_installers.IsReady());
    const std::string script = "#!/bin/sh\ntouch '" + m_folder.File("installer-ran") + "'\n";
    m_folder.Write("good", m_installers.Sign(script, "publisher"));
    const auto server = ServeInstallers({m_folder.File("good")});
    ASSERT_TRUE(server->IsRunning());
    String_CheckForUpdateInternal::PublisherCertificate().Set(m_installers.PublisherPem());
    const std::string stub = WriteLauncherStub();
    UserAccess client;
    UpdateDialog* dialog = CheckWithoutWorkflow(client);
    ASSERT_NE(dialog, nullptr);

    // A launcher that cannot start: the error page, and the application goes on.
    String_CheckForUpdateInternal::InstallLauncher().Set(m_folder.File("no-such-launcher"));
    ASSERT_TRUE(Download(*dialog));
    dialog->SubmitCommand(InstallCommand());
    EXPECT_TRUE(WaitForPage(*dialog, 5));
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()),
              "Could not start the update installer:\r\n\t" + m_folder.File("no-such-launcher"));
    EXPECT_TRUE(m_application.codes.empty());
    EXPECT_TRUE(TemporaryEntries("update_").empty());

    String_CheckForUpdateInternal::InstallLauncher().Set(stub);
    ASSERT_TRUE(Download(*dialog));
    dialog->SubmitCommand(InstallCommand());
    EXPECT_EQ(m_application.codes, std::vector<int>{0});
    EXPECT_EQ(dialog->GetActiveConfiguration(), 3) << "the page stays while the application quits";
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return std::filesystem::exists(ArgvLog()); }));
    const std::vector<std::string> argv = LinesOf(ReadWhole(ArgvLog()));
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_EQ(argv[0], stub);
    const std::filesystem::path installer(argv[1]);
    EXPECT_EQ(ReadWhole(installer.string()), script) << "the signed content, and only it";
    EXPECT_EQ(installer.parent_path().parent_path().string() + "/", Tessarin::App::GetTemporaryFolder().GetFullPath());
    struct stat info {};
    ASSERT_EQ(stat(installer.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(installer.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(TemporaryEntries("quorvalen_").empty()) << "the signed download is gone";
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("installer-ran"))) << "the stub only records";
    std::filesystem::remove_all(installer.parent_path());

    // With the launcher set empty the verified installer is started by itself.
    String_CheckForUpdateInternal::InstallLauncher().Set("");
    ASSERT_TRUE(Download(*dialog));
    dialog->SubmitCommand(InstallCommand());
    EXPECT_EQ(m_application.codes, (std::vector<int>{0, 0}));
    EXPECT_TRUE(LumivaneTest::WaitUntil([&] { return std::filesystem::exists(m_folder.File("installer-ran")); }));
    for (const std::string& name : TemporaryEntries("update_"))
        std::filesystem::remove_all(Tessarin::App::GetTemporaryFolder().GetFullPath() + name);
}

}  // namespace
