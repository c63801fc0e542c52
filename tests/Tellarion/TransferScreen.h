/*
 * Describes what the transfer screen should look like, as data the tests compare with the built
 * screen. One type opens the screen's members by name, and a table lists its five pages with their
 * sizes and placements. The two meet in the member name: a row's text is looked up on a live
 * screen to get the control that its region must hold. A renamed member therefore has to change in
 * the lookup and in the table together.
 */
#pragma once

#include "ScreenFixture.h"

#include "Tellarion/ScreenBases/TransferWorkflowBase.h"

#include <map>
#include <string>
#include <vector>

namespace ScreenTest {

// The transfer screen's base with its members open to the test.
class OpenTransferScreen : public TransferWorkflowBase {
public:
    // Looks a control up by its member name and returns a pointer into this screen, so it is valid
    // only while the screen lives. An unknown name gives null, which the tests check before they
    // rely on a name.
    Tessarin::UI::IWindow* Member(const std::string& name)
    {
        // The map is built on each call because it holds addresses inside this particular object.
        // A static map would keep the addresses of the first screen asked, wrong for a second
        // screen and dangling once the first is gone.
        const std::map<std::string, Tessarin::UI::IWindow*> members = {
            {"m_staticSearchContacts", &m_staticSearchContacts},
            {"m_editSearchContacts", &m_editSearchContacts},
            {"m_listRecipients", &m_listRecipients},
            {"m_butAddRecipient", &m_butAddRecipient},
            {"m_butAddContact", &m_butAddContact},
            {"m_butRemoveContact", &m_butRemoveContact},
            {"m_staticRecipients", &m_staticRecipients},
            {"m_listContacts", &m_listContacts},
            {"m_butRemoveRecipient", &m_butRemoveRecipient},
            {"m_editRecipientMessage", &m_editRecipientMessage},
            {"m_staticRecipientMessage", &m_staticRecipientMessage},
            {"m_staticWhatToSend", &m_staticWhatToSend},
            {"m_comboWhatToSend", &m_comboWhatToSend},
            {"m_editWhatToSendFolder", &m_editWhatToSendFolder},
            {"m_butWhatToSendFolderBrowse", &m_butWhatToSendFolderBrowse},
            {"m_checkDeIdentify", &m_checkDeIdentify},
            {"m_butSendToRecipients", &m_butSendToRecipients},
            {"m_staticSentItems", &m_staticSentItems},
            {"m_listSentItems", &m_listSentItems},
            {"m_staticInboxItems", &m_staticInboxItems},
            {"m_listInboxItems", &m_listInboxItems},
            {"m_staticInboxMessage", &m_staticInboxMessage},
            {"m_editInboxMessage", &m_editInboxMessage},
            {"m_butInboxDownload", &m_butInboxDownload},
            {"m_staticInboxDetails", &m_staticInboxDetails},
            {"m_editInboxDetails", &m_editInboxDetails},
            {"m_staticDownloadedItems", &m_staticDownloadedItems},
            {"m_listDownloadedItems", &m_listDownloadedItems},
            {"m_staticStatusItems", &m_staticStatusItems},
            {"m_listStatusItems", &m_listStatusItems},
            {"m_butStatusCancel", &m_butStatusCancel},
        };
        auto found = members.find(name);
        return found != members.end() ? found->second : nullptr;
    }
};

// A page as the screen's tables give it: name, reference sizes and its placements in order.
struct TransferPage {
    // Must equal the configuration's own name, and is also the text offered for the page in the
    // selection list.
    const char* name;
    // The smaller reference size, in which the first rectangle of each row is laid out.
    Vector2D<float> size0;
    // The larger reference size, shared by the second rectangle (normal fonts) and the third (big
    // fonts).
    Vector2D<float> size1;
    // Kept in the order of the configuration's regions, since row i is compared with region i.
    // This is not the tab order: the third row of "Send" has tab order 8.
    std::vector<Row> rows;
};

// The position in this list is the configuration index, so pages cannot be reordered alone.
// Rectangles are x, y, width and height. Neighbours depend on each other: at the small size of
// "Send" the contact list ends at 8 + 80 = 88, the add button spans 96 to 120 and the recipient
// list runs from 128 to 204, which leaves gaps of 8 and a right margin of 212 - 204 = 8. A changed
// width therefore moves the controls beside it. The buttons of "Inbox" and "Status" keep only 4
// from the edge: 404 + 20 = 424 on a height of 428.
inline const std::vector<TransferPage> kTransferPages = {
    {"Send",
     {212, 364},
     {680, 972},
     {
         {"m_staticSearchContacts", "0", "9", "27", {{8, 8, 80, 20}, {8, 8, 312, 20}, {8, 8, 292, 60}}},
         {"m_editSearchContacts", "1", "9", "27", {{8, 28, 80, 20}, {8, 28, 312, 20}, {8, 68, 292, 60}}},
         {"m_listRecipients", "8", "9", "27", {{128, 52, 76, 72}, {360, 52, 312, 336}, {384, 132, 288, 272}}},
         {"m_butAddRecipient", "5", "9", "27", {{96, 68, 24, 20}, {328, 192, 24, 20}, {308, 208, 68, 60}}},
         {"m_butAddContact", "3", "9", "27", {{8, 128, 40, 20}, {8, 392, 40, 20}, {8, 408, 116, 60}}},
         {"m_butRemoveContact", "4", "9", "27", {{52, 128, 40, 20}, {52, 392, 40, 20}, {132, 408, 116, 60}}},
         {"m_staticRecipients", "7", "9", "27", {{128, 8, 76, 20}, {360, 8, 312, 20}, {384, 8, 288, 60}}},
         {"m_listContacts", "2", "9", "27", {{8, 52, 80, 72}, {8, 52, 312, 336}, {8, 132, 292, 272}}},
         {"m_butRemoveRecipient", "6", "9", "27", {{96, 92, 24, 20}, {328, 220, 24, 20}, {308, 276, 68, 60}}},
         {"m_editRecipientMessage", "10", "9", "27", {{8, 180, 196, 36}, {8, 460, 664, 332}, {8, 544, 664, 92}}},
         {"m_staticRecipientMessage", "9", "9", "27", {{8, 160, 196, 20}, {8, 440, 664, 20}, {8, 484, 664, 60}}},
         {"m_staticWhatToSend", "11", "9", "27", {{8, 232, 196, 20}, {8, 824, 664, 20}, {8, 652, 664, 60}}},
         {"m_comboWhatToSend", "12", "9", "27", {{8, 252, 196, 20}, {8, 848, 664, 20}, {8, 712, 664, 60}}},
         {"m_editWhatToSendFolder", "13", "9", "27", {{8, 276, 124, 20}, {8, 872, 592, 20}, {8, 776, 448, 60}}},
         {"m_butWhatToSendFolderBrowse",
          "14",
          "9",
          "27",
          {{136, 276, 68, 20}, {604, 872, 68, 20}, {460, 776, 212, 60}}},
         {"m_checkDeIdentify", "15", "9", "27", {{8, 300, 196, 20}, {8, 896, 664, 20}, {8, 840, 664, 60}}},
         {"m_butSendToRecipients", "16", "9", "27", {{8, 336, 196, 20}, {8, 944, 664, 20}, {8, 904, 664, 60}}},
     }},
    {"Sent",
     {212, 428},
     {680, 972},
     {
         {"m_staticSentItems", "0", "9", "27", {{8, 8, 196, 20}, {8, 8, 664, 20}, {8, 8, 664, 60}}},
         {"m_listSentItems", "0", "9", "27", {{8, 28, 196, 180}, {8, 28, 664, 456}, {8, 68, 664, 404}}},
     }},
    {"Inbox",
     {212, 428},
     {680, 972},
     {
         {"m_staticInboxItems", "0", "9", "27", {{8, 8, 196, 20}, {8, 8, 664, 20}, {8, 8, 664, 60}}},
         {"m_listInboxItems", "0", "9", "27", {{8, 28, 196, 180}, {8, 28, 664, 456}, {8, 68, 664, 404}}},
         {"m_staticInboxMessage", "0", "9", "27", {{8, 212, 196, 20}, {8, 488, 664, 20}, {8, 476, 664, 60}}},
         {"m_editInboxMessage", "0", "9", "27", {{8, 232, 196, 64}, {8, 508, 664, 88}, {8, 536, 664, 140}}},
         {"m_butInboxDownload", "1", "9", "27", {{4, 404, 204, 20}, {216, 948, 256, 20}, {180, 908, 336, 60}}},
         {"m_staticInboxDetails", "0", "9", "27", {{8, 300, 196, 20}, {8, 600, 664, 20}, {8, 680, 664, 60}}},
         {"m_editInboxDetails", "0", "9", "27", {{8, 320, 196, 64}, {8, 620, 664, 88}, {8, 740, 664, 140}}},
     }},
    {"Downloaded",
     {212, 428},
     {680, 972},
     {
         {"m_staticDownloadedItems", "0", "9", "27", {{8, 8, 196, 20}, {8, 8, 664, 20}, {8, 8, 664, 60}}},
         {"m_listDownloadedItems", "0", "9", "27", {{8, 28, 196, 180}, {8, 28, 664, 456}, {8, 68, 664, 404}}},
     }},
    {"Status",
     {212, 428},
     {680, 972},
     {
         {"m_staticStatusItems", "0", "9", "27", {{8, 8, 196, 20}, {8, 8, 664, 20}, {8, 8, 664, 60}}},
         {"m_listStatusItems", "0", "9", "27", {{8, 28, 196, 180}, {8, 28, 664, 456}, {8, 68, 664, 404}}},
         {"m_butStatusCancel", "1", "9", "27", {{4, 404, 204, 20}, {216, 948, 256, 20}, {180, 908, 336, 60}}},
     }},
};

}  // namespace ScreenTest
