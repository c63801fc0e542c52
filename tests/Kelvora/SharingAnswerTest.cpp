/*
 * Checks how the server's marked-up text answers become contact records, invitation records and an
 * upload form, and how invitations are then filtered, sorted and reduced to one per name. No
 * server is involved: literal answers go straight into the parsing functions, which are found
 * through the namespace of their argument types and so need no qualifier. The samples mix valid
 * blocks with stray text, unclosed blocks and odd blanks, because the expected results fix what is
 * skipped and what is kept.
 */
#include "Kelvora/SharingAnswer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tessarin::Kelvora::ContactRecord;
using Tessarin::Kelvora::InvitationRecord;
using Tessarin::Kelvora::UploadForm;

// One list of all ten fields lets a single comparison also catch a value that landed in the wrong
// field. The expected lists have to follow this order.
std::vector<std::string> ContactFields(const ContactRecord& c)
{
    return {c.m_first, c.m_last, c.m_email, c.m_userId, c.m_pco, c.m_institution,
            c.m_department, c.m_city, c.m_state, c.m_country};
}

// Institution, id and code stay empty, as sorting and reducing are tested here by name, status,
// date and time.
InvitationRecord Invitation(const std::string& first, const std::string& last, const std::string& email,
                            const std::string& status, const std::string& date, const std::string& time)
{
    InvitationRecord invitation;
    invitation.m_first = first;
    invitation.m_last = last;
    invitation.m_email = email;
    invitation.m_status = status;
    invitation.m_date = date;
    invitation.m_time = time;
    return invitation;
}

// The sample gives each invitation its own address, so the addresses alone show which records are
// left and in what order.
std::vector<std::string> Emails(const std::vector<InvitationRecord>& list)
{
    std::vector<std::string> emails;
    for (const InvitationRecord& invitation : list)
        emails.push_back(invitation.m_email);
    return emails;
}

TEST(SharingAnswer, ContactRecordsAreReadInOrderFromTheirOwnTags)
{
    // Starts with two blank records, to show that they are replaced and not added to.
    std::vector<ContactRecord> list(2);
    // The sample covers a tag before the first block, junk between blocks, tags in reverse order,
    // a tab in place of the blank after a tag, and a last value that ends at the end marker
    // because no markup comes before it.
    ParseContacts("<html>UID: stray< BEGIN_CON UID: 1<br>FIR: Ada<br>LAS: Byron<br>END_CON junk "
                  "BEGIN_CON COU:\tNZ<p>STA: Otago<p>CIT: Dunedin<p>DEP: Anatomy<p>INS: Uni<p>EMA: t@x.nz<p>"
                  "LAS: Tane<p>FIR: Mere<p>PCO: p-7<p>UID: 2<p>END_CON"
                  "<b>BEGIN_CON UID: 3 <i>LAS: Last \r\n<i>FIR: runs to the end END_CON</html>",
                  list);
    ASSERT_EQ(list.size(), 3u) << "the list is cleared first";
    EXPECT_EQ(ContactFields(list[0]), (std::vector<std::string>{"Ada", "Byron", "", "1", "", "", "", "", "", ""}));
    EXPECT_EQ(ContactFields(list[1]), (std::vector<std::string>{"Mere", "Tane", "t@x.nz", "2", "p-7", "Uni",
                                                                "Anatomy", "Dunedin", "Otago", "NZ"}));
    EXPECT_EQ(list[2].m_userId, "3 ") << "a blank before the markup stays";
    EXPECT_EQ(list[2].m_last, "Last \r\n");
    EXPECT_EQ(list[2].m_first, "runs to the end ");
    EXPECT_EQ(list[2].m_email, "") << "nothing carries over from the record before";
}

TEST(SharingAnswer, AnUnclosedRecordEndsTheReading)
{
    std::vector<ContactRecord> contacts;
    // The second block has no end marker, and the third is not read in its place: only the record
    // with UID 1 comes out.
    ParseContacts("BEGIN_CON UID: 1<END_CON BEGIN_CON UID: 2< BEGIN_CON UID: 3<", contacts);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].m_userId, "1");
    std::vector<InvitationRecord> invitations;
    ParseInvitations("BEGIN_INV IID: 9<", invitations);
    EXPECT_TRUE(invitations.empty());
    // The list still holds the record from the first call, so an empty result also shows that it
    // is cleared when nothing is found.
    ParseContacts("END_CON BEGIN_CON UID: 4<", contacts);
    EXPECT_TRUE(contacts.empty()) << "an end marker before the begin marker closes nothing";
}

TEST(SharingAnswer, InvitationRecordsFillAllNineFields)
{
    std::vector<InvitationRecord> list;
    // STA fills the status here, whereas in a contact record it fills the state. The second block
    // has this one tag and still counts as a record.
    ParseInvitations("BEGIN_INV FCO: c0de<>DAT: 2012-07-12<>TIM: 10:30<>STA: sent<>INS: Uni<>LAS: Tane<>"
                     "FIR: Mere<>EMA: m@x.nz<>IID: 41<>END_INV BEGIN_INV STA: accepted<END_INV",
                     list);
    ASSERT_EQ(list.size(), 2u) << "every status is read";
    const InvitationRecord& i = list[0];
    EXPECT_EQ((std::vector<std::string>{i.m_first, i.m_last, i.m_email, i.m_institution, i.m_invitationId, i.m_time,
                                        i.m_date, i.m_status, i.m_code}),
              (std::vector<std::string>{"Mere", "Tane", "m@x.nz", "Uni", "41", "10:30", "2012-07-12", "sent", "c0de"}));
    EXPECT_EQ(list[1].m_status, "accepted");
}

TEST(SharingAnswer, OpenInvitationsAreSortedByNameAndTheLatestOfANameIsKept)
{
    // Al is marked Sent with a capital and Cy is accepted, so neither counts as open. The three
    // Zoe Ng entries come out of date order and the two Bo Ng entries share date and time.
    const std::vector<InvitationRecord> answer = {
        Invitation("Zoe", "Ng", "old@x", "sent", "2012-07-12", "09:00"),
        Invitation("Al", "Ng", "al@x", "Sent", "2013-01-01", "00:00"),
        Invitation("Zoe", "Ng", "new@x", "sent", "2012-07-12", "10:00"),
        Invitation("na", "An", "an-na@x", "sent", "2012-01-01", "00:00"),
        Invitation("a", "Ann", "ann-a@x", "sent", "2012-01-01", "00:00"),
        Invitation("Zoe", "Ng", "older@x", "sent", "2011-12-31", "23:59"),
        Invitation("Bo", "Ng", "first@x", "sent", "2012-01-01", "00:00"),
        Invitation("Bo", "Ng", "tie@x", "sent", "2012-01-01", "00:00"),
        Invitation("Cy", "Ng", "gone@x", "accepted", "2015-01-01", "00:00"),
    };
    // An comes before Ann and Ng, and Bo before Zoe. Zoe's three stay as old, new, older, which is
    // their order in the answer and not by date.
    const std::vector<InvitationRecord> open = Tessarin::Kelvora::SortOpenInvitations(answer);
    EXPECT_EQ(Emails(open), (std::vector<std::string>{"an-na@x", "ann-a@x", "first@x", "tie@x", "old@x", "new@x",
                                                      "older@x"}))
        << "only \"sent\" counts; by last, then first name; one name in answer order";
    // For Zoe 2012-07-12 10:00 beats 09:00 of the same day, and also 23:59 of 2011, since the date
    // counts before the time. An + na and Ann + a both join to Anna, so names compared as one
    // joined text would merge two people.
    EXPECT_EQ(Emails(Tessarin::Kelvora::KeepLatestPerName(open)),
              (std::vector<std::string>{"an-na@x", "ann-a@x", "tie@x", "new@x"}))
        << "\"An\" + \"na\" and \"Ann\" + \"a\" are two names; equal date and time: the later one";
}

TEST(SharingAnswer, TheUploadFormTakesTheFirstValueOfEachName)
{
    UploadForm form;
    // Filled beforehand, because the answer below has no upid block and the pair has to survive.
    form.m_uploadId = {"upid", "kept"};
    // The acl input stands before the acl upcode, so the upcode wins by its kind and not by its
    // place. The signature has two blanks before its value, which go, and two after it, which
    // stay.
    ParseUploadForm("BEGIN_INPUT key: policy<> val: first policy<>END_INPUT"
                    "BEGIN_INPUT key: policy<> val: second<>END_INPUT"
                    "BEGIN_INPUT key: acl<> val: from input<>END_INPUT"
                    "junk BEGIN_FORM key: action<> val: https://h/up<>END_FORM"
                    "BEGIN_UPCODE key: acl<> val: from upcode<>END_UPCODE"
                    "BEGIN_INPUT key: signature<> val:  sig  </i>END_INPUT"
                    "BEGIN_INPUT val: no name<>END_INPUT"
                    "BEGIN_INPUT key: Expires<>val: unclosed",
                    form);
    EXPECT_EQ(form.m_policy, (UploadForm::Pair{"policy", "first policy"}));
    EXPECT_EQ(form.m_acl, (UploadForm::Pair{"acl", "from upcode"})) << "an UPCODE block wins over an INPUT block";
    EXPECT_EQ(form.m_action, (UploadForm::Pair{"action", "https://h/up"}));
    EXPECT_EQ(form.m_signature, (UploadForm::Pair{"signature", "sig  "})) << "only the markup goes";
    EXPECT_EQ(form.m_uploadId, (UploadForm::Pair{"upid", "kept"})) << "a name not in the answer leaves its pair";
    // The Expires block has a name and a value but no end marker, so it gives nothing.
    EXPECT_EQ(form.m_expires, UploadForm::Pair{});
    // No block carries the name key, and the nameless block is not taken for it.
    EXPECT_EQ(form.m_key, UploadForm::Pair{});
}

}  // namespace
