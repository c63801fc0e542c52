/*
 * Runs a sign-in from end to end inside a real window: a loopback HTTPS server plays the service,
 * an account client fetches from it, and the transfer screen lists what arrived. The fixture
 * prepares the parent window, the trust in loopback servers and a database root in a temporary
 * folder. The test body then lays out the frame, selects the configuration, starts the sign-in and
 * pumps messages until the list is filled.
 */
#include "LocalDatabaseFixture.h"
#include "LoopbackHttps.h"
#include "LoopbackSettings.h"
#include "MessagePump.h"
#include "TempFolder.h"
#include "WindowFixture.h"

#include "App/IWindow.h"
#include "Kelvora/UserAccess.h"
#include "Tellarion/TellarionWorkflow.h"
#include "Tools/ThreadIdentity.h"
#include "UI/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using Tessarin::Tellarion::TellarionWorkflow;
using Tessarin::Tellarion::TransferWorkflow;

// The contact list of a transfer screen.
struct FramedContactList : TransferWorkflow {
    // Naming the member through the derived struct passes the access check for a protected member.
    // The resulting member pointer still belongs to the class that declares the list, so it
    // applies to a plain TransferWorkflow and no cast is needed.
    static HWND Of(TransferWorkflow& screen) { return (screen.*(&FramedContactList::m_listContacts)).GetHandle(); }
};

class TransferInFrame : public UITest::WindowTest {
protected:
    void SetUp() override
    {
        UITest::WindowTest::SetUp();
        LumivaneTest::TrustLoopbackServers();
        ASSERT_TRUE(MakeChild(m_parent, 0, 0, 1340, 892));
        m_parent.Show(true);
        m_database.SetRootFolder(nullptr, Tessarin::Tools::Folder(m_temp.Text()));
    }
    void TearDown() override
    {
        // The main thread, the trust and the service address are reached through static calls and
        // outlive the fixture, so they are reset here for the next test.
        Tessarin::App::IWindow::SetMainThread(0);
        m_parent.Destroy();
        LumivaneTest::ForgetLoopbackServers();
        String_Kelvora::ServiceBaseUrl().Set("");
        UITest::WindowTest::TearDown();
    }

    // Members are destroyed in reverse order, so the folder outlives the database rooted in it.
    LumivaneTest::TempFolder m_temp;
    DatabaseTest::RecordDatabase m_database;
    Tessarin::UI::Window m_parent;
};

}  // namespace

// The sharing-service screen hands its account client to the transfer screen. A sign-in on the client's own
// thread reaches the transfer screen through the frame, and the contacts appear in its list, shown in the frame's
// configuration 2 (which no tab of the product selects).
TEST_F(TransferInFrame, ASignInOnTheClientsThreadFillsTheContactListOfThePanel)
{
    const std::string pages = "/_test285/tellarion";
    LumivaneTest::LoopbackHttps server(
        "{\"/login.php\": [{\"status\": 200, \"body\": \"page\"}], "
        "\"/perform_login.php\": [{\"status\": 200, \"body\": \"<a href='/perform_logout.php'>\"}], \"" + pages +
        "/i/listcontacts.php\": [{\"status\": 200, \"body\": \"BEGIN_CON UID: 1<br>FIR: Ada<br>LAS: Byron<br>"
        "EMA: ada@x.org<br>INS: Uni<br>END_CON\"}], \"" + pages +
        "/i/listinvitations.php\": [{\"status\": 200, \"body\": \"BEGIN_INV IID: 2<>FIR: Mere<>LAS: Tane<>"
        "EMA: m@x.nz<>STA: sent<>FCO: c<>END_INV\"}]}");
    ASSERT_TRUE(server.IsRunning());
    String_Kelvora::ServiceBaseUrl().Set(server.Url(""));
    // Declared before the frame, which gets its address, so that the frame is destroyed first.
    Tessarin::Kelvora::UserAccess client;
    TellarionWorkflow frame(&m_database, nullptr, nullptr, &client);
    TransferWorkflow* transfer = frame.GetTransferScreen();
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->GetUserAccess(), &client);
    ASSERT_TRUE(frame.UpdateLayout(&m_parent));
    ASSERT_TRUE(frame.Select(SelectionSet_TellarionWorkflowBase::ActiveConfiguration(), 2, false).IsTrue());
    frame.OnChange(SelectionSet_TellarionWorkflowBase::ActiveConfiguration(), 4);
    ASSERT_EQ(frame.GetActiveConfiguration(), 2);
    HWND contacts = FramedContactList::Of(*transfer);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return IsWindowVisible(contacts) != FALSE; }));

    // The thread that pumps messages below is named as the main thread before the sign-in starts.
    Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    client.StartLogin(&frame, "2", "", nullptr);
    // Two entries are due: one contact and one invitation.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return SendMessageA(contacts, LB_GETCOUNT, 0, 0) == 2; }));
    std::vector<std::pair<int, std::string>> items;
    ASSERT_TRUE(transfer->GetSelectionItems(*transfer, SelectionSet_AddressBook::Contact(), items));
    std::vector<std::string> texts;
    for (const auto& item : items)
        texts.push_back(item.second);
    // Sorting makes the comparison independent of list order; "(" sorts before letters, so the
    // pending invitation comes first.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"(Pending) Mere Tane (m@x.nz)", "Ada Byron, Uni"}));
    // The list can be full before the client has finished, so wait for it before the locals are
    // destroyed.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !client.IsBusy(); }));
}
