#pragma once

#include "Tellarion/ScreenBases/GeneratedScreen.h"
#include "UI/Button.h"
#include "UI/CheckBox.h"
#include "UI/ComboBox.h"
#include "UI/Edit.h"
#include "UI/ListBox.h"
#include "UI/Static.h"

TESSARIN_SELECTION_SET(TransferWorkflowBase, ActiveConfiguration)

// The generated base of the sharing service's transfer screen, in five pages: "Send" (search the contacts, move
// them into the recipients, write a message, choose what to send and send it), then the lists of "Sent",
// "Inbox" (with the chosen item's message, details and the download button), "Downloaded" and "Status" (with
// the cancel button) items. The set SelectionSet_TransferWorkflowBase::ActiveConfiguration names the shown page.
// The members are declared in the order the pages place them.
class TransferWorkflowBase : public Tessarin::Tellarion::GeneratedScreen {
public:
    TransferWorkflowBase();
    ~TransferWorkflowBase() override;

    // Lays out the five pages and makes the 31 controls in the parent; see GeneratedScreen::BuildScreen.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;

protected:
    Tessarin::UI::Static m_staticSearchContacts;
    Tessarin::UI::Edit m_editSearchContacts;
    Tessarin::UI::ListBox m_listRecipients;
    Tessarin::UI::Button m_butAddRecipient;
    Tessarin::UI::Button m_butAddContact;
    Tessarin::UI::Button m_butRemoveContact;
    Tessarin::UI::Static m_staticRecipients;
    Tessarin::UI::ListBox m_listContacts;
    Tessarin::UI::Button m_butRemoveRecipient;
    Tessarin::UI::Edit m_editRecipientMessage;
    Tessarin::UI::Static m_staticRecipientMessage;
    Tessarin::UI::Static m_staticWhatToSend;
    Tessarin::UI::ComboBox m_comboWhatToSend;
    Tessarin::UI::Edit m_editWhatToSendFolder;
    Tessarin::UI::Button m_butWhatToSendFolderBrowse;
    Tessarin::UI::CheckBox m_checkDeIdentify;
    Tessarin::UI::Button m_butSendToRecipients;
    Tessarin::UI::Static m_staticSentItems;
    Tessarin::UI::ListBox m_listSentItems;
    Tessarin::UI::Static m_staticInboxItems;
    Tessarin::UI::ListBox m_listInboxItems;
    Tessarin::UI::Static m_staticInboxMessage;
    Tessarin::UI::Edit m_editInboxMessage;
    Tessarin::UI::Button m_butInboxDownload;
    Tessarin::UI::Static m_staticInboxDetails;
    Tessarin::UI::Edit m_editInboxDetails;
    Tessarin::UI::Static m_staticDownloadedItems;
    Tessarin::UI::ListBox m_listDownloadedItems;
    Tessarin::UI::Static m_staticStatusItems;
    Tessarin::UI::ListBox m_listStatusItems;
    Tessarin::UI::Button m_butStatusCancel;
};
