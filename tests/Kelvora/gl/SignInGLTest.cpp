/*
 * Signs in to a scripted local server with a live OpenGL window and checks that the driver's
 * vendor, renderer and version texts reach the login request. The window comes first, because the
 * test reads the expected texts from it and the client is handed the same window. The server's
 * recorded requests are read once the workflow log holds two commands.
 */
#include "AccountTestSupport.h"
#include "HostWindow.h"
#include "MessagePump.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "Tools/Box2D.h"
#include "GLUI/IGL/IGL2D.h"

namespace {

using KelvoraTest::CommandLog;
using KelvoraTest::Contains;
using KelvoraTest::RecordingWorkflow;
using Tessarin::Kelvora::UserAccess;

class SignInGLTest : public KelvoraTest::AccountTest {
protected:
    KelvoraTest::HostWindow m_host{"SignInGLTestHost", 200, 100};
};

TEST_F(SignInGLTest, TheSignInReportsTheDriversTexts)
{
    const auto server = Serve(R"({
        "/login.php": [{"status": 200, "body": "page"}],
        "/perform_login.php": [{"status": 200, "body": "perform_logout.php"}],
        "/user/latestversion.php": [{"status": 200, "body": "none"}]
    })");
    ASSERT_TRUE(server->IsRunning());
    Tessarin::UI::GL2D window;
    ASSERT_TRUE(window.CreateWindowImp(nullptr, m_host.Window(), 0));
    window.SetPosition(Tessarin::Tools::Box2D<int>(0, 0, 16, 16));
    window.Show(true);
    std::string vendor, renderer, version;
    window.GetOpenGLInfo(vendor, renderer, version);
    // With an empty vendor, a client that reported nothing useful could still match the text
    // expected below.
    ASSERT_FALSE(vendor.empty());

    CommandLog log;
    RecordingWorkflow workflow(log);
    {
        UserAccess client;
        client.StartLogin(&workflow, "2", "2012-07-12", &window);
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return log.Size() == 2; }));
    }
    EXPECT_EQ(log.Names().back(), "Command_UserAccess::AuthenticationSucceeded");
    std::string post;
    // Keeps the last matching request; without one, post stays empty and the check fails.
    for (const std::string& line : server->Requests())
        post = Contains(line, "\"path\":\"/perform_login.php\"") ? line : post;
    EXPECT_TRUE(Contains(post, R"(["platformGLVendor",")" + vendor + R"("],["platformGLRenderer",")" + renderer +
                                   R"("],["platformGLVersion",")" + version + R"("])"))
        << post;
}

}  // namespace
