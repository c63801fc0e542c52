/*
 * Builds the transfer screen in a plain parent window and compares it with two tables: the pages'
 * placements and the order in which controls are made. A recording factory stands between the
 * screen and its controls, so each creation can be checked, real windows can be asked for and a
 * failure can be provoked at a chosen member. Other tests check the arrangement by rules instead
 * of table numbers, or turn the pages and resize the screen to see which design is used. Each test
 * makes its own screen and builds it before anything else is asked of it.
 */
#include "TransferScreen.h"

#include "UI/Button.h"
#include "UI/CheckBox.h"

#include <algorithm>
#include <set>

using namespace ScreenTest;

namespace {

using Tessarin::Type::SelectionSet;

// The transfer screen built with a recording factory into a plain window the size of the "Send" page.
class TransferScreen : public UITest::WindowTest {
protected:
    void SetUp() override
    {
        UITest::WindowTest::SetUp();
        // This is the small reference size of "Send", the page that is active first. The failure
        // test expects exactly this area.
        ASSERT_TRUE(MakeChild(m_parent, 0, 0, 212, 364));
    }
    void TearDown() override
    {
        // The parent goes before the base class cleans up, the reverse of SetUp. Screens are
        // locals of the test bodies and are already gone by then.
        m_parent.Destroy();
        UITest::WindowTest::TearDown();
    }
    // The factory has to be set before BuildLayout, because the controls are made through it
    // during that call.
    bool Build(OpenTransferScreen& screen)
    {
        screen.SetControlFactory(&m_factory);
        return screen.BuildLayout(&m_parent);
    }

    Tessarin::UI::Window m_parent;
    // The screen is given only a pointer to it. As a fixture member it outlives the screens in the
    // test bodies, and it is new for each test, so the recorded calls start empty.
    RecordingFactory m_factory;
};

// The creations in byte order of the member names: kind, label, and the edit options, the single column of a
// list or the check box's window id.
struct ExpectedCreation {
    const char* member;
    ControlKind kind;
    const char* label;
    // What the number means depends on the kind; buttons, statics and the combo box have 0.
    uint32_t flags;
};

// The order matters, as entry i is compared with the i-th call to the factory. The failure test
// also counts on "m_editSearchContacts" being at index 13.
const std::vector<ExpectedCreation> kTransferCreations = {
    {"m_butAddContact", ControlKind::Button, "Invite", 0},
    {"m_butAddRecipient", ControlKind::Button, ">>", 0},
    {"m_butInboxDownload", ControlKind::Button, "Download", 0},
    {"m_butRemoveContact", ControlKind::Button, "Ignore", 0},
    {"m_butRemoveRecipient", ControlKind::Button, "<<", 0},
    {"m_butSendToRecipients", ControlKind::Button, "Send to Recipient(s)", 0},
    {"m_butStatusCancel", ControlKind::Button, "Cancel", 0},
    {"m_butWhatToSendFolderBrowse", ControlKind::Button, "Browse", 0},
    {"m_checkDeIdentify", ControlKind::CheckBox, "De-identify (HIPAA Compliant)", 1},
    {"m_comboWhatToSend", ControlKind::ComboBox, "", 0},
    {"m_editInboxDetails", ControlKind::Edit, "", 9},
    {"m_editInboxMessage", ControlKind::Edit, "", 9},
    {"m_editRecipientMessage", ControlKind::Edit, "", 1},
    {"m_editSearchContacts", ControlKind::Edit, "", 0},
    {"m_editWhatToSendFolder", ControlKind::Edit, "", 0},
    {"m_listContacts", ControlKind::ListBox, "", 1},
    {"m_listDownloadedItems", ControlKind::ListBox, "", 1},
    {"m_listInboxItems", ControlKind::ListBox, "", 1},
    {"m_listRecipients", ControlKind::ListBox, "", 1},
    {"m_listSentItems", ControlKind::ListBox, "", 1},
    {"m_listStatusItems", ControlKind::ListBox, "", 1},
    {"m_staticDownloadedItems", ControlKind::Static, "Downloaded items:", 0},
    {"m_staticInboxDetails", ControlKind::Static, "Details:", 0},
    {"m_staticInboxItems", ControlKind::Static, "Inbox items:", 0},
    {"m_staticInboxMessage", ControlKind::Static, "Message:", 0},
    {"m_staticRecipientMessage", ControlKind::Static, "Message to recipients:", 0},
    {"m_staticRecipients", ControlKind::Static, "Recipients:", 0},
    {"m_staticSearchContacts", ControlKind::Static, "Search (name, institution, etc.):", 0},
    {"m_staticSentItems", ControlKind::Static, "Sent items:", 0},
    {"m_staticStatusItems", ControlKind::Static, "Status items:", 0},
    {"m_staticWhatToSend", ControlKind::Static, "What to send:", 0},
};

}  // namespace

TEST_F(TransferScreen, FivePagesPlaceEachOfTheThirtyOneMembersOnce)
{
    OpenTransferScreen screen;
    ASSERT_TRUE(Build(screen));
    EXPECT_EQ(screen.GetName(), "TransferWorkflowBase");
    ASSERT_EQ(screen.GetNumberOfConfigurations(), 5);
    EXPECT_EQ(screen.GetActiveConfiguration(), 0);
    // A multiset keeps repeats, so a member placed twice shows as a difference between its size
    // and that of the plain set below. The pages contribute 17 + 2 + 7 + 2 + 3 = 31.
    std::multiset<std::string> placed;
    for (int i = 0; i < 5; ++i) {
        const TransferPage& page = kTransferPages[static_cast<size_t>(i)];
        SCOPED_TRACE(page.name);
        Configuration2D& configuration = *screen.GetConfigurationAt(i);
        EXPECT_EQ(configuration.GetName(), page.name);
        Vector2D<float> size0(0, 0);
        Vector2D<float> size1(0, 0);
        configuration.GetReferenceSizes(size0, size1);
        EXPECT_EQ(size0, page.size0);
        EXPECT_EQ(size1, page.size1);
        // The lookup runs on this very screen, so a region holding some other object's control of
        // the same kind would not pass.
        ExpectRegions(configuration, page.rows, [&](const std::string& name) { return screen.Member(name); });
        for (const Row& row : page.rows)
            placed.insert(row.member);
    }
    EXPECT_EQ(placed.size(), 31u);
    EXPECT_EQ(std::set<std::string>(placed.begin(), placed.end()).size(), 31u) << "no member on two pages";
    for (const std::string& member : placed)
        EXPECT_NE(screen.Member(member), nullptr) << member;

    // The leftover entry uses a valid key, so the comparison shows that its text is replaced by
    // "Status".
    OpenTransferScreen::Items items{{4, "stale"}};
    ASSERT_TRUE(screen.GetSelectionItems(screen, SelectionSet_TransferWorkflowBase::ActiveConfiguration(), items));
    EXPECT_EQ(items, (OpenTransferScreen::Items{{0, "Send"}, {1, "Sent"}, {2, "Inbox"}, {3, "Downloaded"},
                                                 {4, "Status"}}));
}

// Independent of the tables' numbers: what the pages' arrangement promises.
TEST_F(TransferScreen, PagesKeepTheirMarginsWithoutOverlapsAndTheirTabOrders)
{
    OpenTransferScreen screen;
    ASSERT_TRUE(Build(screen));
    for (int i = 0; i < 5; ++i) {
        const TransferPage& page = kTransferPages[static_cast<size_t>(i)];
        Configuration2D& configuration = *screen.GetConfigurationAt(i);
        for (int design = 0; design < 3; ++design) {
            SCOPED_TRACE(testing::Message() << page.name << ", design " << design);
            // There are three designs but two sizes: normal and big fonts share the larger one.
            const Vector2D<float>& size = design == 0 ? page.size0 : page.size1;
            // Holds the boxes already visited in this design. Comparing each new box with them
            // tests every pair once.
            std::vector<Box2D<float>> boxes;
            for (int r = 0; r < configuration.GetNumberOfRegions(); ++r) {
                const Region2D& region = *configuration.GetRegionAt(r);
                Box2D<float> designs[3];
                region.GetCellDesignRectangles(0, 0, designs);
                const Box2D<float>& box = designs[design];
                SCOPED_TRACE(region.GetName());
                // On the list pages tab order 1 marks the button at the foot. "Send" is excluded
                // because there the number belongs to the search field.
                const bool footButton = i > 0 && AttributeOf(region, Datum_Configuration2D::TabOrder()) == "1";
                const float margin = footButton ? 4 : 8;
                EXPECT_GE(box.GetX(), margin);
                EXPECT_GE(box.GetY(), margin);
                EXPECT_LE(box.GetRight(), size.x - margin);
                EXPECT_LE(box.GetBottom(), size.y - (footButton ? 4 : 8));
                if (footButton) {
                    // The foot button must also touch its margin exactly. For the small "Inbox"
                    // page that is 404 + 20 = 428 - 4.
                    EXPECT_EQ(box.GetBottom(), size.y - 4);
                }
                for (const Box2D<float>& other : boxes)
                    EXPECT_FALSE(Overlap(box, other));
                boxes.push_back(box);
            }
        }
    }

    // "Send" is tabbed column by column; the list pages only reach their button.
    Configuration2D& send = *screen.GetConfigurationAt(0);
    // One slot for each region of "Send". A tab order that nobody uses leaves its slot empty and
    // fails the comparison with the full list.
    std::vector<std::string> byTabOrder(17);
    for (int r = 0; r < send.GetNumberOfRegions(); ++r) {
        const Region2D& region = *send.GetRegionAt(r);
        const size_t order = std::stoul(AttributeOf(region, Datum_Configuration2D::TabOrder()));
        // Has to stop the test before the number is used as an index, since operator[] does not
        // check its range.
        ASSERT_LT(order, byTabOrder.size());
        EXPECT_TRUE(byTabOrder[order].empty()) << "tab order " << order << " twice";
        byTabOrder[order] = region.GetName();
    }
    EXPECT_EQ(byTabOrder, (std::vector<std::string>{
                              "m_staticSearchContacts", "m_editSearchContacts", "m_listContacts", "m_butAddContact",
                              "m_butRemoveContact", "m_butAddRecipient", "m_butRemoveRecipient", "m_staticRecipients",
                              "m_listRecipients", "m_staticRecipientMessage", "m_editRecipientMessage",
                              "m_staticWhatToSend", "m_comboWhatToSend", "m_editWhatToSendFolder",
                              "m_butWhatToSendFolderBrowse", "m_checkDeIdentify", "m_butSendToRecipients"}));
    // The other regions of the list pages all carry 0; "Sent" and "Downloaded" have no button, so
    // nothing there has 1.
    const std::set<std::string> pageButtons = {"m_butInboxDownload", "m_butStatusCancel"};
    for (int i = 1; i < 5; ++i)
        for (int r = 0; r < screen.GetConfigurationAt(i)->GetNumberOfRegions(); ++r) {
            const Region2D& region = *screen.GetConfigurationAt(i)->GetRegionAt(r);
            EXPECT_EQ(AttributeOf(region, Datum_Configuration2D::TabOrder()),
                      pageButtons.count(region.GetName()) != 0 ? "1" : "0")
                << region.GetName();
        }
}

TEST_F(TransferScreen, EachMemberIsMadeOnceInByteOrderWithItsLabelOrOptions)
{
    OpenTransferScreen screen;
    ASSERT_TRUE(Build(screen));
    // Equal sizes are required first, because the loop indexes the recorded calls with the table's
    // positions. It also rules out a member made twice or an extra one.
    ASSERT_EQ(m_factory.calls.size(), kTransferCreations.size());
    for (size_t i = 0; i < kTransferCreations.size(); ++i) {
        const ExpectedCreation& expected = kTransferCreations[i];
        const Creation& call = m_factory.calls[i];
        SCOPED_TRACE(expected.member);
        EXPECT_EQ(call.member, expected.member);
        EXPECT_EQ(call.kind, expected.kind);
        EXPECT_EQ(call.label, expected.label);
        EXPECT_EQ(call.flags, expected.flags);
        // Controls on every page get the same parent window; the pages themselves are not windows
        // here.
        EXPECT_EQ(call.parent, &m_parent);
    }
}

TEST_F(TransferScreen, RealControlsStandInTheParentAndAFailureKeepsWhatWasMadeBeforeIt)
{
    OpenTransferScreen screen;
    // Has to be set before building, as the factory acts on it while the controls are being made.
    m_factory.makeControls = true;
    ASSERT_TRUE(Build(screen));
    for (const ExpectedCreation& expected : kTransferCreations) {
        HWND control = screen.Member(expected.member)->GetHandle();
        ASSERT_NE(control, nullptr) << expected.member;
        EXPECT_EQ(GetParent(control), m_parent.GetHandle()) << expected.member;
        // Comparing two truth values tests both directions: the check box must have id 1, and no
        // other control may.
        EXPECT_EQ(GetDlgCtrlID(control) == 1, expected.kind == ControlKind::CheckBox) << expected.member;
    }
    char text[64] = {};
    GetWindowTextA(screen.Member("m_checkDeIdentify")->GetHandle(), text, sizeof text);
    EXPECT_STREQ(text, "De-identify (HIPAA Compliant)");

    OpenTransferScreen failing;
    RecordingFactory failAtSearch;
    // The failing call is recorded too, so there are 14 calls although only the 13 controls before
    // it, indexes 0 to 12, become valid. Nothing after it is attempted.
    failAtSearch.failAt = "m_editSearchContacts";
    failAtSearch.makeControls = true;
    failing.SetControlFactory(&failAtSearch);
    EXPECT_FALSE(failing.BuildLayout(&m_parent));
    // The eight buttons, the check box, the combo box and the three edits before it.
    ASSERT_EQ(failAtSearch.calls.size(), 14u);
    for (size_t i = 0; i < kTransferCreations.size(); ++i) {
        SCOPED_TRACE(kTransferCreations[i].member);
        EXPECT_EQ(failing.Member(kTransferCreations[i].member)->IsValid(), i < 13);
    }
    // A failed control makes BuildLayout return false, but the pages, the active page and the area
    // are still set up.
    EXPECT_EQ(failing.GetNumberOfConfigurations(), 5);
    EXPECT_EQ(failing.GetActiveConfiguration(), 0);
    EXPECT_EQ(failing.GetArea(), Box2D<float>(0, 0, 212, 364)) << "laid out in the parent's client area";
}

TEST_F(TransferScreen, TheSetTurnsThePagesAndTheEngineStandsEachControlAtItsDesign)
{
    OpenTransferScreen screen;
    ASSERT_TRUE(Build(screen));
    const SelectionSet& set = SelectionSet_TransferWorkflowBase::ActiveConfiguration();
    // Counting down makes every round a real change, as the screen starts on page 0. It also ends
    // on page 0, which the checks after the loop rely on.
    for (int index = 4; index >= 0; --index) {
        const TransferPage& page = kTransferPages[static_cast<size_t>(index)];
        SCOPED_TRACE(page.name);
        ASSERT_TRUE(screen.Select(set, index, false).IsTrue());
        // The page is checked only after both the selection and this notification.
        screen.OnChange(set, 4);
        ASSERT_EQ(screen.GetActiveConfiguration(), index);
        Configuration2D& configuration = *screen.GetConfigurationAt(index);
        struct Step {
            Vector2D<float> size;
            float fontScale;
            int design;
        };
        // The first step uses the small size. The other two use the same large size and differ
        // only in font scale, so the change from design 1 to design 2 comes from the fonts alone.
        for (const Step& step : {Step{page.size0, 0, 0}, Step{page.size1, 0, 1}, Step{page.size1, 1, 2}}) {
            SCOPED_TRACE(step.design);
            // The qualified name calls this base's own function, whatever a derived class declares
            // under the same name. The scale is set before the rectangle, so both are in place
            // when the cells are read.
            screen.Tessarin::UI::PivraLayout::SetFontScale(step.fontScale);
            // The sizes are whole numbers, so converting them to int loses nothing.
            screen.SetRectangle(Box2D<int>(0, 0, static_cast<int>(step.size.x), static_cast<int>(step.size.y)));
            ExpectCellsAtDesign(configuration, page.rows, step.design);
        }
    }
    // The values just past the last page and just below the first. Neither may move the screen off
    // page 0.
    for (int item : {5, -1}) {
        SCOPED_TRACE(item);
        screen.Select(set, item, false).IsTrue();
        screen.OnChange(set, 4);
        EXPECT_EQ(screen.GetActiveConfiguration(), 0) << "no page of that number";
        // Starts as true so that the check below shows the hook itself wrote false.
        bool current = true;
        EXPECT_EQ(screen.GetSelectionStateHook(set, item, &current), 2);
        EXPECT_FALSE(current);
    }
}
