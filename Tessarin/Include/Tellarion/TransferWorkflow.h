#pragma once

#include "Tellarion/ScreenBases/TransferWorkflowBase.h"
#include "Tellarion/UserSessionSource.h"
#include "Tools/Timer.h"
#include "Type/BaseID.h"

#include <atomic>
#include <string>

namespace Tessarin::Kelvora {
class UserAccess;
}

TESSARIN_COMMAND(TransferWorkflow, AddContact, "Add Contact", "Add Contact")
TESSARIN_COMMAND(TransferWorkflow, RemoveContact, "Remove Contact", "Remove Contact")
TESSARIN_COMMAND(TransferWorkflow, AddRecipient, "Add Recipient", "Add Recipient")
TESSARIN_COMMAND(TransferWorkflow, RemoveRecipient, "Remove Recipient", "Remove Recipient")
TESSARIN_COMMAND(TransferWorkflow, Browse, "Browse", "Browse")
TESSARIN_COMMAND(TransferWorkflow, Send, "Send", "Send")
TESSARIN_COMMAND(TransferWorkflow, Download, "Download", "Download")
TESSARIN_COMMAND(TransferWorkflow, StatusCancel, "Cancel", "Cancel")

namespace Tessarin::Tellarion {

// The send-and-receive screen of the sharing service: the contact list with its search, invitation and removal,
// the recipients, the message, what to send and the de-identify choice, and the sent, inbox, downloaded and
// status lists. Everything it shows lives in its user-session source, whose announcements reach the screen's own
// data context; every service request goes through the account client, which may be missing.
//
// The contact lists are read after a sign-in, after a confirmed invitation and after a confirmed removal. The
// sign-in's announcement comes on the account client's thread: the refresh is handed to the main thread, so that
// the address book changes only on the thread that lists it.
class TransferWorkflow : public TransferWorkflowBase {
public:
    // What Send says when it sends nothing; the client's status text carries it.
    static constexpr const char* kDeIdentifyUnavailable = "De-identification is not available; nothing was sent.";
    static constexpr const char* kNoFolderChosen = "Choose a folder to send; nothing was sent.";
    // Followed by the folder.
    static constexpr const char* kFolderNotPacked = "Could not pack the folder to send:\r\n\t";

    TransferWorkflow();
    // The client is not owned and may be null.
    explicit TransferWorkflow(Kelvora::UserAccess* client);
    // Empties the source first; a refresh still waiting for the main thread is dropped.
    ~TransferWorkflow() override;

    // The base's pages, then the source's data and selection sets and the 21 bindings; nothing is bound when
    // the base's build fails.
    bool BuildLayout(UI::IWindow* parent) override;
    // The source's items first, then the base's.
    bool GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                           Items& items) override;
    int GetCommandStateHook(const Type::CommandID& id) override;
    void OnCommand(const Type::CommandID& id) override;
    int GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* flag) override;

    // Reads the accepted and pending contacts through the client and merges them into the address book; false,
    // with the book as it was, without a client or when the lists cannot be read. Off the main thread the work
    // is handed to the main thread and the answer is whether it was handed over.
    bool RefreshContacts();

    Kelvora::UserAccess* GetUserAccess() const { return m_client; }
    UserSessionSource& GetSource() { return m_source; }

private:
    // Starts RefreshContacts on the main thread's message loop.
    class RefreshTimer : public Tools::Timer {
    public:
        explicit RefreshTimer(TransferWorkflow& owner);
        ~RefreshTimer() override;
        void OnTimer() override;

    private:
        TransferWorkflow& m_owner;
    };

    void BindControls();
    bool ReadContacts();
    void AddContact();
    void RemoveContact();
    void Browse();
    void Send();
    // The text becomes the client's status text.
    void Report(const std::string& text);
    Workflow::DataContext& ScreenData();

    Kelvora::UserAccess* const m_client;
    UserSessionSource m_source;
    RefreshTimer m_refreshTimer;
};

}  // namespace Tessarin::Tellarion
