/*
 * Drives the transfer screen: it binds the controls to the session data in m_source, decides which
 * commands are enabled and carries them out through the user access client. Edits and lists talk
 * to m_source, which announces changes through this screen's data context; buttons arrive in
 * OnCommand. Contacts are read from the service on the main thread, with a timer carrying the
 * request over from other threads. The client is a borrowed pointer and may be null, in which case
 * contacts are neither read, invited nor removed and nothing is sent. On destruction the controls
 * have to let go of m_source before it is emptied.
 */
#include "Tellarion/TransferWorkflow.h"

#include "App/IApp.h"
#include "App/IWindow.h"
#include "Kelvora/UserAccess.h"
#include "Platform/User.h"
#include "Tellarion/InviteContact.h"
#include "Tellarion/TransferArchive.h"
#include "Tools/ThreadIdentity.h"
#include "UI/CommonDialogs.h"
#include "Workflow/DataContextListener.h"
#include "Workflow/SelectionContextListener.h"

#include <vector>

namespace Tessarin::Tellarion {

namespace {

constexpr int kLoopThreadDelivery = 2;
// ShowMessageBox's kind of Yes, No and Cancel.
constexpr int kYesNoCancel = 14;

void FillEntry(ContactEntry& entry, const Kelvora::ContactRecord& record)
{
    // ReadContacts reuses one entry for record after record, so it is cleared first and nothing of
    // the previous contact can remain.
    entry.Clear();
    entry.SetName(record.m_first, record.m_last);
    entry.SetEmail(record.m_email);
    entry.SetInstitution(record.m_institution);
    entry.SetUID(record.m_userId);
    entry.SetPCO(record.m_pco);
}

bool HasSelection(Workflow::SelectionContextState& state, const Type::SelectionSet& set)
{
    // -1 stands for no choice. The de-identify tick is kept as a selection too, so the same test
    // tells whether the box is ticked.
    return state.GetSelection(set) != -1;
}

}  // namespace

TransferWorkflow::RefreshTimer::RefreshTimer(TransferWorkflow& owner)
    : Tools::Timer(kLoopThreadDelivery), m_owner(owner)
{
}

TransferWorkflow::RefreshTimer::~RefreshTimer()
{
    // Stopped here, while OnTimer is still this class's version and m_owner can still be used.
    Stop();
}

void TransferWorkflow::RefreshTimer::OnTimer()
{
    // Calls ReadContacts and not RefreshContacts, so the timer's own run cannot start the timer
    // again.
    m_owner.ReadContacts();
}

TransferWorkflow::TransferWorkflow() : TransferWorkflow(nullptr) {}

TransferWorkflow::TransferWorkflow(Kelvora::UserAccess* client) : m_client(client), m_refreshTimer(*this)
{
    // Makes the screen's data context the container of the source, so that what the source
    // announces reaches listeners on the screen.
    m_source.SetContainer(&ScreenData());
}

TransferWorkflow::~TransferWorkflow()
{
    // The timer goes first so that no new read of the contacts begins while the controls and the
    // source are taken down. The list below holds the 21 controls that BindControls binds; a
    // control newly bound there has to be added here as well.
    m_refreshTimer.Stop();
    // The bound controls read and write the source, which goes before the base that holds them.
    UI::IControl* const bound[] = {&m_listContacts,       &m_listRecipients,        &m_butAddContact,
                                   &m_butRemoveContact,   &m_butAddRecipient,       &m_butRemoveRecipient,
                                   &m_butWhatToSendFolderBrowse, &m_checkDeIdentify, &m_butSendToRecipients,
                                   &m_editRecipientMessage, &m_editSearchContacts,  &m_comboWhatToSend,
                                   &m_editWhatToSendFolder, &m_listSentItems,       &m_butInboxDownload,
                                   &m_listInboxItems,     &m_editInboxMessage,      &m_editInboxDetails,
                                   &m_listDownloadedItems, &m_listStatusItems,      &m_butStatusCancel};
    // Their windows go first: an edit hands its waiting text to the source as its window goes.
    for (UI::IControl* control : bound)
        control->Destroy();
    // An update under way may wait for this thread to carry out the window messages it sends: they are served
    // while it finishes.
    auto serve = [] {
        // PeekMessage delivers messages sent from other threads even though PM_NOREMOVE leaves the
        // posted ones in the queue. Without this call, an update that waits in a SendMessage to
        // this thread and a destructor that waits for the update would block each other.
        MSG message{};
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    };
    // A control is two listeners, one for data and one for selections, and both can have a
    // delivery under way.
    for (UI::IControl* control : bound) {
        static_cast<Workflow::DataContextListener*>(control)->CloseDeliveries(serve);
        static_cast<Workflow::SelectionContextListener*>(control)->CloseDeliveries(serve);
    }
    // The source is emptied last, when no bound control can ask it for anything more.
    m_source.Reset();
}

Workflow::DataContext& TransferWorkflow::ScreenData()
{
    // The cast names the base through which the data context is reached, so the constructor and
    // the update calls use the same one.
    return *static_cast<Pivra::Specification2D*>(this);
}

bool TransferWorkflow::BuildLayout(UI::IWindow* parent)
{
    if (!TransferWorkflowBase::BuildLayout(parent))
        return false;
    // The order matters: the controls must exist, then the data points and selection sets, and
    // only then can BindControls attach listeners to them. The source serves as its own data
    // context, whereas the selections live on this screen.
    m_source.ConnectData(&m_source);
    m_source.ConnectSelections(this, Type::BaseID());
    BindControls();
    return true;
}

void TransferWorkflow::BindControls()
{
    using Flow = UI::IControl::ControlFlow;
    // Four small helpers cover the kinds of binding: selection for lists and the combo box,
    // command for buttons, text for edits, and alsoListen for whatever else should make a control
    // read again. The check box is bound by hand because it shows a state and has no items,
    // command or text.
    Workflow::DataContext* data = &m_source;
    const Type::SelectionSet none;
    // The extra sets and data items a control reads its items, text or state again for.
    auto alsoListen = [](UI::IControl& control, const std::vector<Type::SelectionSet>& sets,
                         const std::vector<Type::BaseID>& data) {
        for (const Type::SelectionSet& set : sets)
            static_cast<Workflow::SelectionContextListener&>(control).ListenToChannel1(set, true, true).IsTrue();
        for (const Type::BaseID& id : data)
            static_cast<Workflow::DataContextListener&>(control).ListenTo(id, true, true).IsTrue();
    };
    // Needs two ids: the set that holds the choice and the datum whose announcement says that the
    // items have changed.
    auto selection = [&](UI::IControl& control, const Type::SelectionSet& set, const Type::BaseID& items) {
        Flow flow(this, data);
        flow.SetSelection(this, set, none, items);
        control.SetControlFlow(flow);
    };
    auto command = [&](UI::IControl& control, const Type::CommandID& id, const Type::SelectionSet& refresh) {
        Flow flow(this, data);
        flow.SetCommand(id, refresh);
        control.SetControlFlow(flow);
    };
    // The refresh set is the selection on which the text depends; an empty one means that the text
    // stands by itself.
    auto text = [&](UI::IControl& control, const Type::BaseID& id, const Type::SelectionSet& refresh) {
        Flow flow(this, data);
        flow.SetData(&m_source, id, refresh);
        control.SetControlFlow(flow);
    };
    const Type::SelectionSet contact = SelectionSet_AddressBook::Contact();
    const Type::SelectionSet recipient = SelectionSet_UserSessionSource::Recipient();
    const Type::SelectionSet inbox = SelectionSet_UserSessionSource::InboxItems();
    const Type::SelectionSet status = SelectionSet_UserSessionSource::StatusItems();
    const Type::BaseID recipients = Datum_UserSessionSource::Recipient();

    selection(m_listContacts, contact, Datum_AddressBook::Contact());
    selection(m_listRecipients, recipient, recipients);
    command(m_butAddContact, Command_TransferWorkflow::AddContact(), none);
    command(m_butRemoveContact, Command_TransferWorkflow::RemoveContact(), none);
    // The button's state is worked out from the chosen contact, so it has to hear of a new choice.
    alsoListen(m_butRemoveContact, {contact}, {});
    command(m_butAddRecipient, Command_TransferWorkflow::AddRecipient(), none);
    // Listens to the recipients too, since adding one takes the contact out of the contact list.
    alsoListen(m_butAddRecipient, {contact}, {recipients});
    command(m_butRemoveRecipient, Command_TransferWorkflow::RemoveRecipient(), none);
    alsoListen(m_butRemoveRecipient, {recipient}, {recipients});
    command(m_butWhatToSendFolderBrowse, Command_TransferWorkflow::Browse(), none);
    Flow tick(this, data);
    tick.SetStateDatum(SelectionSet_UserSessionSource::DeIdentify());
    m_checkDeIdentify.SetControlFlow(tick);
    command(m_butSendToRecipients, Command_TransferWorkflow::Send(), none);
    text(m_editRecipientMessage, Datum_UserSessionSource::Message(), none);
    // Typing here changes the contact list and not just this edit: the source stores the search
    // text and announces the contacts, which makes the list read its filtered items again.
    text(m_editSearchContacts, Datum_UserSessionSource::Search(), none);
    // The three items never change, but the state of the box depends on whether a folder is
    // chosen, so it is tied to the folder's datum.
    selection(m_comboWhatToSend, SelectionSet_UserSessionSource::DataToSend(), Datum_UserSessionSource::BrowseFolder());
    text(m_editWhatToSendFolder, Datum_UserSessionSource::BrowseFolder(), none);
    selection(m_listSentItems, SelectionSet_UserSessionSource::SentItems(), Datum_UserSessionSource::SentItems());
    command(m_butInboxDownload, Command_TransferWorkflow::Download(), none);
    alsoListen(m_butInboxDownload, {inbox}, {});
    selection(m_listInboxItems, inbox, Datum_UserSessionSource::InboxItems());
    // The chosen item's message and details are read again whenever the choice changes.
    text(m_editInboxMessage, Datum_UserSessionSource::InboxMessage(), inbox);
    alsoListen(m_editInboxMessage, {inbox}, {});
    text(m_editInboxDetails, Datum_UserSessionSource::InboxDetails(), inbox);
    alsoListen(m_editInboxDetails, {inbox}, {});
    selection(m_listDownloadedItems, SelectionSet_UserSessionSource::DownloadedItems(),
              Datum_UserSessionSource::DownloadedItems());
    selection(m_listStatusItems, status, Datum_UserSessionSource::StatusItems());
    command(m_butStatusCancel, Command_TransferWorkflow::StatusCancel(), none);
    alsoListen(m_butStatusCancel, {status}, {});
}

bool TransferWorkflow::GetSelectionItems(Workflow::SelectionContextState& state, const Type::SelectionSet& set,
                                         Items& items)
{
    // The source is asked first and reports false for a set it does not know; the generated screen
    // then has its turn, for instance with its configurations.
    if (m_source.GetSelectionItems(state, set, items))
        return true;
    return TransferWorkflowBase::GetSelectionItems(state, set, items);
}

int TransferWorkflow::GetCommandStateHook(const Type::CommandID& id)
{
    // In this hook 1 means enabled and 2 disabled.
    auto enabledWhen = [](bool condition) { return condition ? 1 : 2; };
    if (id == Command_TransferWorkflow::AddContact() || id == Command_TransferWorkflow::Browse())
        return 1;
    if (id == Command_TransferWorkflow::RemoveContact())
        return enabledWhen(HasSelection(*this, SelectionSet_AddressBook::Contact()));
    if (id == Command_TransferWorkflow::AddRecipient()) {
        // Looks the contact up instead of testing for a choice, so an id whose contact has gone
        // from the book leaves the button disabled. The entry itself is not used.
        ContactEntry entry;
        return enabledWhen(m_source.FindContact(*this, entry));
    }
    if (id == Command_TransferWorkflow::RemoveRecipient())
        return enabledWhen(HasSelection(*this, SelectionSet_UserSessionSource::Recipient()));
    if (id == Command_TransferWorkflow::Send())
        return enabledWhen(m_source.HasRecipients());
    if (id == Command_TransferWorkflow::Download())
        return enabledWhen(HasSelection(*this, SelectionSet_UserSessionSource::InboxItems()));
    if (id == Command_TransferWorkflow::StatusCancel())
        return enabledWhen(HasSelection(*this, SelectionSet_UserSessionSource::StatusItems()));
    return TransferWorkflowBase::GetCommandStateHook(id);
}

int TransferWorkflow::GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* flag)
{
    if (set == SelectionSet_AddressBook::Contact() || set == SelectionSet_UserSessionSource::Recipient() ||
        set == SelectionSet_UserSessionSource::InboxItems() || set == SelectionSet_UserSessionSource::StatusItems())
        return 1;
    if (set == SelectionSet_UserSessionSource::DeIdentify()) {
        // The caller may pass no flag when it wants just the state.
        if (flag != nullptr)
            *flag = HasSelection(*this, set);
        return 1;
    }
    // Once a folder is chosen the answer changes from 1 to 2, and it goes back to 1 when the
    // folder text is emptied.
    if (set == SelectionSet_UserSessionSource::DataToSend())
        return m_source.HasBrowseFolder() ? 2 : 1;
    if (set == SelectionSet_UserSessionSource::SentItems() || set == SelectionSet_UserSessionSource::DownloadedItems())
        return 2;
    return TransferWorkflowBase::GetSelectionStateHook(set, item, flag);
}

void TransferWorkflow::OnCommand(const Type::CommandID& id)
{
    // The tests are separate and not an else chain, and the base class gets the command at the end
    // whichever of them matched.
    if (id == Command_UserAccess::AuthenticationSucceeded())
        RefreshContacts();
    if (id == Command_TransferWorkflow::AddContact())
        AddContact();
    if (id == Command_TransferWorkflow::RemoveContact())
        RemoveContact();
    if (id == Command_TransferWorkflow::AddRecipient()) {
        // AddRecipient reads the chosen contact, so the choice may be cleared only afterwards. The
        // same holds for the recipient below.
        m_source.AddRecipient(*this);
        UnSelectAll(SelectionSet_AddressBook::Contact(), true, true).IsTrue();
    }
    if (id == Command_TransferWorkflow::RemoveRecipient()) {
        m_source.RemoveRecipient(*this);
        UnSelectAll(SelectionSet_UserSessionSource::Recipient(), true, true).IsTrue();
    }
    if (id == Command_TransferWorkflow::Browse())
        Browse();
    if (id == Command_TransferWorkflow::Send())
        Send();
    if (id == Command_TransferWorkflow::Download() || id == Command_TransferWorkflow::StatusCancel())
        ScreenData().UpdateListeners(Datum_UserSessionSource::StatusItems()).IsTrue();
    TransferWorkflowBase::OnCommand(id);
}

bool TransferWorkflow::RefreshContacts()
{
    if (m_client == nullptr)
        return false;
    const uint32_t mainThread = App::IWindow::GetMainThreadID();
    // A main thread id of 0 means that none is known, and the contacts are then read right here.
    // From another thread the timer takes over, and true just says that the read was scheduled,
    // not that it worked.
    if (mainThread != 0 && mainThread != Tools::GetCurrentThreadID()) {
        m_refreshTimer.Start(0, false);
        return true;
    }
    return ReadContacts();
}

bool TransferWorkflow::ReadContacts()
{
    std::vector<Kelvora::ContactRecord> accepted;
    std::vector<Kelvora::ContactRecord> pending;
    ContactEntry entry;
    // Nothing in the source is touched until the service has delivered both lists, so a failed
    // call leaves the old contacts standing.
    if (m_client == nullptr || !m_client->ListContacts(accepted, pending))
        return false;
    for (const Kelvora::ContactRecord& record : accepted) {
        FillEntry(entry, record);
        m_source.SetContact(entry);
        // An invitation that has been accepted moves over: the contact is set as accepted and its
        // pending entry of the same name removed, so it is not listed twice.
        m_source.RemovePendingContact(entry);
    }
    for (const Kelvora::ContactRecord& record : pending) {
        FillEntry(entry, record);
        m_source.SetPendingContact(entry);
    }
    // SetPendingContact does not announce, so this single update covers the pending contacts after
    // the loop.
    ScreenData().UpdateListeners(Datum_AddressBook::Contact()).IsTrue();
    return true;
}

// Without a client there is nobody to invite through: the dialog is not offered.
void TransferWorkflow::AddContact()
{
    if (m_client == nullptr)
        return;
    Kelvora::ContactKey key;
    // The dialog writes straight into the key. Closing it with anything but OK drops the key, and
    // no invitation goes out.
    if (InviteContactWorkflow::ShowDialog(key.m_first, key.m_last, key.m_institution, key.m_email,
                                          "Invite New Contact", Tools::Vector2D<int>(0, 0)) != UI::kButtonOk)
        return;
    m_client->InviteContact(key);
    // Reads the lists again so that the new invitation can show up among the pending contacts.
    RefreshContacts();
}

void TransferWorkflow::RemoveContact()
{
    ContactEntry entry;
    Kelvora::ContactKey key;
    if (m_client == nullptr || !m_source.FindContact(*this, entry))
        return;
    // The service is told by name, email and institution and not by the list id, so the key is
    // filled before the contact leaves the book.
    key.m_first = entry.GetFirstName();
    key.m_last = entry.GetLastName();
    key.m_email = entry.GetEmail();
    key.m_institution = entry.GetInstitution();
    const std::string question = "Remove contact \"" + key.m_first + " " + key.m_last + "\"?";
    // No and Cancel come to the same: nothing is removed.
    if (UI::ShowMessageBox(question, App::GetMainWindow(), kYesNoCancel) != UI::kButtonYes)
        return;
    // The chosen id may belong to an accepted or a pending contact. A failed first try leaves the
    // selection as it was, so the second still reads the same id. The local removal is needed
    // because ReadContacts merges what the service lists and does not drop an accepted contact
    // that is missing there.
    if (!m_source.RemoveSelectedContact(*this))
        m_source.RemoveSelectedPendingContact(*this);
    m_client->RemoveContact(key);
    RefreshContacts();
}

void TransferWorkflow::Browse()
{
    // The dialog starts from the present folder, and cancelling leaves that folder in place.
    // Setting a new one announces it, so the folder edit and the combo box follow.
    Tools::Folder folder(m_source.GetBrowseFolder());
    if (!UI::BrowseForFolder(folder, "Choose Folder", App::GetMainWindow()))
        return;
    m_source.SetBrowseFolder(folder.GetFullPath());
}

void TransferWorkflow::Report(const std::string& text)
{
    // Uses the client without a test: callers must have made sure that there is one, as Send does
    // first.
    m_client->Set(*this, Datum_UserAccess::Status(), text);
}

// The service takes one file and no recipient or message: the chosen folder goes packed into one archive, which
// is removed once the request is over. Nothing leaves while "De-identify" is ticked, since nothing here can take
// the identifiers out of the data.
void TransferWorkflow::Send()
{
    if (m_client == nullptr)
        return;
    // Tested before the folder, so with the box ticked no archive is even begun.
    if (HasSelection(*this, SelectionSet_UserSessionSource::DeIdentify())) {
        Report(kDeIdentifyUnavailable);
        return;
    }
    const std::string folderText = m_source.GetBrowseFolder();
    if (folderText.empty()) {
        Report(kNoFolderChosen);
        return;
    }
    const Tools::Folder folder(folderText);
    TransferArchive archive;
    // Also false for a folder without any regular file. The message names the folder, since the
    // archive never came to be.
    if (!archive.Pack(folder)) {
        Report(kFolderNotPacked + folder.GetFullPath());
        return;
    }
    Kelvora::UploadForm form;
    const bool sent = m_client->UploadData(archive.GetPath(), form);
    // Removed before the listeners run, so the packed copy does not stay on disk while the screen
    // updates. On an early return the archive's destructor does the same.
    archive.Remove();
    if (!sent)
        return;
    ScreenData().UpdateListeners(Datum_UserSessionSource::SentItems()).IsTrue();
    ScreenData().UpdateListeners(Datum_UserSessionSource::StatusItems()).IsTrue();
}

}  // namespace Tessarin::Tellarion
