#pragma once

#include "Tellarion/ContactEntry.h"
#include "Tools/Mutex.h"
#include "Type/BaseID.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tessarin::Workflow {
class SelectionContext;
}

// The contact list as a whole: announced by whoever fills or filters it.
TESSARIN_DATUM(AddressBook, Contact)
// The names and e-mail of the accepted contact selected in the contact list.
TESSARIN_DATUM(AddressBook, NameFirst)
TESSARIN_DATUM(AddressBook, NameLast)
TESSARIN_DATUM(AddressBook, Email)
// The selected item of the contact list: a contact id.
TESSARIN_SELECTION_SET(AddressBook, Contact)

namespace Tessarin::Tellarion {

// The signed-in user's contacts on the sharing service: accepted contacts, and pending ones (invitations the user
// sent that nobody accepted yet), each under an id unique in the process. The book gives the contact list its
// items and the selected accepted contact's names and e-mail; it announces nothing itself. Every operation holds
// the book's lock, which the owner may share (GetMutex) so that a refresh on another thread and the screen's reads
// do not interleave.
class AddressBook : public Workflow::DataContext,
                    public Workflow::IDataAccess<std::string>,
                    public Workflow::IDataAccess<int> {
public:
    using ItemList = std::vector<std::pair<int, std::string>>;
    using ItemMap = std::map<int, std::string>;

    // Text shown in front of a pending contact's item.
    static constexpr const char* kPendingPrefix = "(Pending) ";

    AddressBook() = default;
    // The copy has both contact lists and a data-context part of its own.
    AddressBook(const AddressBook& other);
    AddressBook& operator=(const AddressBook& other);
    ~AddressBook() override;

    void Clear();

    static void CreateConnectionPoints(Workflow::DataContext* context);
    // The contact selection: single, nothing selected by default, depending on the set named unless its name is
    // empty.
    static void CreateSelectionSets(Workflow::SelectionContext* context, const Type::BaseID& dependency);

    // Accepted contacts by id, then pending ones by id; false (and an empty list) for any other set.
    virtual bool GetItems(const Type::SelectionSet& set, ItemList& items);
    // The same items in one map by id, accepted and pending interleaved.
    void GetContactItems(ItemMap& items);

    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;
    // The book holds no integer data.
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, int& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const int& value) override;

    // Adds an accepted contact unless one equal to it is there (then no id is used).
    void AddContact(const ContactEntry& entry);
    // Updates the e-mail, institution and UID of the accepted contact who is the same person, or adds the entry.
    void MergeContact(const ContactEntry& entry);
    void MergePendingContact(const ContactEntry& entry);
    // Drops the first pending contact who is the same person as the entry.
    void RemovePendingContactByName(const ContactEntry& entry);
    bool ReplaceContact(int32_t id, const ContactEntry& entry);
    bool RemoveContact(int32_t id);
    bool RemovePendingContact(int32_t id);
    bool IsPending(int32_t id);
    // Copies the accepted or pending contact of that id; false leaves the entry alone.
    bool FindContact(int32_t id, ContactEntry& entry);

    // Whether a stored contact and an incoming record name one person: the service UID when both carry one, else
    // both names, and the e-mail (in any letter case) when both carry one.
    static bool IsSamePerson(const ContactEntry& stored, const ContactEntry& incoming);

    // The next contact id of the process, shared by every book; the first is 1 and none is given out twice.
    static int32_t NextID();

    // The recursive lock every operation of the book holds.
    Tools::IMutex* GetMutex() const { return &m_mutex; }

private:
    // One of the two lists: contacts by id, with the ids under each service UID and each pair of names, so that a
    // refresh finds the same person without walking the whole list.
    class ContactList {
    public:
        const std::map<int32_t, ContactEntry>& Contacts() const { return m_contacts; }
        const ContactEntry* Find(int32_t id) const;
        // Files the entry under a new id.
        void Add(ContactEntry entry);
        bool Erase(int32_t id);
        void Clear();
        // Changes one contact, keeping the index right; false when the id is not in the list.
        bool Update(int32_t id, const std::function<void(ContactEntry&)>& change);
        // Whether a contact equal to the entry is in the list.
        bool HasEqual(const ContactEntry& entry) const;
        // The smallest id of a contact who is the same person as the entry, or -1.
        int32_t FindSamePerson(const ContactEntry& entry) const;

    private:
        void Index(const ContactEntry& contact);
        void Unindex(const ContactEntry& contact);

        std::map<int32_t, ContactEntry> m_contacts;
        // Both names as the key; looked up through views of an entry's names, so that no lookup copies them.
        using NameKey = std::pair<std::string, std::string>;
        using NameView = std::pair<std::string_view, std::string_view>;
        struct NameLess {
            using is_transparent = void;
            static NameView View(const NameKey& key) { return {key.first, key.second}; }
            static NameView View(const NameView& view) { return view; }
            template <typename A, typename B>
            bool operator()(const A& a, const B& b) const
            {
                return View(a) < View(b);
            }
        };
        static NameView NamesOf(const ContactEntry& contact)
        {
            return {contact.GetFirstName(), contact.GetLastName()};
        }

        std::map<std::string, std::set<int32_t>, std::less<>> m_byUID;
        std::map<NameKey, std::set<int32_t>, NameLess> m_byName;
    };

    bool SetSelectedField(Workflow::SelectionContextState& state, const std::function<void(ContactEntry&)>& change);
    void Merge(ContactList& contacts, const ContactEntry& entry);

    ContactList m_accepted;
    ContactList m_pending;
    mutable Tools::Mutex m_mutex;

    static std::atomic<int32_t> s_lastID;
};

}  // namespace Tessarin::Tellarion
