/*
 * Opens the patient browser on a local database in a real window and checks its captions and its
 * two arrangements. The first arrangement is checked in a wide window and the second after the
 * same window has been made tall. The browser is told its rectangle by hand after each change of
 * size, since the test has no frame that would do it.
 */
#include "MessagePump.h"
#include "ScreenFixture.h"

#include "Tellarion/Database/LocalDatabase.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tellarion/PatientWorkflow.h"

#include <string>

namespace {

// The browser with the controls the test looks at open to it.
class ShownBrowser : public Tessarin::Tellarion::PatientWorkflow {
public:
    using PatientWorkflow::PatientWorkflow;
    HWND OpenButton() { return m_butOpen.GetHandle(); }
    HWND StudyList() { return m_listStudy.GetHandle(); }
    HWND ImageStackButton() { return m_butImageStack.GetHandle(); }
};

// The buffer holds 63 characters and a terminator, so longer captions are cut. It starts zeroed,
// which gives an empty string when there is no text to read.
std::string TextOf(HWND window)
{
    char text[64] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

}  // namespace

using BrowserOnScreen = ScreenTest::TopLevelScreenTest;

TEST_F(BrowserOnScreen, ShowsTheDatabasesCaptionsAndTurnsWithItsWindow)
{
    StringUser_PatientWorkflow::BrowseFolder().Set("");
    StringUser_LocalDatabase::PatientFolder().Set("");
    ASSERT_TRUE(UITest::MakeTopLevel(m_window, "Patients", RECT{40, 40, 40 + 600, 40 + 400}));
    Tessarin::Tellarion::LocalDatabase database;
    // The database is declared first and so outlives the browser that holds its address.
    ShownBrowser browser(&database, nullptr);
    ASSERT_TRUE(browser.UpdateLayout(&m_window));
    browser.SetRectangle(m_window.GetClientRectangle());
    // Messages are pumped until the caption appears, because it need not be there as soon as the
    // layout returns.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return TextOf(browser.OpenButton()) == "Open"; }))
        << "the caption comes from the database";
    EXPECT_EQ(browser.GetActiveConfiguration(), 0) << "the browser's own image-stack screen gives the button";
    EXPECT_TRUE(IsWindowVisible(browser.StudyList()));
    EXPECT_TRUE(IsWindowVisible(browser.ImageStackButton()));

    // From 600 by 400 to 400 by 600: the same area turned upright, which moves the browser from
    // configuration 0 to 1.
    m_window.SetPosition(Tessarin::UI::IWindow::Rectangle(40, 40, 400, 600));
    // The new client rectangle has to be passed on before the active configuration is read.
    browser.SetRectangle(m_window.GetClientRectangle());
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(browser.GetActiveConfiguration(), 1);
    EXPECT_TRUE(IsWindowVisible(browser.StudyList()));
}
