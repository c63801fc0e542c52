/*
 * Runs HTTP sessions against a scripted loopback HTTPS server and compares what the caller gets
 * with what the server logged. Each server is given JSON that maps a path to its answers, and
 * where a path has several answers, successive requests get them in turn. Send gives 0 for success
 * and 1 for failure, and a request status of 0 means that no usable answer was kept. A listener
 * records the session's status texts, which show retries and progress that the result alone does
 * not. Limits and timeouts are process-wide settings, so the tests that need special values set
 * them before making their session.
 */
#include "FileDigest.h"
#include "LoopbackHttps.h"
#include "LoopbackSettings.h"
#include "App/IApp.h"
#include "Platform/Testing.h"
#include "Http/HttpSession.h"
#include "Http/KitRequest.h"
#include "Http/ServerConnection.h"
#include "Http/Tessarin_Internal_HttpSessionSingleton.h"
#include "Workflow/DataContextListener.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContextState.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace {

using LumivaneTest::LoopbackHttps;
using LumivaneTest::Sha256OfFile;
using Tessarin::Tools::HttpRequest;
using Tessarin::Tools::HttpSession;
using Tessarin::Tools::Url;

// The session's status texts in the order they were set, with "<OnUpdate>" for each announced end.
class SessionLog : public Tessarin::Workflow::DataContextListener {
public:
    explicit SessionLog(HttpSession& session) : m_session(session)
    {
        SetContext(&session);
        ListenTo(Datum_HttpSession::Status());
        ListenTo(Datum_HttpSession::OnUpdate());
    }
    // Reads the status before taking the lock, so the session is never called while m_mutex is
    // held. An id other than the status keeps the "<OnUpdate>" marker, as that event has no value
    // to read.
    void OnDataChange(const Tessarin::Type::BaseID& id) override
    {
        std::string entry = "<OnUpdate>";
        if (id == Datum_HttpSession::Status()) {
            Tessarin::Workflow::SelectionContextState none;
            m_session.Get(none, Datum_HttpSession::Status(), entry);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
    }
    // The entries without the progress lines the transfer itself writes.
    std::vector<std::string> Steps()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> steps;
        for (const std::string& entry : m_entries) {
            // Drops lines such as "40% Complete: 5000 bytes downloaded at 1 k/sec", whose number
            // depends on timing, and keeps "Download complete.", which marks the end of a
            // transfer.
            if (entry.find("Complete") == std::string::npos || entry == "Download complete.")
                if (entry != "Please wait...")
                    steps.push_back(entry);
        }
        return steps;
    }
    std::vector<std::string> Entries()
    {
        // The lock covers the copy, so a caller can loop over the result while the session goes on
        // adding entries.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

private:
    HttpSession& m_session;
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// The least a workflow needs here: it reports success without building any layout, as the test
// uses only its selection sets.
class ProgressWorkflow : public Tessarin::Workflow::IWorkflow {
public:
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
};

// Finds a port on which nothing listens, so that a connection to it is refused at once. Another
// process could take the port after the close, so it is good only for immediate use.
uint16_t UnusedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 from the initialiser, which lets the system choose a free one;
    // getsockname then reads back its choice.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Each test trusts the loopback CA and gives up on a silent server after two seconds.
class HttpLayer : public testing::Test {
protected:
    // Has to run before a test's first request, since the loopback certificates are otherwise not
    // accepted.
    void SetUp() override { LumivaneTest::TrustLoopbackServers(); }
    void TearDown() override { LumivaneTest::ForgetLoopbackServers(); }
};

TEST_F(HttpLayer, TheKitRequestTakesItsFormFromTheMethod)
{
    // The path "*" answers any request, so this test can look only at what was sent.
    LoopbackHttps server(R"({"*": [{"status": 200, "body": "ok"}]})");
    ASSERT_TRUE(server.IsRunning());
    LumivaneTest::TempFolder folder;
    folder.Write("upload.bin", std::string(3000, 'u'));
    HttpSession session("", 0);

    HttpRequest multipart(Url(server.Url("/up?q=1&q=2")), HttpRequest::kPost);
    multipart.AddFormField("name", "a b");
    // The file is what makes this POST multipart; the next one has form fields alone and goes out
    // URL-encoded.
    multipart.AddFile("file", Tessarin::Tools::FilePath(folder.File("upload.bin")));
    multipart.AddHeader("X-Test", "one");
    multipart.AddHeader("X-Test", "two");
    EXPECT_EQ(session.Send(multipart), 0);
    HttpRequest encoded(Url(server.Url("/form?q=%41&r=")), HttpRequest::kPost);
    encoded.AddFormField("name", "a b&c");
    encoded.AddFormField("name", "second");
    EXPECT_EQ(session.Send(encoded), 0);
    // 7 is none of the named methods, and the log shows that such a request is sent as a GET.
    HttpRequest stray(Url(server.Url("/stray?x=%20y")), 7);
    EXPECT_EQ(session.Send(stray), 0);
    EXPECT_EQ(stray.GetBodyText(), "ok");
    HttpRequest head(Url(server.Url("/head")), HttpRequest::kHead);
    EXPECT_EQ(session.Send(head), 0);

    const std::vector<std::string> log = server.Requests();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(Contains(log[0], R"("method":"POST")")) << log[0];
    EXPECT_TRUE(Contains(log[0], R"("content-type":"multipart/form-data)")) << log[0];
    EXPECT_TRUE(Contains(log[0], R"("x-test":"one, two")")) << "both headers, in order: " << log[0];
    EXPECT_TRUE(Contains(log[0], R"({"filename":null,"name":"q","sha256":)")) << log[0];
    const size_t q = log[0].find(R"("name":"q")");
    const size_t name = log[0].find(R"("value":"a b")");
    const size_t file = log[0].find(R"("filename":"upload.bin")");
    EXPECT_TRUE(q < name && name < file) << "query pairs, then form fields, then files: " << log[0];
    EXPECT_TRUE(Contains(log[0], R"("size":3000)")) << log[0];
    // The URL's query is decoded and put in front of the form fields: %41 becomes A, and r keeps
    // its empty value. Fields with the same name stay separate and in order.
    EXPECT_TRUE(Contains(log[1], R"("form":[["q","A"],["r",""],["name","a b&c"],["name","second"]])")) << log[1];
    EXPECT_TRUE(Contains(log[1], R"("query":"")")) << "a POST's URL query travels in the body: " << log[1];
    EXPECT_TRUE(Contains(log[2], R"("method":"GET")")) << log[2];
    // Unlike in a POST, the query stays in the URL and keeps its escapes as written.
    EXPECT_TRUE(Contains(log[2], R"("query":"x=%20y")")) << log[2];
    EXPECT_TRUE(Contains(log[3], R"("method":"HEAD")")) << log[3];
}

TEST_F(HttpLayer, ProgressTextsFollowTheRate)
{
    using Tessarin::Tools::ServerConnection;
    // Up to and including 1024 the rate is shown in bytes. Above that it is divided by 1024 and
    // cut, not rounded: 1025 and 2047 both give 1, and 2048 gives 2.
    EXPECT_EQ(ServerConnection::FormatProgress(40, 5000, 1024), "40% Complete: 5000 bytes downloaded at 1024 bytes/sec");
    EXPECT_EQ(ServerConnection::FormatProgress(40, 5000, 1025), "40% Complete: 5000 bytes downloaded at 1 k/sec");
    EXPECT_EQ(ServerConnection::FormatProgress(40, 5000, 2047), "40% Complete: 5000 bytes downloaded at 1 k/sec");
    EXPECT_EQ(ServerConnection::FormatProgress(40, 5000, 2048), "40% Complete: 5000 bytes downloaded at 2 k/sec");
    // At 100 percent the text no longer depends on the byte count or the rate.
    EXPECT_EQ(ServerConnection::FormatProgress(100, 0, 0), "Please wait...");
    EXPECT_EQ(ServerConnection::FormatProgress(100, 5000, 0), "Please wait...");
    // With nothing received yet only the percentage is shown.
    EXPECT_EQ(ServerConnection::FormatProgress(0, 0, 0), "0% Complete");
    // 6000000000 does not fit in 32 bits. The rate is 3000 / 1024, cut to 2.
    EXPECT_EQ(ServerConnection::FormatProgress(7, 6000000000ull, 3000), "7% Complete: 6000000000 bytes downloaded at 2 k/sec")
        << "64-bit counters";

    HttpSession session("", 0);
    SessionLog log(session);
    session.SetStatus("same");
    session.SetStatus("same");
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"same"}) << "a repeated status announces once";
    Tessarin::Workflow::SelectionContextState none;
    std::string value;
    // OnUpdate only announces an event; it holds no value, so both reading and writing it are
    // refused.
    EXPECT_FALSE(session.Get(none, Datum_HttpSession::OnUpdate(), value));
    EXPECT_FALSE(session.Set(none, Datum_HttpSession::OnUpdate(), "x"));
}

TEST_F(HttpLayer, TheProgressSetRunsFromZeroToAHundred)
{
    LoopbackHttps server(R"({"/big": [{"bytes": 3000000, "drip": [500000, 0.05]}]})");
    ASSERT_TRUE(server.IsRunning());
    ProgressWorkflow workflow;
    ASSERT_TRUE(HttpSession::CreateProgressSelectionSet(workflow));
    HttpSession session("", 0);
    session.SetProgressWorkflow(&workflow);
    EXPECT_EQ(session.GetProgressWorkflow(), &workflow);
    SessionLog log(session);
    HttpRequest request(Url(server.Url("/big")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(request), 0);
    EXPECT_EQ(request.GetContentLength(), 3000000);
    // Starts outside the set's range of 0 to 100, so a selection that was never made cannot pass
    // for a real one.
    int selected = -1;
    workflow.GetSelection(SelectionSet_HttpSession::Progress(), &selected).IsTrue();
    EXPECT_EQ(selected, 100);
    int minimum = -1, maximum = -1;
    EXPECT_TRUE(workflow.GetSelectionSetRange(SelectionSet_HttpSession::Progress(), minimum, maximum).IsTrue());
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 100);
    // The number and timing of progress lines vary, so a single line with a rate is enough.
    bool sawRate = false;
    for (const std::string& entry : log.Entries())
        sawRate = sawRate || Contains(entry, " bytes downloaded at ");
    EXPECT_TRUE(sawRate);
    session.SetProgressWorkflow(nullptr);
}

TEST_F(HttpLayer, AnUnreachableServerFailsAfterThreeAttempts)
{
    HttpSession session("", 0);
    SessionLog log(session);
    HttpRequest request(Url("https://127.0.0.1:" + std::to_string(UnusedPort()) + "/x"), HttpRequest::kGet);
    EXPECT_EQ(session.Send(request), 1);
    // Each of the three attempts ends with its own "<OnUpdate>", and Send adds one more when it
    // gives up, which makes four. The texts are compared letter by letter, so the spelling has to
    // match the session's own.
    const std::vector<std::string> expected{
        "Starting download...", "Evaluating download response...", "An error occured while downloading.",
        "<OnUpdate>", "Restarting download (attempt 2 of 3)...", "Evaluating download response...",
        "An error occured while downloading.", "<OnUpdate>", "Restarting download (attempt 3 of 3)...",
        "Evaluating download response...", "An error occured while downloading.", "<OnUpdate>", "<OnUpdate>"};
    EXPECT_EQ(log.Entries(), expected);
    EXPECT_EQ(request.GetStatus(), 0);
    EXPECT_EQ(request.GetBodyFile().GetLength(), 0u);
    EXPECT_EQ(request.GetHeaderFile().GetLength(), 0u);
    EXPECT_TRUE(request.GetFinalUrl().IsEmpty());
}

TEST_F(HttpLayer, AnswersAndRedirectsEndAsTheirStatusSays)
{
    // The server puts its own address in place of {SELF}, which makes those redirects absolute.
    // The entry with "raw" is sent as it stands, so that an answer without a Content-Length can be
    // tested.
    LoopbackHttps server(R"({
        "/missing": [{"status": 404, "body": "not here"}],
        "/moved": [{"status": 302, "headers": [["Location", "{SELF}/landing?from=moved"]],
                    "cookies": ["session=s1; Path=/"]}],
        "/landing": [{"status": 200, "body": "landed"}],
        "/relative-refresh": [{"status": 200, "headers": [["Refresh", "0; URL=/landing"]], "body": "stay"}],
        "/permanent": [{"status": 301, "headers": [["Location", "{SELF}/landing"]]}],
        "/sized": [{"status": 200, "content_length": 1234, "body": ""}],
        "/unsized": [{"raw": "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"}]
    })");
    ASSERT_TRUE(server.IsRunning());
    HttpSession session("", 0);
    SessionLog log(session);

    HttpRequest missing(Url(server.Url("/missing")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(missing), 1);
    EXPECT_EQ(missing.GetStatus(), 404);
    // The call fails, yet the status and body of the error answer stay readable.
    EXPECT_EQ(missing.GetBodyText(), "not here");
    EXPECT_EQ(log.Steps().back(), "An error occured while downloading.");
    EXPECT_EQ(server.Requests().size(), 1u) << "an error status is not retried";

    // Follows the 302 to /landing and takes along the cookie that the redirect itself set. The
    // final URL and body are those of the landing page.
    HttpRequest moved(Url(server.Url("/moved")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(moved), 0);
    EXPECT_EQ(moved.GetBodyText(), "landed");
    EXPECT_EQ(moved.GetFinalUrl().ToString(), server.Url("/landing?from=moved"));
    EXPECT_EQ(log.Steps().back(), "Download complete.");
    const std::string followed = server.Requests().back();
    EXPECT_TRUE(Contains(followed, R"("cookies":{"session":"s1"})")) << followed;
    EXPECT_TRUE(Contains(followed, R"("query":"from=moved")")) << "the Location's query is sent: " << followed;

    // A 301 is not followed: the call fails and the status stays readable.
    HttpRequest permanent(Url(server.Url("/permanent")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(permanent), 1);
    EXPECT_EQ(permanent.GetStatus(), 301);

    HttpRequest relative(Url(server.Url("/relative-refresh")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(relative), 0);
    EXPECT_EQ(relative.GetBodyText(), "stay") << "a Refresh without \"http\" leaves the answer final";

    HttpRequest sized(Url(server.Url("/sized")), HttpRequest::kHead);
    int64_t length = -1;
    EXPECT_EQ(session.GetContentLength(sized, length), 0);
    EXPECT_EQ(length, 1234);
    EXPECT_EQ(sized.GetStatus(), 200);
    HttpRequest unsized(Url(server.Url("/unsized")), HttpRequest::kHead);
    EXPECT_EQ(session.GetContentLength(unsized, length), 1);
    // The variable still held 1234 from the call before, so 0 shows that a failure overwrites it.
    EXPECT_EQ(length, 0);
    // The last entry is the announcement, so the explaining status text is already set when
    // listeners hear of the end.
    EXPECT_EQ(log.Steps().back(), "<OnUpdate>");
    Tessarin::Workflow::SelectionContextState none;
    std::string status;
    session.Get(none, Datum_HttpSession::Status(), status);
    EXPECT_EQ(status, "No content-length header field");
}

TEST_F(HttpLayer, ARefreshToAnHttpUrlIsFollowed)
{
    // The target has to run first, because its port becomes part of the refresh header that the
    // second server sends.
    LoopbackHttps target(R"({"/landing": [{"status": 200, "body": "refreshed"}]})");
    ASSERT_TRUE(target.IsRunning());
    // The upper-case scheme must still count as http. The final URL keeps it as written, which
    // shows that it came from this header.
    const std::string refresh = "0; URL=HTTPS://127.0.0.1:" + std::to_string(target.Port()) + "/landing";
    LoopbackHttps server(R"({"/refresh": [{"status": 200, "headers": [["Refresh", ")" + refresh + R"("]], "body": "wait"}]})");
    ASSERT_TRUE(server.IsRunning());
    HttpSession session("", 0);
    HttpRequest request(Url(server.Url("/refresh")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(request), 0);
    EXPECT_EQ(request.GetBodyText(), "refreshed");
    EXPECT_EQ(request.GetFinalUrl().GetScheme(), "HTTPS");
}

TEST_F(HttpLayer, RedirectsAreResolvedLimitedAndNeverDowngraded)
{
    LoopbackHttps server(R"({
        "/a/relative": [{"status": 302, "headers": [["Location", "../landing?x=1"]]}],
        "/landing": [{"status": 200, "body": "landed"}],
        "/loop": [{"status": 302, "headers": [["Location", "/loop"]]}],
        "/downgrade": [{"status": 302, "headers": [["Location", "http://127.0.0.1:1/landing"]]}],
        "/control": [{"status": 302, "headers": [["Location", "/landing\u0001x"]]}]
    })");
    ASSERT_TRUE(server.IsRunning());
    HttpSession session("", 0);

    HttpRequest relative(Url(server.Url("/a/relative")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(relative), 0);
    EXPECT_EQ(relative.GetFinalUrl().ToString(), server.Url("/landing?x=1"));

    HttpRequest loop(Url(server.Url("/loop")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(loop), 1);
    size_t loops = 0;
    for (const std::string& line : server.Requests())
        loops += Contains(line, R"("path":"/loop")") ? 1 : 0;
    // The first request is not a redirect, hence one more than the limit.
    EXPECT_EQ(loops, 1u + HttpSession::kMaxRedirects);

    const size_t before = server.Requests().size();
    HttpRequest downgrade(Url(server.Url("/downgrade")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(downgrade), 1);
    // Refusing to go from https to http fails the call but keeps the 302, so a caller can tell
    // this from a server that did not answer.
    EXPECT_EQ(downgrade.GetStatus(), 302);
    HttpRequest control(Url(server.Url("/control")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(control), 1);
    // Each refused redirect costs this server just the request that fetched it.
    EXPECT_EQ(server.Requests().size(), before + 2) << "neither target was asked for";
}


// Reads the session's latest status text, for tests that need no full log.
std::string Status(HttpSession& session)
{
    Tessarin::Workflow::SelectionContextState none;
    std::string status;
    session.Get(none, Datum_HttpSession::Status(), status);
    return status;
}

TEST_F(HttpLayer, TheCertificateCheckTellsServerCertificatesFromOthersAndFromNone)
{
    LoopbackHttps server(R"({})");
    LoopbackHttps clientOnly(R"({})", "clientonly");
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(clientOnly.IsRunning());
    HttpSession session("", 0);

    // The check has three results: 2 for a certificate fit for a server, 1 for one that was
    // received but is not meant for servers, and 0 when none could be obtained.
    EXPECT_EQ(session.VerifyServerCertificate(Url(server.Url("/"))), 2);
    EXPECT_EQ(Status(session), "Server authentication valid:\r\nCN=127.0.0.1");
    EXPECT_EQ(session.VerifyServerCertificate(Url(clientOnly.Url("/"))), 1);
    EXPECT_EQ(Status(session), "Server SSL certificate cannot be used for server authentication:\r\nCN=127.0.0.1");

    const std::string port = std::to_string(server.PlainPort());
    // Speaks https to the server's plain port, so there is no certificate to read. In this case
    // the user also gets a message box.
    EXPECT_EQ(session.VerifyServerCertificate(Url("https://127.0.0.1:" + port + "/")), 0);
    EXPECT_EQ(Status(session), "Could not verify server SSL certificate:\r\n\tDomain:\t127.0.0.1\r\n\tPort:\t" + port);
    const Platform::Testing::MessageBoxRecord box = Platform::Testing::LastMessageBox();
    // A search from the end limited to position 0 succeeds only if the text begins with this
    // heading.
    EXPECT_EQ(box.text.rfind("Authenticate Server SSL Certificate --\r\n\r\n", 0), 0u) << box.text;
    EXPECT_NE(box.text.find("Port: " + port + "\r\n"), std::string::npos) << box.text;
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(server.Requests().empty()) << "the check sends no request";
}

TEST_F(HttpLayer, AServerThatFailsVerificationGivesNoAnswerAndSeesNoRequest)
{
    // Three certificates that fail for different reasons: wrong host, unknown issuer and past
    // validity. The server would answer 200 to any path, so a status of 0 and an empty log show
    // that the connection ended before a request was sent.
    for (const char* kind : {"otherhost", "selfsigned", "expired"}) {
        SCOPED_TRACE(kind);
        LoopbackHttps server(R"({"*": [{"status": 200, "body": "secret"}]})", kind);
        ASSERT_TRUE(server.IsRunning());
        HttpSession session("", 0);
        HttpRequest request(Url(server.Url("/x")), HttpRequest::kGet);
        EXPECT_EQ(session.Send(request), 1);
        EXPECT_EQ(request.GetStatus(), 0);
        EXPECT_EQ(request.GetBodyFile().GetLength(), 0u);
        EXPECT_TRUE(server.Requests().empty());
    }
}

TEST_F(HttpLayer, ADroppedTransferIsAskedForAgainAndOnlyAWholeBodyIsKept)
{
    // The first answer promises 400000 bytes and stops after 150000; the second is whole.
    LoopbackHttps server(R"({"/file": [{"bytes": 400000, "drop_after": 150000}, {"bytes": 400000}]})");
    ASSERT_TRUE(server.IsRunning());
    HttpSession session("", 0);
    SessionLog log(session);
    HttpRequest request(Url(server.Url("/file")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(request), 0);
    EXPECT_EQ(request.GetContentLength(), 400000);
    ASSERT_EQ(request.GetBodyFile().GetLength(), 400000u);
    const uint8_t* body = request.GetBodyFile().GetData();
    bool pattern = true;
    // Byte i is expected to be i % 256. Were the second body added behind the first 150000 bytes,
    // the byte at 150000 would be 0 instead of 240, so bytes kept from the failed attempt would
    // show.
    for (size_t i = 0; i < 400000 && pattern; ++i)
        pattern = body[i] == static_cast<uint8_t>(i % 256);
    EXPECT_TRUE(pattern);
    const std::vector<std::string> steps = log.Steps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "Restarting download (attempt 2 of 3)..."), steps.end());
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(HttpLayer, ASilentServerFailsAfterThreeAttempts)
{
    LoopbackHttps server(R"({"/silent": [{"never": true}]})");
    ASSERT_TRUE(server.IsRunning());
    // Shortens the wait for a server that sends nothing, as the test sits through it once for each
    // of three attempts.
    String_HttpSession::LowSpeedTime().Set("2");
    HttpSession session("", 0);
    SessionLog log(session);
    HttpRequest request(Url(server.Url("/silent")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(request), 1);
    EXPECT_EQ(request.GetStatus(), 0);
    const std::vector<std::string> steps = log.Steps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "Restarting download (attempt 3 of 3)..."), steps.end());
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(HttpLayer, ABodyOverTheCapFailsAndLeavesNoFile)
{
    LoopbackHttps server(R"({"/big": [{"bytes": 300000}], "/spill": [{"bytes": 200000}]})");
    ASSERT_TRUE(server.IsRunning());
    // The two limits split bodies three ways: up to 65536 bytes stay in memory, larger ones go to
    // a file, and those over 250000 fail. The 200000 bytes of /spill fall in the middle range and
    // the 300000 of /big in the last.
    String_HttpSession::MemoryBodyLimit().Set("65536");
    String_HttpSession::MaxBodyBytes().Set("250000");
    const std::filesystem::path folder = Tessarin::App::GetTemporaryFolder().GetFullPath();
    // Counts the session's body files in the temporary folder by the start of their names.
    auto spilled = [&] {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += entry.path().filename().string().rfind("lumivane-http-", 0) == 0 ? 1 : 0;
        return count;
    };
    HttpSession session("", 0);
    HttpRequest big(Url(server.Url("/big")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(big), 1);
    EXPECT_EQ(big.GetStatus(), 0);
    EXPECT_EQ(spilled(), 0u);

    {
        // The inner scope ends the request before the last count, since the file lasts only as
        // long as its request.
        HttpRequest spill(Url(server.Url("/spill")), HttpRequest::kGet);
        EXPECT_EQ(session.Send(spill), 0);
        EXPECT_EQ(spill.GetContentLength(), 200000);
        // A spilled body is not in memory as well: the length there is 0, and the data is reached
        // through the path.
        EXPECT_EQ(spill.GetBodyFile().GetLength(), 0u);
        const std::string path = spill.GetBodyPath().GetFullPath();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(std::filesystem::file_size(path), 200000u);
        // Only the owner may read or write the file, as other accounts may have access to the
        // temporary folder.
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(spilled(), 1u);
    }
    EXPECT_EQ(spilled(), 0u) << "the body's file goes with the request";
}

TEST_F(HttpLayer, AnInterruptedUploadIsSentAgainWhole)
{
    LoopbackHttps server(R"({"/up": [{"drop_upload_after": 100000}, {"status": 200, "body": "stored"}]})");
    ASSERT_TRUE(server.IsRunning());
    LumivaneTest::TempFolder folder;
    // The pattern repeats every 251 bytes, a prime, so a resend that started at a round offset or
    // lost a block would change the digest.
    std::string bytes(500000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7) % 251);
    folder.Write("scan.bin", bytes);
    HttpSession session("", 0);
    HttpRequest request(Url(server.Url("/up")), HttpRequest::kPost);
    request.AddFile("file", Tessarin::Tools::FilePath(folder.File("scan.bin")));
    EXPECT_EQ(session.Send(request), 0);
    EXPECT_EQ(request.GetBodyText(), "stored");
    const std::vector<std::string> log = server.Requests();
    // Both attempts are logged, the first cut off after 100000 bytes. The second has the full size
    // and digest, so the file was read again from its start and not resumed.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(Contains(log[0], R"("dropped_upload":true)")) << log[0];
    EXPECT_TRUE(Contains(log[1], R"("size":500000)")) << log[1];
    const std::string digest = Sha256OfFile(folder.File("scan.bin"));
    EXPECT_TRUE(Contains(log[1], digest)) << digest << " " << log[1];
}

TEST_F(HttpLayer, DamagedAnswersFailWithoutHarm)
{
    LoopbackHttps server(R"({
        "/garbled": [{"raw": "HTTQ/9 abc\r\n\r\n"}],
        "/huge-header": [{"status": 200, "big_header": 150000, "body": "x"}],
        "/longer": [{"status": 200, "body": "12345", "extra": 1000}],
        "/after": [{"status": 200, "body": "fine"}]
    })");
    ASSERT_TRUE(server.IsRunning());
    HttpSession session("", 0);
    for (const char* path : {"/garbled", "/huge-header"}) {
        HttpRequest request(Url(server.Url(path)), HttpRequest::kGet);
        EXPECT_EQ(session.Send(request), 1) << path;
        EXPECT_EQ(request.GetStatus(), 0) << path;
    }
    HttpRequest longer(Url(server.Url("/longer")), HttpRequest::kGet);
    session.Send(longer);
    // Either outcome is accepted: the call may fail, or it may give the five declared bytes. The
    // 1000 extra bytes must not appear in the body.
    EXPECT_TRUE(longer.GetStatus() == 0 || longer.GetBodyText() == "12345") << longer.GetBodyText();
    // The same session is used again, to show that the damaged answers left nothing behind that
    // spoils the next request.
    HttpRequest after(Url(server.Url("/after")), HttpRequest::kGet);
    EXPECT_EQ(session.Send(after), 0);
    EXPECT_EQ(after.GetBodyText(), "fine");
}

TEST_F(HttpLayer, SessionsHaveAConnectionEachUntilTheyGo)
{
    auto* registry = Tessarin::Tools::GetHttpSessionSingleton();
    ASSERT_NE(registry, nullptr);
    // The registry is shared by the whole process, so the test compares with this count instead of
    // expecting 0.
    const size_t before = registry->GetConnectionCount();
    {
        HttpSession first("", 0);
        HttpSession second("proxy.invalid", 0);
        ProgressWorkflow workflow;
        first.SetProgressWorkflow(&workflow);
        EXPECT_EQ(second.GetProgressWorkflow(), nullptr);
        EXPECT_EQ(registry->GetConnectionCount(), before + 2);
    }
    EXPECT_EQ(registry->GetConnectionCount(), before);
}

TEST_F(HttpLayer, DestroyingASessionEndsItsRunningTransfer)
{
    LoopbackHttps server(R"({"/silent": [{"never": true}]})");
    ASSERT_TRUE(server.IsRunning());
    // Far longer than the test should take, so a timeout cannot be what ends the transfer.
    String_HttpSession::LowSpeedTime().Set("600");
    auto session = std::make_unique<HttpSession>("", 0);
    // Starts at -1, a value Send does not give in these tests, so the final 1 has to come from a
    // call that returned.
    std::atomic<int> result{-1};
    std::thread sender([&] {
        HttpRequest request(Url(server.Url("/silent")), HttpRequest::kGet);
        result = session->Send(request);
    });
    // Once the server has logged the request, the transfer is known to be running; destroying the
    // session earlier would test something else.
    while (server.Requests().empty())
        std::this_thread::yield();
    // Must end the transfer by itself, as the server never answers. The join after it would
    // otherwise hang until the long timeout.
    session.reset();
    sender.join();
    EXPECT_EQ(result, 1);
}

}  // namespace
