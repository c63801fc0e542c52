#include "Tellarion/AddressBook.h"

#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "Workflow/SelectionContext.h"

#include <set>

namespace Tessarin::Tellarion {

std::atomic<int32_t> AddressBook::s_lastID{0};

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
    ContactMap accepted;
    ContactMap pending;
    {
        Tools::MutexLock lock(&other.m_mutex, "AddressBook::operator=");
        accepted = other.m_accepted;
        pending = other.m_pending;
    }
    Tools::MutexLock lock(&m_mutex, "AddressBook::operator=");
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
    m_accepted.clear();
    m_pending.clear();
}

void AddressBook::CreateConnectionPoints(Workflow::DataContext* context)
{
    if (context == nullptr)
        return;
    for (const Type::BaseID& id : {Datum_AddressBook::Contact(), Datum_AddressBook::NameFirst(),
                                   Datum_AddressBook::NameLast(), Datum_AddressBook::Email()})
        context->CreateConnectionPoint(id).IsTrue();
}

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

bool AddressBook::GetItems(const Type::SelectionSet& set, ItemList& items)
{
    items.clear();
    if (!(set == SelectionSet_AddressBook::Contact()))
        return false;
    Tools::MutexLock lock(&m_mutex, "AddressBook::GetItems");
    items.reserve(m_accepted.size() + m_pending.size());
    for (const auto& [id, contact] : m_accepted)
        items.emplace_back(id, contact.GetDisplayText());
    for (const auto& [id, contact] : m_pending)
        items.emplace_back(id, kPendingPrefix + contact.GetDisplayText());
    return true;
}

void AddressBook::GetContactItems(ItemMap& items)
{
    items.clear();
    Tools::MutexLock lock(&m_mutex, "AddressBook::GetContactItems");
    for (const auto& [id, contact] : m_accepted)
        items.emplace_hint(items.end(), id, contact.GetDisplayText());
    for (const auto& [id, contact] : m_pending)
        items.emplace(id, kPendingPrefix + contact.GetDisplayText());
}

ContactEntry* AddressBook::FindSelectedAccepted(int32_t id)
{
    auto found = m_accepted.find(id);
    return found == m_accepted.end() ? nullptr : &found->second;
}

bool AddressBook::Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value)
{
    enum class Field { First, Last, Email };
    Field field;
    if (id == Datum_AddressBook::NameFirst())
        field = Field::First;
    else if (id == Datum_AddressBook::NameLast())
        field = Field::Last;
    else if (id == Datum_AddressBook::Email())
        field = Field::Email;
    else
        return false;
    // The selection is read before the book's lock is taken: the selection context has a lock of its own.
    int32_t selected = state.GetSelection(SelectionSet_AddressBook::Contact());
    Tools::MutexLock lock(&m_mutex, "AddressBook::Get");
    const ContactEntry* contact = FindSelectedAccepted(selected);
    if (contact == nullptr)
        return false;
    value = field == Field::First ? contact->GetFirstName()
            : field == Field::Last ? contact->GetLastName()
                                   : contact->GetEmail();
    return true;
}

bool AddressBook::Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value)
{
    bool first = id == Datum_AddressBook::NameFirst();
    bool last = id == Datum_AddressBook::NameLast();
    if (!first && !last && !(id == Datum_AddressBook::Email()))
        return false;
    int32_t selected = state.GetSelection(SelectionSet_AddressBook::Contact());
    Tools::MutexLock lock(&m_mutex, "AddressBook::Set");
    ContactEntry* contact = FindSelectedAccepted(selected);
    if (contact == nullptr)
        return false;
    if (first)
        contact->SetName(value, contact->GetLastName());
    else if (last)
        contact->SetName(contact->GetFirstName(), value);
    else
        contact->SetEmail(value);
    return true;
}

bool AddressBook::Get(Workflow::SelectionContextState&, const Type::BaseID&, int&)
{
    return false;
}

bool AddressBook::Set(Workflow::SelectionContextState&, const Type::BaseID&, const int&)
{
    return false;
}

void AddressBook::Insert(ContactMap& contacts, ContactEntry entry)
{
    int32_t id = NextID();
    entry.SetID(id);
    contacts.emplace(id, std::move(entry));
}

void AddressBook::AddContact(const ContactEntry& entry)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::AddContact");
    for (const auto& [id, contact] : m_accepted) {
        if (contact == entry)
            return;
    }
    Insert(m_accepted, entry);
}

bool AddressBook::IsSamePerson(const ContactEntry& stored, const ContactEntry& incoming)
{
    std::string storedUID = stored.GetUID();
    std::string incomingUID = incoming.GetUID();
    if (!storedUID.empty() && !incomingUID.empty())
        return storedUID == incomingUID;
    if (stored.GetFirstName() != incoming.GetFirstName() || stored.GetLastName() != incoming.GetLastName())
        return false;
    std::string storedEmail = stored.GetEmail();
    std::string incomingEmail = incoming.GetEmail();
    return storedEmail.empty() || incomingEmail.empty() || Tools::EqualsIgnoreCase(storedEmail, incomingEmail);
}

void AddressBook::Merge(ContactMap& contacts, const ContactEntry& entry)
{
    for (auto& [id, contact] : contacts) {
        if (!IsSamePerson(contact, entry))
            continue;
        contact.SetEmail(entry.GetEmail());
        contact.SetInstitution(entry.GetInstitution());
        contact.SetUID(entry.GetUID());
        return;
    }
    Insert(contacts, entry);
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

void AddressBook::RemovePendingContactByName(const ContactEntry& entry)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::RemovePendingContactByName");
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (IsSamePerson(it->second, entry)) {
            m_pending.erase(it);
            return;
        }
    }
}

bool AddressBook::ReplaceContact(int32_t id, const ContactEntry& entry)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::ReplaceContact");
    auto found = m_accepted.find(id);
    if (found == m_accepted.end())
        return false;
    found->second = entry;
    found->second.SetID(id);
    return true;
}

bool AddressBook::RemoveContact(int32_t id)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::RemoveContact");
    return m_accepted.erase(id) > 0;
}

bool AddressBook::RemovePendingContact(int32_t id)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::RemovePendingContact");
    return m_pending.erase(id) > 0;
}

bool AddressBook::IsPending(int32_t id)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::IsPending");
    return m_pending.count(id) > 0;
}

bool AddressBook::FindContact(int32_t id, ContactEntry& entry)
{
    Tools::MutexLock lock(&m_mutex, "AddressBook::FindContact");
    for (const ContactMap* contacts : {&m_accepted, &m_pending}) {
        auto found = contacts->find(id);
        if (found != contacts->end()) {
            entry = found->second;
            return true;
        }
    }
    return false;
}

int32_t AddressBook::NextID()
{
    return s_lastID.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace Tessarin::Tellarion
