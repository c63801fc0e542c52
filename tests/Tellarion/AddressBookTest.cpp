/*
 * Tests the address book and its contact entries: how entries are shown and compared, how ids are
 * given out, how merging recognises a person, and how a selected contact is read and edited. The
 * helpers find a contact by its id, because the add and merge calls are used without a result: a
 * test reads the ids before and after and takes the new one. BookScreen supplies the selection
 * that the book's Get and Set work on. A RecordingListener checks that edits send no updates.
 */
#include "RecordingListener.h"
#include "Tellarion/AddressBook.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

using Tessarin::Tellarion::AddressBook;
using Tessarin::Tellarion::ContactEntry;

// A selection set that does not belong to the book, so a test can ask the book for items it must
// refuse.
TESSARIN_SELECTION_SET(BookTest, Other)

namespace {

ContactEntry MakeContact(const std::string& first, const std::string& last, const std::string& email = "",
                         const std::string& institution = "", const std::string& uid = "")
{
    ContactEntry entry;
    entry.SetName(first, last);
    entry.SetEmail(email);
    entry.SetInstitution(institution);
    entry.SetUID(uid);
    return entry;
}

// The ids of the book's contacts in ascending order.
std::vector<int> BookIds(AddressBook& book)
{
    // The items cover accepted and pending contacts together, so a count of these ids is the size
    // of the whole book.
    AddressBook::ItemMap items;
    book.GetContactItems(items);
    std::vector<int> ids;
    for (const auto& [id, text] : items)
        ids.push_back(id);
    return ids;
}

// The one contact added since the ids were last read.
int AddedId(AddressBook& book, const std::vector<int>& before)
{
    // With an empty list of earlier ids this gives the lowest id in the book. The answer -1 means
    // that nothing was added, which tests use to tell a merge from a new contact.
    for (int id : BookIds(book)) {
        if (std::find(before.begin(), before.end(), id) == before.end())
            return id;
    }
    return -1;
}

// A contact list screen: the book's selection set on a real selection context.
class BookScreen : public Tessarin::Workflow::SelectionContext {
public:
    // The set has to exist on this context before Choose can select in it.
    BookScreen() { AddressBook::CreateSelectionSets(this, Tessarin::Type::BaseID()); }
    void Choose(int id) { Select(SelectionSet_AddressBook::Contact(), id, false).IsTrue(); }
};

}  // namespace

TEST(ContactEntry, DisplayTextShowsInstitutionElseEmail)
{
    // An institution hides the email, and with neither only the names remain. The space between
    // the names stays even when the first name is empty, so the last case begins with a space.
    struct Case {
        ContactEntry entry;
        const char* shown;
    } cases[] = {
        {MakeContact("Ada", "Lind", "ada@example.org", "Hill Lab"), "Ada Lind, Hill Lab"},
        {MakeContact("Ada", "Lind", "ada@example.org"), "Ada Lind (ada@example.org)"},
        {MakeContact("Ada", "Lind"), "Ada Lind"},
        {MakeContact("", "Lind"), " Lind"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entry.GetDisplayText(), c.shown);
}

TEST(ContactEntry, EqualityIgnoresUidPcoAndId)
{
    // The copy first differs only in the fields that equality leaves out. A change of letter case
    // in the email is then enough to make the two unequal, which is stricter than IsSamePerson.
    ContactEntry a = MakeContact("Ada", "Lind", "ada@example.org", "Hill Lab", "u1");
    ContactEntry b = a;
    b.SetUID("u2");
    b.SetPCO("p");
    b.SetID(7);
    EXPECT_TRUE(a == b);
    b.SetEmail("ADA@example.org");
    EXPECT_FALSE(a == b);
    b.Clear();
    // A cleared entry has no id, and its text is just the space that stands between two empty
    // names.
    EXPECT_EQ(b.GetID(), -1);
    EXPECT_EQ(b.GetDisplayText(), " ");
}

TEST(AddressBook, ListsAcceptedThenPendingAndAnswersOnlyItsSet)
{
    AddressBook book;
    // The pending contact is added between the two accepted ones on purpose: by id it comes
    // second, but in the list it must come last. Sorting by id alone would fail here.
    book.AddContact(MakeContact("Ada", "Lind"));
    book.MergePendingContact(MakeContact("Pia", "Moe", "pia@example.org"));
    book.AddContact(MakeContact("Bo", "Ek", "", "Hill Lab"));
    std::vector<int> ids = BookIds(book);
    ASSERT_EQ(ids.size(), 3u);
    int ada = ids[0], pia = ids[1], bo = ids[2];

    AddressBook::ItemList items;
    ASSERT_TRUE(book.GetItems(SelectionSet_AddressBook::Contact(), items));
    AddressBook::ItemList expected = {
        {ada, "Ada Lind"}, {bo, "Bo Ek, Hill Lab"}, {pia, "(Pending) Pia Moe (pia@example.org)"}};
    EXPECT_EQ(items, expected);

    AddressBook::ItemMap map;
    book.GetContactItems(map);
    EXPECT_EQ(map, (AddressBook::ItemMap{{ada, "Ada Lind"}, {pia, "(Pending) Pia Moe (pia@example.org)"},
                                         {bo, "Bo Ek, Hill Lab"}}));

    // The list still holds the three items from above, so this also shows that a refused request
    // empties it.
    EXPECT_FALSE(book.GetItems(SelectionSet_BookTest::Other(), items));
    EXPECT_TRUE(items.empty());
}

TEST(AddressBook, IdsComeFromOneCounterAndAreNeverReused)
{
    AddressBook book;
    AddressBook other;
    book.AddContact(MakeContact("Ada", "Lind"));
    // Other tests in the program draw from the same counter, so ids are checked relative to this
    // first one and never as fixed numbers.
    int first = BookIds(book).at(0);
    other.AddContact(MakeContact("Ada", "Lind"));
    EXPECT_EQ(BookIds(other).at(0), first + 1) << "books share one counter";

    // Only the UID and the PCO differ, and equality ignores both, so the book must turn the twin
    // away without using up an id.
    ContactEntry twin = MakeContact("Ada", "Lind", "", "", "another uid");
    twin.SetPCO("another pco");
    book.AddContact(twin);
    EXPECT_EQ(BookIds(book).size(), 1u) << "an equal entry is not added";

    ASSERT_TRUE(book.RemoveContact(first));
    EXPECT_FALSE(book.RemoveContact(first));
    book.AddContact(MakeContact("Bo", "Ek"));
    // The other book took first + 1, so the next free id is first + 2.
    EXPECT_EQ(BookIds(book), std::vector<int>{first + 2})
        << "the equal entry used no id, the removed one is not reused";

    // Clearing drops the contacts but leaves the counter alone, so the next contact, though
    // pending, gets first + 3.
    book.Clear();
    EXPECT_TRUE(BookIds(book).empty());
    book.MergePendingContact(MakeContact("Cy", "Ro"));
    EXPECT_EQ(BookIds(book), std::vector<int>{first + 3});
}

TEST(AddressBook, IdsStayUniqueWhenBooksFillOnSeveralThreads)
{
    // Each thread fills a book of its own, so the id counter is what they share.
    AddressBook books[4];
    std::vector<std::thread> threads;
    for (AddressBook& book : books)
        threads.emplace_back([&book] {
            for (int i = 0; i < 250; ++i)
                book.MergeContact(MakeContact("N" + std::to_string(i), "L"));
        });
    // The books are read only after the threads have ended.
    for (std::thread& thread : threads)
        thread.join();
    std::set<int> all;
    for (AddressBook& book : books) {
        std::vector<int> ids = BookIds(book);
        EXPECT_EQ(ids.size(), 250u);
        all.insert(ids.begin(), ids.end());
    }
    // Four books of 250 contacts make 1000 ids; an id given out twice would fall together in the
    // set and lower the count.
    EXPECT_EQ(all.size(), 1000u);
}

TEST(AddressBook, FindReplaceAndRemoveByIdKeepToTheirMap)
{
    AddressBook book;
    std::vector<int> none;
    book.AddContact(MakeContact("Ada", "Lind"));
    int ada = AddedId(book, none);
    book.MergePendingContact(MakeContact("Pia", "Moe"));
    int pia = AddedId(book, {ada});

    // Filled beforehand to show that a failed search leaves the caller's entry as it was, both for
    // -1 and for an id that no contact has.
    ContactEntry found = MakeContact("Keep", "Me");
    EXPECT_FALSE(book.FindContact(-1, found));
    EXPECT_FALSE(book.FindContact(pia + 1000, found));
    EXPECT_EQ(found.GetDisplayText(), "Keep Me");
    ASSERT_TRUE(book.FindContact(pia, found));
    EXPECT_EQ(found.GetFirstName(), "Pia");
    EXPECT_EQ(found.GetID(), pia);
    EXPECT_TRUE(book.IsPending(pia));
    EXPECT_FALSE(book.IsPending(ada));

    EXPECT_FALSE(book.ReplaceContact(pia, MakeContact("X", "Y"))) << "pending contacts are not replaced";
    ContactEntry replacement = MakeContact("Ada", "Berg");
    // The id inside the replacement must be ignored: the contact keeps the id it is filed under,
    // otherwise later searches by that id would give an entry naming another.
    replacement.SetID(99999);
    ASSERT_TRUE(book.ReplaceContact(ada, replacement));
    ASSERT_TRUE(book.FindContact(ada, found));
    EXPECT_EQ(found.GetLastName(), "Berg");
    EXPECT_EQ(found.GetID(), ada);

    // Each removal works on its own kind only, so the right id passed to the wrong call removes
    // nothing.
    EXPECT_FALSE(book.RemoveContact(pia));
    EXPECT_FALSE(book.RemovePendingContact(ada));
    EXPECT_TRUE(book.RemovePendingContact(pia));
    EXPECT_EQ(BookIds(book), std::vector<int>{ada});
}

// A merge matches one person, not anyone who shares a first or a last name.
TEST(AddressBook, SamePersonIsTheUidElseBothNamesAndAnyEmailCase)
{
    // The cases fix the rule. Two UIDs decide alone, whatever the names say. If either side lacks
    // one, both names must match exactly, letter case included, and the emails must match without
    // regard to case unless one is missing.
    struct Case {
        const char* what;
        ContactEntry stored;
        ContactEntry incoming;
        bool same;
    } cases[] = {
        {"same uid, new names and mail", MakeContact("Ada", "Lind", "a@x.org", "", "u1"),
         MakeContact("Adah", "Berg", "b@x.org", "", "u1"), true},
        {"different uids, same names", MakeContact("Ada", "Lind", "", "", "u1"),
         MakeContact("Ada", "Lind", "", "", "u2"), false},
        {"only the first name", MakeContact("John", "Lind"), MakeContact("John", "Berg"), false},
        {"only the last name", MakeContact("John", "Lind"), MakeContact("Jane", "Lind"), false},
        {"names, mail in other case", MakeContact("Ada", "Lind", "Ada@X.org"),
         MakeContact("Ada", "Lind", "ada@x.org"), true},
        {"names, other mail", MakeContact("Ada", "Lind", "a@x.org"), MakeContact("Ada", "Lind", "b@x.org"), false},
        {"names, one without mail", MakeContact("Ada", "Lind"), MakeContact("Ada", "Lind", "a@x.org"), true},
        {"names differ in case", MakeContact("ada", "Lind"), MakeContact("Ada", "Lind"), false},
        {"one uid only, same names", MakeContact("Ada", "Lind", "", "", "u1"), MakeContact("Ada", "Lind"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressBook::IsSamePerson(c.stored, c.incoming), c.same) << c.what;
}

TEST(AddressBook, MergeUpdatesTheSamePersonAndAddsAnyoneElse)
{
    AddressBook book;
    ContactEntry stored = MakeContact("John", "Lind", "john@x.org", "Old Lab", "u1");
    stored.SetPCO("kept");
    book.MergeContact(stored);
    int john = AddedId(book, {});

    // Shares only the first name with the stored contact and has no UID, so it must become a
    // contact of its own.
    book.MergeContact(MakeContact("John", "Berg", "other@x.org"));
    int otherJohn = AddedId(book, {john});
    ASSERT_NE(otherJohn, -1) << "a second John is a second contact";

    // The UID matches, so this updates the first contact although both names differ. Institution
    // and email take the new values, while the names and the PCO stay as stored.
    ContactEntry update = MakeContact("Johnny", "L.", "new@x.org", "New Lab", "u1");
    update.SetPCO("new");
    book.MergeContact(update);
    EXPECT_EQ(BookIds(book), (std::vector<int>{john, otherJohn}));
    ContactEntry found;
    ASSERT_TRUE(book.FindContact(john, found));
    EXPECT_EQ(found.GetDisplayText(), "John Lind, New Lab");
    EXPECT_EQ(found.GetEmail(), "new@x.org");
    EXPECT_EQ(found.GetPCO(), "kept");
    // Guards against an update that reaches everyone with the same first name.
    ASSERT_TRUE(book.FindContact(otherJohn, found));
    EXPECT_EQ(found.GetEmail(), "other@x.org") << "the other John's mail is not overwritten";
}

TEST(AddressBook, AcceptedInvitationDropsOnlyThatInvitation)
{
    AddressBook book;
    book.MergePendingContact(MakeContact("John", "Lind", "lind@x.org"));
    int lind = AddedId(book, {});
    book.MergePendingContact(MakeContact("John", "Berg", "berg@x.org"));
    int berg = AddedId(book, {lind});
    // Same names and an email that differs only in case, so this joins the second invitation and
    // no third id appears.
    book.MergePendingContact(MakeContact("John", "Berg", "BERG@x.org", "Hill Lab"));
    EXPECT_EQ(BookIds(book), (std::vector<int>{lind, berg})) << "an invitation merges into itself";

    // Each of these shares just one name with a stored invitation, so neither may remove anything.
    book.RemovePendingContactByName(MakeContact("John", "Moe"));
    book.RemovePendingContactByName(MakeContact("Jane", "Berg"));
    EXPECT_EQ(BookIds(book), (std::vector<int>{lind, berg}));
    book.RemovePendingContactByName(MakeContact("John", "Berg", "berg@x.org"));
    EXPECT_EQ(BookIds(book), std::vector<int>{lind});
}

TEST(AddressBook, SelectedAcceptedContactGivesItsNamesAndEmail)
{
    AddressBook book;
    LumivaneTest::RecordingListener listener;
    // The listener attaches before the first contact is added, so the zero count at the end covers
    // the additions, the merge and the edits.
    AddressBook::CreateConnectionPoints(&book);
    listener.SetContext(&book);
    ASSERT_TRUE(listener.ListenToAll(0, false, false).IsTrue());
    book.AddContact(MakeContact("Ada", "Lind", "ada@x.org"));
    int ada = AddedId(book, {});
    book.MergePendingContact(MakeContact("Pia", "Moe", "pia@x.org"));
    int pia = AddedId(book, {ada});
    BookScreen screen;

    // Keeps its value through the refused calls, which shows that a failed Get does not write to
    // its output.
    std::string text = "untouched";
    EXPECT_FALSE(book.Get(screen, Datum_AddressBook::NameFirst(), text)) << "nothing selected";
    screen.Choose(pia);
    // Names and email of a pending contact can be neither read nor changed through the selection.
    EXPECT_FALSE(book.Get(screen, Datum_AddressBook::NameFirst(), text)) << "a pending contact";
    EXPECT_FALSE(book.Set(screen, Datum_AddressBook::Email(), "x@x.org"));
    EXPECT_EQ(text, "untouched");

    screen.Choose(ada);
    // Set changes the contact stored in the book, not a copy: a search by id sees the new last
    // name at once, in the display text too.
    ASSERT_TRUE(book.Set(screen, Datum_AddressBook::NameLast(), "Berg"));
    ContactEntry found;
    ASSERT_TRUE(book.FindContact(ada, found));
    EXPECT_EQ(found.GetDisplayText(), "Ada Berg (ada@x.org)");
    ASSERT_TRUE(book.Set(screen, Datum_AddressBook::NameFirst(), "Adah"));
    ASSERT_TRUE(book.Set(screen, Datum_AddressBook::Email(), "adah@x.org"));
    // Each pair holds its text as a plain pointer, so all three have one type and can stand in the
    // same list.
    for (const auto& [id, expected] : {std::pair{Datum_AddressBook::NameFirst(), "Adah"},
                                       std::pair{Datum_AddressBook::NameLast(), "Berg"},
                                       std::pair{Datum_AddressBook::Email(), "adah@x.org"}}) {
        ASSERT_TRUE(book.Get(screen, id, text));
        EXPECT_EQ(text, expected);
    }
    // Contact names the selected item itself, not one of its text fields, so it is refused even
    // with an accepted contact selected.
    EXPECT_FALSE(book.Get(screen, Datum_AddressBook::Contact(), text));
    EXPECT_FALSE(book.Set(screen, Datum_AddressBook::Contact(), "x"));
    EXPECT_EQ(listener.Count(), 0u) << "the book announces nothing";

    // The number forms of Get and Set are refused for a text field, and the caller's number stays
    // at 5.
    int number = 5;
    EXPECT_FALSE(book.Get(screen, Datum_AddressBook::NameFirst(), number));
    EXPECT_FALSE(book.Set(screen, Datum_AddressBook::NameFirst(), 1));
    EXPECT_EQ(number, 5);
}

TEST(AddressBook, CopyTakesTheContactsButNotTheContext)
{
    Tessarin::Workflow::DataContext owner;
    AddressBook book;
    book.SetContainer(&owner);
    book.AddContact(MakeContact("Ada", "Lind"));
    book.MergePendingContact(MakeContact("Pia", "Moe"));

    AddressBook copy(book);
    // The copy belongs to no container, even though the book it was made from has one.
    EXPECT_EQ(copy.GetContainer(), nullptr);
    EXPECT_EQ(BookIds(copy), BookIds(book));
    AddressBook assigned;
    // Gives the target a contact of its own first, to show that assignment replaces the contents
    // instead of adding to them.
    assigned.AddContact(MakeContact("Gone", "Soon"));
    assigned = book;
    EXPECT_EQ(BookIds(assigned), BookIds(book));
    // Pia was added second and so has the higher id; her pending state must travel with the
    // assignment.
    EXPECT_TRUE(assigned.IsPending(BookIds(book).at(1)));
}

// A refresh finds a contact under what it is now called, after edits, replacements and removals.
TEST(AddressBook, MergeFollowsRenamedReplacedAndRemovedContacts)
{
    AddressBook book;
    BookScreen screen;
    book.MergeContact(MakeContact("John", "Lind", "john@x.org"));
    int john = AddedId(book, {});
    screen.Choose(john);
    // The rename must also change how merging finds the contact. The next merge uses the new last
    // name and no email, which still counts as the same person, so no id is added.
    ASSERT_TRUE(book.Set(screen, Datum_AddressBook::NameLast(), "Berg"));
    book.MergeContact(MakeContact("John", "Berg", "", "Hill Lab"));
    EXPECT_EQ(BookIds(book), std::vector<int>{john});
    // Nobody is called John Lind any more, so the old name must give a new contact and not reach
    // the renamed one.
    book.MergeContact(MakeContact("John", "Lind"));
    int lind = AddedId(book, {john});
    ASSERT_NE(lind, -1) << "the old name is no longer filed";

    ASSERT_TRUE(book.ReplaceContact(lind, MakeContact("Jo", "Moe", "", "", "u9")));
    // The first name differs from the stored one, so only the UID given by the replacement can
    // lead here.
    book.MergeContact(MakeContact("Joseph", "Moe", "joseph@x.org", "", "u9"));
    ContactEntry found;
    ASSERT_TRUE(book.FindContact(lind, found));
    EXPECT_EQ(found.GetEmail(), "joseph@x.org") << "found by the UID it was given";
    // The merge kept the first name Jo and filled in the email, so this entry equals the stored
    // one in all that equality looks at, the UID being left out, and must not be added.
    book.AddContact(MakeContact("Jo", "Moe", "joseph@x.org"));
    EXPECT_EQ(BookIds(book).size(), 2u) << "an equal contact is found under the new names";

    ASSERT_TRUE(book.RemoveContact(john));
    // Matches the removed contact's last name and first name. The count returns to two because a
    // new contact is made, and as ids only rise, the new one is the last.
    book.MergeContact(MakeContact("John", "Berg"));
    EXPECT_EQ(BookIds(book).size(), 2u);
    EXPECT_EQ(AddedId(book, {lind}), BookIds(book).back()) << "a removed contact is not merged into";
}
