/*
 * Drives a TransferWorkflow through commands and selections, then checks its source, its Windows
 * controls, the client's status text and the requests logged by a loopback HTTPS server. The
 * helpers build that server's scripted answers as JSON text, and the fixture holds server, client
 * and screen, taking the screen down before the client it uses. Controls follow the source with a
 * delay, so checks on them pump messages until the expected state shows, while the source can be
 * read straight after a command. Tests that need no service build the screen with a null client
 * and fill the source by hand. TransferArchive also has a test of its own, without a screen.
 */
#include "InviteDialogFixture.h"
#include "LoopbackHttps.h"
#include "LoopbackSettings.h"
#include "MessagePump.h"
#include "RecordingListener.h"
#include "TempFolder.h"

#include "App/IApp.h"
#include "App/IWindow.h"
#include "Kelvora/ServerConnection.h"
#include "Kelvora/Tessarin_Internal_UserAccessSingleton.h"
#include "Kelvora/UserAccess.h"
#include "Tellarion/TransferArchive.h"
#include "Tellarion/TransferWorkflow.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/ZipArchive.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace InviteTest;
using LumivaneTest::LoopbackHttps;
using Tessarin::Kelvora::UserAccess;
using Tessarin::Tellarion::ContactEntry;
using Tessarin::Tellarion::TransferArchive;
using Tessarin::Tellarion::TransferWorkflow;
using Tessarin::Type::SelectionSet;

namespace {

// The paths below are built from this one at program start. Constants in one source file are
// initialised in the order they are written, so this one has to stay above them.
const std::string kTransferPages = "/_test285/tellarion";
const std::string kTransferContacts = kTransferPages + "/i/listcontacts.php";
const std::string kTransferInvitations = kTransferPages + "/i/listinvitations.php";
const std::string kTransferInvite = kTransferPages + "/invite_submit.php";
const std::string kTransferDelete = kTransferPages + "/delete_contact_submit.php";
const std::string kTransferCancel = kTransferPages + "/invite_cancel_submit.php";
const std::string kTransferSendPrep = kTransferPages + "/i/sendprep.php";

// Ada Byron is an accepted contact, Mere Tane an invited one.
const std::string kAdaListed = "BEGIN_CON UID: u-ada<br>PCO: 7<br>FIR: Ada<br>LAS: Byron<br>EMA: ada@x.org<br>"
                               "INS: Uni<br>END_CON";
// IID and FCO come back when the invitation is withdrawn: the removal test expects the query
// "id=12&code=c2", so a change here has to be made there as well.
const std::string kMereInvited =
    "BEGIN_INV IID: 12<>FIR: Mere<>LAS: Tane<>EMA: m@x.nz<>INS: Iwi<>STA: sent<>DAT: 2013<>TIM: 1<>FCO: c2<>END_INV";
// These are the texts the address book shows for the two records: first name, last name, a comma
// and the institution, with "(Pending) " in front of an invited contact. ContactId finds contacts
// by these exact texts.
const std::string kAda = "Ada Byron, Uni";
const std::string kMere = "(Pending) Mere Tane, Iwi";

// Scripts one path with an answer of status 200 for each body, in the order they are to be served.
// TransferRoute("/bucket", {"stored"}) gives "/bucket": [{"status": 200, "body": "stored"}].
// Bodies are pasted in without escaping, so they must not hold quotes, backslashes or line breaks.
std::string TransferRoute(const std::string& path, const std::vector<std::string>& bodies)
{
    std::string answers;
    for (const std::string& body : bodies)
        answers += (answers.empty() ? "" : ", ") + std::string("{\"status\": 200, \"body\": \"") + body + "\"}";
    return "\"" + path + "\": [" + answers + "]";
}

// Joins finished route entries into the one JSON object the server takes; an empty list gives
// "{}". Entries with another status, such as 500 or 404, are written by hand at the call and mixed
// in here.
std::string TransferRoutes(const std::vector<std::string>& routes)
{
    std::string text;
    for (const std::string& route : routes)
        text += (text.empty() ? "" : ", ") + route;
    return "{" + text + "}";
}

// A send-preparation answer whose form posts to the server's own /bucket.
std::string TransferPrep()
{
    // The form's address and its three fields are all the client learns about where to upload. The
    // text has no quotes, so it can go through TransferRoute as a body.
    std::string answer = "BEGIN_FORM key: action<> val: {SELF}/bucket<>END_FORM";
    for (const char* name : {"key", "policy", "signature"})
        answer += std::string("BEGIN_INPUT key: ") + name + "<> val: v-" + name + "<>END_INPUT";
    return answer;
}

// Picks one path's requests out of the server's log and keeps their order, so that again[1] in the
// invitation test is the second invitation.
std::vector<std::string> TransferRequestsOf(const LoopbackHttps& server, const std::string& path)
{
    std::vector<std::string> lines;
    for (const std::string& line : server.Requests()) {
        // The closing quote is part of the search, so a path does not match a longer one that
        // begins with it. The query is logged under a name of its own and does not get in the way.
        if (line.find("\"path\":\"" + path + "\"") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The entries of the process's private temporary folder that a send leaves behind.
std::vector<std::string> LeftoverSendFolders()
{
    std::vector<std::string> names;
    const std::string folder = Tessarin::App::GetTemporaryFolder().GetFullPath();
    // With an error code the iterator does not throw when the folder cannot be opened: the loop
    // then has nothing to walk and the result is empty.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Starting the backward search at position 0 leaves a single place to match, so this tests
        // for the prefix: "send-1" counts, "resend-1" does not.
        if (name.rfind("send-", 0) == 0)
            names.push_back(name);
    }
    return names;
}

// Goes to DataContext by way of the Specification2D base, which settles which base's context is
// meant. The listeners are attached to this pointer to hear what changes in the screen's data.
Tessarin::Workflow::DataContext* ScreenData(TransferWorkflow& screen)
{
    return static_cast<Tessarin::Pivra::Specification2D*>(&screen);
}

// The screen's controls open to the test, as pointers to the members of any screen: the screens made stay of
// their own class, so that none changes class while its controls' update threads may still ask it.
class TransferParts : public TransferWorkflow {
public:
    using TransferWorkflowBase::m_butSendToRecipients;
    using TransferWorkflowBase::m_checkDeIdentify;
    using TransferWorkflowBase::m_comboWhatToSend;
    using TransferWorkflowBase::m_editInboxMessage;
    using TransferWorkflowBase::m_editRecipientMessage;
    using TransferWorkflowBase::m_editWhatToSendFolder;
    using TransferWorkflowBase::m_listContacts;
    using TransferWorkflowBase::m_listRecipients;
    using TransferWorkflowBase::m_listSentItems;
    using TransferWorkflowBase::m_listStatusItems;
};

// The screen in a child window of its reference size 0, over a main window; a loopback server of the sharing
// service and a client signed in to it on request.
class TransferScreenTest : public InviteDialog {
protected:
    void SetUp() override
    {
        InviteDialog::SetUp();
        LumivaneTest::TrustLoopbackServers();
        // Queued dialog answers are shared by the tests, so they are cleared both before and after
        // each one; an answer left over would be given to the next test's first dialog.
        Platform::Testing::ClearAnswers();
    }
    void TearDown() override
    {
        // The screen was given a raw pointer to the client, so it has to go first. The server is
        // left running until the fixture itself is destroyed, when both of its users are gone.
        m_screen.reset();
        m_client.reset();
        m_window.Destroy();
        Platform::Testing::ClearAnswers();
        LumivaneTest::ForgetLoopbackServers();
        // The base address is a setting outside the fixture, and left alone it would still point
        // at this test's server in the next test.
        String_Kelvora::ServiceBaseUrl().Set("");
        InviteDialog::TearDown();
    }
    // The server of the routes and a client of it, signed in; the screen uses that client.
    bool Serve(const std::string& routes)
    {
        // Calling this a second time replaces the server and the client, so a screen that still
        // uses the old client must be reset before that, as the send test does at the end of its
        // loop.
        m_server = std::make_unique<LoopbackHttps>(routes);
        if (!m_server->IsRunning())
            return false;
        // The server's address is known once it runs, so it is set here, before the client is made
        // and before anything is requested.
        String_Kelvora::ServiceBaseUrl().Set(m_server->Url(""));
        m_client = std::make_unique<UserAccess>();
        Tessarin::Kelvora::GetUserAccessSingleton()->GetServerConnection(m_client.get())->SetLoggedIn();
        return true;
    }
    // Takes a null client for the tests that work without the service. In those m_client stays
    // empty as well, so Status() must not be called there.
    bool Build(UserAccess* client)
    {
        m_screen = std::make_unique<TransferWorkflow>(client);
        if (!MakeChild(m_window, 0, 0, 212, 364, &m_main))
            return false;
        m_window.Show(true);
        // Laying out the screen gives the controls their window handles, which the tests read
        // through GetHandle(). The messages this causes are then run, so that a test starts with a
        // settled window.
        const bool built = m_screen->UpdateLayout(&m_window);
        Platform::Testing::RunUntilIdle();
        return built;
    }
    bool ServeAndBuild(const std::string& routes) { return Serve(routes) && Build(m_client.get()); }

    TransferWorkflow& Screen() { return *m_screen; }
    // A using declaration does not change the class a member belongs to:
    // &TransferParts::m_listContacts is still a pointer to a member of TransferWorkflowBase. That
    // is why it can be applied to a plain TransferWorkflow, without a cast to TransferParts.
    template <typename Control>
    Control& Part(Control TransferWorkflowBase::*member)
    {
        return (*m_screen).*member;
    }
    // Gives the choices of a selection as pairs of id and shown text. A failed query is reported
    // under the set's name and the test goes on with whatever was filled in.
    std::vector<std::pair<int, std::string>> Items(const SelectionSet& set)
    {
        std::vector<std::pair<int, std::string>> items;
        EXPECT_TRUE(m_screen->GetSelectionItems(*m_screen, set, items)) << set.GetName();
        return items;
    }
    std::vector<std::string> ContactTexts()
    {
        std::vector<std::string> texts;
        for (const auto& item : Items(SelectionSet_AddressBook::Contact()))
            texts.push_back(item.second);
        // In byte order: the list's own order is the user's collation.
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // Looks the id up by its text each time, as the book is filled anew by a refresh. When the
    // text is missing the test is marked as failed and -1 comes back, the same value GetSelection
    // gives when nothing is chosen.
    int ContactId(const std::string& text)
    {
        for (const auto& [id, shown] : Items(SelectionSet_AddressBook::Contact()))
            if (shown == text)
                return id;
        ADD_FAILURE() << "no contact " << text;
        return -1;
    }
    // A failed ASSERT leaves just this function: the test is marked as failed but carries on with
    // its next line.
    void Choose(const SelectionSet& set, int item) { ASSERT_TRUE(m_screen->Select(set, item, false).IsTrue()); }
    // The states expected in these tests are 1 for a command that can be used and 2 for one that
    // cannot: the send button is enabled while Send gives 1 and disabled while it gives 2.
    int State(const Tessarin::Type::CommandID& id) { return m_screen->GetCommandState(id); }
    // Reads the client's status text, where the failures of a refresh or a send are reported. It
    // needs the client made by Serve().
    std::string Status()
    {
        Tessarin::Workflow::SelectionContextState none;
        std::string text;
        m_client->Get(none, Datum_UserAccess::Status(), text);
        return text;
    }
    // Counts the rows the control itself holds, not those of the source. The default message suits
    // a list box; a combo box needs CB_GETCOUNT passed in.
    static int Rows(Tessarin::UI::IWindow& list, UINT message = LB_GETCOUNT)
    {
        return static_cast<int>(SendMessageA(list.GetHandle(), message, 0, 0));
    }
    static bool Enabled(Tessarin::UI::IWindow& control) { return IsWindowEnabled(control.GetHandle()) != FALSE; }
    // Puts a contact straight into the source, so it works without a service or a client. No UID
    // or e-mail is set, which is enough for the tests of states and recipients.
    static void AddLocalContact(TransferWorkflow& screen, const std::string& first, const std::string& last,
                                const std::string& institution, bool pending = false)
    {
        ContactEntry entry;
        entry.SetName(first, last);
        entry.SetInstitution(institution);
        pending ? screen.GetSource().SetPendingContact(entry) : screen.GetSource().SetContact(entry);
    }

    // Declared first and so destroyed last of these members, which keeps the server up while the
    // others go.
    std::unique_ptr<LoopbackHttps> m_server;
    std::unique_ptr<UserAccess> m_client;
    std::unique_ptr<TransferWorkflow> m_screen;
    Tessarin::UI::Window m_window;
};

}  // namespace

TEST_F(TransferScreenTest, ASignInFillsTheBookFromTheServiceAndAFailedListLeavesItAsItWas)
{
    // The contact list answers once with Ada and then with status 500. The sign-in below uses up
    // the first answer, so that the explicit refresh after it meets the failure.
    ASSERT_TRUE(ServeAndBuild(TransferRoutes(
        {"\"" + kTransferContacts + "\": [{\"status\": 200, \"body\": \"" + kAdaListed + "\"}, {\"status\": 500}]",
         TransferRoute(kTransferInvitations, {kMereInvited})})));
    Screen().SubmitCommand(Command_UserAccess::AuthenticationSucceeded());
    // Sorted by bytes, "(" (0x28) comes before "A" (0x41), so the pending contact stands first
    // whatever the user's collation.
    EXPECT_EQ(ContactTexts(), (std::vector<std::string>{kMere, kAda}));
    ContactEntry ada;
    // FindContact looks for the contact that is chosen in the screen it is given, so the choice
    // has to be made first.
    Choose(SelectionSet_AddressBook::Contact(), ContactId(kAda));
    ASSERT_TRUE(Screen().GetSource().FindContact(Screen(), ada));
    EXPECT_EQ(ada.GetUID(), "u-ada");
    EXPECT_EQ(ada.GetPCO(), "7");
    EXPECT_EQ(ada.GetEmail(), "ada@x.org");
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return Rows(Part(&TransferParts::m_listContacts)) == 2; }));

    EXPECT_FALSE(Screen().RefreshContacts()) << "the contact list now fails";
    // The text names the full address that failed, and that holds the server's port, so it has to
    // be put together from the running server.
    EXPECT_EQ(Status(), "Could not access contact list:\r\n\t" + m_server->Url(kTransferContacts));
    EXPECT_EQ(ContactTexts(), (std::vector<std::string>{kMere, kAda})) << "the book keeps what it had";
}

TEST_F(TransferScreenTest, WithoutAClientNothingIsReadAndNothingCanBeSent)
{
    // With a null client the refresh reports failure and a sign-in command leaves the book empty,
    // instead of either of them using the missing client.
    ASSERT_TRUE(Build(nullptr));
    EXPECT_FALSE(Screen().RefreshContacts());
    Screen().SubmitCommand(Command_UserAccess::AuthenticationSucceeded());
    EXPECT_TRUE(ContactTexts().empty());
    EXPECT_EQ(State(Command_TransferWorkflow::AddRecipient()), 2);
    EXPECT_EQ(State(Command_TransferWorkflow::Send()), 2);

    // No invitation can be sent, so none is asked for: had a dialog opened, the script would have closed it.
    UITest::ModalScript script({[] { Platform::Testing::InjectKeyPress(VK_ESCAPE); }});
    Screen().SubmitCommand(Command_TransferWorkflow::AddContact());
    // The script's single step runs when a dialog opens, so an unfinished script shows that
    // AddContact came back without opening one.
    EXPECT_FALSE(script.Finished());
}

TEST_F(TransferScreenTest, CommandAndSelectionStatesFollowTheSelectionsAndTheRecipients)
{
    // No service is needed: contacts, inbox and status items are put into the source by hand.
    // Contacts and recipients are then taken through the steps that switch each command between 1
    // and 2.
    ASSERT_TRUE(Build(nullptr));
    TransferWorkflow& screen = Screen();
    AddLocalContact(screen, "Ada", "Byron", "Uni");
    AddLocalContact(screen, "Mere", "Tane", "Iwi", true);
    screen.GetSource().SetInboxItems({{"first", "hello", "2 files"}});
    screen.GetSource().SetStatusItems({"running"});

    // Send counts the recipients only, whatever folder or data choice is set.
    Choose(SelectionSet_UserSessionSource::DataToSend(), 2);
    screen.GetSource().SetBrowseFolder("/data/");
    // Nothing is chosen yet except a data choice. AddContact and Browse do not depend on a
    // selection and are usable, while the other six commands wait for a chosen item or, in the
    // case of Send, for a recipient.
    const std::vector<std::pair<Tessarin::Type::CommandID, int>> before = {
        {Command_TransferWorkflow::AddContact(), 1},    {Command_TransferWorkflow::Browse(), 1},
        {Command_TransferWorkflow::RemoveContact(), 2}, {Command_TransferWorkflow::AddRecipient(), 2},
        {Command_TransferWorkflow::RemoveRecipient(), 2}, {Command_TransferWorkflow::Send(), 2},
        {Command_TransferWorkflow::Download(), 2},      {Command_TransferWorkflow::StatusCancel(), 2}};
    for (const auto& [command, state] : before)
        EXPECT_EQ(State(command), state) << command.GetName();
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !Enabled(Part(&TransferParts::m_butSendToRecipients)); }));

    Choose(SelectionSet_AddressBook::Contact(), ContactId(kMere));
    EXPECT_EQ(State(Command_TransferWorkflow::RemoveContact()), 1);
    EXPECT_EQ(State(Command_TransferWorkflow::AddRecipient()), 1) << "a pending contact is found too";
    screen.SubmitCommand(Command_TransferWorkflow::AddRecipient());
    // Adding a recipient also clears the choice in the contact list, which is why AddRecipient
    // goes back to 2 while Send goes to 1.
    EXPECT_EQ(screen.GetSelection(SelectionSet_AddressBook::Contact()), -1);
    EXPECT_EQ(State(Command_TransferWorkflow::AddRecipient()), 2) << "until another contact is chosen";
    EXPECT_EQ(State(Command_TransferWorkflow::Send()), 1);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return Enabled(Part(&TransferParts::m_butSendToRecipients)); }));
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return Rows(Part(&TransferParts::m_listRecipients)) == 1; }));

    // The recipient's id is read back from the selection rather than assumed, since the source
    // hands it out.
    const int recipient = Items(SelectionSet_UserSessionSource::Recipient()).at(0).first;
    Choose(SelectionSet_UserSessionSource::Recipient(), recipient);
    EXPECT_EQ(State(Command_TransferWorkflow::RemoveRecipient()), 1);
    screen.SubmitCommand(Command_TransferWorkflow::RemoveRecipient());
    EXPECT_EQ(screen.GetSelection(SelectionSet_UserSessionSource::Recipient()), -1);
    EXPECT_EQ(State(Command_TransferWorkflow::RemoveRecipient()), 2);
    EXPECT_EQ(State(Command_TransferWorkflow::Send()), 2);

    // Inbox and status ids count from 1, so 1 is the first entry, the one whose message is
    // "hello".
    Choose(SelectionSet_UserSessionSource::InboxItems(), 1);
    Choose(SelectionSet_UserSessionSource::StatusItems(), 1);
    EXPECT_EQ(State(Command_TransferWorkflow::Download()), 1);
    EXPECT_EQ(State(Command_TransferWorkflow::StatusCancel()), 1);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        char text[16] = {};
        GetWindowTextA(Part(&TransferParts::m_editInboxMessage).GetHandle(), text, sizeof(text));
        return std::string(text) == "hello";
    })) << "the chosen inbox item's message is shown";

    struct SetState {
        SelectionSet set;
        int state;
    };
    // Lists with entries give 1, and the empty sent and downloaded lists give 2. Contact and
    // Recipient give 1 even when empty: the last recipient was removed above. DataToSend gives 2
    // because the folder set earlier takes the place of a data choice.
    const SetState sets[] = {{SelectionSet_AddressBook::Contact(), 1},
                             {SelectionSet_UserSessionSource::Recipient(), 1},
                             {SelectionSet_UserSessionSource::DataToSend(), 2},
                             {SelectionSet_UserSessionSource::SentItems(), 2},
                             {SelectionSet_UserSessionSource::InboxItems(), 1},
                             {SelectionSet_UserSessionSource::DownloadedItems(), 2},
                             {SelectionSet_UserSessionSource::StatusItems(), 1},
                             {SelectionSet_TransferWorkflowBase::ActiveConfiguration(), 1}};
    for (const SetState& expected : sets)
        EXPECT_EQ(screen.GetSelectionState(expected.set, 0, nullptr), expected.state) << expected.set.GetName();
    // The five configurations have the ids 0 to 4, so 5 is the first one out of range.
    EXPECT_EQ(screen.GetSelectionState(SelectionSet_TransferWorkflowBase::ActiveConfiguration(), 5, nullptr), 2);
    EXPECT_EQ(Items(SelectionSet_TransferWorkflowBase::ActiveConfiguration()),
              (std::vector<std::pair<int, std::string>>{
                  {0, "Send"}, {1, "Sent"}, {2, "Inbox"}, {3, "Downloaded"}, {4, "Status"}}));

    // Starts as true so that the false expected below must have been written by the call and
    // cannot be the starting value.
    bool ticked = true;
    EXPECT_EQ(screen.GetSelectionState(SelectionSet_UserSessionSource::DeIdentify(), 1, &ticked), 1);
    EXPECT_FALSE(ticked);
    Choose(SelectionSet_UserSessionSource::DeIdentify(), 1);
    EXPECT_EQ(screen.GetSelectionState(SelectionSet_UserSessionSource::DeIdentify(), 1, &ticked), 1);
    EXPECT_TRUE(ticked);
    // The source is ticked at once, but the box on the screen follows later, hence the wait.
    HWND box = Part(&TransferParts::m_checkDeIdentify).GetHandle();
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
}

TEST_F(TransferScreenTest, BrowseStoresTheFolderAndTheDataChoicesWaitUntilItIsEmptied)
{
    ASSERT_TRUE(Build(nullptr));
    LumivaneTest::TempFolder temp;
    std::filesystem::create_directory(temp.File("Scans"));
    Tessarin::UI::ComboBox& choices = Part(&TransferParts::m_comboWhatToSend);
    // The choices reach the combo box after the layout. Waiting for all three makes sure that the
    // enabled state checked next belongs to a filled box.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return Rows(choices, CB_GETCOUNT) == 3; }));
    EXPECT_TRUE(Enabled(choices));

    Platform::Testing::QueueCancelAnswer();
    Screen().SubmitCommand(Command_TransferWorkflow::Browse());
    EXPECT_EQ(Platform::Testing::LastFolderBrowser().title, "Choose Folder");
    EXPECT_EQ(Platform::Testing::LastFolderBrowser().owner, m_main.GetHandle());
    EXPECT_FALSE(Screen().GetSource().HasBrowseFolder()) << "a cancel changes nothing";

    Platform::Testing::QueueFolderAnswer(temp.File("Scans"));
    Screen().SubmitCommand(Command_TransferWorkflow::Browse());
    // The dialog's answer has no slash at the end and the stored folder has one. Later texts and
    // paths built from the stored folder count on that slash.
    EXPECT_EQ(Screen().GetSource().GetBrowseFolder(), temp.File("Scans") + "/");
    // While a folder is set, the data choices are refused in the source as well as greyed on the
    // screen.
    EXPECT_EQ(Screen().GetSelectionState(SelectionSet_UserSessionSource::DataToSend(), 1, nullptr), 2);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        return !Enabled(choices) &&
               WindowTextOf(Part(&TransferParts::m_editWhatToSendFolder).GetHandle()) == temp.File("Scans") + "/";
    }));

    Platform::Testing::QueueCancelAnswer();
    Screen().SubmitCommand(Command_TransferWorkflow::Browse());
    // The dialog opens on the folder stored before, and cancelling it leaves that folder in place.
    EXPECT_EQ(Platform::Testing::LastFolderBrowser().opensOn, temp.File("Scans") + "/");

    // The edit passes its text on after a delay, so the source is checked after the combo box has
    // come back and not straight after the typing.
    TypeInto(Part(&TransferParts::m_editWhatToSendFolder).GetHandle(), "");
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return Enabled(choices); }))
        << "the emptied edit hands its text over and the choices come back";
    EXPECT_FALSE(Screen().GetSource().HasBrowseFolder());
}

TEST_F(TransferScreenTest, AConfirmedInvitationIsPostedAndTheListsReadAgain)
{
    // Each route has a single answer, yet the contact list is read twice in this test: the last
    // scripted answer is served again for later requests.
    ASSERT_TRUE(ServeAndBuild(TransferRoutes({TransferRoute(kTransferContacts, {kAdaListed}),
                                              TransferRoute(kTransferInvitations, {""}),
                                              TransferRoute(kTransferInvite, {"ok"})})));
    UITest::ModalScript cancelled({[] { TypeInto(Edits().at(0), "Nobody"); }, [] { ClickOn(Button("Cancel")); }});
    Screen().SubmitCommand(Command_TransferWorkflow::AddContact());
    EXPECT_TRUE(cancelled.Finished());
    // An empty log also shows that building the signed-in screen sends no request by itself, so
    // the counts below start from zero.
    EXPECT_TRUE(m_server->Requests().empty()) << "a cancelled dialog asks nothing";

    // The dialog's third edit is the institution and its fourth the e-mail, while the posted form
    // has the e-mail before the institution. The values differ, so a mix-up of the two would show
    // in the check below.
    UITest::ModalScript confirmed({[] { TypeInto(Edits().at(0), "Ada"); }, [] { TypeInto(Edits().at(1), "Byron"); },
                                   [] { TypeInto(Edits().at(2), "Uni"); },
                                   [] { TypeInto(Edits().at(3), "ada@x.org"); },
                                   [] { Platform::Testing::InjectKeyPress(VK_RETURN); }});
    Screen().SubmitCommand(Command_TransferWorkflow::AddContact());
    EXPECT_TRUE(confirmed.Finished());
    const std::vector<std::string> posts = TransferRequestsOf(*m_server, kTransferInvite);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(Holds(posts[0], R"("form":[["textInviteFirst","Ada"],["textInviteLast","Byron"],)"
                                R"(["textInviteEmail","ada@x.org"],["textInviteInstitution","Uni"]])"))
        << posts[0];
    // One read of the contact list for one confirmed invitation; the cancelled dialog added none.
    // The second confirmed invitation brings the count to 2.
    EXPECT_EQ(TransferRequestsOf(*m_server, kTransferContacts).size(), 1u);
    EXPECT_EQ(ContactTexts(), std::vector<std::string>{kAda}) << "the refresh after the invitation";

    // Nothing typed is still an invitation: the service decides what it takes.
    UITest::ModalScript empty({[] { ClickOn(Button("OK")); }});
    Screen().SubmitCommand(Command_TransferWorkflow::AddContact());
    EXPECT_TRUE(empty.Finished());
    const std::vector<std::string> again = TransferRequestsOf(*m_server, kTransferInvite);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(Holds(again[1], R"("form":[["textInviteFirst",""],["textInviteLast",""],)"
                                R"(["textInviteEmail",""],["textInviteInstitution",""]])"))
        << again[1];
    EXPECT_EQ(TransferRequestsOf(*m_server, kTransferContacts).size(), 2u);
}

TEST_F(TransferScreenTest, OnlyYesRemovesTheAcceptedOrElseThePendingContactThenTheServiceIsToldAndAsked)
{
    // The service lists Ada and Mere until each is removed; every removal reads both lists once and the refresh
    // after it once more.
    const std::vector<std::string> invitations = {kMereInvited, kMereInvited, kMereInvited, kMereInvited, ""};
    // The contact list is read five times: Ada is listed in reads 1 and 2 and the empty third
    // answer serves reads 3 to 5. The invitations need all five answers, since Mere stays listed
    // until the last refresh.
    ASSERT_TRUE(ServeAndBuild(TransferRoutes({TransferRoute(kTransferContacts, {kAdaListed, kAdaListed, ""}),
                                              TransferRoute(kTransferInvitations, invitations),
                                              TransferRoute(kTransferDelete, {"gone"}),
                                              TransferRoute(kTransferCancel, {"gone"})})));
    ASSERT_TRUE(Screen().RefreshContacts());
    ASSERT_EQ(ContactTexts(), (std::vector<std::string>{kMere, kAda}));

    // Ada is chosen once for all three answers. No and Cancel must leave the choice as it is, or
    // the Yes further down would have no contact to remove.
    Choose(SelectionSet_AddressBook::Contact(), ContactId(kAda));
    for (int answer : {IDNO, IDCANCEL}) {
        Platform::Testing::QueueButtonAnswer(answer);
        Screen().SubmitCommand(Command_TransferWorkflow::RemoveContact());
        EXPECT_EQ(ContactTexts(), (std::vector<std::string>{kMere, kAda})) << answer;
    }
    // The record is of the last box shown, the one answered with Cancel. The mask takes out the
    // button layout and leaves aside the icon and default button flags in the same number.
    const Platform::Testing::MessageBoxRecord question = Platform::Testing::LastMessageBox();
    EXPECT_EQ(question.text, "Remove contact \"Ada Byron\"?");
    EXPECT_EQ(question.type & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_EQ(question.owner, m_main.GetHandle());
    EXPECT_EQ(TransferRequestsOf(*m_server, kTransferContacts).size(), 1u) << "No and Cancel ask nothing";

    Platform::Testing::QueueButtonAnswer(IDYES);
    Screen().SubmitCommand(Command_TransferWorkflow::RemoveContact());
    const std::vector<std::string> deletes = TransferRequestsOf(*m_server, kTransferDelete);
    ASSERT_EQ(deletes.size(), 1u);
    // An accepted contact is removed by its UID, a pending one by the number and code of its
    // invitation, each on a page of its own.
    EXPECT_TRUE(Holds(deletes[0], R"("query":"contactID=u-ada")")) << deletes[0];
    EXPECT_EQ(ContactTexts(), std::vector<std::string>{kMere});

    Choose(SelectionSet_AddressBook::Contact(), ContactId(kMere));
    Platform::Testing::QueueButtonAnswer(IDYES);
    Screen().SubmitCommand(Command_TransferWorkflow::RemoveContact());
    const std::vector<std::string> cancels = TransferRequestsOf(*m_server, kTransferCancel);
    ASSERT_EQ(cancels.size(), 1u) << "the invitation is withdrawn";
    EXPECT_TRUE(Holds(cancels[0], R"("query":"id=12&code=c2")")) << cancels[0];
    EXPECT_TRUE(ContactTexts().empty());
    // One read from the first refresh and two for each of the two removals: 1 + 2 + 2 = 5.
    EXPECT_EQ(TransferRequestsOf(*m_server, kTransferContacts).size(), 5u);
}

TEST_F(TransferScreenTest, DownloadAndStatusCancelOnlyMakeTheStatusListReadAgain)
{
    ASSERT_TRUE(Build(nullptr));
    Screen().GetSource().SetStatusItems({"one", "two"});
    // The list is settled before the listener is attached, so what it hears comes from the
    // commands below.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return Rows(Part(&TransferParts::m_listStatusItems)) == 2; }));
    LumivaneTest::RecordingListener heard;
    heard.SetContext(ScreenData(Screen()));
    // Listening to everything makes the check strict: a change to any other datum would add an id
    // to the list and fail the comparison.
    ASSERT_TRUE(heard.ListenToAll(0, false, false).IsTrue());
    for (const auto& command : {Command_TransferWorkflow::Download(), Command_TransferWorkflow::StatusCancel()}) {
        heard.Clear();
        Screen().SubmitCommand(command);
        EXPECT_EQ(heard.Ids(), std::vector<std::string>{"Datum_UserSessionSource::StatusItems"}) << command.GetName();
    }
    EXPECT_EQ(Items(SelectionSet_UserSessionSource::StatusItems()),
              (std::vector<std::pair<int, std::string>>{{1, "one"}, {2, "two"}}));
    // The listener is a local of this test and the screen lives on until TearDown, so it is
    // detached while both still exist.
    heard.SetContext(nullptr);
}

// The contact refresh that a sign-in starts on the account client's thread runs on the main thread; a suite of
// its own, which the thread sanitizer's run takes.
class TransferRefreshThread : public TransferScreenTest {};

TEST_F(TransferRefreshThread, ARefreshOffTheMainThreadChangesTheBookOnTheMainThread)
{
    ASSERT_TRUE(ServeAndBuild(TransferRoutes({TransferRoute(kTransferContacts, {kAdaListed}),
                                              TransferRoute(kTransferInvitations, {""})})));
    // Names the test's thread as the main one, so that a command from any other thread has to hand
    // its changes over instead of making them itself.
    Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    LumivaneTest::RecordingListener heard;
    heard.SetContext(ScreenData(Screen()));
    ASSERT_TRUE(heard.ListenTo(Datum_AddressBook::Contact(), 0, false, false).IsTrue());
    std::thread service([&] { Screen().SubmitCommand(Command_UserAccess::AuthenticationSucceeded()); });
    // After the join the other thread can add nothing more, and this thread has not pumped a
    // message yet. A call heard by now would have come from the wrong thread.
    service.join();
    EXPECT_TRUE(heard.Calls().empty()) << "nothing changed on the client's thread";
    // Pumping runs the work that was handed over. The loop after it then checks the thread of
    // every change heard, not just the first.
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return heard.Count() >= 2; }));
    for (const LumivaneTest::RecordingListener::Call& call : heard.Calls())
        EXPECT_EQ(call.thread, std::this_thread::get_id());
    EXPECT_EQ(ContactTexts(), std::vector<std::string>{kAda});
    // Takes back the setting made above, which lies outside the fixture and would otherwise reach
    // later tests.
    Tessarin::App::IWindow::SetMainThread(0);
    heard.SetContext(nullptr);
}

namespace {

// One send of the folder: how it is set up, what the client's status says after it and whether it went out.
struct SendCase {
    const char* name;
    std::string routes;
    std::function<void(TransferWorkflow&, const LumivaneTest::TempFolder&)> prepare;
    bool sent;
    std::function<std::string(const LoopbackHttps&, const LumivaneTest::TempFolder&)> status;
};

// Stores the folder the way Browse does, with a slash at the end. The space in "Scan 1" matters:
// the archive goes out as "Scan_1.zip".
void ChooseSendFolder(TransferWorkflow& screen, const LumivaneTest::TempFolder& temp)
{
    screen.GetSource().SetBrowseFolder(temp.File("Scan 1") + "/");
}

}  // namespace

TEST_F(TransferScreenTest, SendPacksTheFolderUploadsItOnceAndLeavesNoTemporaryFile)
{
    const std::string upload = TransferRoute(kTransferSendPrep, {TransferPrep()});
    const std::string stored = TransferRoute("/bucket", {"stored"});
    // A send that works leaves the client's status alone, so the text put there before the send
    // must still be there.
    auto untouched = [](const LoopbackHttps&, const LumivaneTest::TempFolder&) { return std::string("as it was"); };
    const SendCase cases[] = {
        {"the folder", TransferRoutes({upload, stored}), ChooseSendFolder, true, untouched},
        {"no folder", TransferRoutes({upload, stored}), [](TransferWorkflow&, const LumivaneTest::TempFolder&) {},
         false, [](const LoopbackHttps&, const LumivaneTest::TempFolder&) {
             return std::string(TransferWorkflow::kNoFolderChosen);
         }},
        {"de-identify ticked", TransferRoutes({upload, stored}),
         [](TransferWorkflow& screen, const LumivaneTest::TempFolder& temp) {
             ChooseSendFolder(screen, temp);
             screen.Select(SelectionSet_UserSessionSource::DeIdentify(), 1, false).IsTrue();
         },
         false,
         [](const LoopbackHttps&, const LumivaneTest::TempFolder&) {
             return std::string(TransferWorkflow::kDeIdentifyUnavailable);
         }},
        {"a vanished folder", TransferRoutes({upload, stored}),
         [](TransferWorkflow& screen, const LumivaneTest::TempFolder& temp) {
             screen.GetSource().SetBrowseFolder(temp.File("Gone") + "/");
         },
         false,
         [](const LoopbackHttps&, const LumivaneTest::TempFolder& temp) {
             return TransferWorkflow::kFolderNotPacked + temp.File("Gone") + "/";
         }},
        {"a refused send preparation", TransferRoutes({"\"" + kTransferSendPrep + "\": [{\"status\": 404}]", stored}),
         ChooseSendFolder, false,
         [](const LoopbackHttps& server, const LumivaneTest::TempFolder&) {
             return "Could not access send prep:\r\n\t" + server.Url(kTransferSendPrep);
         }},
        {"a dropped upload", TransferRoutes({upload, R"("/bucket": [{"drop_upload_after": 100}])"}), ChooseSendFolder,
         false,
         [](const LoopbackHttps& server, const LumivaneTest::TempFolder&) {
             return "Could not upload data:\r\n\t" + server.Url("/bucket");
         }},
    };
    // Every case gets a new folder, server, client and screen, so nothing from one send can colour
    // the next. No case adds a recipient: the command is submitted directly rather than through
    // the button, which would be disabled.
    for (const SendCase& test : cases) {
        SCOPED_TRACE(test.name);
        LumivaneTest::TempFolder temp;
        std::filesystem::create_directories(temp.File("Scan 1/sub"));
        temp.Write("Scan 1/a.dcm", std::string(5000, 'a'));
        temp.Write("Scan 1/sub/b.dcm", "bee");
        ASSERT_TRUE(ServeAndBuild(test.routes));
        Tessarin::Workflow::SelectionContextState none;
        m_client->Set(none, Datum_UserAccess::Status(), "as it was");
        test.prepare(Screen(), temp);
        LumivaneTest::RecordingListener heard;
        heard.SetContext(ScreenData(Screen()));
        // Attached after the preparation, so choosing a folder or ticking the box is not heard,
        // just what the send changes.
        ASSERT_TRUE(heard.ListenTo(std::set<Tessarin::Type::BaseID>{Datum_UserSessionSource::SentItems(),
                                                                     Datum_UserSessionSource::StatusItems()},
                                   0, false, false)
                        .IsTrue());

        Screen().SubmitCommand(Command_TransferWorkflow::Send());
        EXPECT_EQ(Status(), test.status(*m_server, temp));
        const std::vector<std::string> posts = TransferRequestsOf(*m_server, "/bucket");
        if (test.sent) {
            // A send that goes out announces the sent items first and the status items after them;
            // a failed one announces neither.
            EXPECT_EQ(heard.Ids(), (std::vector<std::string>{"Datum_UserSessionSource::SentItems",
                                                             "Datum_UserSessionSource::StatusItems"}));
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_TRUE(Holds(posts[0], R"({"filename":"Scan_1.zip","name":"file")")) << posts[0];
        } else {
            EXPECT_TRUE(heard.Ids().empty());
        }
        // The dropped upload is the one failure that gets as far as the bucket, and whether a
        // broken request is logged is left open. The other failures must stop before any upload.
        const bool reachedUpload = std::string(test.name) == "a dropped upload";
        if (!test.sent && !reachedUpload) {
            EXPECT_TRUE(posts.empty());
        }
        // This holds for each outcome, so the archive has to be removed on the failing paths too.
        // The user's own files are checked next, to show that the clean-up stops at the temporary
        // folder.
        EXPECT_TRUE(LeftoverSendFolders().empty()) << "the archive and its folder are gone";
        EXPECT_TRUE(std::filesystem::exists(temp.File("Scan 1/sub/b.dcm"))) << "the data stays";
        // The listener lets go before the screen is destroyed, and the screen goes before the next
        // round replaces its client. The window is destroyed so that Build() can create it again.
        heard.SetContext(nullptr);
        m_screen.reset();
        m_window.Destroy();
    }
}

TEST(TransferArchive, PacksEveryFileUnderItsRelativeNameInAPrivateFolderAndRemovesIt)
{
    LumivaneTest::TempFolder temp;
    std::filesystem::create_directories(temp.File("Séance #2/deep/er"));
    std::filesystem::create_directories(temp.File("Séance #2/empty"));
    // 70000 bytes do not fit in a 16-bit length, so the size checked after extraction also covers
    // a file above 65535 bytes.
    temp.Write("Séance #2/top.dcm", std::string(70000, 'x'));
    temp.Write("Séance #2/deep/er/low.txt", "low");
    // Following this link would add low.txt a second time, as "loop/er/low.txt", and make three
    // entries instead of two.
    std::filesystem::create_symlink(temp.File("Séance #2/deep"), temp.File("Séance #2/loop"));

    TransferArchive archive;
    ASSERT_TRUE(archive.Pack(Tessarin::Tools::Folder(temp.File("Séance #2"))));
    // Kept as a copy, because the path is needed after Remove() to check that the file and its
    // folder are gone.
    const std::string path = archive.GetPath().GetFullPath();
    // Letters and digits of plain ASCII stay and other bytes become underscores: "é" is two bytes
    // in UTF-8 and gives two, the space and "#" give one each, so "Séance #2" turns into
    // "S__ance__2".
    EXPECT_EQ(archive.GetPath().GetNameAndExtension(), "S__ance__2.zip");
    struct stat folder {};
    ASSERT_EQ(stat(archive.GetPath().GetFolder().GetFullPath().c_str(), &folder), 0);
    // The mask drops the file type bits. What is left, 0700, lets the owner in and nobody else.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    {
        // The reader lives in a block of its own, so that it is done with the archive before
        // Remove() deletes the file.
        Tessarin::Tools::ZipArchive zip;
        ASSERT_TRUE(zip.Open(archive.GetPath()));
        ASSERT_EQ(zip.GetEntryCount(), 2) << "files only; the linked folder is not walked";
        std::vector<std::string> names;
        for (int32_t i = 0; i < zip.GetEntryCount(); ++i) {
            Tessarin::Tools::FilePath name;
            ASSERT_TRUE(zip.GetEntryName(i, name));
            names.push_back(name.GetFullPath());
        }
        // The names are compared without sorting, so the order of the entries in the archive is
        // part of the check. They are relative to the packed folder and do not hold its name.
        EXPECT_EQ(names, (std::vector<std::string>{"deep/er/low.txt", "top.dcm"}));
        Tessarin::Tools::MemoryFile top;
        ASSERT_TRUE(top.OpenForReadWrite("top"));
        ASSERT_TRUE(zip.ExtractEntry(zip.FindEntry(Tessarin::Tools::FilePath("top.dcm")), top));
        EXPECT_EQ(top.GetLength(), 70000u);
    }

    archive.Remove();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));

    // A folder that is missing and one without any file are both refused. The same archive object
    // is used again after Remove(), and a refusal must leave it with an empty path and no
    // temporary folder.
    const std::vector<std::string> refused = {temp.File("missing"), temp.File("Séance #2/empty")};
    for (const std::string& folder : refused) {
        EXPECT_FALSE(archive.Pack(Tessarin::Tools::Folder(folder))) << folder;
        EXPECT_TRUE(archive.GetPath().GetFullPath().empty());
    }
    EXPECT_TRUE(LeftoverSendFolders().empty());
    // The root has no name to take over, so the archive gets a fixed one.
    EXPECT_EQ(TransferArchive::ArchiveNameFor(Tessarin::Tools::Folder("/")), "data.zip");
}

// The folder typed a moment before the click is the one sent: the edit hands its text over before the command.
TEST_F(TransferScreenTest, AFolderTypedJustBeforeTheClickIsTheOneSent)
{
    LumivaneTest::TempFolder temp;
    std::filesystem::create_directory(temp.File("Typed"));
    temp.Write("Typed/one.dcm", "one");
    ASSERT_TRUE(ServeAndBuild(TransferRoutes(
        {TransferRoute(kTransferSendPrep, {TransferPrep()}), TransferRoute("/bucket", {"stored"})})));
    // Here the send goes through the real button, which needs a recipient to be enabled. The wait
    // below is necessary because a click on a disabled button does nothing.
    AddLocalContact(Screen(), "Ada", "Byron", "Uni");
    Choose(SelectionSet_AddressBook::Contact(), ContactId(kAda));
    Screen().SubmitCommand(Command_TransferWorkflow::AddRecipient());
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return Enabled(Part(&TransferParts::m_butSendToRecipients)); }));

    // Nothing pumps messages for a while between the typing and the click, so the edit's delay has
    // no time to run out by itself and the click has to bring the text over.
    TypeInto(Part(&TransferParts::m_editWhatToSendFolder).GetHandle(), temp.File("Typed").c_str());
    ClickOn(Part(&TransferParts::m_butSendToRecipients).GetHandle());
    Platform::Testing::RunUntilIdle();
    const std::vector<std::string> posts = TransferRequestsOf(*m_server, "/bucket");
    ASSERT_EQ(posts.size(), 1u) << "sent at the click, with the typed folder";
    EXPECT_TRUE(Holds(posts[0], R"({"filename":"Typed.zip","name":"file")")) << posts[0];
}

// Text still waiting in an edit when the screen goes is handed over while the source is there to take it.
TEST_F(TransferScreenTest, TextTypedAsTheScreenGoesIsHandedOverBeforeTheSourceGoes)
{
    // Both edits pass their text to the source, so each of them has something waiting when the
    // screen is destroyed.
    ASSERT_TRUE(Build(nullptr));
    for (Tessarin::UI::Edit* edit : {&Part(&TransferParts::m_editRecipientMessage),
                                     &Part(&TransferParts::m_editWhatToSendFolder)})
        TypeInto(edit->GetHandle(), "typed");
    // The keys reach the edits, whose hand-over waits 250 ms.
    Platform::Testing::RunUntilIdle();
    // There is no value to compare afterwards. The check is that the destruction runs through,
    // which it can do if the edits hand over their text before the source they write to is gone.
    m_screen.reset();
    SUCCEED() << "the screen went without writing to its source after the source was gone";
}
