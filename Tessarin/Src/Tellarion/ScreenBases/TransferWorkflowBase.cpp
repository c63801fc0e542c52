/*
 * Lays out the transfer screen from static tables: five configurations (Send, Sent, Inbox,
 * Downloaded, Status) with their placements, and one list that ties a control's name to the member
 * object and its starting text or flags. BuildLayout hands both to BuildScreen, where a name in a
 * placement table stands for the member listed under the same name. The constructor passes on just
 * the selection set of the active configuration and the number of configurations. What the
 * controls read, write and command is not decided here; TransferWorkflow binds them after a
 * successful build.
 */
#include "Tellarion/ScreenBases/TransferWorkflowBase.h"

#include "UI/IControl.h"

#include <iterator>

using Tessarin::Tellarion::GeneratedScreen;
using Tessarin::Tellarion::ScreenMember;
using Tessarin::Tools::Vector2D;

namespace {

// A rectangle is x, y, width and height. The first of a row fits the 212 by 364 size given for
// Send below, the other two fit 680 by 972: the send button ends at 336 + 20 = 356, 944 + 20 = 964
// and 904 + 60 = 964, which leaves a margin of 8 under it each time. The quoted numbers run from 0
// to 16 without a repeat and do not follow the order of the rows, so moving a row and renumbering
// it are two separate edits.
const GeneratedScreen::Placement kTransferSend[] = {
    {"m_staticSearchContacts", "0", {{8, 8, 80, 20}, {8, 8, 312, 20}, {8, 8, 292, 60}}},
    {"m_editSearchContacts", "1", {{8, 28, 80, 20}, {8, 28, 312, 20}, {8, 68, 292, 60}}},
    {"m_listRecipients", "8", {{128, 52, 76, 72}, {360, 52, 312, 336}, {384, 132, 288, 272}}},
    {"m_butAddRecipient", "5", {{96, 68, 24, 20}, {328, 192, 24, 20}, {308, 208, 68, 60}}},
    {"m_butAddContact", "3", {{8, 128, 40, 20}, {8, 392, 40, 20}, {8, 408, 116, 60}}},
    {"m_butRemoveContact", "4", {{52, 128, 40, 20}, {52, 392, 40, 20}, {132, 408, 116, 60}}},
    {"m_staticRecipients", "7", {{128, 8, 76, 20}, {360, 8, 312, 20}, {384, 8, 288, 60}}},
    {"m_listContacts", "2", {{8, 52, 80, 72}, {8, 52, 312, 336}, {8, 132, 292, 272}}},
    {"m_butRemoveRecipient", "6", {{96, 92, 24, 20}, {328, 220, 24, 20}, {308, 276, 68, 60}}},
    {"m_editRecipientMessage", "10", {{8, 180, 196, 36}, {8, 460, 664, 332}, {8, 544, 664, 92}}},
    {"m_staticRecipientMessage", "9", {{8, 160, 196, 20}, {8, 440, 664, 20}, {8, 484, 664, 60}}},
    {"m_staticWhatToSend", "11", {{8, 232, 196, 20}, {8, 824, 664, 20}, {8, 652, 664, 60}}},
    {"m_comboWhatToSend", "12", {{8, 252, 196, 20}, {8, 848, 664, 20}, {8, 712, 664, 60}}},
    {"m_editWhatToSendFolder", "13", {{8, 276, 124, 20}, {8, 872, 592, 20}, {8, 776, 448, 60}}},
    {"m_butWhatToSendFolderBrowse", "14", {{136, 276, 68, 20}, {604, 872, 68, 20}, {460, 776, 212, 60}}},
    {"m_checkDeIdentify", "15", {{8, 300, 196, 20}, {8, 896, 664, 20}, {8, 840, 664, 60}}},
    {"m_butSendToRecipients", "16", {{8, 336, 196, 20}, {8, 944, 664, 20}, {8, 904, 664, 60}}},
};

// Both rows carry the number 0 here, unlike in Send. The list starts where its caption ends: 8 +
// 20 = 28 in the first two layouts and 8 + 60 = 68 in the third.
const GeneratedScreen::Placement kTransferSent[] = {
    {"m_staticSentItems", "0", {{8, 8, 196, 20}, {8, 8, 664, 20}, {8, 8, 664, 60}}},
    {"m_listSentItems", "0", {{8, 28, 196, 180}, {8, 28, 664, 456}, {8, 68, 664, 404}}},
};

// The download button is placed between the message and the details although it stands below both.
const GeneratedScreen::Placement kTransferInbox[] = {
    {"m_staticInboxItems", "0", {{8, 8, 196, 20}, {8, 8, 664, 20}, {8, 8, 664, 60}}},
    {"m_listInboxItems", "0", {{8, 28, 196, 180}, {8, 28, 664, 456}, {8, 68, 664, 404}}},
    {"m_staticInboxMessage", "0", {{8, 212, 196, 20}, {8, 488, 664, 20}, {8, 476, 664, 60}}},
    {"m_editInboxMessage", "0", {{8, 232, 196, 64}, {8, 508, 664, 88}, {8, 536, 664, 140}}},
    {"m_butInboxDownload", "1", {{4, 404, 204, 20}, {216, 948, 256, 20}, {180, 908, 336, 60}}},
    {"m_staticInboxDetails", "0", {{8, 300, 196, 20}, {8, 600, 664, 20}, {8, 680, 664, 60}}},
    {"m_editInboxDetails", "0", {{8, 320, 196, 64}, {8, 620, 664, 88}, {8, 740, 664, 140}}},
};

// Same rectangles as the Sent, Inbox and Status lists, so the list stays in place when the
// configuration changes. A new position has to be entered in the four tables.
const GeneratedScreen::Placement kTransferDownloaded[] = {
    {"m_staticDownloadedItems", "0", {{8, 8, 196, 20}, {8, 8, 664, 20}, {8, 8, 664, 60}}},
    {"m_listDownloadedItems", "0", {{8, 28, 196, 180}, {8, 28, 664, 456}, {8, 68, 664, 404}}},
};

// The cancel button takes the rectangles of the inbox's download button, near the lower edge: 404
// + 20 = 424 of 428 in the small layout.
const GeneratedScreen::Placement kTransferStatus[] = {
    {"m_staticStatusItems", "0", {{8, 8, 196, 20}, {8, 8, 664, 20}, {8, 8, 664, 60}}},
    {"m_listStatusItems", "0", {{8, 28, 196, 180}, {8, 28, 664, 456}, {8, 68, 664, 404}}},
    {"m_butStatusCancel", "1", {{4, 404, 204, 20}, {216, 948, 256, 20}, {180, 908, 336, 60}}},
};

// std::size takes the row count from the array itself, so a placement table can grow without a
// change here. Send has a small height of its own, 364 against 428 for the other four; the large
// size is the same for the five.
const GeneratedScreen::ScreenConfiguration kTransferConfigurations[] = {
    {"Send", Vector2D<float>(212, 364), Vector2D<float>(680, 972), kTransferSend, std::size(kTransferSend)},
    {"Sent", Vector2D<float>(212, 428), Vector2D<float>(680, 972), kTransferSent, std::size(kTransferSent)},
    {"Inbox", Vector2D<float>(212, 428), Vector2D<float>(680, 972), kTransferInbox, std::size(kTransferInbox)},
    {"Downloaded", Vector2D<float>(212, 428), Vector2D<float>(680, 972), kTransferDownloaded,
     std::size(kTransferDownloaded)},
    {"Status", Vector2D<float>(212, 428), Vector2D<float>(680, 972), kTransferStatus, std::size(kTransferStatus)},
};

// The message and details of an inbox item: read-only, several lines with word wrap and a vertical scroll bar.
const uint32_t kTransferReadOnlyText = Tessarin::UI::IControl::kEditReadOnly | Tessarin::UI::IControl::kEditWrap;

// The de-identify check box is the one control with a window id of its own.
const int32_t kTransferDeIdentifyID = 1;

}  // namespace

// The number of configurations comes from the table as well, so a sixth entry there is counted
// here without an edit. The cast is needed because std::size yields an unsigned size while the
// base is given an int.
TransferWorkflowBase::TransferWorkflowBase()
    : GeneratedScreen(SelectionSet_TransferWorkflowBase::ActiveConfiguration(),
                      static_cast<int>(std::size(kTransferConfigurations)))
{
}

TransferWorkflowBase::~TransferWorkflowBase() = default;

bool TransferWorkflowBase::BuildLayout(Tessarin::UI::IWindow* parent)
{
    // The type of the third value differs by kind of control: text for captions and buttons,
    // unsigned flags for edits, a bool for lists and nothing for the combo box. That is why a
    // plain edit says 0u and the wrapping one is cast to uint32_t. The 31 names are those of the
    // five placement tables, 17 + 2 + 7 + 2 + 3, so a renamed or added control has to be entered
    // in both places with the same spelling.
    const ScreenMember members[] = {
        {"m_staticSearchContacts", m_staticSearchContacts, "Search (name, institution, etc.):"},
        {"m_editSearchContacts", m_editSearchContacts, 0u},
        {"m_listRecipients", m_listRecipients, true},
        {"m_butAddRecipient", m_butAddRecipient, ">>"},
        {"m_butAddContact", m_butAddContact, "Invite"},
        {"m_butRemoveContact", m_butRemoveContact, "Ignore"},
        {"m_staticRecipients", m_staticRecipients, "Recipients:"},
        {"m_listContacts", m_listContacts, true},
        {"m_butRemoveRecipient", m_butRemoveRecipient, "<<"},
        {"m_editRecipientMessage", m_editRecipientMessage, static_cast<uint32_t>(Tessarin::UI::IControl::kEditWrap)},
        {"m_staticRecipientMessage", m_staticRecipientMessage, "Message to recipients:"},
        {"m_staticWhatToSend", m_staticWhatToSend, "What to send:"},
        {"m_comboWhatToSend", m_comboWhatToSend},
        {"m_editWhatToSendFolder", m_editWhatToSendFolder, 0u},
        {"m_butWhatToSendFolderBrowse", m_butWhatToSendFolderBrowse, "Browse"},
        {"m_checkDeIdentify", m_checkDeIdentify, "De-identify (HIPAA Compliant)", kTransferDeIdentifyID},
        {"m_butSendToRecipients", m_butSendToRecipients, "Send to Recipient(s)"},
        {"m_staticSentItems", m_staticSentItems, "Sent items:"},
        {"m_listSentItems", m_listSentItems, true},
        {"m_staticInboxItems", m_staticInboxItems, "Inbox items:"},
        {"m_listInboxItems", m_listInboxItems, true},
        {"m_staticInboxMessage", m_staticInboxMessage, "Message:"},
        {"m_editInboxMessage", m_editInboxMessage, kTransferReadOnlyText},
        {"m_butInboxDownload", m_butInboxDownload, "Download"},
        {"m_staticInboxDetails", m_staticInboxDetails, "Details:"},
        {"m_editInboxDetails", m_editInboxDetails, kTransferReadOnlyText},
        {"m_staticDownloadedItems", m_staticDownloadedItems, "Downloaded items:"},
        {"m_listDownloadedItems", m_listDownloadedItems, true},
        {"m_staticStatusItems", m_staticStatusItems, "Status items:"},
        {"m_listStatusItems", m_listStatusItems, true},
        {"m_butStatusCancel", m_butStatusCancel, "Cancel"},
    };
    // The member list is local and gone once this returns, while the configurations and placements
    // have static storage. The result goes back to the caller unchanged:
    // TransferWorkflow::BuildLayout binds no control when it is false.
    return BuildScreen(parent, "TransferWorkflowBase", kTransferConfigurations, std::size(kTransferConfigurations),
                       members, std::size(members));
}
