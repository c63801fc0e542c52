/*
 * Holds what the transfer screen shows and edits: the address book, the chosen recipients, the
 * typed texts and the sent, inbox, downloaded and status lists. The address book's mutex guards
 * m_values and m_collation as well as the book. Controls read through GetSelectionItems and Get
 * and write through Set. A change is stored under the lock and announced after its release,
 * because a listener may read straight back. Which item is chosen is not kept here but asked of
 * the selection context passed in.
 */
#include "Tellarion/UserSessionSource.h"

#include "Tools/MutexLock.h"
#include "Workflow/SelectionContext.h"

#include <algorithm>
#include <stdexcept>

namespace Tessarin::Tellarion {

namespace {

// The user's collation as the environment names it; a locale the system does not have falls back to byte order.
const std::locale& UserSessionCollation()
{
    // A function's static is set up once, even when several threads arrive together, so the
    // environment is read a single time and later changes to it have no effect.
    static const std::locale collation = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return collation;
}

// The C locales compare bytes; so does C.UTF-8 here, which collates by code point (the C library's strict code
// point collation), the byte order of UTF-8.
bool IsByteOrderCollation(const std::locale& collation)
{
    // Compared by name, since a locale object does not say how it sorts. A match lets
    // EmitInTextOrder skip the keys, because its first sort is already in byte order.
    const std::string name = collation.name();
    return name == "C" || name == "POSIX" || name == "C.UTF-8" || name == "C.utf8";
}

}  // namespace

UserSessionSource::UserSessionSource() : m_collation(UserSessionCollation())
{
    // Makes this object the container of the book, as TransferWorkflow does for this object one
    // level up.
    m_book.SetContainer(this);
}

UserSessionSource::UserSessionSource(const UserSessionSource& other) : UserSessionSource()
{
    *this = other;
}

UserSessionSource& UserSessionSource::operator=(const UserSessionSource& other)
{
    // Needed because Reset would otherwise wipe the very values that are about to be copied.
    if (this == &other)
        return *this;
    Reset();
    // Taken under the other source's lock alone, then filed under this one's: the two are never held together.
    AddressBook book;
    // The copies pass through locals so that two objects assigned to each other from two threads
    // cannot each hold one lock and wait for the other.
    SessionValues values;
    std::locale collation;
    {
        Tools::MutexLock lock(other.m_book.GetMutex(), "UserSessionSource::operator=");
        book = other.m_book;
        values = other.m_values;
        collation = other.m_collation;
    }
    // Nothing is announced after the change: whoever assigns to a connected source has to tell the
    // listeners.
    Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::operator=");
    m_book = book;
    m_values = std::move(values);
    m_collation = collation;
    return *this;
}

UserSessionSource::~UserSessionSource()
{
    Reset();
}

void UserSessionSource::ConnectData(Workflow::DataContext* context)
{
    if (context == nullptr)
        return;
    // One connection point for each datum this class keeps; the address book adds its own below.
    // They have to exist before controls listen, so this runs ahead of the binding.
    for (const Type::BaseID& id :
         {Datum_UserSessionSource::Recipient(), Datum_UserSessionSource::Message(),
          Datum_UserSessionSource::BrowseFolder(), Datum_UserSessionSource::Search(),
          Datum_UserSessionSource::SentItems(), Datum_UserSessionSource::InboxItems(),
          Datum_UserSessionSource::InboxMessage(), Datum_UserSessionSource::InboxDetails(),
          Datum_UserSessionSource::DownloadedItems(), Datum_UserSessionSource::StatusItems()})
        context->CreateConnectionPoint(id).IsTrue();
    AddressBook::CreateConnectionPoints(context);
}

void UserSessionSource::ConnectSelections(Workflow::SelectionContext* context, const Type::BaseID& dependency)
{
    if (context == nullptr)
        return;
    // 3 is the id of "Series" in GetSelectionItems, whereas the sets below get -1, which the
    // screen reads as nothing chosen.
    context->CreateSelectionSet(SelectionSet_UserSessionSource::DataToSend(), true, 3, true, true).IsTrue();
    for (const Type::SelectionSet& set :
         {SelectionSet_UserSessionSource::DeIdentify(), SelectionSet_UserSessionSource::Recipient(),
          SelectionSet_UserSessionSource::SentItems(), SelectionSet_UserSessionSource::InboxItems(),
          SelectionSet_UserSessionSource::DownloadedItems(), SelectionSet_UserSessionSource::StatusItems()})
        context->CreateSelectionSet(set, true, -1, true, true).IsTrue();
    AddressBook::CreateSelectionSets(context, dependency);
}

void UserSessionSource::Reset()
{
    Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::Reset");
    m_book.Clear();
    // Replaces recipients, texts and lists in one go, under the same lock as the book, so no
    // reader sees one emptied without the other. No listener is told, which suits the destructors
    // that call this.
    m_values = SessionValues();
}

void UserSessionSource::SetCollation(const std::locale& collation)
{
    Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::SetCollation");
    // Takes effect the next time a list is read; nothing is announced here.
    m_collation = collation;
}

void UserSessionSource::Announce(const Type::BaseID& id)
{
    // Call it without holding the lock. Listeners may come back through Get or GetSelectionItems,
    // which take it themselves.
    UpdateListeners(id).IsTrue();
}

void UserSessionSource::EmitInTextOrder(TextRows& rows, Items& items) const
{
    // By text, then id: of equal texts the smaller id comes first and stays.
    std::sort(rows.begin(), rows.end());
    // Removes equal neighbours, so it relies on the sort above. From (Ann, 7), (Bob, 5), (Ann, 3)
    // the sort makes (Ann, 3), (Ann, 7), (Bob, 5), and Ann with id 3 and Bob with id 5 remain.
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const TextRow& a, const TextRow& b) { return a.first == b.first; }),
               rows.end());
    if (!IsByteOrderCollation(m_collation)) {
        // Sorting on the collation's keys keeps the order strict whatever bytes the service sent; texts the
        // collation finds equal stay in byte order.
        const auto& collate = std::use_facet<std::collate<char>>(m_collation);
        // The transformed key compares byte by byte as the collation would compare the texts. It
        // is worked out once per row and paired with the row's index, which settles equal keys by
        // the byte order already reached.
        std::vector<std::pair<std::string, size_t>> keys;
        keys.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            keys.emplace_back(collate.transform(rows[i].first.data(), rows[i].first.data() + rows[i].first.size()), i);
        std::sort(keys.begin(), keys.end());
        items.reserve(rows.size());
        // The texts are moved out, so rows must not be read after this loop.
        for (const auto& [key, index] : keys)
            items.emplace_back(rows[index].second, std::move(rows[index].first));
        return;
    }
    items.reserve(rows.size());
    for (auto& [text, id] : rows)
        items.emplace_back(id, std::move(text));
}

void UserSessionSource::ListContacts(Items& items)
{
    // Runs with the lock held by GetSelectionItems, since it reads the recipients and the search
    // text next to the book.
    AddressBook::ItemMap contacts;
    m_book.GetContactItems(contacts);
    TextRows rows;
    rows.reserve(contacts.size());
    for (auto& [id, text] : contacts) {
        // A contact already among the recipients is left out here, so it appears in one list at a
        // time and returns when it is removed from the recipients.
        if (m_values.recipients.count(id) > 0)
            continue;
        // A plain search for the bytes as typed, with upper and lower case kept apart: "ann" finds
        // "Joanna" but not "Ann". An empty search lets everything through.
        if (!m_values.search.empty() && text.find(m_values.search) == std::string::npos)
            continue;
        rows.emplace_back(std::move(text), id);
    }
    EmitInTextOrder(rows, items);
}

void UserSessionSource::ListRecipients(Items& items)
{
    TextRows rows(m_values.recipients.size());
    // The recipients are stored as id to text; the pairs are turned round because the sort goes by
    // text first.
    std::transform(m_values.recipients.begin(), m_values.recipients.end(), rows.begin(),
                   [](const auto& recipient) { return TextRow(recipient.second, recipient.first); });
    EmitInTextOrder(rows, items);
}

namespace {

template <typename T, typename Text>
void ListNumberedItems(const UserSessionSource::ItemList<T>& list, UserSessionSource::Items& items, Text text)
{
    items.reserve(list.items.size());
    // The item's number becomes its id in the list, so the id that comes back as a selection finds
    // the same item again, as Get does for the inbox.
    for (const auto& [number, value] : list.items)
        items.emplace_back(number, text(value));
}

const std::string& PlainSessionItemText(const std::string& text)
{
    return text;
}

}  // namespace

bool UserSessionSource::GetSelectionItems(Workflow::SelectionContextState&, const Type::SelectionSet& set,
                                          Items& items)
{
    // Cleared at the start, so the caller's old items are gone even when the set turns out to be
    // unknown and false is returned.
    items.clear();
    Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::GetSelectionItems");
    if (set == SelectionSet_AddressBook::Contact()) {
        ListContacts(items);
        return true;
    }
    if (set == SelectionSet_UserSessionSource::DataToSend()) {
        items = {{3, "Series"}, {2, "Study"}, {1, "Patient"}};
        return true;
    }
    if (set == SelectionSet_UserSessionSource::Recipient()) {
        ListRecipients(items);
        return true;
    }
    // The pairs hold pointers to the lists, so looking for the right one copies no items.
    for (const auto& [listSet, list] :
         {std::pair{SelectionSet_UserSessionSource::SentItems(), &m_values.sentItems},
          std::pair{SelectionSet_UserSessionSource::DownloadedItems(), &m_values.downloadedItems},
          std::pair{SelectionSet_UserSessionSource::StatusItems(), &m_values.statusItems}}) {
        if (set == listSet) {
            ListNumberedItems(*list, items, PlainSessionItemText);
            return true;
        }
    }
    if (set == SelectionSet_UserSessionSource::InboxItems()) {
        ListNumberedItems(m_values.inboxItems, items,
                          [](const InboxItem& item) -> const std::string& { return item.listText; });
        return true;
    }
    // What is not a session set is left to the address book, whose answer decides whether the
    // screen asks further.
    return m_book.GetItems(set, items);
}

bool UserSessionSource::Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value)
{
    // The book tries first, before this method takes the lock; ids it does not know go on to the
    // session's own texts.
    if (m_book.Get(state, id, value))
        return true;
    bool inboxMessage = id == Datum_UserSessionSource::InboxMessage();
    if (inboxMessage || id == Datum_UserSessionSource::InboxDetails()) {
        // Read before the lock: the selection context has a lock of its own.
        int number = state.GetSelection(SelectionSet_UserSessionSource::InboxItems());
        Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::Get");
        auto found = m_values.inboxItems.items.find(number);
        // With nothing chosen, or a number that is no longer in the inbox, the answer is false and
        // value stays as it was.
        if (found == m_values.inboxItems.items.end())
            return false;
        value = inboxMessage ? found->second.message : found->second.details;
        return true;
    }
    Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::Get");
    for (const auto& [textID, text] : {std::pair{Datum_UserSessionSource::Message(), &m_values.message},
                                       std::pair{Datum_UserSessionSource::Search(), &m_values.search},
                                       std::pair{Datum_UserSessionSource::BrowseFolder(), &m_values.browseFolder}}) {
        if (id == textID) {
            value = *text;
            return true;
        }
    }
    return false;
}

bool UserSessionSource::Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value)
{
    if (m_book.Set(state, id, value))
        return true;
    // Filled in under the lock and used after it, so that the announcement runs with the mutex
    // free.
    Type::BaseID announce;
    {
        Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::Set");
        if (id == Datum_UserSessionSource::Message()) {
            // The message is stored without an announcement; no other value here is worked out
            // from it.
            m_values.message = value;
            return true;
        }
        if (id == Datum_UserSessionSource::Search()) {
            m_values.search = value;
            // It is the contacts that are announced and not the search text, because the filtered
            // list is what changes.
            announce = Datum_AddressBook::Contact();
        } else if (id == Datum_UserSessionSource::BrowseFolder()) {
            m_values.browseFolder = value;
            announce = Datum_UserSessionSource::BrowseFolder();
        } else {
            return false;
        }
    }
    Announce(announce);
    return true;
}

bool UserSessionSource::Get(Workflow::SelectionContextState& state, const Type::BaseID& id, int& value)
{
    // The session has no whole numbers of its own, so these go to the book alone.
    return m_book.Get(state, id, value);
}

bool UserSessionSource::Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const int& value)
{
    return m_book.Set(state, id, value);
}

void UserSessionSource::SetContact(const ContactEntry& entry)
{
    m_book.MergeContact(entry);
    // Announced for each contact, unlike the two methods below, which leave that to the caller;
    // ReadContacts does it once at its end.
    Announce(Datum_AddressBook::Contact());
}

void UserSessionSource::SetPendingContact(const ContactEntry& entry)
{
    m_book.MergePendingContact(entry);
}

void UserSessionSource::RemovePendingContact(const ContactEntry& entry)
{
    // Goes by name because the service's record carries no list id.
    m_book.RemovePendingContactByName(entry);
}

void UserSessionSource::AddContact(const ContactEntry& entry)
{
    m_book.AddContact(entry);
    Announce(Datum_AddressBook::Contact());
}

bool UserSessionSource::RemoveSelected(Workflow::SelectionContext& screen, bool pending)
{
    // The choice is read before the lock is taken, as in Get, since the selection context has a
    // lock of its own.
    int id = screen.GetSelection(SelectionSet_AddressBook::Contact());
    bool wasRecipient = false;
    {
        Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::RemoveSelected");
        // When the id is not of the kind asked for, nothing has changed and the selection stays,
        // so the caller can try the other kind.
        if (!(pending ? m_book.RemovePendingContact(id) : m_book.RemoveContact(id)))
            return false;
        // The recipient goes in the same locked step, so nobody sees a recipient whose contact has
        // already left the book.
        wasRecipient = m_values.recipients.erase(id) > 0;
    }
    if (wasRecipient) {
        // The selection is dropped before the announcement, so a list that reads again does not
        // look for an item that is gone. The contacts below follow the same order.
        screen.Select(SelectionSet_UserSessionSource::Recipient(), -1, false).IsTrue();
        Announce(Datum_UserSessionSource::Recipient());
    }
    screen.Select(SelectionSet_AddressBook::Contact(), -1, false).IsTrue();
    Announce(Datum_AddressBook::Contact());
    return true;
}

bool UserSessionSource::RemoveSelectedContact(Workflow::SelectionContext& screen)
{
    return RemoveSelected(screen, false);
}

bool UserSessionSource::RemoveSelectedPendingContact(Workflow::SelectionContext& screen)
{
    return RemoveSelected(screen, true);
}

bool UserSessionSource::FindContact(Workflow::SelectionContextState& state, ContactEntry& entry)
{
    return m_book.FindContact(state.GetSelection(SelectionSet_AddressBook::Contact()), entry);
}

bool UserSessionSource::IsSelectedContactPending(Workflow::SelectionContextState& state)
{
    return m_book.IsPending(state.GetSelection(SelectionSet_AddressBook::Contact()));
}

bool UserSessionSource::AddRecipient(Workflow::SelectionContext& screen)
{
    int id = screen.GetSelection(SelectionSet_AddressBook::Contact());
    {
        Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::AddRecipient");
        ContactEntry contact;
        if (!m_book.FindContact(id, contact))
            return false;
        // The display text is copied at this moment and does not follow later changes to the
        // contact. Adding the same contact again keeps the first text.
        m_values.recipients.try_emplace(id, contact.GetDisplayText());
    }
    Announce(Datum_UserSessionSource::Recipient());
    return true;
}

void UserSessionSource::RemoveRecipient(Workflow::SelectionContext& screen)
{
    int id = screen.GetSelection(SelectionSet_UserSessionSource::Recipient());
    {
        Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::RemoveRecipient");
        // Nothing chosen or an unknown id ends here, with no selection changed and no listener
        // called.
        if (m_values.recipients.erase(id) == 0)
            return;
    }
    screen.Select(SelectionSet_UserSessionSource::Recipient(), -1, false).IsTrue();
    Announce(Datum_UserSessionSource::Recipient());
}

bool UserSessionSource::HasRecipients() const
{
    Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::HasRecipients");
    return !m_values.recipients.empty();
}

void UserSessionSource::SetBrowseFolder(const std::string& folder)
{
    {
        Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::SetBrowseFolder");
        // Stores and announces just as Set does for the folder's datum, without needing a
        // selection context.
        m_values.browseFolder = folder;
    }
    Announce(Datum_UserSessionSource::BrowseFolder());
}

std::string UserSessionSource::GetBrowseFolder() const
{
    Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::GetBrowseFolder");
    // Returns a copy made under the lock; a reference could change while the caller reads it.
    return m_values.browseFolder;
}

bool UserSessionSource::HasBrowseFolder() const
{
    Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::HasBrowseFolder");
    return !m_values.browseFolder.empty();
}

std::string UserSessionSource::GetMessage() const
{
    Tools::MutexLock lock(m_book.GetMutex(), "UserSessionSource::GetMessage");
    return m_values.message;
}

namespace {

template <typename T>
void FillSessionItemList(Tools::IMutex* mutex, UserSessionSource::ItemList<T>& list, const std::vector<T>& values)
{
    // The list must belong to the values this mutex guards. The lock ends with the function, so
    // the setters below announce after it is free.
    Tools::MutexLock lock(mutex, "UserSessionSource::FillItemList");
    list.Fill(values);
}

}  // namespace

void UserSessionSource::SetSentItems(const std::vector<std::string>& texts)
{
    // The list is passed by reference and not read until the helper holds the lock.
    FillSessionItemList(m_book.GetMutex(), m_values.sentItems, texts);
    Announce(Datum_UserSessionSource::SentItems());
}

void UserSessionSource::SetInboxItems(const std::vector<InboxItem>& records)
{
    // The records bring the message and details along with the list text, so showing another item
    // needs no further request.
    FillSessionItemList(m_book.GetMutex(), m_values.inboxItems, records);
    Announce(Datum_UserSessionSource::InboxItems());
}

void UserSessionSource::SetDownloadedItems(const std::vector<std::string>& texts)
{
    FillSessionItemList(m_book.GetMutex(), m_values.downloadedItems, texts);
    Announce(Datum_UserSessionSource::DownloadedItems());
}

void UserSessionSource::SetStatusItems(const std::vector<std::string>& texts)
{
    FillSessionItemList(m_book.GetMutex(), m_values.statusItems, texts);
    Announce(Datum_UserSessionSource::StatusItems());
}

}  // namespace Tessarin::Tellarion
