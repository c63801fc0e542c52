#include "AccountTestSupport.h"
#include "App/IWindow.h"
#include "Kelvora/ServerConnection.h"
#include "Kelvora/Tessarin_Internal_UserAccessSingleton.h"
#include "Type/Tessarin_Internal_ClassIDString.h"
#include "UI/Dialog.h"
#include "MessagePump.h"
#include "WaitUntil.h"

#include <memory>
#include <thread>

namespace {

using KelvoraTest::CommandLog;
using KelvoraTest::Gate;
using KelvoraTest::GetText;
using KelvoraTest::RecordingWorkflow;
using KelvoraTest::SetText;
using KelvoraTest::TextLog;
using LumivaneTest::LoopbackHttps;
using LumivaneTest::WaitUntil;
using Tessarin::Kelvora::GetUserAccessSingleton;
using Tessarin::Kelvora::ServerConnection;
using Tessarin::Kelvora::Tessarin_Internal_UserAccessSingleton;
using Tessarin::Kelvora::UserAccess;

const std::string kUpdateError = "Command_UserAccess::ApplicationUpdateError";
const std::string kFailed = "Command_UserAccess::AuthenticationFailed";

class UserAccessTest : public KelvoraTest::AccountTest {};

CommandLog g_screenLog;

std::unique_ptr<Tessarin::Workflow::IWorkflow> MakeRecordingScreen(UserAccess*)
{
    return std::make_unique<RecordingWorkflow>(g_screenLog);
}

TEST_F(UserAccessTest, TheRegistryKeepsOneRecordPerClient)
{
    Tessarin_Internal_UserAccessSingleton* registry = GetUserAccessSingleton();
    ASSERT_NE(registry, nullptr);
    const size_t before = registry->GetConnectionCount();
    {
        UserAccess first;
        UserAccess second;
        ServerConnection* record = registry->GetServerConnection(&first);
        EXPECT_EQ(registry->GetServerConnection(&first), record);
        EXPECT_NE(registry->GetServerConnection(&second), record);
        EXPECT_EQ(record->GetOwner(), &first);
        EXPECT_EQ(registry->GetConnectionCount(), before + 2);

        record->SetLoggedIn();
        EXPECT_TRUE(first.IsLoggedIn());
        registry->RemoveServerConnection(&first);
        EXPECT_FALSE(first.IsLoggedIn()) << "a fresh record after the removal";
        const int stranger = 0;
        registry->RemoveServerConnection(reinterpret_cast<const UserAccess*>(&stranger));
        EXPECT_EQ(registry->GetConnectionCount(), before + 2);
    }
    EXPECT_EQ(registry->GetConnectionCount(), before) << "each client removes its record when it goes";

    Tessarin_Internal_UserAccessSingleton unregistered;
    const int keys[2] = {};
    unregistered.GetServerConnection(reinterpret_cast<const UserAccess*>(&keys[0]));
    unregistered.GetServerConnection(reinterpret_cast<const UserAccess*>(&keys[1]));
    unregistered.OnDestroy();
    EXPECT_EQ(unregistered.GetConnectionCount(), 0u);

    Tessarin_Internal_UserAccessSingleton* seen[2] = {};
    std::thread a([&] { seen[0] = GetUserAccessSingleton(); });
    std::thread b([&] { seen[1] = GetUserAccessSingleton(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], registry);
    EXPECT_EQ(seen[1], registry);
}

TEST_F(UserAccessTest, TheServiceThreadRunsItemsInOrderOneAtATime)
{
    CommandLog log;
    RecordingWorkflow held(log), second(log), third(log);
    Gate gate;
    held.HoldAt(kUpdateError, gate);
    UserAccess client;
    EXPECT_EQ(client.GetServiceThread().GetName(), "UserAccess::InternalThread::InternalThread");
    EXPECT_EQ(Tessarin::Tools::GetSystemThreadName(client.GetServiceThread().GetName()).size(), 15u);
    EXPECT_FALSE(client.IsBusy());

    client.StartCheckForUpdate(&held, "2", "2012-07-12");
    ASSERT_TRUE(WaitUntil([&] { return log.Size() == 1; }));
    EXPECT_TRUE(client.IsBusy()) << "held in its command";
    client.StartCheckForUpdate(&second, "2", "2012-07-12");
    client.GetServiceThread().AddWork(UserAccess::MakeWork(3, &third, "", "", "", nullptr));
    client.StartCheckForUpdate(&third, "2", "2012-07-12");
    EXPECT_EQ(log.Size(), 1u) << "nothing overtakes the running item";
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return log.Size() == 3 && !client.IsBusy(); }));
    const std::vector<KelvoraTest::CommandEntry> entries = log.Entries();
    EXPECT_EQ(entries[0].workflow, &held);
    EXPECT_EQ(entries[1].workflow, &second);
    EXPECT_EQ(entries[2].workflow, &third) << "the stray kind was dropped and the next item ran";
    for (const KelvoraTest::CommandEntry& entry : entries) {
        EXPECT_EQ(entry.command, kUpdateError);
        EXPECT_EQ(entry.thread, client.GetServiceThread().GetThreadID()) << "commands come on the service thread";
    }

    std::vector<UserAccess::Work> batch(1);
    EXPECT_FALSE(client.GetServiceThread().GetWork(batch, 1));
    client.GetServiceThread().GetWorkQueue().push(UserAccess::MakeWork(3, nullptr, "", "", "", nullptr));
    EXPECT_TRUE(client.GetServiceThread().GetWork(batch, 0));
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(client.GetServiceThread().GetWorkQueue().size(), 1u);
    client.GetServiceThread().EmptyWorkQueue();
}

TEST_F(UserAccessTest, DestructionLetsTheRunningItemEndAndDropsTheQueue)
{
    CommandLog log;
    RecordingWorkflow held(log), queued(log);
    Gate gate;
    held.HoldAt(kUpdateError, gate);
    auto client = std::make_unique<UserAccess>();
    client->StartCheckForUpdate(&held, "2", "2012-07-12");
    ASSERT_TRUE(WaitUntil([&] { return log.Size() == 1; }));
    client->StartCheckForUpdate(&queued, "2", "2012-07-12");
    client->StartCheckForUpdate(&queued, "2", "2012-07-12");

    Tessarin::Tools::IThread& thread = client->GetServiceThread();
    std::thread destroyer([&] { client.reset(); });
    ASSERT_TRUE(WaitUntil([&] { return thread.IsStopRequested(); }));
    gate.Open();
    destroyer.join();
    EXPECT_EQ(log.Size(), 1u) << "the queued items never ran";
}

TEST_F(UserAccessTest, AFailingHandlerEndsOnlyItsOwnItem)
{
    CommandLog log;
    RecordingWorkflow throwing(log), next(log);
    throwing.ThrowOnceAt(kUpdateError);
    UserAccess client;
    client.StartCheckForUpdate(&throwing, "2", "2012-07-12");
    client.StartCheckForUpdate(&next, "2", "2012-07-12");
    ASSERT_TRUE(WaitUntil([&] { return log.Size() == 3 && !client.IsBusy(); }));
    const std::vector<KelvoraTest::CommandEntry> entries = log.Entries();
    EXPECT_EQ(entries[0].workflow, &throwing);
    EXPECT_EQ(entries[1].workflow, &throwing) << "the item's failure command follows the exception";
    EXPECT_EQ(entries[1].command, kUpdateError);
    EXPECT_EQ(entries[2].workflow, &next) << "the loop goes on";
}

TEST_F(UserAccessTest, DataItemsStoreAnnounceAndForward)
{
    LoopbackHttps server(R"({"*": [{"status": 404, "body": "no"}]})");
    ASSERT_TRUE(server.IsRunning());
    PointServiceAt(server.Url(""));
    StringUser_UserAccess::UserName().Set("remembered@example.invalid");
    UserAccess client;
    EXPECT_EQ(GetText(client, Datum_UserAccess::UserName()), "remembered@example.invalid");
    EXPECT_EQ(GetText(client, Datum_UserAccess::Password()), "");
    for (const auto& id : {Datum_UserAccess::UpdateDistributionID(), Datum_UserAccess::UpdateVersion(),
                           Datum_UserAccess::UpdateSize()})
        EXPECT_EQ(GetText(client, id), "") << id.GetName();

    TextLog status(client, Datum_UserAccess::Status());
    EXPECT_TRUE(SetText(client, Datum_UserAccess::Status(), "one"));
    EXPECT_TRUE(SetText(client, Datum_UserAccess::Status(), "one"));
    EXPECT_EQ(status.Texts(), std::vector<std::string>{"one"}) << "the same text announces nothing";

    EXPECT_FALSE(SetText(client, Datum_UserAccess::UpdateVersion(), "2099-01-01"));
    EXPECT_EQ(GetText(client, Datum_UserAccess::UpdateVersion()), "");
    EXPECT_FALSE(SetText(client, Datum_HttpSession::OnUpdate(), "x")) << "unknown to client and session alike";

    client.GetHttpSession().SetStatus("session text");
    EXPECT_EQ(GetText(client, Datum_HttpSession::Status()), "session text");
    TextLog sessionStatus(client, Datum_HttpSession::Status());
    client.GetHttpSession().SetStatus("heard through the client");
    EXPECT_EQ(sessionStatus.Texts(), std::vector<std::string>{"heard through the client"});

    CommandLog log;
    RecordingWorkflow workflow(log);
    SetText(client, Datum_UserAccess::UserName(), "new@example.invalid");
    SetText(client, Datum_UserAccess::Password(), "pa55-w0rd-kept-in-memory");
    EXPECT_FALSE(client.StartDownloadUpdate(&workflow, "new@example.invalid")) << "no update found yet";
    client.StartLogin(&workflow, "2", "2012-07-12", nullptr);
    ASSERT_TRUE(WaitUntil([&] { return log.Size() == 1; }));
    EXPECT_EQ(log.Names()[0], kFailed);
    {
        UserAccess later;
        EXPECT_EQ(GetText(later, Datum_UserAccess::UserName()), "new@example.invalid");
        EXPECT_EQ(GetText(later, Datum_UserAccess::Password()), "");
    }
    auto* strings = Tessarin::Type::GetStringStore();
    ASSERT_NE(strings, nullptr);
    for (int store = 0; store < Tessarin::Type::Tessarin_Internal_ClassIDString::kNumberOfStores; ++store) {
        for (const auto& [name, value] : strings->GetStore(store).texts)
            EXPECT_FALSE(KelvoraTest::Contains(value, "pa55-w0rd")) << name << " holds the password";
    }
}

TEST_F(UserAccessTest, ASignInChecksTheCertificateBeforeAnyPage)
{
    LoopbackHttps server(R"({"*": [{"status": 200, "body": "perform_logout.php"}]})");
    LoopbackHttps clientOnly(R"({"*": [{"status": 200, "body": "perform_logout.php"}]})", "clientonly");
    ASSERT_TRUE(server.IsRunning() && clientOnly.IsRunning());

    PointServiceAt(clientOnly.Url(""));
    CommandLog log;
    RecordingWorkflow workflow(log);
    {
        UserAccess client;
        TextLog status(client, Datum_UserAccess::Status());
        client.StartLogin(&workflow, "2", "2012-07-12", nullptr);
        ASSERT_TRUE(WaitUntil([&] { return log.Size() == 1; }));
        EXPECT_EQ(log.Names(), std::vector<std::string>{kFailed});
        EXPECT_EQ(log.Entries()[0].thread, client.GetServiceThread().GetThreadID());
        const std::vector<std::string> expected{
            "Authenticating...", "Server SSL certificate cannot be used for server authentication:\r\nCN=127.0.0.1"};
        EXPECT_EQ(status.Texts(), expected);
    }
    EXPECT_TRUE(clientOnly.Requests().empty()) << "no page of an unfit server is asked for";

    PointServiceAt(server.Url(""));
    UserAccess client;
    TextLog status(client, Datum_UserAccess::Status());
    EXPECT_TRUE(client.CheckConnection());
    EXPECT_EQ(status.Texts(), std::vector<std::string>{"Server authentication valid:\r\nCN=127.0.0.1"});
    PointServiceAt("https://127.0.0.1:" + std::to_string(server.PlainPort()));
    EXPECT_FALSE(client.CheckConnection()) << "a port that speaks no TLS";
}

TEST_F(UserAccessTest, ACheckWithoutAWorkflowAnswersTheScreenItShows)
{
    const auto server = Serve(R"({"/user/latestversion.php": [{"status": 200, "body": "none newer"}]})");
    ASSERT_TRUE(server->IsRunning());
    ServerConnection::SetCheckForUpdateFactory(&MakeRecordingScreen);
    {
        UserAccess client;
        client.StartCheckForUpdate(nullptr, "2", "2012-07-12");
        ServerConnection* record = GetUserAccessSingleton()->GetServerConnection(&client);
        Tessarin::Workflow::IWorkflow* screen = record->GetCheckForUpdateWorkflow();
        ASSERT_NE(screen, nullptr);
        EXPECT_NE(record->GetCheckForUpdateDialog().GetHandle(), nullptr) << "the screen is shown";
        EXPECT_EQ(record->GetCheckForUpdateDialog().GetWorkflow(), screen);
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return g_screenLog.Size() == 1; }));
        EXPECT_EQ(g_screenLog.Entries()[0].workflow, screen);
        EXPECT_EQ(g_screenLog.Names()[0], "Command_UserAccess::ThereIsNOTAnApplicationUpdate");
    }
    ServerConnection::SetCheckForUpdateFactory(nullptr);
}

TEST_F(UserAccessTest, DestroyingTheClientServesWhatItsItemAsksOfTheMainThread)
{
    LoopbackHttps server(R"({})");
    ASSERT_TRUE(server.IsRunning());
    // The certificate check of a port without TLS ends in a message box, which the service thread hands over to
    // the main thread and waits for.
    PointServiceAt("https://127.0.0.1:" + std::to_string(server.PlainPort()));
    Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    CommandLog log;
    RecordingWorkflow workflow(log);
    {
        UserAccess client;
        client.StartLogin(&workflow, "2", "2012-07-12", nullptr);
        ASSERT_TRUE(WaitUntil([&] { return client.IsBusy() || log.Size() == 1; }));
    }
    Tessarin::App::IWindow::SetMainThread(0);
    EXPECT_EQ(log.Names(), std::vector<std::string>{kFailed});
}

}  // namespace
