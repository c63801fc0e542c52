/*
 * Runs the client's contact, invitation and upload calls against a local HTTPS server whose
 * answers each test scripts. A test builds a table of routes, starts the server with it, makes a
 * client and calls it, then compares the returned lists, the client's status text and the server's
 * log of requests. Contact and invitation calls need a signed-in client, which the fixture sets up
 * without a login page; uploads do not. An upload takes two steps: a send-preparation request
 * fetches a form, and the file is then posted to the address that form names.
 */
#include "AccountTestSupport.h"
#include "FileDigest.h"
#include "Kelvora/ServerConnection.h"
#include "Kelvora/Tessarin_Internal_UserAccessSingleton.h"
#include "TempFolder.h"
#include "WaitUntil.h"

#include <regex>

namespace {

using KelvoraTest::Contains;
using KelvoraTest::GetText;
using KelvoraTest::RequestsOf;
using KelvoraTest::SetText;
using LumivaneTest::LoopbackHttps;
using Tessarin::Kelvora::ContactKey;
using Tessarin::Kelvora::ContactRecord;
using Tessarin::Kelvora::InvitationRecord;
using Tessarin::Kelvora::UploadForm;
using Tessarin::Kelvora::UserAccess;

// Paths are written without a query: a route answers whatever query is added, and the log lists
// the query apart from the path.
const std::string kPages = "/_test285/tellarion";
const std::string kContacts = kPages + "/i/listcontacts.php";
const std::string kInvitations = kPages + "/i/listinvitations.php";
const std::string kInvite = kPages + "/invite_submit.php";
const std::string kDelete = kPages + "/delete_contact_submit.php";
const std::string kCancel = kPages + "/invite_cancel_submit.php";
const std::string kSendPrep = kPages + "/i/sendprep.php";

// Ada Byron of Uni is an accepted contact and also invited; Mere Tane has two open invitations.
const std::string kContactList = "<html>BEGIN_CON UID: a&b 1<br>PCO: 7<br>FIR: Ada<br>LAS: Byron<br>"
                                 "EMA: ada@x.org<br>INS: Uni<br>END_CON</html>";
// The blank in the code c 2 is there to show escaping, as it has to reach the server as %20. Kim
// Aho is accepted and has no institution, so a search among open invitations must not find that
// entry.
const std::string kInvitationList =
    "BEGIN_INV IID: 11<>FIR: Ada<>LAS: Byron<>EMA: ada@x.org<>INS: Uni<>STA: sent<>DAT: 2012<>TIM: 1<>FCO: c1<>END_INV"
    "BEGIN_INV IID: 12<>FIR: Mere<>LAS: Tane<>EMA: new@x.nz<>INS: Uni<>STA: sent<>DAT: 2013<>TIM: 1<>FCO: c 2<>END_INV"
    "BEGIN_INV IID: 13<>FIR: Mere<>LAS: Tane<>EMA: old@x.nz<>INS: Uni<>STA: sent<>DAT: 2012<>TIM: 1<>FCO: c3<>END_INV"
    "BEGIN_INV IID: 14<>FIR: Kim<>LAS: Aho<>EMA: k@x.nz<>STA: accepted<>FCO: c4<>END_INV";

// A route of one page that answers 200 with the text.
std::string Page(const std::string& path, const std::string& body)
{
    // Path and body go into the JSON text as they are, so neither may contain a double quote, a
    // backslash or a line break.
    return "\"" + path + "\": [{\"status\": 200, \"body\": \"" + body + "\"}]";
}

// Once a page has been added the text is longer than the opening brace, so the comma appears from
// the second page on. No pages give an empty object.
std::string Routes(const std::vector<std::string>& pages)
{
    std::string routes = "{";
    for (const std::string& page : pages)
        routes += (routes.size() > 1 ? ", " : "") + page;
    return routes + "}";
}

// Four strings in a row are easily swapped: the order is first name, last name, e-mail,
// institution.
ContactKey Key(const std::string& first, const std::string& last, const std::string& email,
               const std::string& institution)
{
    ContactKey key;
    key.m_first = first;
    key.m_last = last;
    key.m_email = email;
    key.m_institution = institution;
    return key;
}

// The (name, value) of each multipart part the server logged, in order; a file part's value is its size.
std::vector<std::pair<std::string, std::string>> Parts(const std::string& line)
{
    // The pattern follows the log's fixed key order: filename, name, sha256, size, value. A part
    // whose text contains a double quote would not match and would be missing from the result. The
    // expression is static so that it is compiled once, and it has to outlive the iterators that
    // refer to it.
    static const std::regex part(
        R"re(\{"filename":(null|"[^"]*"),"name":"([^"]*)","sha256":"[0-9a-f]*","size":([0-9]+)(,"value":"([^"]*)")?\})re");
    std::vector<std::pair<std::string, std::string>> parts;
    // A null filename marks a plain field, whose text is group 5, or empty if the log gives no
    // value. Otherwise the size in group 3 stands for the file.
    for (std::sregex_iterator it(line.begin(), line.end(), part), end; it != end; ++it)
        parts.emplace_back((*it)[2], (*it)[1] == "null" ? (*it)[5].str() : (*it)[3].str());
    return parts;
}

// Adds a shortcut for signing in to the account fixture, which supplies the server.
class SharingRequestTest : public KelvoraTest::AccountTest {
protected:
    static void SignIn(UserAccess& client)
    {
        // The state is set on this client's own connection, looked up through the singleton, so no
        // login request has to be scripted.
        Tessarin::Kelvora::GetUserAccessSingleton()->GetServerConnection(&client)->SetLoggedIn();
    }
};

TEST_F(SharingRequestTest, NothingIsAskedBeforeASignIn)
{
    // The pages would all answer, so a false result can come only from the client's own check.
    const auto server = Serve(Routes({Page(kContacts, kContactList), Page(kInvitations, kInvitationList),
                                      Page(kInvite, "ok")}));
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    SetText(client, Datum_UserAccess::Status(), "as it was");
    // Three different sizes, so that a list which was cleared, filled or swapped would show below.
    std::vector<ContactRecord> contacts(1), pending(2);
    std::vector<InvitationRecord> invitations(3);
    EXPECT_FALSE(client.ListContacts(contacts, pending));
    EXPECT_FALSE(client.ListContactRecords(contacts, invitations));
    EXPECT_FALSE(client.ListInvitations(invitations));
    EXPECT_FALSE(client.InviteContact(Key("Ada", "Byron", "ada@x.org", "Uni")));
    EXPECT_FALSE(client.RemoveContact(Key("Ada", "Byron", "ada@x.org", "Uni")));
    EXPECT_EQ(contacts.size(), 1u);
    EXPECT_EQ(pending.size(), 2u);
    EXPECT_EQ(invitations.size(), 3u);
    EXPECT_TRUE(server->Requests().empty());
    // Being refused for want of a sign-in is silent: the status text stays as it was, unlike after
    // a failed request.
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "as it was");
}

TEST_F(SharingRequestTest, TheAddressBookHoldsContactsAndOnePendingEntryPerName)
{
    const auto server = Serve(Routes({Page(kContacts, kContactList), Page(kInvitations, kInvitationList)}));
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    SignIn(client);
    // Both lists start with blank records, which have to be replaced by the answer.
    std::vector<ContactRecord> contacts(4), pending(4);
    ASSERT_TRUE(client.ListContacts(contacts, pending));
    ASSERT_EQ(contacts.size(), 1u);
    // The id is kept as the server sent it; it is escaped only when it goes into a query.
    EXPECT_EQ(contacts[0].m_userId, "a&b 1");
    EXPECT_EQ(contacts[0].m_pco, "7");
    // Invitations 11, 12 and 13 are open. 12 and 13 share the name Mere Tane and count once, which
    // leaves two entries. Ada Byron is listed here although she is also a contact.
    ASSERT_EQ(pending.size(), 2u) << "one of the two Mere Tane invitations, none of the accepted one";
    EXPECT_EQ(pending[0].m_last, "Byron");
    EXPECT_EQ(pending[1].m_email, "new@x.nz") << "the later date wins";
    EXPECT_EQ(pending[1].m_institution, "Uni");
    EXPECT_EQ(pending[1].m_userId, "") << "only name, e-mail and institution";

    std::vector<InvitationRecord> invitations;
    ASSERT_TRUE(client.ListContactRecords(contacts, invitations));
    // This call does not reduce by name, unlike the two around it. Sorted by name the ids are 11,
    // 12, 13, so entry 1 is the invitation with the code c 2.
    ASSERT_EQ(invitations.size(), 3u) << "every open invitation, so each can be withdrawn";
    EXPECT_EQ(invitations[1].m_code, "c 2");
    ASSERT_TRUE(client.ListInvitations(invitations));
    // One per name again, 11 and 12; the three records from the call before are gone.
    EXPECT_EQ(invitations.size(), 2u);
}

TEST_F(SharingRequestTest, AFailedRequestSaysWhatCouldNotBeDone)
{
    // The star answers for whatever path is asked, so each call fails at its first request.
    const auto server = Serve(R"({"*": [{"status": 500, "body": "down"}]})");
    ASSERT_TRUE(server->IsRunning());
    const std::string base = server->Url("");
    UserAccess client;
    SignIn(client);
    std::vector<ContactRecord> contacts(1), pending(1);
    EXPECT_FALSE(client.ListContacts(contacts, pending));
    // Once a request has been tried the lists are emptied even though it failed; before a sign-in
    // they are left alone.
    EXPECT_TRUE(contacts.empty() && pending.empty());
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "Could not access contact list:\r\n\t" + base + kContacts);
    EXPECT_FALSE(client.InviteContact(Key("a", "b", "c", "")));
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "Could not access contact invite:\r\n\t" + base + kInvite);
    std::vector<InvitationRecord> invitations(1);
    EXPECT_FALSE(client.ListInvitations(invitations));
    EXPECT_TRUE(invitations.empty());
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()),
              "Could not access invitation list:\r\n\t" + base + kInvitations);

    // Here the two lists load but the pages for deleting and cancelling do not exist, so a removal
    // finds its entry and then fails at the second step.
    const auto lists = Serve(Routes({Page(kContacts, kContactList), Page(kInvitations, kInvitationList)}));
    ASSERT_TRUE(lists->IsRunning());
    const std::string listBase = lists->Url("");
    UserAccess second;
    SignIn(second);
    ASSERT_FALSE(second.RemoveContact(Key("Ada", "Byron", "ada@x.org", "Uni")));
    // The message shows the address as it was requested: a&b 1 has become a%26b%201. Unescaped,
    // the ampersand would end the contactID value after a.
    EXPECT_EQ(GetText(second, Datum_UserAccess::Status()),
              "Could not delete contact invite:\r\n\t" + listBase + kDelete + "?contactID=a%26b%201");
    ASSERT_FALSE(second.RemoveContact(Key("Mere", "Tane", "new@x.nz", "Uni")));
    // This entry is only an invitation, so the cancel page is asked, with the id and the code of
    // number 12.
    EXPECT_EQ(GetText(second, Datum_UserAccess::Status()),
              "Could not access cancel invitation:\r\n\t" + listBase + kCancel + "?id=12&code=c%202");

    // The contact list loads and the invitation list does not: the call returns false, but the
    // half that did load is handed over.
    const auto noInvitations = Serve(Routes({Page(kContacts, kContactList)}));
    ASSERT_TRUE(noInvitations->IsRunning());
    UserAccess third;
    SignIn(third);
    EXPECT_FALSE(third.ListContacts(contacts, pending));
    EXPECT_EQ(contacts.size(), 1u) << "the accepted contacts stay";
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(GetText(third, Datum_UserAccess::Status()),
              "Could not access invitation list:\r\n\t" + noInvitations->Url("") + kInvitations);
}

TEST_F(SharingRequestTest, AnInvitationPostsItsFourFieldsInOrder)
{
    const auto server = Serve(Routes({Page(kInvite, "whatever")}));
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    SignIn(client);
    // The plus sign tests the escaping: sent bare in a form it would be read as a blank. The empty
    // institution still has to be posted as a field.
    ASSERT_TRUE(client.InviteContact(Key("Mere", "Tane", "m+t@x.nz", "")));
    const std::vector<std::string> posts = RequestsOf(*server, kInvite);
    ASSERT_EQ(posts.size(), 1u);
    // The page answers with a meaningless word, so success depends on the request going through
    // and not on the text that comes back.
    EXPECT_TRUE(Contains(posts[0], R"("method":"POST")")) << posts[0];
    EXPECT_TRUE(Contains(posts[0], R"("form":[["textInviteFirst","Mere"],["textInviteLast","Tane"],)"
                                   R"(["textInviteEmail","m+t@x.nz"],["textInviteInstitution",""]])"))
        << posts[0];
}

TEST_F(SharingRequestTest, ARemovalActsOnTheFirstExactMatchOnly)
{
    const auto server = Serve(Routes({Page(kContacts, kContactList), Page(kInvitations, kInvitationList),
                                      Page(kDelete, "gone"), Page(kCancel, "gone")}));
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    SignIn(client);
    SetText(client, Datum_UserAccess::Status(), "as it was");
    // Name and e-mail fit Ada Byron but the institution does not, and all four have to match.
    // Finding nothing returns false without asking either removal page and without touching the
    // status text.
    EXPECT_FALSE(client.RemoveContact(Key("Ada", "Byron", "ada@x.org", "Other")));
    EXPECT_FALSE(client.RemoveContact(Key("Kim", "Aho", "k@x.nz", ""))) << "an accepted invitation is not open";
    EXPECT_TRUE(RequestsOf(*server, kDelete).empty());
    EXPECT_TRUE(RequestsOf(*server, kCancel).empty());
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "as it was");

    // This key fits both the contact and invitation 11. The contact is taken, and one call removes
    // one entry.
    EXPECT_TRUE(client.RemoveContact(Key("Ada", "Byron", "ada@x.org", "Uni")));
    const std::vector<std::string> deletes = RequestsOf(*server, kDelete);
    ASSERT_EQ(deletes.size(), 1u) << "the accepted contact goes, not its invitation";
    EXPECT_TRUE(Contains(deletes[0], R"("method":"GET")"));
    EXPECT_TRUE(Contains(deletes[0], R"("query":"contactID=a%26b%201")")) << deletes[0];
    EXPECT_TRUE(RequestsOf(*server, kCancel).empty());

    // Number 13 is the older of the two Mere Tane invitations. The removal searches the full list
    // of open ones, and the e-mail tells the two apart.
    EXPECT_TRUE(client.RemoveContact(Key("Mere", "Tane", "old@x.nz", "Uni")))
        << "the invitation the pending list hides can be withdrawn too";
    const std::vector<std::string> cancels = RequestsOf(*server, kCancel);
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_TRUE(Contains(cancels[0], R"("query":"id=13&code=c3")")) << cancels[0];
}

TEST_F(SharingRequestTest, ARequestOnTheCallersThreadWaitsForTheServiceThreadsRequest)
{
    // The login page answers half a second late, which leaves time to start another request while
    // that one is still under way.
    const auto server = Serve(Routes({R"("/login.php": [{"status": 200, "body": "page", "delay": 0.5}])",
                                      Page(kContacts, kContactList), Page(kInvitations, kInvitationList)}));
    ASSERT_TRUE(server->IsRunning());
    // Log and workflow are declared before the client and so are destroyed after it; the login
    // started below reports to them from another thread.
    KelvoraTest::CommandLog log;
    KelvoraTest::RecordingWorkflow workflow(log);
    UserAccess client;
    SignIn(client);
    client.StartLogin(&workflow, "2", "", nullptr);
    // Waits until the login request has reached the server; without this the list call could go
    // first and nothing would overlap.
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return !RequestsOf(*server, "/login.php").empty(); }));
    std::vector<ContactRecord> contacts, pending;
    EXPECT_TRUE(client.ListContacts(contacts, pending)) << "the one session serves both threads in turn";
    EXPECT_EQ(contacts.size(), 1u);
    EXPECT_EQ(pending.size(), 2u);
    // The login reports its result on its own time, so the test waits for the command. The two
    // list requests in between must not have spoilt it or added a command of their own.
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return log.Size() == 1; }));
    EXPECT_EQ(log.Names(), std::vector<std::string>{"Command_UserAccess::AuthenticationSucceeded"});
}

// Provides a scripted send-preparation answer and a file large enough to be cut off in the middle
// of an upload.
class UploadTest : public SharingRequestTest {
protected:
    // A send-preparation answer whose action is the given text, with the ten inputs less the left-out one.
    static std::string PrepAnswer(const std::string& action, const std::string& leftOut = "")
    {
        std::string answer = "BEGIN_UPCODE key: upid<> val: u-1<>END_UPCODE"
                             "BEGIN_FORM key: action<> val: " + action + "<>END_FORM"
                             "BEGIN_FORM key: method<> val: post<>END_FORM";
        // The inputs stand in the reverse of the order in which the upload posts them, so the
        // posted order has to come from the client and not from the answer. Each value is its name
        // with v- in front, which makes a swapped pair visible.
        for (const char* name : {"key", "success_action_status", "success_action_redirect", "signature", "policy",
                                 "Expires", "Content-Type", "AWSAccessKeyId", "x-amz-storage-class", "acl"}) {
            if (name != leftOut)
                answer += std::string("BEGIN_INPUT key: ") + name + "<> val: v-" + name + "<>END_INPUT";
        }
        return answer;
    }
    void SetUp() override
    {
        // The base fixture has to be set up first, as overriding SetUp would otherwise skip it.
        SharingRequestTest::SetUp();
        // 3 << 20 is 3,145,728 bytes, well past the 1,000,000 after which a test below drops the
        // connection.
        std::string bytes(3 << 20, '\0');
        // 251 is prime, so the bytes run through all values from 0 to 250 before they repeat. Zero
        // bytes and line ends are among them, so treating the file as text would change its
        // digest.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 131) % 251);
        m_folder.Write("scan.bin", bytes);
        m_file = Tessarin::Tools::FilePath(m_folder.File("scan.bin"));
    }

    LumivaneTest::TempFolder m_folder;
    Tessarin::Tools::FilePath m_file;
};

TEST_F(UploadTest, TheFileGoesWithTheFormsInputsInOrder)
{
    // The server puts its own address in place of {SELF}, since the address is not known until it
    // runs.
    const auto server = Serve(Routes({Page(kSendPrep, PrepAnswer("{SELF}/bucket")),
                                      Page("/bucket", "stored")}));
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    SetText(client, Datum_UserAccess::Status(), "as it was");
    UploadForm form;
    ASSERT_TRUE(client.UploadData(m_file, form)) << "no sign-in is asked";
    EXPECT_EQ(form.m_uploadId, (UploadForm::Pair{"upid", "u-1"}));
    EXPECT_EQ(form.m_method, (UploadForm::Pair{"method", "post"}));
    // A successful upload leaves the status text alone.
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "as it was");
    const std::vector<std::string> posts = RequestsOf(*server, "/bucket");
    ASSERT_EQ(posts.size(), 1u);
    // The order is part of the contract: ten form fields and then the file. An S3 form post
    // ignores fields that come after the file, so the file has to be last.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"acl", "v-acl"}, {"x-amz-storage-class", "v-x-amz-storage-class"}, {"AWSAccessKeyId", "v-AWSAccessKeyId"},
        {"Content-Type", "v-Content-Type"}, {"Expires", "v-Expires"}, {"policy", "v-policy"},
        {"signature", "v-signature"}, {"success_action_redirect", "v-success_action_redirect"},
        {"success_action_status", "v-success_action_status"}, {"key", "v-key"},
        {"file", std::to_string(3 << 20)}};
    EXPECT_EQ(Parts(posts[0]), expected) << posts[0];
    // The size alone would not show damaged content, so the digest of the file on disk is looked
    // for in the log as well.
    EXPECT_TRUE(Contains(posts[0], LumivaneTest::Sha256OfFile(m_file.GetFullPath()))) << posts[0];
}

TEST_F(UploadTest, MissingInputsStillUploadWithAnEmptyField)
{
    std::string answer = PrepAnswer("{SELF}/bucket", "Expires");
    // Cuts off the leading upcode block: END_UPCODE is 10 characters long, so the text now starts
    // at the first BEGIN_FORM. The answer then lacks both the upload id and Expires.
    answer.erase(0, answer.find("END_UPCODE") + 10);
    const auto server = Serve(Routes({Page(kSendPrep, answer), Page("/bucket", "stored")}));
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    UploadForm form;
    ASSERT_TRUE(client.UploadData(m_file, form));
    // Without an upload id in the answer the pair stays blank, and the upload is made all the
    // same.
    EXPECT_EQ(form.m_uploadId, UploadForm::Pair{});
    const std::vector<std::string> posts = RequestsOf(*server, "/bucket");
    ASSERT_EQ(posts.size(), 1u);
    const auto parts = Parts(posts[0]);
    // Still ten fields and the file: the missing input is sent with an empty name and value, so
    // the parts after it keep their places.
    ASSERT_EQ(parts.size(), 11u) << posts[0];
    EXPECT_EQ(parts[4], (std::pair<std::string, std::string>{"", ""})) << "in the place of Expires";
}

TEST_F(UploadTest, AFailedStepSaysWhichAndNoBadTargetGetsTheFile)
{
    // The send-preparation page gives its six answers in turn, one for each UploadData call below,
    // so the calls have to stay in this order: a 404, a target that refuses, a target without TLS,
    // one without a host, an empty one and a good one.
    const auto server = Serve(Routes({"\"" + kSendPrep + "\": [{\"status\": 404}, {\"status\": 200, \"body\": \"" +
                                          PrepAnswer("{SELF}/refused") + "\"}, {\"status\": 200, \"body\": \"" +
                                          PrepAnswer("http://127.0.0.1/plain") + "\"}, {\"status\": 200, \"body\": \"" +
                                          PrepAnswer("https:///nohost") + "\"}, {\"status\": 200, \"body\": \"" +
                                          PrepAnswer("") + "\"}, {\"status\": 200, \"body\": \"" +
                                          PrepAnswer("{SELF}/bucket") + "\"}]",
                                      "\"/refused\": [{\"status\": 403, \"body\": \"no\"}]",
                                      Page("/bucket", "stored")}));
    ASSERT_TRUE(server->IsRunning());
    const std::string self = server->Url("");
    UserAccess client;
    UploadForm form;
    EXPECT_FALSE(client.UploadData(m_file, form));
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "Could not access send prep:\r\n\t" + self + kSendPrep);
    EXPECT_FALSE(client.UploadData(m_file, form));
    // The preparation worked this time, so the message names the form's target and not the
    // preparation page.
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "Could not upload data:\r\n\t" + self + "/refused");
    for (const std::string action : {"http://127.0.0.1/plain", "https:///nohost", ""}) {
        // A new form for each round, so no target from an earlier answer can be left in it.
        UploadForm fresh;
        EXPECT_FALSE(client.UploadData(m_file, fresh)) << action;
        // The rejected target is quoted as it was received; for the empty one the message ends
        // right after the tab.
        EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "Could not upload data:\r\n\t" + action);
    }
    // Calls one to five each asked for a preparation, and only the second went on to post: 5 + 1 =
    // 6. The three bad targets caused no request to this server.
    EXPECT_EQ(server->Requests().size(), 6u) << "five send preparations and the refused post, nothing else";
    UploadForm last;
    // The preparation is still requested, as the message below names the target from the sixth
    // answer, but nothing is posted there.
    EXPECT_FALSE(client.UploadData(Tessarin::Tools::FilePath(m_folder.Text()), last)) << "a folder is no file";
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "Could not upload data:\r\n\t" + self + "/bucket");
    EXPECT_TRUE(RequestsOf(*server, "/bucket").empty());
}

TEST_F(UploadTest, AnInterruptedUploadIsSentWholeOrFails)
{
    // The first post is cut off after 1,000,000 bytes and the second is accepted. The third answer
    // is the last in the list and goes on serving later posts, so the second upload is dropped at
    // each attempt.
    const auto server = Serve(Routes({Page(kSendPrep, PrepAnswer("{SELF}/bucket")),
                                      R"("/bucket": [{"drop_upload_after": 1000000}, {"status": 200, "body": "ok"},
                                                     {"drop_upload_after": 1000000}])"}));
    ASSERT_TRUE(server->IsRunning());
    UserAccess client;
    UploadForm form;
    ASSERT_TRUE(client.UploadData(m_file, form));
    std::vector<std::string> posts = RequestsOf(*server, "/bucket");
    // One call to UploadData made both posts: the client tried again by itself after the drop.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_TRUE(Contains(posts[0], R"("dropped_upload":true)")) << posts[0];
    // The digest is that of the whole file, so the second post started from the first byte and not
    // from where the first one broke off.
    EXPECT_TRUE(Contains(posts[1], LumivaneTest::Sha256OfFile(m_file.GetFullPath()))) << "resent whole";

    EXPECT_FALSE(client.UploadData(m_file, form)) << "every attempt dropped";
    posts = RequestsOf(*server, "/bucket");
    // Two posts come from the first upload; the second adds one for each attempt the session
    // allows and then gives up.
    EXPECT_EQ(posts.size(), 2u + Tessarin::Tools::HttpSession::kAttempts);
    EXPECT_EQ(GetText(client, Datum_UserAccess::Status()), "Could not upload data:\r\n\t" + server->Url("/bucket"));
}

}  // namespace
