/*
 * Tests how the session source keeps contacts, recipients and item lists and how it tells a screen
 * about changes. A fixture wires the source to a selection context and puts one listener on each,
 * and both write into a single log, so a test can check what was announced and in which order
 * relative to selection changes. Tests act by choosing an item in the selection context and then
 * calling the source, which looks up the chosen id there. Calling TakeLog before the step under
 * test drops the entries made by its setup. The last test leaves the fixture out and listens on a
 * separate data context that contains the source.
 */
#include "RecordingListener.h"
#include "Tellarion/UserSessionSource.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <locale>
#include <thread>

using Tessarin::Tellarion::ContactEntry;
using Tessarin::Tellarion::UserSessionSource;
using Items = UserSessionSource::Items;

// Ids that the source does not answer to, used to check how it refuses an unknown datum or
// selection set.
TESSARIN_DATUM(SessionTest, Unknown)
TESSARIN_SELECTION_SET(SessionTest, Unknown)

namespace {

ContactEntry SessionContact(const std::string& first, const std::string& last, const std::string& email = "",
                            const std::string& institution = "")
{
    ContactEntry entry;
    entry.SetName(first, last);
    entry.SetEmail(email);
    entry.SetInstitution(institution);
    return entry;
}

// The transfer screen as far as the source sees it: a selection context holding the source's sets, and one log
// of the source's announcements and the screen's selection changes in the order they came.
class SessionScreen : public ::testing::Test {
protected:
    SessionScreen()
    {
        // The source acts as its own data context here, which is why the data listener below is
        // set on the source itself.
        source.ConnectData(&source);
        source.ConnectSelections(&screen, Tessarin::Type::BaseID());
        for (const auto& [listener, context] : {std::pair{&data, static_cast<Tessarin::Workflow::Context*>(&source)},
                                          std::pair{&selections, static_cast<Tessarin::Workflow::Context*>(&screen)}}) {
            listener->SetContext(context);
            // The ASSERT macros return from the function they stand in and cannot be used in a
            // constructor, so a failure here is recorded and the test body still runs.
            EXPECT_TRUE(listener->ListenToAll(0, false, false).IsTrue());
        }
        // The callbacks are set after everything is connected, so nothing from the wiring itself
        // reaches the log. The prefixes "datum " and "select " tell the two listeners apart in the
        // one log.
        data.onUpdate = [this](int, int, const Tessarin::Type::BaseID& id) { Log("datum " + id.GetName()); };
        selections.onUpdate = [this](int, int, const Tessarin::Type::BaseID& id) { Log("select " + id.GetName()); };
    }

    void Log(const std::string& line)
    {
        // One test changes the source on a second thread while the screen reads, so an
        // announcement may be logged while the test's own thread is using the log.
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_log.push_back(line);
    }
    std::vector<std::string> TakeLog()
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        // Leaves the log empty, so each check covers just what came since the previous call.
        return std::exchange(m_log, {});
    }

    Items List(const Tessarin::Type::SelectionSet& set)
    {
        // Starts with an entry no list contains, so a source that appended to the caller's items,
        // or left them alone, would fail the comparisons.
        Items items{{-7, "stale"}};
        EXPECT_TRUE(source.GetSelectionItems(screen, set, items));
        return items;
    }
    Items Contacts() { return List(SelectionSet_AddressBook::Contact()); }
    Items Recipients() { return List(SelectionSet_UserSessionSource::Recipient()); }

    // The id the contact list shows for a text.
    int IdOf(const std::string& text)
    {
        // Looks in the contact list, which leaves out recipients and follows the current search. A
        // test must therefore fetch an id before it makes that contact a recipient.
        for (const auto& [id, shown] : Contacts()) {
            if (shown == text)
                return id;
        }
        ADD_FAILURE() << "no contact " << text;
        // The same value Chosen gives when nothing is selected, so after a failed lookup the test
        // carries on as if no contact were chosen.
        return -1;
    }
    void Choose(const Tessarin::Type::SelectionSet& set, int item) { screen.Select(set, item, false).IsTrue(); }
    int Chosen(const Tessarin::Type::SelectionSet& set) { return screen.GetSelection(set); }

    // Declared first: the source announces to the listeners until it is destroyed.
    LumivaneTest::RecordingListener data;
    LumivaneTest::RecordingListener selections;
    // Declared before the source, so it is still alive while the source connected to it is
    // destroyed.
    Tessarin::Workflow::SelectionContext screen;
    UserSessionSource source;

private:
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

// The exact lines the listeners' callbacks write: their prefix followed by the name of the id.
const std::string kRecipientDatum = "datum Datum_UserSessionSource::Recipient";
const std::string kContactDatum = "datum Datum_AddressBook::Contact";
const std::string kRecipientSelection = "select SelectionSet_UserSessionSource::Recipient";
const std::string kContactSelection = "select SelectionSet_AddressBook::Contact";

// Orders texts without regard to letter case, as a user's collation would put "bob" between "Alice" and "Carol".
class CaselessCollate : public std::collate<char> {
protected:
    // Just the key-making step is replaced, not the comparison of two texts. The caseless order
    // therefore appears where the keys of transform are compared, while collate's own compare
    // would keep the order it inherits.
    std::string do_transform(const char* low, const char* high) const override
    {
        // Built from the range, not from a C string, so bytes after an embedded NUL stay in the
        // key.
        std::string key(low, high);
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which bytes such as 0xff give where char is signed.
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    }
};

}  // namespace

TEST_F(SessionScreen, StartsEmptyWithSeriesToSend)
{
    EXPECT_FALSE(source.HasRecipients());
    EXPECT_FALSE(source.HasBrowseFolder());
    for (const auto& id : {Datum_UserSessionSource::Message(), Datum_UserSessionSource::Search(),
                           Datum_UserSessionSource::BrowseFolder()}) {
        std::string text = "stale";
        EXPECT_TRUE(source.Get(screen, id, text)) << id.GetName();
        EXPECT_EQ(text, "");
    }
    for (const auto& set : {SelectionSet_AddressBook::Contact(), SelectionSet_UserSessionSource::Recipient(),
                            SelectionSet_UserSessionSource::SentItems(), SelectionSet_UserSessionSource::InboxItems(),
                            SelectionSet_UserSessionSource::DownloadedItems(),
                            SelectionSet_UserSessionSource::StatusItems()})
        EXPECT_TRUE(List(set).empty()) << set.GetName();
    // The items stand in the source's own order, with the ids running down from 3. Series comes
    // first and is also the item selected from the start.
    EXPECT_EQ(List(SelectionSet_UserSessionSource::DataToSend()), (Items{{3, "Series"}, {2, "Study"}, {1, "Patient"}}));
    EXPECT_EQ(Chosen(SelectionSet_UserSessionSource::DataToSend()), 3);

    // The two refusals differ in what they leave behind: a refused item request ends with the
    // stale entry gone, while a refused Get leaves the caller's text as it was.
    Items items{{1, "stale"}};
    EXPECT_FALSE(source.GetSelectionItems(screen, SelectionSet_UserSessionSource::DeIdentify(), items));
    EXPECT_FALSE(source.GetSelectionItems(screen, SelectionSet_SessionTest::Unknown(), items));
    EXPECT_TRUE(items.empty());
    std::string text = "kept";
    EXPECT_FALSE(source.Get(screen, Datum_SessionTest::Unknown(), text));
    EXPECT_FALSE(source.Set(screen, Datum_SessionTest::Unknown(), "x"));
    EXPECT_FALSE(source.Get(screen, Datum_UserSessionSource::Recipient(), text));
    EXPECT_EQ(text, "kept");
}

TEST_F(SessionScreen, ContactListIsSortedDeduplicatedAndLeavesOutRecipients)
{
    source.SetContact(SessionContact("Carol", "Ek"));
    source.SetContact(SessionContact("Ada", "Lind", "ada@x.org"));
    source.AddContact(SessionContact("Bo", "Moe", "", "Hill Lab"));
    // The same person as an accepted and as an invited contact gives two entries, because the
    // prefix makes the texts differ. The prefix also takes part in the sorting, which puts the
    // pending entry ahead of the names.
    source.SetPendingContact(SessionContact("Bo", "Moe", "bo@x.org", "Hill Lab"));
    Items contacts = Contacts();
    ASSERT_EQ(contacts.size(), 4u);
    std::vector<std::string> texts;
    for (const auto& [id, text] : contacts)
        texts.push_back(text);
    EXPECT_EQ(texts, (std::vector<std::string>{"(Pending) Bo Moe, Hill Lab", "Ada Lind (ada@x.org)",
                                               "Bo Moe, Hill Lab", "Carol Ek"}));

    // A second accepted contact with the same text is listed once, under the smaller id.
    int bo = IdOf("Bo Moe, Hill Lab");
    source.AddContact(SessionContact("Bo", "Moe", "other@x.org", "Hill Lab"));
    EXPECT_EQ(Contacts().size(), 4u);
    EXPECT_EQ(IdOf("Bo Moe, Hill Lab"), bo);

    int ada = IdOf("Ada Lind (ada@x.org)");
    Choose(SelectionSet_AddressBook::Contact(), ada);
    TakeLog();
    ASSERT_TRUE(source.AddRecipient(screen));
    // Updates the existing contact, which keeps its id: at the end of the test the new text is
    // found under the same number.
    source.SetContact(SessionContact("Ada", "Lind", "ada@x.org", "New Lab"));
    ASSERT_TRUE(source.AddRecipient(screen));
    // One line for each of the three calls: the recipient added, the contact changed, the
    // recipient added again. The repeated add succeeds and is announced although the recipient
    // list stays the same.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{kRecipientDatum, kContactDatum, kRecipientDatum}));
    EXPECT_EQ(Recipients(), (Items{{ada, "Ada Lind (ada@x.org)"}})) << "a recipient keeps its first text";
    EXPECT_TRUE(source.HasRecipients());
    for (const auto& [id, text] : Contacts())
        EXPECT_NE(id, ada) << "a recipient is not offered again";

    Choose(SelectionSet_UserSessionSource::Recipient(), ada);
    // Removing the recipient also clears its selection and returns the contact to the contact
    // list, now with the text it was given while it was a recipient.
    source.RemoveRecipient(screen);
    EXPECT_TRUE(Recipients().empty());
    EXPECT_EQ(Chosen(SelectionSet_UserSessionSource::Recipient()), -1);
    EXPECT_EQ(IdOf("Ada Lind, New Lab"), ada);
}

TEST_F(SessionScreen, RecipientsWithOneTextAreListedOnceUnderTheSmallerId)
{
    source.AddContact(SessionContact("Bo", "Moe", "one@x.org", "Hill Lab"));
    int first = IdOf("Bo Moe, Hill Lab");
    source.SetPendingContact(SessionContact("Bo", "Moe", "two@x.org", "Hill Lab"));
    int pending = IdOf("(Pending) Bo Moe, Hill Lab");
    // The pending contact is added first although it has the larger id, so the expected result
    // shows that the smaller id wins and not the earlier recipient. Without the prefix both read
    // "Bo Moe, Hill Lab" and fall together into one item.
    for (int id : {pending, first}) {
        Choose(SelectionSet_AddressBook::Contact(), id);
        ASSERT_TRUE(source.AddRecipient(screen));
    }
    EXPECT_EQ(Recipients(), (Items{{first, "Bo Moe, Hill Lab"}})) << "no prefix on a pending recipient";
}

TEST_F(SessionScreen, SearchIsACaseSensitiveSubstringOfTheItemText)
{
    source.SetContact(SessionContact("Ada", "Pending"));
    source.SetContact(SessionContact("Bo", "Lind", "", "Pendleton Lab"));
    source.SetPendingContact(SessionContact("Cy", "Ro"));
    source.SetPendingContact(SessionContact("Di", "Su"));
    TakeLog();

    // The search runs over the whole shown text, prefix and institution included: "Pend" finds the
    // two pending entries, the last name Pending and the Pendleton Lab, while "pending" finds none
    // of them because each has a capital P.
    struct Case {
        const char* search;
        std::vector<std::string> shown;
    } cases[] = {
        {"(Pending)", {"(Pending) Cy Ro", "(Pending) Di Su"}},
        {"Pend", {"(Pending) Cy Ro", "(Pending) Di Su", "Ada Pending", "Bo Lind, Pendleton Lab"}},
        {"pending", {}},
        {"", {"(Pending) Cy Ro", "(Pending) Di Su", "Ada Pending", "Bo Lind, Pendleton Lab"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(source.Set(screen, Datum_UserSessionSource::Search(), c.search));
        std::vector<std::string> shown;
        for (const auto& [id, text] : Contacts())
            shown.push_back(text);
        EXPECT_EQ(shown, c.shown) << c.search;
        EXPECT_EQ(TakeLog(), std::vector<std::string>{kContactDatum}) << "the list is announced, not the search";
    }

    ASSERT_TRUE(source.Set(screen, Datum_UserSessionSource::Message(), "hello"));
    EXPECT_TRUE(TakeLog().empty()) << "the message is not announced";
    EXPECT_EQ(source.GetMessage(), "hello");
    ASSERT_TRUE(source.Set(screen, Datum_UserSessionSource::BrowseFolder(), "/data/scan"));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"datum Datum_UserSessionSource::BrowseFolder"});
    EXPECT_TRUE(source.HasBrowseFolder());
    source.SetBrowseFolder("");
    EXPECT_FALSE(source.HasBrowseFolder());
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"datum Datum_UserSessionSource::BrowseFolder"});
}

TEST_F(SessionScreen, RemovingARecipientContactClearsBothSelectionsInOrder)
{
    source.SetContact(SessionContact("Ada", "Lind"));
    source.SetPendingContact(SessionContact("Pia", "Moe"));
    struct Case {
        const char* text;
        bool pending;
    } cases[] = {{"Ada Lind", false}, {"(Pending) Pia Moe", true}};
    for (const Case& c : cases) {
        int id = IdOf(c.text);
        Choose(SelectionSet_AddressBook::Contact(), id);
        ASSERT_TRUE(source.AddRecipient(screen));
        Choose(SelectionSet_UserSessionSource::Recipient(), id);
        // Both selections now hold the same id, although the contact list no longer offers the
        // contact since it became a recipient. The removal has to clear both.
        Choose(SelectionSet_AddressBook::Contact(), id);
        EXPECT_EQ(source.IsSelectedContactPending(screen), c.pending);
        TakeLog();

        // The conditional calls the removal meant for the other kind of contact, which must refuse
        // without touching the selections or the lists.
        EXPECT_FALSE(c.pending ? source.RemoveSelectedContact(screen) : source.RemoveSelectedPendingContact(screen))
            << "the other kind removes nothing";
        EXPECT_TRUE(TakeLog().empty());
        ASSERT_TRUE(c.pending ? source.RemoveSelectedPendingContact(screen) : source.RemoveSelectedContact(screen));
        // In each pair the selection is cleared before its list is announced, so a listener that
        // reads the list on the announcement no longer finds the removed item selected.
        EXPECT_EQ(TakeLog(),
                  (std::vector<std::string>{kRecipientSelection, kRecipientDatum, kContactSelection, kContactDatum}))
            << c.text;
        EXPECT_TRUE(Recipients().empty());
        EXPECT_EQ(Chosen(SelectionSet_AddressBook::Contact()), -1);
        EXPECT_EQ(Chosen(SelectionSet_UserSessionSource::Recipient()), -1);
    }
    EXPECT_TRUE(Contacts().empty());
    EXPECT_FALSE(source.HasRecipients());
}

TEST_F(SessionScreen, NothingSelectedChangesAndAnnouncesNothing)
{
    source.SetContact(SessionContact("Ada", "Lind"));
    int ada = IdOf("Ada Lind");
    Choose(SelectionSet_AddressBook::Contact(), ada);
    ASSERT_TRUE(source.AddRecipient(screen));
    // Choosing -1 clears the contact selection. No recipient has been selected in this test, so
    // RemoveRecipient below has nothing to act on either.
    Choose(SelectionSet_AddressBook::Contact(), -1);
    TakeLog();

    ContactEntry entry = SessionContact("Keep", "Me");
    EXPECT_FALSE(source.AddRecipient(screen));
    EXPECT_FALSE(source.RemoveSelectedContact(screen));
    EXPECT_FALSE(source.RemoveSelectedPendingContact(screen));
    EXPECT_FALSE(source.FindContact(screen, entry));
    EXPECT_FALSE(source.IsSelectedContactPending(screen));
    source.RemoveRecipient(screen);
    EXPECT_TRUE(TakeLog().empty());
    // A failed FindContact leaves the caller's entry untouched.
    EXPECT_EQ(entry.GetDisplayText(), "Keep Me");
    EXPECT_EQ(Recipients().size(), 1u);

    // Ada is still a recipient and so missing from the contact list, yet her id can be selected
    // and the source finds the contact behind it.
    Choose(SelectionSet_AddressBook::Contact(), ada);
    ASSERT_TRUE(source.FindContact(screen, entry));
    EXPECT_EQ(entry.GetID(), ada);
    std::string first;
    ASSERT_TRUE(source.Get(screen, Datum_AddressBook::NameFirst(), first)) << "the book answers through the source";
    EXPECT_EQ(first, "Ada");
    int number = 0;
    // The same datum asked for as a number is refused, since a first name is text.
    EXPECT_FALSE(source.Get(screen, Datum_AddressBook::NameFirst(), number));
}

TEST_F(SessionScreen, ItemListsAreNumberedAfreshAndResetEmptiesEverything)
{
    source.SetSentItems({"a", "b", "c"});
    EXPECT_EQ(List(SelectionSet_UserSessionSource::SentItems()), (Items{{1, "a"}, {2, "b"}, {3, "c"}}));
    // Numbering starts at 1 for each new list: "d" gets 1 and does not continue at 4 after "a",
    // "b" and "c". An id is thus a position in the current list and does not identify an item
    // across updates.
    source.SetSentItems({"d", "e"});
    EXPECT_EQ(List(SelectionSet_UserSessionSource::SentItems()), (Items{{1, "d"}, {2, "e"}}));
    source.SetDownloadedItems({"f"});
    source.SetStatusItems({"g", "h"});
    EXPECT_EQ(List(SelectionSet_UserSessionSource::DownloadedItems()), (Items{{1, "f"}}));
    EXPECT_EQ(List(SelectionSet_UserSessionSource::StatusItems()), (Items{{1, "g"}, {2, "h"}}));
    // One line for each Set call, in call order. The List calls in between add nothing, so reading
    // a list announces nothing.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"datum Datum_UserSessionSource::SentItems",
                                                   "datum Datum_UserSessionSource::SentItems",
                                                   "datum Datum_UserSessionSource::DownloadedItems",
                                                   "datum Datum_UserSessionSource::StatusItems"}));

    std::string text = "kept";
    EXPECT_FALSE(source.Get(screen, Datum_UserSessionSource::InboxMessage(), text)) << "an empty inbox";
    // Each entry holds the listed title, the message and the details, in that order. Item 2 is the
    // second entry, so selecting it gives "bye" as the message and "1 file" as the details.
    source.SetInboxItems({{"first", "hello", "2 files"}, {"second", "bye", "1 file"}});
    EXPECT_EQ(List(SelectionSet_UserSessionSource::InboxItems()), (Items{{1, "first"}, {2, "second"}}));
    EXPECT_FALSE(source.Get(screen, Datum_UserSessionSource::InboxMessage(), text)) << "no inbox selection";
    EXPECT_EQ(text, "kept");
    Choose(SelectionSet_UserSessionSource::InboxItems(), 2);
    ASSERT_TRUE(source.Get(screen, Datum_UserSessionSource::InboxMessage(), text));
    EXPECT_EQ(text, "bye");
    ASSERT_TRUE(source.Get(screen, Datum_UserSessionSource::InboxDetails(), text));
    EXPECT_EQ(text, "1 file");

    source.SetContact(SessionContact("Ada", "Lind"));
    Choose(SelectionSet_AddressBook::Contact(), IdOf("Ada Lind"));
    ASSERT_TRUE(source.AddRecipient(screen));
    source.Set(screen, Datum_UserSessionSource::Message(), "m");
    source.SetBrowseFolder("/data");
    TakeLog();
    // Reset is silent: a listener hears nothing of the emptied lists and has to ask for them again
    // by other means.
    source.Reset();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(source.HasRecipients());
    EXPECT_FALSE(source.HasBrowseFolder());
    EXPECT_EQ(source.GetMessage(), "");
    for (const auto& set : {SelectionSet_AddressBook::Contact(), SelectionSet_UserSessionSource::Recipient(),
                            SelectionSet_UserSessionSource::SentItems(), SelectionSet_UserSessionSource::InboxItems(),
                            SelectionSet_UserSessionSource::DownloadedItems(),
                            SelectionSet_UserSessionSource::StatusItems()})
        EXPECT_TRUE(List(set).empty()) << set.GetName();
    // The source stays usable after Reset, and the numbering begins at 1 again.
    source.SetSentItems({"x"});
    EXPECT_EQ(List(SelectionSet_UserSessionSource::SentItems()), (Items{{1, "x"}}));
}

TEST_F(SessionScreen, ListsFollowTheCollationAndTakeAnyBytes)
{
    source.SetContact(SessionContact("bob", "Ek"));
    source.SetContact(SessionContact("Carol", "Ek"));
    source.SetContact(SessionContact("Alice", "Ek"));
    // Bytes that are no UTF-8 and an embedded NUL, as a damaged record might bring them.
    source.SetContact(SessionContact(std::string("Al\xff\xfe", 4), std::string("E\0k", 3)));
    auto texts = [this] {
        std::vector<std::string> shown;
        for (const auto& [id, text] : Contacts())
            shown.push_back(text);
        return shown;
    };
    // Four bytes of first name, the joining space and three bytes of last name make 8.
    const std::string damaged = std::string("Al\xff\xfe E\0k", 8);

    source.SetCollation(std::locale::classic());
    // Plain byte order: "C" (0x43) comes before "b" (0x62), and the damaged text follows "Alice
    // Ek" because its third byte 0xff is greater than "i". The contacts were added before the
    // collation was set, so a change of collation also reorders existing ones.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Alice Ek", damaged, "Carol Ek", "bob Ek"}));
    // The locale takes over the facet and deletes it when the last locale using it is gone, so
    // there is no matching delete here.
    source.SetCollation(std::locale(std::locale::classic(), new CaselessCollate));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Alice Ek", damaged, "bob Ek", "Carol Ek"}));

    // Texts the collation finds equal are still two contacts, in byte order.
    source.SetContact(SessionContact("BOB", "Ek"));
    // Both keys are "bob ek", so the bytes decide and "B" (0x42) goes before "b" (0x62). Equal
    // keys must not count as duplicates, or one of the two contacts would vanish from the list.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Alice Ek", damaged, "BOB Ek", "bob Ek", "Carol Ek"}));
}

TEST_F(SessionScreen, ContactRefreshOnAnotherThreadMeetsTheScreensReads)
{
    constexpr int kContacts = 300;
    std::atomic<bool> done{false};
    std::thread refresh([this, &done] {
        // Each round invites a contact, accepts it and then withdraws the invitation. The accepted
        // contact is there before the invitation goes, so the person is listed at every moment in
        // between.
        for (int i = 0; i < kContacts; ++i) {
            ContactEntry entry = SessionContact("N" + std::to_string(i), "Lind");
            source.SetPendingContact(entry);
            source.SetContact(entry);
            source.RemovePendingContact(entry);
        }
        // Set as the last step, so the reading loop runs for as long as contacts are still
        // changing.
        done = true;
    });
    size_t seen = 0;
    while (!done) {
        Items items = Contacts();
        // With i rounds finished the list can grow to i + 1 by the invitation and to i + 2 by the
        // contact, then fall back to i + 1, so a read may be one shorter than the one before.
        // Adding 1 on the left avoids subtracting from the unsigned seen, which would wrap around
        // at 0.
        EXPECT_GE(items.size() + 1, seen) << "contacts come, an invitation goes only as its contact arrives";
        seen = items.size();
    }
    // Must be reached on every path, because destroying a std::thread that is still joinable ends
    // the program. The checks in the loop are therefore EXPECT, which does not return early.
    refresh.join();
    Items items = Contacts();
    EXPECT_EQ(items.size(), static_cast<size_t>(kContacts));
    for (const auto& [id, text] : items)
        EXPECT_EQ(text.find("(Pending)"), std::string::npos) << text;
}

TEST_F(SessionScreen, CopyTakesTheValuesAndKeepsItsOwnContext)
{
    source.SetContact(SessionContact("Ada", "Lind"));
    Choose(SelectionSet_AddressBook::Contact(), IdOf("Ada Lind"));
    ASSERT_TRUE(source.AddRecipient(screen));
    source.SetPendingContact(SessionContact("Pia", "Moe"));
    source.SetSentItems({"a"});
    source.Set(screen, Datum_UserSessionSource::Message(), "m");

    UserSessionSource copy(source);
    EXPECT_EQ(copy.GetContainer(), nullptr);
    EXPECT_EQ(copy.GetMessage(), "m");
    EXPECT_TRUE(copy.HasRecipients());
    Items items;
    ASSERT_TRUE(copy.GetSelectionItems(screen, SelectionSet_AddressBook::Contact(), items));
    // IdOf asks the original while the items come from the copy, so the match shows that ids are
    // carried over. Ada is absent because the copy has her as a recipient too.
    EXPECT_EQ(items, (Items{{IdOf("(Pending) Pia Moe"), "(Pending) Pia Moe"}}));
    ASSERT_TRUE(copy.GetSelectionItems(screen, SelectionSet_UserSessionSource::SentItems(), items));
    EXPECT_EQ(items, (Items{{1, "a"}}));

    // Drops the lines from the setup, so an announcement by the copy that reached the original's
    // listeners would stand out.
    TakeLog();
    copy.SetBrowseFolder("/copy");
    EXPECT_TRUE(TakeLog().empty()) << "the copy announces to no listener of the original";
    EXPECT_FALSE(source.HasBrowseFolder());
}

// The transfer screen makes its own data context the source's container: the announcements of the source reach
// the screen's listeners there.
TEST(UserSessionSourceInScreen, AnnouncementsReachTheScreensDataContext)
{
    // Listener and data context are declared before the source, so both outlive the source that
    // announces into them.
    LumivaneTest::RecordingListener listener;
    Tessarin::Workflow::DataContext screenData;
    UserSessionSource source;
    source.SetContainer(&screenData);
    source.ConnectData(&source);
    listener.SetContext(&screenData);
    ASSERT_TRUE(listener.ListenToAll(0, false, false).IsTrue());

    source.SetContact(SessionContact("Ada", "Lind"));
    source.SetBrowseFolder("/data");
    EXPECT_EQ(listener.Ids(),
              (std::vector<std::string>{"Datum_AddressBook::Contact", "Datum_UserSessionSource::BrowseFolder"}));
}
