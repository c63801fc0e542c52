/*
 * Shows the update dialog modeless with its real page layout and checks what each page reports
 * about itself and where its controls land. UpdatePages opens up the controls, and the fixture
 * pairs one such layout with one Dialog that every test shows before it looks at any window. The
 * tests then switch pages either directly, by SetActiveConfiguration and SetRectangle, or through
 * the ActiveConfiguration selection set, whose change is followed by pumping messages. Positions
 * are compared as text in the dialog's coordinates.
 */
#include "HostWindow.h"
#include "Kelvora/ScreenBases/CheckForUpdateBase.h"
#include "MessagePump.h"
#include "Pivra/Configuration2D.h"
#include "Pivra/Region2D.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "UI/Dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::UI::IWindow;

namespace {

// The layout with the controls the test looks at in reach.
class UpdatePages : public CheckForUpdateBase {
public:
    using CheckForUpdateBase::m_butCancelDownload;
    using CheckForUpdateBase::m_butClose;
    using CheckForUpdateBase::m_pivraResize;
    using CheckForUpdateBase::m_staticErrorPrompt;
    using CheckForUpdateBase::m_staticPromptStart;
};

// The place is taken relative to the given parent, not the screen, so the expected strings hold
// wherever the dialog opens. The text has the form "x, y, width, height", for example "196, 220,
// 68, 20".
std::string UpdatePlace(HWND parent, IWindow& window)
{
    return KelvoraTest::DescribeBox(KelvoraTest::PlaceInParent(parent, window.GetHandle()));
}

// The result of Get is not looked at: value starts empty, so an attribute that Get does not fill
// in shows up in the comparison as an empty string beside the expected "9" or "27".
std::string RegionAttribute(const Tessarin::Pivra::Region2D* region, const Tessarin::Type::BaseID& id)
{
    std::string value;
    region->GetAttributes().Get(id, value);
    return value;
}

class CheckForUpdateLayout : public testing::Test {
protected:
    // The dialog was given a plain pointer to m_pages, so it is destroyed first, while the pages
    // still exist. The messages this leaves in the queue are then worked off, so that none reaches
    // the next test.
    void TearDown() override
    {
        m_dialog.Destroy();
        Platform::Testing::RunUntilIdle();
    }
    UpdatePages m_pages;
    Tessarin::UI::Dialog m_dialog;
};

TEST_F(CheckForUpdateLayout, TheSixPagesHaveTheirSizesFontsAndGrip)
{
    // Both points are zero here, so no size is asked for and the dialog has to work one out from
    // the layout; the other tests ask for 560 x 364 outright.
    ASSERT_TRUE(m_dialog.ShowModeless(&m_pages, "Check for Update", nullptr, IWindow::Point(0, 0),
                                      IWindow::Point(0, 0)));
    // Page 0 runs from 320 x 128 to 800 x 600, so the midpoint is (320 + 800) / 2 = 560 by (128 +
    // 600) / 2 = 364.
    const Box2D<int> client = m_dialog.GetClientRectangle();
    EXPECT_EQ(client.GetWidth(), 560) << "the midpoint of page 0's reference sizes";
    EXPECT_EQ(client.GetHeight(), 364);
    EXPECT_EQ(m_pages.GetActiveConfiguration(), 0);

    // Only the small reference size differs from page to page; the large one is 800 x 600 for all
    // six and is checked as a constant in the loop. The order of the rows is the page index.
    const struct {
        const char* name;
        Vector2D<float> small;
    } pages[] = {{"CheckForUpdate", {320, 128}}, {"FoundAnUpdate", {300, 248}}, {"DownloadNewApp", {320, 212}},
                 {"InstallNewApp", {320, 148}},  {"NothingNew", {364, 132}},    {"ErrorPage", {364, 172}}};
    // An ASSERT, because the loop below reads pages 0 to 5 by index and uses the returned pointers
    // without a null check.
    ASSERT_EQ(m_pages.GetNumberOfConfigurations(), 6);
    const HWND dialog = m_dialog.GetHandle();
    for (int index = 0; index < 6; ++index) {
        const Tessarin::Pivra::Configuration2D* page = m_pages.GetConfigurationAt(index);
        EXPECT_EQ(page->GetName(), pages[index].name);
        Vector2D<float> small;
        Vector2D<float> large;
        page->GetReferenceSizes(small, large);
        EXPECT_EQ(small, pages[index].small) << pages[index].name;
        EXPECT_EQ(large, Vector2D<float>(800, 600)) << pages[index].name;
        for (int row = 0; row < page->GetNumberOfRegions(); ++row) {
            const Tessarin::Pivra::Region2D* region = page->GetRegionAt(row);
            // Row 0 of every page carries the larger type, 16 growing to 36, and all further rows
            // have 9 growing to 27. The rule goes by the row's position, so a region inserted
            // ahead of row 0 would break it.
            EXPECT_EQ(RegionAttribute(region, Datum_Region2D::NormalFontSize()), row == 0 ? "16" : "9")
                << pages[index].name << " " << region->GetName();
            EXPECT_EQ(RegionAttribute(region, Datum_Region2D::BigFontSize()), row == 0 ? "36" : "27")
                << pages[index].name << " " << region->GetName();
        }
        // At reference size 0 the grip is the 16 x 16 square in the bottom-right corner.
        m_pages.SetActiveConfiguration(index);
        const int width = int(pages[index].small.x);
        const int height = int(pages[index].small.y);
        // The page is laid out at exactly its small reference size, so no interpolation enters the
        // expected numbers. For page 0 that is 320 x 128, which puts the grip at 304, 112.
        m_pages.SetRectangle(Box2D<int>(0, 0, width, height));
        EXPECT_EQ(UpdatePlace(dialog, m_pages.m_pivraResize),
                  KelvoraTest::DescribeBox(Box2D<int>(width - 16, height - 16, 16, 16)))
            << pages[index].name;
    }
}

TEST_F(CheckForUpdateLayout, TheSetChoosesThePageOnlyBySelectionChangesWithinRange)
{
    ASSERT_TRUE(m_dialog.ShowModeless(&m_pages, "Check for Update", nullptr, IWindow::Point(560, 364),
                                      IWindow::Point(0, 0)));
    const auto set = SelectionSet_CheckForUpdateBase::ActiveConfiguration();
    std::vector<std::pair<int, std::string>> items;
    // An ASSERT, since the item list is only meaningful if the layout answers for this set. Each
    // item pairs a page index with that page's configuration name.
    ASSERT_TRUE(m_pages.GetSelectionItems(m_pages, set, items));
    EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{0, "CheckForUpdate"},
                                                                {1, "FoundAnUpdate"},
                                                                {2, "DownloadNewApp"},
                                                                {3, "InstallNewApp"},
                                                                {4, "NothingNew"},
                                                                {5, "ErrorPage"}}));
    for (int item = 0; item < 6; ++item) {
        bool checked = false;
        // State 1 is the answer for an item that names a page, and checked tells whether it is the
        // page showing. State 2 is the answer for items outside 0 to 5, where the hook also has to
        // accept a null checked pointer.
        EXPECT_EQ(m_pages.GetSelectionStateHook(set, item, &checked), 1) << item;
        EXPECT_EQ(checked, item == 0) << item;
    }
    for (int item : {6, -1})
        EXPECT_EQ(m_pages.GetSelectionStateHook(set, item, nullptr), 2) << item;

    // The page follows the selection through messages, so the test pumps until it has changed
    // instead of reading it straight away.
    m_pages.Select(set, 3, false).IsTrue();
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return m_pages.GetActiveConfiguration() == 3; }));
    // This button is also placed on page 3, while the start prompt is not, so the pair shows that
    // the switch changed the windows and not just the index.
    EXPECT_TRUE(IsWindowVisible(m_pages.m_butCancelDownload.GetHandle()));
    EXPECT_FALSE(IsWindowVisible(m_pages.m_staticPromptStart.GetHandle()));
    // The set itself accepts 6 and reports it back; the range check lies in OnChange. Calling
    // OnChange directly with 4, the selection bit, makes the check happen now, without waiting for
    // a message that would have no visible effect.
    m_pages.Select(set, 6, false).IsTrue();
    ASSERT_EQ(m_pages.GetSelection(set), 6);
    m_pages.OnChange(set, 4);
    EXPECT_EQ(m_pages.GetActiveConfiguration(), 3) << "there is no page 6";
    // A valid item afterwards shows that the refused one has not blocked later changes.
    m_pages.Select(set, 5, false).IsTrue();
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return m_pages.GetActiveConfiguration() == 5; }));

    // A change of focus or hover alone leaves the page.
    m_pages.SetActiveConfiguration(0);
    // Bits 1 and 2 stand for focus and hover, and without bit 4 the page must stay. The same call
    // with 4 then moves the page to whatever the set holds, which is why the last check compares
    // with GetSelection and not with a number.
    m_pages.OnChange(set, 1 | 2);
    EXPECT_EQ(m_pages.GetActiveConfiguration(), 0);
    m_pages.OnChange(set, 4);
    EXPECT_EQ(m_pages.GetActiveConfiguration(), m_pages.GetSelection(set));
}

TEST_F(CheckForUpdateLayout, SharedControlsMoveBetweenPagesAndTabOrdersFollowTheTables)
{
    ASSERT_TRUE(m_dialog.ShowModeless(&m_pages, "Check for Update", nullptr, IWindow::Point(560, 364),
                                      IWindow::Point(0, 0)));
    const HWND dialog = m_dialog.GetHandle();
    // The page is made active before the rectangle is set, so the area is laid out with that
    // page's designs. Both steps are needed each time, because one button window serves several
    // pages with a different place on each.
    const auto placeOn = [&](int page, const Box2D<int>& area, IWindow& window) {
        m_pages.SetActiveConfiguration(page);
        m_pages.SetRectangle(area);
        return UpdatePlace(dialog, window);
    };
    // The areas are the pages' small reference sizes, so the results are the design values
    // themselves. The last line uses 800 x 600 instead and so checks the design at the large end.
    EXPECT_EQ(placeOn(1, Box2D<int>(0, 0, 300, 248), m_pages.m_butCancelDownload), "196, 220, 68, 20");
    EXPECT_EQ(placeOn(3, Box2D<int>(0, 0, 320, 148), m_pages.m_butCancelDownload), "164, 116, 68, 20");
    EXPECT_EQ(placeOn(4, Box2D<int>(0, 0, 364, 132), m_pages.m_butClose), "144, 104, 68, 20");
    EXPECT_EQ(placeOn(5, Box2D<int>(0, 0, 364, 172), m_pages.m_butClose), "144, 144, 68, 20");
    EXPECT_EQ(placeOn(5, Box2D<int>(0, 0, 800, 600), m_pages.m_staticErrorPrompt), "164, 196, 480, 36");

    // One list per page, one entry per region row, compared as text. Numbers may repeat, as "3"
    // does on page 1, and need not rise with the row, so the lists follow the table and are not
    // sorted.
    const std::vector<std::vector<std::string>> orders = {
        {"0", "2", "1", "3"}, {"0", "1", "2", "3", "4", "5", "3"}, {"0", "2", "3", "4"},
        {"0", "2", "3", "5", "1"}, {"0", "1", "2", "3"},          {"0", "1", "2", "3"}};
    for (int index = 0; index < 6; ++index) {
        const Tessarin::Pivra::Configuration2D* page = m_pages.GetConfigurationAt(index);
        std::vector<std::string> found;
        for (int row = 0; row < page->GetNumberOfRegions(); ++row)
            found.push_back(RegionAttribute(page->GetRegionAt(row), Datum_Configuration2D::TabOrder()));
        EXPECT_EQ(found, orders[size_t(index)]) << page->GetName();
    }
}

}  // namespace
