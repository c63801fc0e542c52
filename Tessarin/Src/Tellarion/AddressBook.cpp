/*
 * Keeps a book of contacts in two lists, accepted and pending, and offers the accepted contact
 * currently selected to the workflow as first name, last name and email. Each ContactList holds
 * its contacts by id with two indexes beside them, by UID and by names, which must change together
 * with the contacts. The lists do no locking; the book's methods take m_mutex around their use of
 * them. Merging looks for the same person through the indexes and then updates that contact or
 * adds a new one.
 */
#include "Tellarion/AddressBook.h"

#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "Workflow/SelectionContext.h"


namespace Tessarin::Tellarion {

std::atomic<int32_t> AddressBook::s_lastID{0};

// The pointer leads into the map, so it may be used only while the book's lock is held and the
// contact is not erased.
const ContactEntry* AddressBook::ContactList::Find(int32_t id) const
{
    auto found = m_contacts.find(id);
    return found == m_contacts.end() ? nullptr : &found->second;
}

// Contacts without a UID are left out of the UID index, as they would otherwise all share one key.
// The names are looked up through NamesOf, and an owning key is built only when they are new.
void AddressBook::ContactList::Index(const ContactEntry& contact)
{
    if (!contact.GetUID().empty())
        m_byUID[contact.GetUID()].insert(contact.GetID());
    auto names = m_byName.find(NamesOf(contact));
    if (names == m_byName.end())
        names = m_byName.emplace(NameKey(contact.GetFirstName(), contact.GetLastName()), std::set<int32_t>()).first;
    names->second.insert(contact.GetID());
}

// The contact must carry the UID and names it was indexed under, or its id stays behind in the old
// sets. Sets that become empty are removed with their key.
void AddressBook::ContactList::Unindex(const ContactEntry& contact)
{
    auto drop = [id = contact.GetID()](auto& index, const auto& key) {
        auto found = index.find(key);
        if (found == index.end())
            return;
        found->second.erase(id);
        if (found->second.empty())
            index.erase(found);
    };
    if (!contact.GetUID().empty())
        drop(m_byUID, contact.GetUID());
    drop(m_byName, NamesOf(contact));
}

void AddressBook::ContactList::Add(ContactEntry entry)
{
    // The id must be set before Index, which stores it; whatever id the entry came with is
    // replaced.
    entry.SetID(NextID());
    Index(entry);
    int32_t id = entry.GetID();
    m_contacts.emplace(id, std::move(entry));
}

bool AddressBook::ContactList::Erase(int32_t id)
{
    auto found = m_contacts.find(id);
    if (found == m_contacts.end())
        return false;
    // Must precede the erase, since the keys are read from the stored contact.
    Unindex(found->second);
    m_contacts.erase(found);
    return true;
}

void AddressBook::ContactList::Clear()
{
    m_contacts.clear();
    m_byUID.clear();
    m_byName.clear();
}

// Applies change to a stored contact and repairs the indexes afterwards. The result tells whether
// the id exists, not whether anything changed.
bool AddressBook::ContactList::Update(int32_t id, const std::function<void(ContactEntry&)>& change)
{
    auto found = m_contacts.find(id);
    if (found == m_contacts.end())
        return false;
    ContactEntry& contact = found->second;
    // The old keys are copied before change runs, because afterwards the contact can no longer
    // tell where it is indexed.
    const std::string uid = contact.GetUID();
    const NameKey names(contact.GetFirstName(), contact.GetLastName());
    change(contact);
    // The change may assign a whole entry with another id, as ReplaceContact does; the contact
    // must keep the id it is stored under.
    contact.SetID(id);
    if (contact.GetUID() == uid && NamesOf(contact) == NameLess::View(names))
        return true;
    // A stand-alone copy with the old keys lets Unindex find the old places: if contact 7 is
    // renamed from A to B, its id leaves the set of A here and joins that of B below.
    ContactEntry before = contact;
    before.SetUID(uid);
    before.SetName(names.first, names.second);
    Unindex(before);
    Index(contact);
    return true;
}

// Equality is that of ContactEntry, which leaves out the UID, so an entry that differs only in its
// UID counts as present.
bool AddressBook::ContactList::HasEqual(const ContactEntry& entry) const
{
    // An equal contact has both names of the entry.
    auto sameNames = m_byName.find(NamesOf(entry));
    if (sameNames == m_byName.end())
        return false;
    for (int32_t id : sameNames->second) {
        if (m_contacts.at(id) == entry)
            return true;
    }
    return false;
}

// Returns the id of the stored contact that IsSamePerson accepts, or -1 if there is none.
int32_t AddressBook::ContactList::FindSamePerson(const ContactEntry& entry) const
{
    // Every match shares the UID (both carrying one) or both names: the smallest id among those that match is the
    // first a walk in id order would meet.
    int32_t first = -1;
    auto consider = [&](int32_t id) {
        if ((first == -1 || id < first) && IsSamePerson(m_contacts.at(id), entry))
            first = id;
    };
    if (!entry.GetUID().empty()) {
        auto sameUID = m_byUID.find(entry.GetUID());
        // The smallest id is enough: contacts in this set share the entry's UID, so IsSamePerson
        // accepts the first one.
        if (sameUID != m_byUID.end() && !sameUID->second.empty())
            consider(*sameUID->second.begin());
    }
    auto sameNames = m_byName.find(NamesOf(entry));
    if (sameNames != m_byName.end()) {
        // Equal names alone do not decide, as UIDs or emails may differ. The ids ascend, so the
        // walk can stop once they pass the match so far: after a UID match at 9, a name match at 4
        // still wins.
        for (int32_t id : sameNames->second) {
            if (first != -1 && id > first)
                break;
            consider(id);
        }
    }
    return first;
}

// The bases are built anew and the copy has its own mutex, so only the source needs locking.
// Contacts keep their ids, which therefore occur in both books.
AddressBook::AddressBook(const AddressBook& other)
    : DataContext(), Workflow::IDataAccess<std::string>(), Workflow::IDataAccess<int>()
{
    Tools::MutexLock lock(&other.m_mutex, "AddressBook::AddressBook");
    m_accepted = other.m_accepted;
    m_pending = other.m_pending;
}

AddressBook& AddressBook::operator=(const AddressBook& other)
{
    if (this == &other)
        return *this;
    // Copied out first so that the two books' locks are never held together.
    ContactList accepted;
    ContactList pending;
    {
        Tools::MutexLock lock(&other.m_mutex, "AddressBook::operator=");
        accepted = other.m_accepted;
        pending = other.m_pending;
    }
    Tools::MutexLock lock(&m_mutex, "AddressBook::operator=");
    // Moving the local copies in keeps the time under this book's lock short.
    m_accepted = std::move(accepted);
    m_pending = std::move(pending);
    return *this;
}

AddressBook::~AddressBook()
{
    Clear();
}

void AddressBook::Clear()
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::Clear");
    m_accepted.Clear();
    m_pending.Clear();
}

void AddressBook::CreateConnectionPoints(Workflow::DataContext* context)
{
    if (context == nullptr)
        return;
    for (const Type::BaseID& id : {Datum_AddressBook::Contact(), Datum_AddressBook::NameFirst(),
                                   Datum_AddressBook::NameLast(), Datum_AddressBook::Email()})
        context->CreateConnectionPoint(id).IsTrue();
}

// An empty dependency creates the selection set without a parent.
void AddressBook::CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& dependency)
{
    if (context == nullptr)
        return;
    std::set<Type::SelectionSet> parents;
    if (!dependency.IsEmpty())
        parents.insert(Type::SelectionSet(dependency.GetName(), dependency.GetSourceFile(), dependency.GetLine(),
                                          dependency.GetCaller()));
    context->CreateSelectionSet(SelectionSet_AddressBook::Contact(), true, parents, -1, true, true).IsTrue();
}

// Fills items with the accepted contacts and then the pending ones, which are marked by a prefix.
// For any other selection set it returns false, with items already emptied.
bool AddressBook::GetItems(const Type::SelectionSet& set, ItemList& items)
{
    items.clear();
    if (!(set == SelectionSet_AddressBook::Contact()))
        return false;
    Tools::MutexLock lock(&m_mutex, "AddressBook::GetItems");
    items.reserve(m_accepted.Contacts().size() + m_pending.Contacts().size());
    for (const auto& [id, contact] : m_accepted.Contacts())
        items.emplace_back(id, contact.GetDisplayText());
    for (const auto& [id, contact] : m_pending.Contacts())
        items.emplace_back(id, kPendingPrefix + contact.GetDisplayText());
    return true;
}

void AddressBook::GetContactItems(ItemMap& items)
{
    items.clear();
    Tools::MutexLock lock(&m_mutex, "AddressBook::GetContactItems");
    // Accepted ids arrive in ascending order, so each belongs at the end and the hint saves a
    // search; pending ids may fall between them and are inserted normally.
    for (const auto& [id, contact] : m_accepted.Contacts())
        items.emplace_hint(items.end(), id, contact.GetDisplayText());
    for (const auto& [id, contact] : m_pending.Contacts())
        items.emplace(id, kPendingPrefix + contact.GetDisplayText());
}

// Picks the getter first, so an unknown datum is turned down without touching the selection or the
// lock. If the selected contact is pending or gone, it returns false and leaves value alone.
bool AddressBook::Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value)
{
    const std::string& (ContactEntry::*field)() const = nullptr;
    if (id == Datum_AddressBook::NameFirst())
        field = &ContactEntry::GetFirstName;
    else if (id == Datum_AddressBook::NameLast())
        field = &ContactEntry::GetLastName;
    else if (id == Datum_AddressBook::Email())
        field = &ContactEntry::GetEmail;
    else
        return false;
    // The selection is read before the book's lock is taken: the selection context has a lock of its own.
    int32_t selected = state.GetSelection(SelectionSet_AddressBook::Contact());
    Tools::MutexLock lock(&m_mutex, "AddressBook::Get");
    const ContactEntry* contact = m_accepted.Find(selected);
    if (contact == nullptr)
        return false;
    value = (contact->*field)();
    return true;
}

// Shared by the setters in Set. As in Get, the selection is read before locking; change then runs
// under the book's lock and reaches accepted contacts only.
bool AddressBook::SetSelectedField(Workflow::SelectionContextState& state,
                                   const std::function<void(ContactEntry&)>& change)
{
    int32_t selected = state.GetSelection(SelectionSet_AddressBook::Contact());
    Tools::MutexLock lock(&m_mutex, "AddressBook::Set");
    return m_accepted.Update(selected, change);
}

bool AddressBook::Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value)
{
    // SetName takes both names, so the half not being set is passed back unchanged; Update then
    // moves the contact in the name index.
    if (id == Datum_AddressBook::NameFirst())
        return SetSelectedField(state, [&](ContactEntry& c) { c.SetName(value, c.GetLastName()); });
    if (id == Datum_AddressBook::NameLast())
        return SetSelectedField(state, [&](ContactEntry& c) { c.SetName(c.GetFirstName(), value); });
    if (id == Datum_AddressBook::Email())
        return SetSelectedField(state, [&](ContactEntry& c) { c.SetEmail(value); });
    return false;
}

// The book has no integer data, so both int accessors decline every request.
bool AddressBook::Get(Workflow::SelectionContextState&, const Type::BaseID&, int&)
{
    return false;
}

bool AddressBook::Set(Workflow::SelectionContextState&, const Type::BaseID&, const int&)
{
    return false;
}

// Skips an entry only if an equal one is already accepted. Unlike MergeContact, it adds a second
// contact for a person whose email or institution differs.
void AddressBook::AddContact(const ContactEntry& entry)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::AddContact");
    if (!m_accepted.HasEqual(entry))
        m_accepted.Add(entry);
}

// Two UIDs decide alone: equal ones match despite different names, and different ones never match.
// If either is missing, both names must agree exactly, and the emails must agree without regard to
// case unless one is empty.
bool AddressBook::IsSamePerson(const ContactEntry& stored, const ContactEntry& incoming)
{
    if (!stored.GetUID().empty() && !incoming.GetUID().empty())
        return stored.GetUID() == incoming.GetUID();
    if (stored.GetFirstName() != incoming.GetFirstName() || stored.GetLastName() != incoming.GetLastName())
        return false;
    return stored.GetEmail().empty() || incoming.GetEmail().empty() ||
           Tools::EqualsIgnoreCase(stored.GetEmail(), incoming.GetEmail());
}

// The email, institution and UID of a known person are replaced by the entry's, even by empty
// ones, while the stored names and id stay. Going through Update keeps the UID index right.
void AddressBook::Merge(ContactList& contacts, const ContactEntry& entry)
{
    int32_t same = contacts.FindSamePerson(entry);
    if (same == -1) {
        contacts.Add(entry);
        return;
    }
    contacts.Update(same, [&](ContactEntry& contact) {
        contact.SetEmail(entry.GetEmail());
        contact.SetInstitution(entry.GetInstitution());
        contact.SetUID(entry.GetUID());
    });
}

void AddressBook::MergeContact(const ContactEntry& entry)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::MergeContact");
    Merge(m_accepted, entry);
}

void AddressBook::MergePendingContact(const ContactEntry& entry)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::MergePendingContact");
    Merge(m_pending, entry);
}

// Matches by the rules of IsSamePerson, so a shared UID is enough even if the names differ.
void AddressBook::RemovePendingContactByName(const ContactEntry& entry)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::RemovePendingContactByName");
    int32_t same = m_pending.FindSamePerson(entry);
    if (same != -1)
        m_pending.Erase(same);
}

// Takes over every field of entry except its id; Update restores the stored one, so selections of
// this contact remain valid.
bool AddressBook::ReplaceContact(int32_t id, const ContactEntry& entry)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::ReplaceContact");
    return m_accepted.Update(id, [&](ContactEntry& contact) { contact = entry; });
}

bool AddressBook::RemoveContact(int32_t id)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::RemoveContact");
    return m_accepted.Erase(id);
}

bool AddressBook::RemovePendingContact(int32_t id)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::RemovePendingContact");
    return m_pending.Erase(id);
}

bool AddressBook::IsPending(int32_t id)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::IsPending");
    return m_pending.Find(id) != nullptr;
}

// Searches both lists and copies the contact out under the lock, so the caller holds no pointer
// into the book. On failure entry is unchanged.
bool AddressBook::FindContact(int32_t id, ContactEntry& entry)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::FindContact");
    for (const ContactList* contacts : {&m_accepted, &m_pending}) {
        if (const ContactEntry* found = contacts->Find(id)) {
            entry = *found;
            return true;
        }
    }
    return false;
}

// fetch_add returns the value before the addition, so the first id is 1 and -1 stays free to mean
// none. One counter serves all books, so an id never stands for both an accepted and a pending
// contact of one book; uniqueness needs no stronger memory order.
int32_t AddressBook::NextID()
{
    return s_lastID.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace Tessarin::Tellarion
