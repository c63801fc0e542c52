#include "AccountTestSupport.h"
#include "MessagePump.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "Tools/Box2D.h"
#include "UI/IGL2D.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"

namespace {

using KelvoraTest::CommandLog;
using KelvoraTest::Contains;
using KelvoraTest::RecordingWorkflow;
using Tessarin::Kelvora::UserAccess;

class SignInGLTest : public KelvoraTest::AccountTest {
protected:
    void SetUp() override
    {
        KelvoraTest::AccountTest::SetUp();
        WNDCLASSA hostClass{};
        hostClass.lpfnWndProc = &DefWindowProcA;
        hostClass.lpszClassName = "SignInGLTestHost";
        RegisterClassA(&hostClass);
        m_host = CreateWindowExA(0, "SignInGLTestHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
    }
    void TearDown() override
    {
        Tessarin::UI::Tessarin_Internal_WindowImpHelperSingleton::CleanupTemporaries();
        if (IsWindow(m_host))
            DestroyWindow(m_host);
        Platform::Testing::RunUntilIdle();
        KelvoraTest::AccountTest::TearDown();
    }

    HWND m_host = nullptr;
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
    ASSERT_TRUE(window.CreateWindowImp(nullptr, Tessarin::UI::IWindow::FromHandle(m_host), 0));
    window.SetPosition(Tessarin::Tools::Box2D<int>(0, 0, 16, 16));
    window.Show(true);
    std::string vendor, renderer, version;
    window.GetOpenGLInfo(vendor, renderer, version);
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
    for (const std::string& line : server->Requests())
        post = Contains(line, "\"path\":\"/perform_login.php\"") ? line : post;
    EXPECT_TRUE(Contains(post, R"(["platformGLVendor",")" + vendor + R"("],["platformGLRenderer",")" + renderer +
                                   R"("],["platformGLVersion",")" + version + R"("])"))
        << post;
}

}  // namespace
