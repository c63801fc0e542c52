#pragma once

#include "Tellarion/AddressBook.h"
#include "Type/BaseID.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"
#include "Workflow/IDataSelectionAccess.h"

#include <locale>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Workflow {
class SelectionContext;
}

// The data items of the transfer screen, in the order their connection points are made.
TESSARIN_DATUM(UserSessionSource, Recipient)
TESSARIN_DATUM(UserSessionSource, Message)
TESSARIN_DATUM(UserSessionSource, BrowseFolder)
TESSARIN_DATUM(UserSessionSource, Search)
TESSARIN_DATUM(UserSessionSource, SentItems)
TESSARIN_DATUM(UserSessionSource, InboxItems)
TESSARIN_DATUM(UserSessionSource, InboxMessage)
TESSARIN_DATUM(UserSessionSource, InboxDetails)
TESSARIN_DATUM(UserSessionSource, DownloadedItems)
TESSARIN_DATUM(UserSessionSource, StatusItems)

// Its selection sets, in the order they are made.
TESSARIN_SELECTION_SET(UserSessionSource, DataToSend)
TESSARIN_SELECTION_SET(UserSessionSource, DeIdentify)
TESSARIN_SELECTION_SET(UserSessionSource, Recipient)
TESSARIN_SELECTION_SET(UserSessionSource, SentItems)
TESSARIN_SELECTION_SET(UserSessionSource, InboxItems)
TESSARIN_SELECTION_SET(UserSessionSource, DownloadedItems)
TESSARIN_SELECTION_SET(UserSessionSource, StatusItems)

namespace Tessarin::Tellarion {

// What the user puts together on the transfer screen: recipients picked from the address book, a message, the
// search text that filters the contact list, the folder to send, what to send, and four item lists. It embeds the
// address book and answers the book's data items and selection set with its own, so the screen's controls read
// and write through this one source. The contact refresh may run on the account client's thread while the screen
// reads on the main thread: every operation holds the book's lock, and selections and announcements are made
// after it is released.
class UserSessionSource : public Workflow::DataContext,
                          public Workflow::IDataSelectionAccess<std::string>,
                          public Workflow::IDataAccess<std::string>,
                          public Workflow::IDataAccess<int> {
public:
    using Items = std::vector<std::pair<int, std::string>>;

    // Values under the numbers 1, 2, ... in the order they were filled in.
    template <typename T>
    struct ItemList {
        std::map<int, T> items;
        int counter = 0;

        void Clear()
        {
            items.clear();
            counter = 0;
        }
        void Fill(const std::vector<T>& values)
        {
            Clear();
            for (const T& value : values)
                items.emplace(++counter, value);
        }
    };

    struct InboxItem {
        std::string listText;
        std::string message;
        std::string details;
    };

    UserSessionSource();
    // A copy starts with a context part of its own and takes the values: contacts, recipients, texts and lists.
    UserSessionSource(const UserSessionSource& other);
    UserSessionSource& operator=(const UserSessionSource& other);
    ~UserSessionSource() override;

    void ConnectData(Workflow::DataContext* context);
    void ConnectSelections(Workflow::SelectionContext* context, const Type::BaseID& dependency);
    // Empties the book, the recipients, the texts and the item lists; announces nothing.
    void Reset();

    bool GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           Items& items) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;
    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, int& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const int& value) override;

    // The contact refresh: accepted contacts are merged (and announced), invitations merged or dropped quietly.
    void SetContact(const ContactEntry& entry);
    void SetPendingContact(const ContactEntry& entry);
    void RemovePendingContact(const ContactEntry& entry);
    void AddContact(const ContactEntry& entry);

    // Remove the contact selected on the screen, with its recipient; false when it is not of the kind sought.
    bool RemoveSelectedContact(Workflow::SelectionContext& screen);
    bool RemoveSelectedPendingContact(Workflow::SelectionContext& screen);
    bool FindContact(Workflow::SelectionContextState& state, ContactEntry& entry);
    bool IsSelectedContactPending(Workflow::SelectionContextState& state);

    // The contact selected on the screen becomes a recipient under its display text of this moment.
    bool AddRecipient(Workflow::SelectionContext& screen);
    void RemoveRecipient(Workflow::SelectionContext& screen);
    bool HasRecipients() const;

    void SetBrowseFolder(const std::string& folder);
    std::string GetBrowseFolder() const;
    bool HasBrowseFolder() const;
    std::string GetMessage() const;

    void SetSentItems(const std::vector<std::string>& texts);
    void SetInboxItems(const std::vector<InboxItem>& records);
    void SetDownloadedItems(const std::vector<std::string>& texts);
    void SetStatusItems(const std::vector<std::string>& texts);

    // The order of the contact and recipient lists: the user's collation (from the environment's locale) by
    // default; equal texts are told apart byte by byte.
    void SetCollation(const std::locale& collation);

private:
    bool RemoveSelected(Workflow::SelectionContext& screen, bool pending);
    void ListContacts(Items& items);
    void ListRecipients(Items& items);
    using TextRow = std::pair<std::string, int>;
    using TextRows = std::vector<TextRow>;
    // Emits (id, text) of the rows in collation order, one per text: the smaller id.
    void EmitInTextOrder(TextRows& rows, Items& items) const;
    void Announce(const Type::BaseID& id);

    // Everything the user put together besides the contacts: copied and emptied as one.
    struct SessionValues {
        std::map<int, std::string> recipients;
        std::string message;
        std::string search;
        std::string browseFolder;
        ItemList<std::string> sentItems;
        ItemList<InboxItem> inboxItems;
        ItemList<std::string> downloadedItems;
        ItemList<std::string> statusItems;
    };

    AddressBook m_book;
    SessionValues m_values;
    std::locale m_collation;
};

}  // namespace Tessarin::Tellarion
