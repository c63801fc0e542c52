#include "AccountTestSupport.h"
#include "App/IApp.h"
#include "Kelvora/ServerConnection.h"
#include "Kelvora/Tessarin_Internal_UserAccessSingleton.h"
#include "Tools/MachineInfo.h"
#include "WaitUntil.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using KelvoraTest::CommandLog;
using KelvoraTest::Contains;
using KelvoraTest::GetText;
using KelvoraTest::RecordingWorkflow;
using KelvoraTest::RequestsOf;
using KelvoraTest::SetText;
using KelvoraTest::TextLog;
using LumivaneTest::LoopbackHttps;
using LumivaneTest::WaitUntil;
using Tessarin::Kelvora::EndpointRecord;
using Tessarin::Kelvora::UserAccess;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The bytes the loopback server generates for a body of the given size.
std::string ServedBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 256);
    return bytes;
}

class ExchangeTest : public KelvoraTest::AccountTest {};

TEST_F(ExchangeTest, ASignInPostsTheFormAndChecksForUpdatesFirst)
{
    const auto server = Serve(R"({
        "/login.php": [{"status": 200, "body": "the login page"}],
        "/perform_login.php": [{"status": 200, "body": "<a href='/PERFORM_LOGOUT.PHP'>"},
                               {"status": 200, "body": "<a href='/x/perform_logout.php?y'>Sign out</a>"}],
        "/user/latestversion.php": [{"status": 200, "body": "<html>nothing newer</html>"}]
    })");
    ASSERT_TRUE(server->IsRunning());
    CommandLog log;
    RecordingWorkflow workflow(log);
    UserAccess client;
    EndpointRecord record;
    record.AddExtraLoginField("x", "1");
    record.AddExtraLoginField("x", "2");
    client.SetEndpointRecord(record);
    SetText(client, Datum_UserAccess::UserName(), "a+b@x.org");
    SetText(client, Datum_UserAccess::Password(), "s3cret pw&=");
    TextLog status(client, Datum_UserAccess::Status());

    client.StartLogin(&workflow, "2", "2012-07-12", nullptr);
    ASSERT_TRUE(WaitUntil([&] { return log.Size() == 1; }));
    EXPECT_EQ(log.Names(), std::vector<std::string>{"Command_UserAccess::AuthenticationFailed"});
    EXPECT_EQ(status.Texts().back(), "You entered an invalid email address and/or password")
        << "the marker in another case is no sign-in";
    EXPECT_FALSE(client.IsLoggedIn());

    client.StartLogin(&workflow, "2", "2012-07-12", nullptr);
    ASSERT_TRUE(WaitUntil([&] { return log.Size() == 3; }));
    const std::vector<KelvoraTest::CommandEntry> entries = log.Entries();
    EXPECT_EQ(entries[1].command, "Command_UserAccess::ThereIsNOTAnApplicationUpdate");
    EXPECT_EQ(entries[2].command, "Command_UserAccess::AuthenticationSucceeded");
    EXPECT_EQ(entries[1].thread, client.GetServiceThread().GetThreadID());
    EXPECT_EQ(entries[2].thread, client.GetServiceThread().GetThreadID());
    EXPECT_TRUE(client.IsLoggedIn());
    const std::vector<std::string> texts = status.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string>{"Authenticating...", "Server authentication valid:\r\nCN=127.0.0.1",
                                        "Login succeeded."}));

    const std::vector<std::string> posts = RequestsOf(*server, "/perform_login.php");
    ASSERT_EQ(posts.size(), 2u) << "a refused sign-in posts again next time";
    const std::string form = R"("form":[["textEmail","a+b@x.org"],["textPassword","s3cret pw&="],["appID","2"],)"
                             R"(["appPlatform","LINUX"],["appBit","64"],["appVersion","2012-07-12"],)"
                             R"(["platformNumCPUs",")" + std::to_string(Tessarin::Tools::GetProcessorCount()) +
                             R"("],["platformGLVendor",""],["platformGLRenderer",""],["platformGLVersion",""],)"
                             R"(["x","1"],["x","2"]])";
    EXPECT_TRUE(Contains(posts[1], form)) << posts[1];
    const std::vector<std::string> checks = RequestsOf(*server, "/user/latestversion.php");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(Contains(checks[0], R"("query":"appID=2&email=a%2Bb%40x.org")")) << checks[0];
    for (const std::string& text : status.Texts())
        EXPECT_FALSE(Contains(text, "s3cret")) << text;

    // Signed in already: the login page again and the update check, never the form.
    EXPECT_TRUE(client.Login(&workflow, "2", "2012-07-12", nullptr));
    EXPECT_EQ(RequestsOf(*server, "/perform_login.php").size(), 2u);
    EXPECT_EQ(RequestsOf(*server, "/login.php").size(), 3u);
    EXPECT_EQ(RequestsOf(*server, "/user/latestversion.php").size(), 2u);
    EXPECT_TRUE(client.Login(&workflow, "2", "", nullptr));
    EXPECT_EQ(RequestsOf(*server, "/user/latestversion.php").size(), 2u) << "no version, no update check";
}

TEST_F(ExchangeTest, ASignInThatCannotGoOnSaysWhereItStopped)
{
    const auto server = Serve(R"({
        "/login.php": [{"status": 404, "body": "gone"}, {"status": 200, "body": "page"}],
        "/perform_login.php": [{"status": 500, "body": "broken"}]
    })");
    ASSERT_TRUE(server->IsRunning());
    CommandLog log;
    RecordingWorkflow workflow(log);
    UserAccess client;
    SetText(client, Datum_UserAccess::Password(), "pw");

    EXPECT_FALSE(client.Login(&workflow, "2", "2012-07-12", nullptr));
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "Could not access login page:\r\n\t" + server->Url("/login.php"));
    EXPECT_TRUE(RequestsOf(*server, "/perform_login.php").empty());
    EXPECT_FALSE(client.Login(&workflow, "2", "2012-07-12", nullptr));
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()),
              "Could not perform login:\r\n\t" + server->Url("/perform_login.php"));
    EXPECT_FALSE(client.IsLoggedIn());

    // Credentials never travel over plain http, nor does anything else of the sign-in.
    const size_t seen = server->Requests().size();
    EndpointRecord plain;
    plain.SetPerformLoginUrl("http://127.0.0.1:" + std::to_string(server->PlainPort()) + "/perform_login.php");
    client.SetEndpointRecord(plain);
    EXPECT_FALSE(client.Login(&workflow, "2", "2012-07-12", nullptr));
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "Could not perform login:\r\n\t" + plain.GetPerformLoginUrl());
    EXPECT_EQ(server->Requests().size(), seen);
    EXPECT_EQ(log.Size(), 0u) << "the exchange itself submits nothing";
}

// A sign-in answered with 200 and something that is no text (empty, binary bytes) is not a wrong password: the user
// is told that the answer was not understood. Text without the marker is still a refusal.
TEST_F(ExchangeTest, ASignInAnsweredWithJunkSaysTheAnswerWasNotUnderstood)
{
    const auto server = Serve(R"({
        "/login.php": [{"status": 200, "body": "page"}, {"status": 200, "body": "page"},
                       {"status": 200, "body": "page"}],
        "/perform_login.php": [{"status": 200, "body": "PK\u0003\u0004\u0000\u0000"}, {"status": 200, "body": ""},
                               {"status": 200, "body": "<html><body>no</body></html>"}]
    })");
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    SetText(client, Datum_UserAccess::Password(), "pw");
    const std::string notUnderstood =
        "The service's answer to the sign-in was not understood:\r\n\t" + server->Url("/perform_login.php");
    for (const std::string& expected :
         {notUnderstood, notUnderstood, std::string("You entered an invalid email address and/or password")}) {
        EXPECT_FALSE(client.Login(nullptr, "2", "", nullptr));
        EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), expected);
    }
    EXPECT_FALSE(client.IsLoggedIn());
}

TEST_F(ExchangeTest, TheUpdateCheckKeepsTheFirstFittingBuildAndItsNotes)
{
    const auto server = Serve(R"({
        "/user/latestversion.php": [
            {"status": 200, "body": "BEGIN_APP DID: d9 AID: 2 PLA: LINUX BIT: 64 VER: 2012-09-01<br />END_APP BEGIN_APP DID: d8 AID: 2 PLA: LINUX BIT: 64 VER: 2012-10-01 END_APP"},
            {"status": 200, "body": "BEGIN_APP DID: old AID: 2 PLA: LINUX BIT: 64 VER: 2012-07-12 END_APP"},
            {"status": 404, "body": "gone"},
            {"status": 200, "body": "BEGIN_APP DID: d10 AID: 2 PLA: LINUX BIT: 64 VER: 2013-01-01 END_APP"}],
        "/user/releasenotes.php": [{"status": 200, "body": "<html>BEGIN_APPa&nbsp;<br />bEND_APP</html>"},
                                   {"status": 404, "body": "gone"}]
    })");
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    SetText(client, Datum_UserAccess::UserName(), "user@example.invalid");
    TextLog status(client, Datum_UserAccess::CheckForUpdateStatus());

    EXPECT_EQ(client.CheckForUpdate("2", "2012-07-12"), 0);
    EXPECT_EQ(status.Texts(), (std::vector<std::string>{"Accessing Internet to check for application update...",
                                                        "Processing results"}));
    EXPECT_EQ(GetText(client, Datum_UserAccess::UpdateDistributionID()), "d9");
    EXPECT_EQ(GetText(client, Datum_UserAccess::UpdateVersion()), "2012-09-01");
    EXPECT_EQ(GetText(client, Datum_UserAccess::UpdatePlatform()), "LINUX");
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateReleaseNotes()), "a\r\nb");
    const std::vector<std::string> notes = RequestsOf(*server, "/user/releasenotes.php");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(Contains(notes[0], R"("query":"appID=2&distID=d9")")) << notes[0];

    EXPECT_EQ(client.CheckForUpdate("2", "2012-07-12"), 1);
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()),
              "You have the most recent version of this software.");
    EXPECT_EQ(GetText(client, Datum_UserAccess::UpdateDistributionID()), "d9") << "the earlier find stays";
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateReleaseNotes()), "a\r\nb");

    const std::string listUrl = server->Url("/user/latestversion.php?appID=2&email=user%40example.invalid");
    EXPECT_EQ(client.CheckForUpdate("2", "2012-07-12"), 2);
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()),
              "Could not access application update page:\r\n\t" + listUrl);
    EXPECT_EQ(client.CheckForUpdate("2", "2012-07-12"), 2);
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()),
              "Could not access release notes page:\r\n\t" + server->Url("/user/releasenotes.php?appID=2&distID=d10"));
    EXPECT_EQ(GetText(client, Datum_UserAccess::UpdateDistributionID()), "d10") << "the find stays replaced";
}

TEST_F(ExchangeTest, EachCheckResultHasItsCommand)
{
    const auto server = Serve(R"({
        "/user/latestversion.php": [
            {"status": 200, "body": "BEGIN_APP DID: d1 AID: 2 PLA: LINUX BIT: 64 VER: 2013-01-01 END_APP"},
            {"status": 200, "body": "<html>nothing newer</html>"},
            {"status": 503, "body": "busy"},
            {"status": 200, "body": "<html>nothing newer</html>"}],
        "/user/releasenotes.php": [{"status": 200, "body": "BEGIN_APPnotesEND_APP"}]
    })");
    ASSERT_TRUE(server->IsRunning());
    CommandLog log;
    RecordingWorkflow workflow(log);
    UserAccess client;
    for (int i = 0; i < 3; ++i)
        client.StartCheckForUpdate(&workflow, "2", "2012-07-12");
    ASSERT_TRUE(WaitUntil([&] { return log.Size() == 3; }));
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"Command_UserAccess::ThereIsAnApplicationUpdate",
                                                     "Command_UserAccess::ThereIsNOTAnApplicationUpdate",
                                                     "Command_UserAccess::ApplicationUpdateError"}));
    client.RunCheckForUpdate(nullptr, "2", "2012-07-12");
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()),
              "You have the most recent version of this software.");
    EXPECT_EQ(log.Size(), 3u) << "a check without a workflow submits nothing";
}

TEST_F(ExchangeTest, TheInstallerIsDownloadedOverHttpsAndSavedAsANewPrivateFile)
{
    const auto server = Serve(R"({
        "/user/latestversion.php": [
            {"status": 200, "body": "BEGIN_APP AID: 2 PLA: LINUX BIT: 64 VER: 2013-01-01 END_APP"},
            {"status": 200, "body": "BEGIN_APP DID: d5 AID: 2 PLA: LINUX BIT: 64 VER: 2013-01-01 END_APP"}],
        "/user/releasenotes.php": [{"status": 200, "body": "BEGIN_APPnotesEND_APP"}],
        "/user/getdistribution.php": [{"status": 404, "body": "gone"},
                                      {"status": 302, "headers": [["Location", "{SELF}/files/Setup%20(1).exe"]]},
                                      {"status": 302, "headers": [["Location", "{SELF}/files/Setup%20(1).exe"]]},
                                      {"status": 200, "body": ""}],
        "/files/Setup%20(1).exe": [{"bytes": 300000}]
    })");
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    CommandLog log;
    RecordingWorkflow workflow(log);
    Tessarin::Tools::FilePath path;

    EXPECT_EQ(client.RequestDistribution("user@example.invalid"), 1);
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()), "Invalid application id");
    EXPECT_FALSE(client.StartDownloadUpdate(&workflow, "user@example.invalid"));
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()), "Invalid application id")
        << "a download that cannot start changes no text";
    EXPECT_EQ(client.CheckForUpdate("2", "2012-07-12"), 0);
    EXPECT_EQ(client.RequestDistribution("user@example.invalid"), 1);
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()), "Invalid distribution id");
    EXPECT_EQ(client.CheckForUpdate("2", "2012-07-12"), 0);
    EXPECT_EQ(client.RequestDistribution(""), 1);
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()), "Invalid email address");
    EXPECT_TRUE(RequestsOf(*server, "/user/getdistribution.php").empty());
    EXPECT_FALSE(client.SaveDownloadedUpdate(path)) << "nothing downloaded yet";

    const std::string url = server->Url("/user/getdistribution.php?appID=2&distID=d5&email=a%2Bb%40x.org");
    EXPECT_EQ(client.RequestDistribution("a+b@x.org"), 1);
    EXPECT_EQ(GetText(client, Datum_UserAccess::CheckForUpdateStatus()),
              "Could not access application update page:\r\n\t" + url);

    // Past the memory limit the body stays in the HTTP layer's file; below it in memory. Both are saved whole.
    String_HttpSession::MemoryBodyLimit().Set("100000");
    ASSERT_TRUE(client.StartDownloadUpdate(&workflow, "a+b@x.org"));
    ASSERT_TRUE(WaitUntil([&] { return log.Size() == 1; }));
    EXPECT_EQ(log.Names()[0], "Command_UserAccess::DownloadUpdateSucceeded");
    Tessarin::Tools::HttpRequest& download =
        Tessarin::Kelvora::GetUserAccessSingleton()->GetServerConnection(&client)->GetDistributionRequest();
    EXPECT_FALSE(download.GetBodyPath().GetFullPath().empty());
    std::vector<std::string> saved;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(client.SaveDownloadedUpdate(path));
        saved.push_back(path.GetFullPath());
    }
    String_HttpSession::MemoryBodyLimit().Set("");
    EXPECT_EQ(client.RequestDistribution("a+b@x.org"), 0);
    EXPECT_TRUE(download.GetBodyPath().GetFullPath().empty());
    ASSERT_TRUE(client.SaveDownloadedUpdate(path));
    saved.push_back(path.GetFullPath());

    const std::string folder = Tessarin::App::GetTemporaryFolder().GetFullPath();
    for (const std::string& file : saved) {
        SCOPED_TRACE(file);
        const std::string name = std::filesystem::path(file).filename().string();
        EXPECT_EQ(file.rfind(folder, 0), 0u) << "in the private temporary folder";
        EXPECT_EQ(name.rfind("quorvalen_Setup_20_1__", 0), 0u) << "only safe characters of the served name";
        EXPECT_EQ(std::filesystem::path(file).extension(), ".exe");
        EXPECT_LE(name.size(), 64u);
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_TRUE(ReadFile(file) == ServedBytes(300000)) << "the served bytes, whole";
    }
    EXPECT_NE(saved[0], saved[1]) << "each save makes a new file";

    EXPECT_EQ(client.RequestDistribution("a+b@x.org"), 0);
    EXPECT_FALSE(client.SaveDownloadedUpdate(path)) << "an empty installer is none";
    for (const std::string& file : saved)
        std::filesystem::remove(file);
}

}  // namespace
