/*
 * Runs the sign-in page inside its authentication workflow against a loopback HTTPS server and
 * checks layout, focus, keys, tips and the whole login. A test that logs in starts the server
 * first, then builds the workflow either in a plain host window or in a real Dialog, and submits
 * by command, key or typed input. Logins run on a service thread, so the tests pump messages until
 * the counters of CountingAuthentication and the client's busy state say that one is over.
 * GreenApplication stands behind the sign-in page, and StatusGate can stop a login midway.
 */
#include "AccountTestSupport.h"
#include "HostWindow.h"
#include "Kelvora/AuthenticationWorkflowInternal.h"
#include "Kelvora/UI/KelvoraWorkflow.h"
#include "MessagePump.h"
#include "Pivra/Configuration2D.h"
#include "Pivra/Region2D.h"
#include "Platform/Controls.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "Tools/HeldClock.h"
#include "UI/Dialog.h"
#include "GLUI/IGL/IGL2D.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using KelvoraTest::Contains;
using KelvoraTest::Gate;
using KelvoraTest::GetText;
using KelvoraTest::RequestsOf;
using KelvoraTest::SetText;
using KelvoraTest::DescribeBox;
using KelvoraTest::PlaceInParent;
using LumivaneTest::PumpMessagesUntil;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::UI::IWindow;
using Tessarin::Workflow::IWorkflow;

namespace {

// Both scripts answer the form with status 200, so the outcome is told by the body alone: this one
// has no sign-out link, the other one does.
const char* const kSignInFails = R"({
    "/login.php": [{"status": 200, "body": "the login page"}],
    "/perform_login.php": [{"status": 200, "body": "no such user"}]
})";
// Besides the page with the sign-out link, this script answers the request for the latest version,
// a path the failing script does not have.
const char* const kSignInSucceeds = R"({
    "/login.php": [{"status": 200, "body": "the login page"}],
    "/perform_login.php": [{"status": 200, "body": "<a href='/perform_logout.php'>Sign out</a>"}],
    "/user/latestversion.php": [{"status": 200, "body": "nothing newer"}]
})";
const char* const kInvalidLogin = "You entered an invalid email address and/or password";

// A GL view that clears to green and counts its frames.
class GreenView : public Tessarin::UI::GL2D {
public:
    // The green of 0.8 is 0.8 x 255 = 204 in a byte, the RGB(0, 204, 0) that the screenshot check
    // looks for. Change the two together.
    void OnRender() override
    {
        glClearColor(0.0f, 0.8f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ++frames;
    }
    // Leaving the GL threads and destroying the window happen here and not in the base destructor,
    // because by then frames and this OnRender would already be gone.
    ~GreenView() override
    {
        LeaveGLThreads();
        Destroy();
    }
    // Keeps the view out of the tab walk, so it cannot take the focus from the controls under
    // test.
    bool IsTabStop() override { return false; }
    // Atomic, because a frame may be drawn on another thread while the test compares the count.
    std::atomic<int> frames{0};
};

// The application's stand-in: one green view over its whole area.
class GreenApplication : public IWorkflow {
public:
    // The view's window is made first, then one configuration with one region that holds it.
    // Finalize comes after the region has its widget, and the page is activated last. The result
    // reports only whether the window was made.
    bool BuildLayout(IWindow* host) override
    {
        const bool made = view.CreateWindowImp(this, host, 0);
        Tessarin::Pivra::Configuration2D* configuration =
            FindConfiguration(AddConfiguration(Tessarin::Pivra::Attributes("Green")));
        configuration->SetReferenceSizes(Vector2D<float>(100, 100), Vector2D<float>(1000, 1000));
        // The first two boxes equal the two reference sizes, 100 x 100 and 1000 x 1000, so the
        // view fills the area at any size between them: at 640 x 480 it is 640 x 480.
        const Box2D<float> designs[3] = {{0, 0, 100, 100}, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}};
        configuration->FindRegion(configuration->AddRegion(1, 1, designs, Tessarin::Pivra::Attributes("m_view")))
            ->SetWidget(0, 0, &view);
        Finalize();
        SetActiveConfiguration(0);
        ++builds;
        return made;
    }
    GreenView view;
    int builds = 0;
};

// The authentication workflow, counting the submissions and failures that reach it.
class CountingAuthentication : public Tessarin::Kelvora::Workflow {
public:
    using Workflow::Workflow;
    // The service is ended while the counters and the OnCommand override still exist. Left to the
    // base destructor, a command arriving then would no longer find this class.
    ~CountingAuthentication() override { EndService(); }
    // Counting comes before the base handles the command. So submits also counts a press that the
    // base then drops, and failures can rise before the login has finished its work, which is why
    // LoginEnded asks for both the count and the busy state.
    void OnCommand(const Tessarin::Type::CommandID& id) override
    {
        if (id == Command_UserAccess::Submit())
            ++submits;
        if (id == Command_UserAccess::AuthenticationFailed())
            ++failures;
        Workflow::OnCommand(id);
    }
    std::atomic<int> submits{0};
    std::atomic<int> failures{0};
};

// Records the status texts of a client and holds the thread that sets the given one until the gate opens.
class StatusGate : public KelvoraTest::TextLog {
public:
    StatusGate(Tessarin::Kelvora::UserAccess& client, const std::string& holdAt, Gate& gate)
        : TextLog(client, Datum_UserAccess::Status()), m_client(client), m_holdAt(holdAt), m_gate(gate)
    {
    }
    // The text is logged before any waiting, so the held status is in the log too. Only the first
    // match waits: reached is exchanged only when the text equals m_holdAt, and once it is true
    // every later match returns at once. The thread that set the status stays in Wait, and the
    // login with it, until the test opens the gate.
    void OnDataChange(const Tessarin::Type::BaseID& id) override
    {
        TextLog::OnDataChange(id);
        if (GetText(m_client, Datum_UserAccess::Status()) != m_holdAt || reached.exchange(true))
            return;
        m_gate.Wait();
    }
    // Set on the login's thread and polled by the test, hence atomic. It turns true just before
    // the wait, so a test that sees it knows the login cannot get past this status.
    std::atomic<bool> reached{false};

private:
    Tessarin::Kelvora::UserAccess& m_client;
    std::string m_holdAt;
    // Held by reference, so the gate has to be declared before the StatusGate and outlive it.
    Gate& m_gate;
};

// Reads at most 1023 characters; a longer text is cut. The buffer starts zeroed, so a window
// without text, or a failed call, gives an empty string.
std::string WindowText(HWND window)
{
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

// The design's floats are cut to whole numbers and then compared exactly, with no tolerance. The
// tables hold whole values, so nothing is lost.
bool SameBox(const Box2D<int>& a, const Box2D<float>& b)
{
    return a.GetMinX() == int(b.GetMinX()) && a.GetMinY() == int(b.GetMinY()) && a.GetWidth() == int(b.GetWidth()) &&
           a.GetHeight() == int(b.GetHeight());
}

class SignInScreen : public KelvoraTest::AccountTest {
protected:
    // The order matters: the dialog holds a plain pointer to the workflow, so it goes first, and
    // the workflow goes before the application it was given. Only then are the remaining messages
    // worked off and the injected keys and pointer position cleared, before the base class takes
    // down its own part. Tests that used Build have no dialog, hence the null check.
    void TearDown() override
    {
        if (m_dialog != nullptr)
            m_dialog->Destroy();
        m_dialog.reset();
        m_workflow.reset();
        Platform::Testing::RunUntilIdle();
        Platform::Testing::ResetInput();
        KelvoraTest::AccountTest::TearDown();
    }

    // The authentication workflow around the green application, laid out in the host over 364 x 300; the
    // endpoint record is made now, so after Serve it names the loopback server.
    AuthenticationWorkflowInternal& Build(IWorkflow* application)
    {
        m_workflow = std::make_unique<CountingAuthentication>("2", "2012-07-12", application,
                                                               Tessarin::Kelvora::EndpointRecord());
        // The sign-in dialog does not exist before UpdateLayout, and GetSignInWorkflow is null
        // until then, so the layout has to come first. The 364 x 300 set next is the small
        // reference size of the sign-in page, which puts each control exactly on its first design.
        EXPECT_TRUE(m_workflow->UpdateLayout(m_host.Window()));
        m_workflow->SetRectangle(Box2D<int>(0, 0, 364, 300));
        AuthenticationWorkflowInternal* signIn = m_workflow->GetSignInWorkflow();
        EXPECT_NE(signIn, nullptr);
        return *signIn;
    }
    // The authentication workflow as the main dialog's: the dialog builds the layout and gives the focus. Its area
    // lies between the two reference sizes of both pages.
    AuthenticationWorkflowInternal* ShowInDialog()
    {
        m_workflow = std::make_unique<CountingAuthentication>("2", "2012-07-12", &m_application,
                                                               Tessarin::Kelvora::EndpointRecord());
        m_dialog = std::make_unique<Tessarin::UI::Dialog>();
        // 640 x 480 lies between 364 x 300 and 1356 x 900 for the sign-in page and between 500 x
        // 300 and 800 x 600 for the application page.
        EXPECT_TRUE(m_dialog->ShowModeless(m_workflow.get(), "Sign in", nullptr, IWindow::Point(640, 480),
                                           IWindow::Point(0, 0)));
        // Returned as a pointer, so that the caller can stop its test when no dialog was made.
        return m_workflow->GetSignInWorkflow();
    }
    // Needs m_workflow, so it may be called only after Build, ShowInDialog or a test's own
    // construction of the workflow.
    Tessarin::Kelvora::UserAccess& Client() { return *m_workflow->GetUserAccess(); }
    // Asks for the page index and for the windows, as the index alone would not show that the
    // sign-in controls were hidden and the view shown. It is false while there is no dialog, so it
    // can be polled at any time once the workflow exists.
    bool ShowsApplication()
    {
        AuthenticationWorkflowInternal* signIn = m_workflow->GetSignInWorkflow();
        return signIn != nullptr && signIn->GetActiveConfiguration() == 1 &&
               IsWindowVisible(m_application.view.GetHandle()) && !IsWindowVisible(signIn->GetUserNameEdit().GetHandle());
    }
    void Submit() { m_workflow->SubmitCommand(Command_UserAccess::Submit()); }
    // A submit before the layout, announced: true once the login's exchanges have reached the login page.
    bool SubmitAheadOfLayout(const LumivaneTest::LoopbackHttps& server)
    {
        m_workflow = std::make_unique<CountingAuthentication>("2", "2012-07-12", &m_application,
                                                               Tessarin::Kelvora::EndpointRecord());
        // This announcement is what makes the login wait for the dialog. A submit without it goes
        // straight through with empty driver texts, as ASubmitBeforeTheFirstLayoutSendsNoGLTexts
        // shows.
        m_workflow->ExpectLayout();
        Submit();
        // Stops at the login page, the exchange before the form, so the caller can still see that
        // no form has been sent.
        return PumpMessagesUntil([&] { return RequestsOf(server, "/login.php").size() == 1; });
    }
    // The failure count runs over the whole test, so the second login waits for 2 and not for 1.
    // The busy check keeps a following Submit from arriving while the client still works, when it
    // would be dropped.
    bool LoginEnded(int failures) { return m_workflow->failures.load() >= failures && !Client().IsBusy(); }

    // Large enough for the biggest layout used, 1356 x 900, to fit inside.
    KelvoraTest::HostWindow m_host{"SignInScreenHost", 1400, 1000};
    // Declared before the workflow and the dialog, so it is destroyed after both; the workflow
    // keeps a pointer to it.
    GreenApplication m_application;
    std::unique_ptr<CountingAuthentication> m_workflow;
    std::unique_ptr<Tessarin::UI::Dialog> m_dialog;
};

TEST_F(SignInScreen, EveryControlSitsOnItsDesignAtBothReferenceSizes)
{
    AuthenticationWorkflowInternal& signIn = Build(&m_application);
    struct Row {
        const char* name;
        IWindow* window;
        Box2D<float> design0;
        Box2D<float> design1;
    };
    // The first box is the place in a 364 x 300 area, the second in 1356 x 900. The grip shows the
    // link: 348 + 16 = 364 and 284 + 16 = 300, then 1340 + 16 = 1356 and 884 + 16 = 900.
    const Row rows[] = {
        {"m_editUserName", &signIn.GetUserNameEdit(), {140, 152, 160, 20}, {584, 540, 248, 20}},
        {"m_editPassword", &signIn.GetPasswordEdit(), {140, 176, 160, 20}, {584, 564, 248, 20}},
        {"m_butSubmit", &signIn.GetSubmitButton(), {140, 200, 68, 20}, {584, 596, 68, 20}},
        {"m_staticStatus", &signIn.GetStatusLine(), {140, 224, 160, 44}, {584, 628, 248, 240}},
        {"m_staticCopyright", &signIn.GetCopyrightLine(), {8, 272, 336, 20}, {4, 876, 1332, 20}},
        {"m_logoSplash", &signIn.GetSplashLogo(), {0, 44, 364, 100}, {0, 44, 1356, 488}},
        {"m_logoTessarin", &signIn.GetTessarinLogo(), {0, 0, 364, 40}, {0, 0, 1356, 40}},
        {"m_pivraResize", &signIn.GetResizeGrip(), {348, 284, 16, 16}, {1340, 884, 16, 16}},
    };
    for (const Row& row : rows) {
        const Box2D<int> place = PlaceInParent(m_host.Handle(), row.window->GetHandle());
        EXPECT_TRUE(SameBox(place, row.design0)) << row.name << " at " << DescribeBox(place);
    }
    // Only the rectangle changes, with no new layout, so the same windows have to move to their
    // second design.
    m_workflow->SetRectangle(Box2D<int>(0, 0, 1356, 900));
    for (const Row& row : rows) {
        const Box2D<int> place = PlaceInParent(m_host.Handle(), row.window->GetHandle());
        EXPECT_TRUE(SameBox(place, row.design1)) << row.name << " at " << DescribeBox(place);
    }

    // The two configurations, their reference sizes and the copyright line's smaller fonts.
    ASSERT_EQ(signIn.GetNumberOfConfigurations(), 2);
    const Tessarin::Pivra::Configuration2D* authentication = signIn.GetConfigurationAt(0);
    const Tessarin::Pivra::Configuration2D* application = signIn.GetConfigurationAt(1);
    EXPECT_EQ(authentication->GetName(), "Authentication");
    EXPECT_EQ(application->GetName(), "Application");
    Vector2D<float> small;
    Vector2D<float> large;
    authentication->GetReferenceSizes(small, large);
    EXPECT_EQ(small, Vector2D<float>(364, 300));
    EXPECT_EQ(large, Vector2D<float>(1356, 900));
    application->GetReferenceSizes(small, large);
    EXPECT_EQ(small, Vector2D<float>(500, 300));
    EXPECT_EQ(large, Vector2D<float>(800, 600));
    EXPECT_EQ(application->GetNumberOfRegions(), 1);
    // An ASSERT, because the loop below reads the regions by index.
    ASSERT_EQ(authentication->GetNumberOfRegions(), 10);
    for (int index = 0; index < authentication->GetNumberOfRegions(); ++index) {
        const Tessarin::Pivra::Region2D* region = authentication->GetRegionAt(index);
        const bool copyright = region->GetName() == "m_staticCopyright";
        std::string normal;
        std::string big;
        region->GetAttributes().Get(Datum_Region2D::NormalFontSize(), normal);
        region->GetAttributes().Get(Datum_Region2D::BigFontSize(), big);
        EXPECT_EQ(normal, copyright ? "7" : "9") << region->GetName();
        EXPECT_EQ(big, copyright ? "12" : "27") << region->GetName();
    }

    // The password edit shows the mask character, never the text.
    const HWND password = signIn.GetPasswordEdit().GetHandle();
    // The masking is read from the edit's window style. The e-mail edit is checked as well, so
    // that the style cannot simply be on for both.
    EXPECT_NE(GetWindowLongA(password, GWL_STYLE) & ES_PASSWORD, 0);
    EXPECT_EQ(GetWindowLongA(signIn.GetUserNameEdit().GetHandle(), GWL_STYLE) & ES_PASSWORD, 0);
}

TEST_F(SignInScreen, TheSetListsTheTwoPagesAndRefusesOthers)
{
    AuthenticationWorkflowInternal& signIn = Build(&m_application);
    const auto set = SelectionSet_AuthenticationWorkflowBase::ActiveConfiguration();
    std::vector<std::pair<int, std::string>> items;
    ASSERT_TRUE(signIn.GetSelectionItems(signIn, set, items));
    EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{0, "Authentication"}, {1, "Application"}}));
    // The set is read from the outer workflow and the page from the dialog inside it, and both
    // start at 0.
    EXPECT_EQ(m_workflow->GetSelection(set), 0);
    EXPECT_EQ(signIn.GetActiveConfiguration(), 0);

    // Starts as true so that the check after item 2 proves the hook writes false even for an item
    // with no page. For item 0 the state is 1 and checked turns true again.
    bool checked = true;
    EXPECT_EQ(signIn.GetSelectionStateHook(set, 2, &checked), 2);
    EXPECT_FALSE(checked);
    EXPECT_EQ(signIn.GetSelectionStateHook(set, 0, &checked), 1);
    EXPECT_TRUE(checked);
    m_workflow->Select(set, 2, false).IsTrue();
    EXPECT_EQ(signIn.GetActiveConfiguration(), 0) << "an item past the pages changes nothing";

    // The selection is made on the outer workflow, and the dialog inside has to follow. The
    // windows change by way of messages, so visibility is polled in both directions.
    m_workflow->Select(set, 1, false).IsTrue();
    EXPECT_TRUE(PumpMessagesUntil([&] { return ShowsApplication(); }));
    m_workflow->Select(set, 0, false).IsTrue();
    EXPECT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(signIn.GetUserNameEdit().GetHandle()); }));
    EXPECT_FALSE(IsWindowVisible(m_application.view.GetHandle()));
}

TEST_F(SignInScreen, TheCopyrightLineIsTheDialogsOwnAndCannotBeSet)
{
    AuthenticationWorkflowInternal& signIn = Build(&m_application);
    const std::string line = AuthenticationWorkflowInternal::CopyrightText();
    EXPECT_TRUE(Contains(line, std::to_string(AuthenticationWorkflowInternal::kCopyrightClosingYear))) << line;
    std::string text;
    ASSERT_TRUE(signIn.Get(signIn, Datum_AuthenticationWorkflowInternal::Copyright(), text));
    EXPECT_EQ(text, line);
    // Set is called as any client could call it, and the Get that follows must still return the
    // built-in line.
    signIn.Set(signIn, Datum_AuthenticationWorkflowInternal::Copyright(), "changed");
    ASSERT_TRUE(signIn.Get(signIn, Datum_AuthenticationWorkflowInternal::Copyright(), text));
    EXPECT_EQ(text, line);
    // The window gets its text through messages, later than the datum can be read, so this is
    // polled.
    EXPECT_TRUE(PumpMessagesUntil([&] { return WindowText(signIn.GetCopyrightLine().GetHandle()) == line; }));
}

TEST_F(SignInScreen, InTheMainDialogTheFocusStartsInTheEmailFieldAndTabWalksToSubmit)
{
    AuthenticationWorkflowInternal* signIn = ShowInDialog();
    ASSERT_NE(signIn, nullptr);
    // The dialog gives the focus while messages are pumped, not necessarily before ShowModeless
    // returns.
    EXPECT_TRUE(PumpMessagesUntil([&] { return GetFocus() == signIn->GetUserNameEdit().GetHandle(); }));
    // A result of 1 means the key was taken. The first Tab goes from the e-mail field to the
    // password field, the second on to the button.
    EXPECT_EQ(m_workflow->HandleKeyCommand(Tessarin::Workflow::kKeyTab), 1);
    EXPECT_EQ(GetFocus(), signIn->GetPasswordEdit().GetHandle());
    m_workflow->HandleKeyCommand(Tessarin::Workflow::kKeyTab);
    EXPECT_EQ(GetFocus(), signIn->GetSubmitButton().GetHandle());
}

TEST_F(SignInScreen, EnterMovesFromTheEmailFieldAndSubmitsFromThePasswordFieldOrButton)
{
    const auto server = Serve(kSignInFails);
    ASSERT_TRUE(server->IsRunning());
    AuthenticationWorkflowInternal& signIn = Build(&m_application);
    SetText(Client(), Datum_UserAccess::UserName(), "user@example.invalid");
    SetText(Client(), Datum_UserAccess::Password(), "secret");

    // In the e-mail field: to the password field, nothing submitted however full the fields are.
    signIn.GetUserNameEdit().SetFocus();
    // The call returns 1 for a key the dialog takes and 0 for one it leaves to others. Enter is
    // taken here although it only moves the focus.
    EXPECT_EQ(signIn.OnFontSizeCommand(Tessarin::Workflow::kKeyEnter), 1);
    EXPECT_EQ(GetFocus(), signIn.GetPasswordEdit().GetHandle());
    EXPECT_EQ(m_workflow->submits.load(), 0);

    // Escape and the font-size kinds are not the dialog's.
    for (int kind : {Tessarin::Workflow::kKeyEscape, Tessarin::Workflow::kKeyDefaultFontSize,
                     Tessarin::Workflow::kKeyLargerFont, Tessarin::Workflow::kKeySmallerFont})
        EXPECT_EQ(signIn.OnFontSizeCommand(kind), 0) << kind;

    // In the password field: one submission, even with empty fields.
    SetText(Client(), Datum_UserAccess::UserName(), "");
    SetText(Client(), Datum_UserAccess::Password(), "");
    // The focus is still in the password field from the step before, so this Enter submits. The
    // count is read without pumping: the command reaches OnCommand within the call.
    EXPECT_EQ(signIn.OnFontSizeCommand(Tessarin::Workflow::kKeyEnter), 1);
    EXPECT_EQ(m_workflow->submits.load(), 1);
    // The first login has to be over before the next press, since a submit during a running login
    // is dropped and the server would see one form instead of two.
    ASSERT_TRUE(PumpMessagesUntil([&] { return LoginEnded(1); }));

    // On the button: the same.
    signIn.GetSubmitButton().SetFocus();
    EXPECT_EQ(signIn.OnFontSizeCommand(Tessarin::Workflow::kKeyEnter), 1);
    EXPECT_EQ(m_workflow->submits.load(), 2);
    ASSERT_TRUE(PumpMessagesUntil([&] { return LoginEnded(2); }));
    // Both logins sent their form, although the fields were empty: the dialog leaves it to the
    // server to refuse them.
    EXPECT_EQ(RequestsOf(*server, "/perform_login.php").size(), 2u);

    // With the focus elsewhere Enter is taken and does nothing.
    SetFocus(m_host.Handle());
    EXPECT_EQ(signIn.OnFontSizeCommand(Tessarin::Workflow::kKeyEnter), 1);
    EXPECT_EQ(m_workflow->submits.load(), 2);

    // With "Application" shown it is not the dialog's.
    m_workflow->Select(SelectionSet_AuthenticationWorkflowBase::ActiveConfiguration(), 1, false).IsTrue();
    // The focus is asked for again while the sign-in page is hidden, so the 0 that follows shows
    // that the page decides before the focus does.
    signIn.GetPasswordEdit().SetFocus();
    EXPECT_EQ(signIn.OnFontSizeCommand(Tessarin::Workflow::kKeyEnter), 0);
    EXPECT_EQ(m_workflow->submits.load(), 2);
}

TEST_F(SignInScreen, TheTipsWaitThreeQuietSecondsAndOnlyForAnEmptyField)
{
    // Both strings are set before Build, because the password tip must already contain them when
    // it is read below. They are reached without any object of the fixture, so they are emptied
    // again once the text has been compared.
    String_Kelvora::SiteUrl().Set("https://site.example.invalid");
    String_Kelvora::SupportEmail().Set("help@example.invalid");
    AuthenticationWorkflowInternal& signIn = Build(&m_application);
    ASSERT_EQ(signIn.GetTutorialTipCount(), 2);
    std::vector<IWorkflow::TutorialTipEntry> entries;
    // The tip ids are not known here, so they are tried from 1 upwards until two are found, with
    // 10000 as the limit. The entries come out in ascending id, which puts the e-mail tip first
    // and the password tip second.
    for (int id = 1; entries.size() < 2 && id < 10000; ++id) {
        IWorkflow::TutorialTip tip;
        if (signIn.GetTutorialTip(id, tip))
            entries.push_back({tip, id, 0});
    }
    ASSERT_EQ(entries.size(), 2u);
    // References into entries stay valid only because nothing is added to the vector after this
    // point.
    const IWorkflow::TutorialTip& email = entries[0].tip;
    const IWorkflow::TutorialTip& password = entries[1].tip;
    EXPECT_EQ(email.m_window, &signIn.GetUserNameEdit());
    EXPECT_EQ(email.m_text, "Enter the email address you used to signup");
    EXPECT_EQ(password.m_window, &signIn.GetPasswordEdit());
    EXPECT_EQ(password.m_text,
              "You should have received an email with a temporary password after signing up.\r\n"
              "If you forgot your password, you can reset your password from our website: "
              "https://site.example.invalid\r\n"
              "If you're still having problems, please contact customer support: help@example.invalid");
    String_Kelvora::SiteUrl().Set("");
    String_Kelvora::SupportEmail().Set("");

    // The quiet time is read from a held clock; a key press starts it.
    Tessarin::Tools::HeldClock clock;
    signIn.GetUserNameEdit().SetFocus();
    // Shift counts as a key press but types no character, so the quiet time starts and the field
    // stays empty. It is worked off before the clock is moved, so the count starts from the held
    // time.
    Platform::Testing::InjectKeyPress(VK_SHIFT);
    Platform::Testing::RunUntilIdle();
    // A field's tip is due only while the pointer rests on that field.
    const auto pointAt = [](Tessarin::UI::IWindow& field) {
        // The middle of the field in screen coordinates, as SetCursorPos expects them, so rounding
        // cannot put the pointer on the border.
        const Tessarin::UI::IWindow::Rectangle on = field.ClientToScreen(field.GetClientRectangle());
        SetCursorPos(on.GetX() + on.GetWidth() / 2, on.GetY() + on.GetHeight() / 2);
    };
    pointAt(signIn.GetUserNameEdit());
    // 2900 ms is just short of the three seconds, and 200 more makes 3100, just past them.
    clock.Advance(2900);
    EXPECT_FALSE(signIn.IsTutorialTipDue(entries[0], &signIn));
    clock.Advance(200);
    EXPECT_TRUE(signIn.IsTutorialTipDue(entries[0], &signIn));
    EXPECT_FALSE(signIn.IsTutorialTipDue(entries[1], &signIn)) << "the pointer is on the e-mail field";
    pointAt(signIn.GetPasswordEdit());
    EXPECT_TRUE(signIn.IsTutorialTipDue(entries[1], &signIn));
    // Filling the fields from code is no key press and does not restart the quiet time: the
    // pointer and the clock still fit, so only the text keeps the tips back. That is why the
    // e-mail tip is due at once when its field is emptied below.
    SetText(Client(), Datum_UserAccess::UserName(), "user@example.invalid");
    SetText(Client(), Datum_UserAccess::Password(), "secret");
    EXPECT_FALSE(signIn.IsTutorialTipDue(entries[1], &signIn));
    pointAt(signIn.GetUserNameEdit());
    EXPECT_FALSE(signIn.IsTutorialTipDue(entries[0], &signIn));
    SetText(Client(), Datum_UserAccess::UserName(), "");
    EXPECT_TRUE(signIn.IsTutorialTipDue(entries[0], &signIn)) << "emptied, the field is due again";
}

TEST_F(SignInScreen, ASecondSubmitWhileALoginRunsIsDroppedAndAFailureKeepsTheSignInPage)
{
    const auto server = Serve(kSignInFails);
    ASSERT_TRUE(server->IsRunning());
    AuthenticationWorkflowInternal& signIn = Build(&m_application);
    SetText(Client(), Datum_UserAccess::UserName(), "user@example.invalid");
    SetText(Client(), Datum_UserAccess::Password(), "pw-never-shown");
    // The login is held on the service thread as soon as it says it runs.
    Gate gate;
    // Declared after the gate, so it is destroyed before it. It also logs each status text, which
    // the password check further down reads.
    StatusGate held(Client(), "Authenticating...", gate);

    Submit();
    // Waiting for reached makes sure that the next two submits fall into a running login and not
    // before its start.
    ASSERT_TRUE(PumpMessagesUntil([&] { return held.reached.load(); }));
    // The command stays enabled, so the extra presses do arrive and are dropped by the workflow,
    // not by a greyed button.
    EXPECT_EQ(m_workflow->GetCommandState(Command_UserAccess::Submit()), 1) << "enabled while a login runs";
    Submit();
    Submit();
    // Has to come before the wait for the end of the login, which cannot go on while its thread is
    // held.
    gate.Open();
    ASSERT_TRUE(PumpMessagesUntil([&] { return LoginEnded(1); }));
    // Three commands arrived, but the server got one form: the two extra presses are dropped and
    // not kept for later.
    EXPECT_EQ(m_workflow->submits.load(), 3);
    EXPECT_EQ(RequestsOf(*server, "/perform_login.php").size(), 1u);

    // The reason is in the status line, the page and the fields stay, and the password is nowhere to be read.
    const HWND status = signIn.GetStatusLine().GetHandle();
    // The status window is updated by messages after the login has ended, so its text is polled.
    EXPECT_TRUE(PumpMessagesUntil([&] { return WindowText(status) == kInvalidLogin; })) << WindowText(status);
    EXPECT_EQ(signIn.GetActiveConfiguration(), 0);
    EXPECT_TRUE(IsWindowVisible(signIn.GetUserNameEdit().GetHandle()));
    EXPECT_EQ(GetText(Client(), Datum_UserAccess::UserName()), "user@example.invalid");
    for (const std::string& text : held.Texts())
        EXPECT_FALSE(Contains(text, "pw-never-shown")) << text;

    // Once the login is over a new press is taken.
    Submit();
    // The count waited for is 2, because the first failure is still in it.
    ASSERT_TRUE(PumpMessagesUntil([&] { return LoginEnded(2); }));
    EXPECT_EQ(RequestsOf(*server, "/perform_login.php").size(), 2u);
}

TEST_F(SignInScreen, ASubmitBeforeTheFirstLayoutSendsNoGLTexts)
{
    const auto server = Serve(kSignInFails);
    ASSERT_TRUE(server->IsRunning());
    m_workflow = std::make_unique<CountingAuthentication>("2", "2012-07-12", &m_application,
                                                           Tessarin::Kelvora::EndpointRecord());
    // With no layout there is no dialog to ask for driver texts. ExpectLayout has not been called
    // either, so the login does not wait for one.
    EXPECT_EQ(m_workflow->GetSignInWorkflow(), nullptr);
    Submit();
    ASSERT_TRUE(PumpMessagesUntil([&] { return LoginEnded(1); }));
    const std::vector<std::string> posts = RequestsOf(*server, "/perform_login.php");
    ASSERT_EQ(posts.size(), 1u);
    // The form carries the texts as name and value pairs. With no dialog the three names are still
    // sent, each with an empty value.
    EXPECT_TRUE(Contains(posts[0], R"(["platformGLVendor",""],["platformGLRenderer",""],["platformGLVersion",""])"))
        << posts[0];
}

// The application's own sign-in goes ahead while its screens are made: the service's exchanges run at once, and
// the form waits for the dialog whose driver texts it reports.
TEST_F(SignInScreen, ASubmitAheadOfAnExpectedLayoutReportsTheDialogsGLTexts)
{
    const auto server = Serve(kSignInSucceeds);
    ASSERT_TRUE(server->IsRunning());
    ASSERT_TRUE(SubmitAheadOfLayout(*server));
    // The login page has been fetched already, so an empty list here means that the login has
    // stopped between the two exchanges.
    EXPECT_TRUE(RequestsOf(*server, "/perform_login.php").empty()) << "the form waits for the dialog";

    // Making the layout is what lets the waiting form go; no second submit follows.
    ASSERT_TRUE(m_workflow->UpdateLayout(m_host.Window()));
    m_workflow->SetRectangle(Box2D<int>(0, 0, 364, 300));
    ASSERT_TRUE(PumpMessagesUntil([&] { return Client().IsLoggedIn() && !Client().IsBusy(); }));
    std::string vendor, renderer, version;
    // The expected texts are read from the resize grip, so the test fits whatever driver it runs
    // on. They must not be empty, or the check below would also accept a form sent without a
    // dialog.
    m_workflow->GetSignInWorkflow()->GetResizeGrip().GetOpenGLInfo(vendor, renderer, version);
    ASSERT_FALSE(vendor.empty());
    const std::vector<std::string> posts = RequestsOf(*server, "/perform_login.php");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(Contains(posts[0], R"(["platformGLVendor",")" + vendor + R"("],["platformGLRenderer",")" + renderer +
                                       R"("],["platformGLVersion",")" + version + R"("])"))
        << posts[0];
}

// A workflow that goes before the layout it expected lets its waiting login go on without driver texts.
TEST_F(SignInScreen, AWorkflowThatGoesBeforeItsExpectedLayoutReleasesTheLogin)
{
    const auto server = Serve(kSignInFails);
    ASSERT_TRUE(server->IsRunning());
    ASSERT_TRUE(SubmitAheadOfLayout(*server));
    // Destroys the workflow while its login still waits. The reset has to return, so the wait must
    // end without a dialog.
    m_workflow.reset();
    // The number of forms is left open: the login may end before or after sending. A form that did
    // go out must have its three driver texts empty.
    for (const std::string& post : RequestsOf(*server, "/perform_login.php"))
        EXPECT_TRUE(Contains(post, R"(["platformGLVendor",""],["platformGLRenderer",""],["platformGLVersion",""])"))
            << post;
}

TEST_F(SignInScreen, TypedCredentialsAndEnterEndInTheApplication)
{
    const auto server = Serve(kSignInSucceeds);
    ASSERT_TRUE(server->IsRunning());
    AuthenticationWorkflowInternal* shown = ShowInDialog();
    ASSERT_NE(shown, nullptr);
    AuthenticationWorkflowInternal& signIn = *shown;
    // Injected text goes to the window with the focus, so typing starts only once the e-mail field
    // has it.
    ASSERT_TRUE(PumpMessagesUntil([&] { return GetFocus() == signIn.GetUserNameEdit().GetHandle(); }));
    Platform::Testing::InjectText("me@example.invalid");
    Platform::Testing::InjectKeyPress(VK_RETURN);
    // The typed text and Enter are worked off before the focus is read, and before the password is
    // typed, which would otherwise land in the wrong field.
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(GetFocus(), signIn.GetPasswordEdit().GetHandle());
    // Enter right after the typing: what was typed is sent, not what the edit had handed over so far.
    Platform::Testing::InjectText("typed pw");
    // No messages are pumped between the text and this Enter, so the submit has to fetch the
    // edit's current text itself.
    Platform::Testing::InjectKeyPress(VK_RETURN);

    ASSERT_TRUE(PumpMessagesUntil([&] { return ShowsApplication(); }));
    const std::vector<std::string> posts = RequestsOf(*server, "/perform_login.php");
    // Enter was pressed twice, but the first press only moved the focus, so a single form is
    // expected.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(Contains(posts[0], "me@example.invalid")) << posts[0];
    EXPECT_TRUE(Contains(posts[0], "typed pw")) << posts[0];
    EXPECT_EQ(m_workflow->GetSelection(SelectionSet_AuthenticationWorkflowBase::ActiveConfiguration()), 1);
    EXPECT_FALSE(Contains(WindowText(signIn.GetStatusLine().GetHandle()), "typed pw"));

    // The application fills the dialog's area: green from corner to corner.
    const int frames = m_application.view.frames.load();
    m_application.view.Invalidate();
    ASSERT_TRUE(PumpMessagesUntil([&] { return m_application.view.frames.load() > frames; }));
    Platform::Testing::RunUntilIdle();
    const Box2D<int> client = m_dialog->GetClientRectangle();
    const Box2D<int> place = PlaceInParent(m_dialog->GetHandle(), m_application.view.GetHandle());
    EXPECT_EQ(DescribeBox(place), DescribeBox(Box2D<int>(0, 0, client.GetWidth(), client.GetHeight())));
    // Two pixels in from the last one, matching the 2 used on the left and top: for a width of 640
    // the last column is 639 and the sample is at 637.
    const int right = client.GetWidth() - 3;
    const int bottom = client.GetHeight() - 3;
    // The screenshot is taken anew at each try, because a drawn frame may reach the screen later
    // than its count. The four corners and the middle must all be green in the same shot.
    ASSERT_TRUE(PumpMessagesUntil([&] {
        const Platform::Testing::Image shot = Platform::Testing::CaptureWindow(m_application.view.GetHandle());
        for (const auto& [x, y] : {std::pair{2, 2}, {right, 2}, {2, bottom}, {right, bottom}, {right / 2, bottom / 2}})
            if (shot.At(x, y) != RGB(0, 204, 0))
                return false;
        return true;
    }));

    // Success again while "Application" shows changes nothing.
    m_workflow->SubmitCommand(Command_UserAccess::AuthenticationSucceeded());
    EXPECT_TRUE(ShowsApplication());
}

TEST_F(SignInScreen, ANewLayoutReplacesTheDialogAndTheApplicationOutlivesTheWorkflow)
{
    Build(&m_application);
    // Only the handle's value is kept, not the control, so it can still be put to IsWindow after
    // the old dialog and its edit objects are gone.
    const HWND oldEdit = m_workflow->GetSignInWorkflow()->GetUserNameEdit().GetHandle();
    ASSERT_TRUE(IsWindow(oldEdit));
    // A second layout in the same host, without taking the first one down. GetSignInWorkflow must
    // be called again afterwards, as the old pointer is no longer valid.
    ASSERT_TRUE(m_workflow->UpdateLayout(m_host.Window()));
    AuthenticationWorkflowInternal* second = m_workflow->GetSignInWorkflow();
    EXPECT_FALSE(IsWindow(oldEdit)) << "the old dialog's windows went with it";
    EXPECT_EQ(m_workflow->GetChildren(), std::vector<IWorkflow*>{second}) << "the new dialog is embedded once";
    EXPECT_EQ(second->GetActiveConfiguration(), 0);
    int edits = 0;
    // Walks the host's direct children of class EDIT, each search starting after the last find.
    // Two are right, e-mail and password; four would mean that the old pair had stayed.
    for (HWND child = FindWindowExA(m_host.Handle(), nullptr, "EDIT", nullptr); child != nullptr;
         child = FindWindowExA(m_host.Handle(), child, "EDIT", nullptr))
        ++edits;
    EXPECT_EQ(edits, 2);

    m_workflow.reset();
    // The application lives on in the fixture, so the workflow has to detach itself from it when
    // it goes; otherwise a pointer to the destroyed parent would remain.
    EXPECT_EQ(m_application.GetParentWorkflow(), nullptr);
    EXPECT_TRUE(IsWindow(m_application.view.GetHandle())) << "the application's own windows stay";
}

TEST_F(SignInScreen, WithoutAnAccountClientTheFieldsStayUnboundAndNoTipIsAdded)
{
    // Both the client and the application are null, and the layout still has to succeed.
    AuthenticationWorkflowInternal signIn(nullptr, nullptr);
    EXPECT_TRUE(signIn.UpdateLayout(m_host.Window()));
    EXPECT_EQ(signIn.GetTutorialTipCount(), 0);
    EXPECT_EQ(signIn.GetUserNameEdit().GetControlFlow().GetWorkflow(), nullptr);
    // The button's command does not depend on the client, so it is bound even here, while the edit
    // has no workflow behind it.
    EXPECT_EQ(signIn.GetSubmitButton().GetControlFlow().GetCommand(), Command_UserAccess::Submit());
    EXPECT_EQ(signIn.GetNumberOfConfigurations(), 2);
    // The application page keeps its region so that the page count and indexes stay the same; only
    // the widget in it is missing.
    EXPECT_EQ(signIn.GetConfigurationAt(1)->GetRegionAt(0)->GetWidget(0, 0), nullptr) << "an empty application page";
}

}  // namespace
