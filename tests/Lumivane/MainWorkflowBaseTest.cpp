/*
 * Checks a screen of 22 layout configurations against a table of placements read from a text file.
 * Some tests build the base in a parent window through a factory that records the controls it is
 * asked for, then compare regions, rectangles and selection state; others check that the table
 * agrees with itself. Table rows, the entries of kHeads and the base's configurations are joined
 * by position, so their order matters as much as their values. The expected rectangles between the
 * tabulated sizes come from Blend, which repeats the layout arithmetic independently.
 */
#include "PlacedRegion.h"
#include "RecordingControlFactory.h"
#include "RecordingWidget.h"
#include "TempFolder.h"
#include "TestWorkflow.h"
#include "WindowFixture.h"

#include "ScreenBases/MainWorkflowBase.h"
#include "Pivra/Configuration2D.h"
#include "Pivra/Region2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Tessarin::Pivra::Configuration2D;
using Tessarin::Pivra::IWidget2D;
using Tessarin::Pivra::Region2D;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::Type::SelectionSet;
using Tessarin::UI::IWindow;
using Tessarin::UI::LayoutMember;
using Tessarin::UI::LayoutMemberKind;
using Tessarin::Workflow::IWorkflow;

// One placement of the main screen's tables.
struct PlacementRow {
    // Index from 0 to 21, the same number that picks an entry of kHeads and is passed to
    // GetConfigurationAt.
    int configuration;
    // Appears only in failure messages; a row is matched to its region by its position among the
    // rows of its configuration.
    int order;
    std::string member;
    // Kept as text, so tests that need numeric order convert it first.
    std::string tab;
    std::string normalFont;
    std::string bigFont;
    // Design 0 is the rectangle at the small reference size. Designs 1 and 2 both belong to the
    // large one, 1 at font scale 0 and 2 at font scale 1.
    Box2D<float> designs[3];
};

// Expects four numbers separated by whitespace, the last two being a width and a height and not a
// second corner: "8 280 756 608" has its right edge at 764 and its bottom at 888.
Box2D<float> ReadBox(const std::string& text)
{
    std::istringstream in(text);
    float x, y, width, height;
    in >> x >> y >> width >> height;
    return Box2D<float>(x, y, width, height);
}

// Returns the rows in file order, which has to be the order in which the base places its regions.
// A file that cannot be opened gives an empty vector, and the row counts checked in the placement
// test then fail.
std::vector<PlacementRow> ReadPlacements()
{
    std::ifstream in(LumivaneTest::DataFolder() + "MainScreenPlacements.txt");
    std::vector<PlacementRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        // The empty test comes first because the second half reads the line's first character.
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        // Splits at semicolons and strips leading spaces only; a space before the next semicolon
        // stays in the field and would spoil a comparison of names. Each field needs at least one
        // character that is not a space, since substr throws when find_first_not_of finds none.
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ';');)
            fields.push_back(field.substr(field.find_first_not_of(' ')));
        // A line with another number of fields is dropped without a message. It comes to light as
        // a wrong count, because the placement test knows how many rows each configuration has.
        if (fields.size() != 9)
            continue;
        // The fields are configuration, order, member, tab, normal font, big font and the three
        // designs. std::stoi throws if either of the first two does not start with a number.
        rows.push_back({std::stoi(fields[0]), std::stoi(fields[1]), fields[2], fields[3], fields[4], fields[5],
                        {ReadBox(fields[6]), ReadBox(fields[7]), ReadBox(fields[8])}});
    }
    return rows;
}

// Copies the matching rows in their order, so index i of the result is also region i of that
// configuration. A configuration without rows gives an empty vector.
std::vector<PlacementRow> RowsOf(const std::vector<PlacementRow>& rows, int configuration)
{
    std::vector<PlacementRow> of;
    for (const PlacementRow& row : rows)
        if (row.configuration == configuration)
            of.push_back(row);
    return of;
}


// The configurations' names and reference sizes.
struct Head {
    const char* name;
    // The size that design 0 fills exactly; the weight between the designs is 0 here.
    Vector2D<float> small;
    // The size that designs 1 and 2 fill exactly, where the weight is 1. It must differ from the
    // small size in both directions, because the layout test divides by the differences.
    Vector2D<float> large;
};
// The position is the configuration number: 0 to 7 are the volume screens, 8 to 11 the editing
// ones, 12 the export, 13 the acquisition and 14 to 21 the fusion screens. The tests use these
// limits as plain numbers, so an entry put in the middle shifts the meaning of many of them.
const Head kHeads[] = {
    {"VolumeHorzNormal", {160, 236}, {1584, 968}},   {"VolumeHorzAxial", {160, 236}, {1584, 968}},
    {"VolumeHorzCoronal", {160, 236}, {1584, 968}},  {"VolumeHorzSagittal", {160, 236}, {1584, 968}},
    {"VolumeVertNormal", {236, 176}, {920, 968}},    {"VolumeVertAxial", {236, 176}, {920, 968}},
    {"VolumeVertCoronal", {236, 176}, {920, 968}},   {"VolumeVertSagittal", {236, 176}, {920, 968}},
    {"EditLandmark", {572, 284}, {1552, 940}},       {"EditCurve", {572, 284}, {1552, 940}},
    {"EditPatch", {572, 284}, {1552, 940}},          {"EditLengthOrAngle", {572, 284}, {1552, 940}},
    {"Export", {428, 360}, {1544, 924}},             {"Acquisition", {188, 136}, {452, 348}},
    {"FusionHorzNormal", {344, 264}, {1584, 1036}},  {"FusionHorzAxial", {344, 264}, {1584, 1036}},
    {"FusionHorzCoronal", {344, 264}, {1584, 1036}}, {"FusionHorzSagittal", {344, 264}, {1584, 1036}},
    {"FusionVertNormal", {236, 204}, {920, 968}},    {"FusionVertAxial", {236, 204}, {920, 968}},
    {"FusionVertCoronal", {236, 204}, {920, 968}},   {"FusionVertSagittal", {236, 204}, {920, 968}},
};

using LumivaneTest::Creation;
using RecordingFactory = LumivaneTest::RecordingControlFactory;

// The base with its child and its hooks open to the tests.
class OpenMainBase : public MainWorkflowBase {
public:
    // Hands the base whatever the test has put in child. It has to be set before the layout is
    // built, as the acquisition test does; left null, the base builds without an acquisition
    // workflow.
    IWorkflow* GetAcquisitionWorkflow() override { return child; }
    // Both connection hooks only count their calls, so a test can state that building the layout
    // made none.
    void ConnectLinkedPair(IWorkflow*, IWorkflow*) override { ++connections; }
    void ConnectLinkedTriple(IWorkflow*, IWorkflow*, IWorkflow*) override { ++connections; }
    IWorkflow* Acquisition() const { return m_pAcquisitionWorkflow; }
    // Takes 0 for XY, 1 for XZ and 2 for ZY, the same numbers the windows report from GetPlane.
    // There is no range check.
    const SliceWindow* Slices(int plane) const
    {
        const SliceWindow* slices[] = {&m_sliceXY, &m_sliceXZ, &m_sliceZY};
        return slices[plane];
    }

    IWorkflow* child = nullptr;
    int connections = 0;
};

// The selection whose item number is the index of the active configuration.
SelectionSet ConfigurationSet()
{
    return SelectionSet_MainWorkflowBase::ActiveConfiguration();
}

class MainWorkflowBaseTest : public UITest::WindowTest {
protected:
    // The parent window goes while the recording factory, a member of the fixture, still exists.
    // Each base is a local of its test body and is already destroyed by then.
    void TearDown() override
    {
        m_parent.Destroy();
        UITest::WindowTest::TearDown();
    }
    // The default size is the large reference size of configuration 0, so a fresh build shows that
    // configuration exactly at design 1; the failed-creation test compares with those rectangles.
    bool Build(OpenMainBase& base, int width = 1584, int height = 968)
    {
        // An existing parent is used again, in which case width and height have no effect.
        if (!m_parent.IsValid() && !MakeChild(m_parent, 0, 0, width, height))
            return false;
        // The factory has to be in place before BuildLayout, which asks it for the controls.
        base.SetControlFactory(&m_factory);
        return base.BuildLayout(&m_parent);
    }
    IWidget2D* WidgetOf(const std::string& member) const { return m_factory.WidgetOf(member); }

    Tessarin::UI::Window m_parent;
    RecordingFactory m_factory;
};

// Covers both ends of the object's life: a base that never got a layout can be destroyed, and a
// built one had asked for each control before that control had a window.
TEST_F(MainWorkflowBaseTest, AConstructedBaseHasNoWindowsAndNoChildAndIsDestroyedCleanly)
{
    {
        // Destroyed at the end of this block without BuildLayout ever being called.
        MainWorkflowBase untouched;
        EXPECT_EQ(untouched.GetNumberOfConfigurations(), 0);
    }
    OpenMainBase base;
    EXPECT_EQ(base.Acquisition(), nullptr);
    // The plane numbers are already set by the constructor, which is why this is checked before
    // the build.
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_EQ(base.Slices(plane)->GetPlane(), plane);
    ASSERT_TRUE(Build(base));
    ASSERT_EQ(m_factory.calls.size(), 70u);
    for (const Creation& call : m_factory.calls)
        EXPECT_FALSE(call.hadWindow) << call.member;
}

// Other tests lean on this list. A control added anywhere changes the 70 expected in several
// places, and one added before m_comboDensityX, the eighteenth, also changes the 18 of the
// failed-creation test.
TEST_F(MainWorkflowBaseTest, TheSeventyControlsAreMadeInOrderWithTheirArguments)
{
    OpenMainBase base;
    ASSERT_TRUE(Build(base));
    using K = LayoutMemberKind;
    const uint32_t kVertical = LayoutMember::kSliderVertical;
    const std::vector<LumivaneTest::ExpectedCreation> expected = {
        {"m_but3D", K::Button, "3D", 0},
        {"m_butDelete", K::Button, "Delete", 0},
        {"m_butFlip", K::Button, "Flip", 0},
        {"m_butFusionMoveLeft", K::Button, "<<", 0},
        {"m_butFusionMoveRight", K::Button, ">>", 0},
        {"m_butFusionSave", K::Button, "Export", 0},
        {"m_butLandmarkExport", K::Button, "Export Landmarks", 0},
        {"m_butMoveDown", K::Button, "Move Down", 0},
        {"m_butMoveUp", K::Button, "Move Up", 0},
        {"m_butRotateLeft", K::Button, "<", 0},
        {"m_butRotateRight", K::Button, ">", 0},
        {"m_butSurfaceExport", K::Button, "Export Surface", 0},
        {"m_butXY", K::Button, "Axial", 0},
        {"m_butXZ", K::Button, "Coronal", 0},
        {"m_butZY", K::Button, "Sagittal", 0},
        {"m_checkAllowDuplicates", K::CheckBox, "Allow duplicates", 1},
        {"m_checkLandmarkIsMissing", K::CheckBox, "Mark as \"missing\" data", 1},
        {"m_comboDensityX", K::ComboBox, "", 0},
        {"m_comboDensityY", K::ComboBox, "", 0},
        {"m_comboFusionAtlas", K::ComboBox, "", 0},
        {"m_comboFusionFused", K::ComboBox, "", 0},
        {"m_comboFusionOpen", K::ComboBox, "", 0},
        {"m_comboFusionType", K::ComboBox, "", 0},
        {"m_comboLandmarkExportFormats", K::ComboBox, "", 0},
        {"m_comboLandmarkExportUnits", K::ComboBox, "", 0},
        {"m_comboPrimitiveType", K::ComboBox, "", 0},
        {"m_comboSurfaceExportFormats", K::ComboBox, "", 0},
        {"m_comboSurfaceExportUnits", K::ComboBox, "", 0},
        {"m_comboSurfaceToExport", K::ComboBox, "", 0},
        {"m_editLandmarkExportPreview", K::Edit, "", 1 | 8},
        {"m_editLandmarkName", K::Edit, "", 0},
        {"m_editLengthOrAngleValue", K::Edit, "", 8},
        {"m_editX", K::Edit, "", 0},
        {"m_editY", K::Edit, "", 0},
        {"m_editZ", K::Edit, "", 0},
        {"m_listLandmarks", K::ListBox, "", 1},
        {"m_main", K::View, "", 1},
        {"m_progress", K::ProgressBar, "", 0},
        {"m_pivraResize", K::Resize, "", 0},
        {"m_sliceXY", K::View, "", 1},
        {"m_sliceXZ", K::View, "", 1},
        {"m_sliceZY", K::View, "", 1},
        {"m_sliderXY", K::Slider, "", kVertical},
        {"m_sliderXZ", K::Slider, "", kVertical},
        {"m_sliderZY", K::Slider, "", kVertical},
        {"m_staticChooseSurfaceExport", K::Static, "Surface to export:", 0},
        {"m_staticDensityLabel", K::Static, "Semi-landmark Density", 0},
        {"m_staticDirectionLabel", K::Static, "Direction:", 0},
        {"m_staticFusionAtlas", K::Static, "Atlas:", 0},
        {"m_staticFusionFused", K::Static, "Fused:", 0},
        {"m_staticFusionOpen", K::Static, "Open:", 0},
        {"m_staticFusionType", K::Static, "Type:", 0},
        {"m_staticLandmarkExportFormat", K::Static, "Export format:", 0},
        {"m_staticLandmarkExportLarge", K::Static, "Landmarks", 0},
        {"m_staticLandmarkExportPreview", K::Static, "Landmark export preview:", 0},
        {"m_staticLandmarkExportUnits", K::Static, "Using these units:", 0},
        {"m_staticLandmarkName", K::Static, "Name:", 0},
        {"m_staticLandmarkNameLA", K::Static, "Value:", 0},
        {"m_staticLandmarks", K::Static, "Landmark information:", 0},
        {"m_staticRotateLabel", K::Static, "Rotate", 0},
        {"m_staticStatus", K::Static, "Status...", 0},
        {"m_staticSurfaceExportFormat", K::Static, "Export format:", 0},
        {"m_staticSurfaceExportLarge", K::Static, "Surface", 0},
        {"m_staticSurfaceExportPreview", K::Static, "Surface export preview:", 0},
        {"m_staticSurfaceExportUnits", K::Static, "Using these units:", 0},
        {"m_staticX", K::Static, "X:", 0},
        {"m_staticXYZUnits", K::Static, "", 0},
        {"m_staticY", K::Static, "Y:", 0},
        {"m_staticZ", K::Static, "Z:", 0},
        {"m_tabScans", K::Tab, "", 0},
    };
    LumivaneTest::ExpectCreations(m_factory.calls, expected);
    // Reads the tab control through back(), so m_tabScans must remain the last one made.
    EXPECT_EQ(m_factory.calls.back().tabSet, "SelectionSet_OrbelleSource::SelectedScan");
    EXPECT_EQ(m_factory.calls.back().closeCommand, "Command_OrbelleSource::CloseSpecimen");
}

// One control that cannot be made fails the whole build, yet the parent is not left blank:
// configuration 0 is active and laid out.
TEST_F(MainWorkflowBaseTest, AFailedCreationStopsTheRestAndConfigurationZeroIsStillShownInTheParent)
{
    OpenMainBase base;
    m_factory.failAt = "m_comboDensityX";
    EXPECT_FALSE(Build(base));
    // Seventeen controls succeed and the eighteenth call is the failing one, which is recorded
    // too; nothing is asked for after it.
    ASSERT_EQ(m_factory.calls.size(), 18u);
    EXPECT_EQ(m_factory.calls.back().member, "m_comboDensityX");
    EXPECT_EQ(base.GetActiveConfiguration(), 0);
    const std::vector<PlacementRow> rows = RowsOf(ReadPlacements(), 0);
    ASSERT_EQ(rows.size(), 15u);
    Configuration2D& shown = *base.GetConfigurationAt(0);
    // Design 1 is expected because the parent has the large reference size, which gives weight 1,
    // and the normal fonts.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(shown.GetRegionAt(static_cast<int>(i))->GetCellRectangle(0, 0), rows[i].designs[1]) << rows[i].member;
}

// The base asks its parent first and falls back on its own 22 names. Either answer replaces what
// the caller's list held.
TEST_F(MainWorkflowBaseTest, TheItemsAreTheTwentyTwoNamesUnlessTheParentAnswers)
{
    OpenMainBase base;
    ASSERT_TRUE(Build(base));
    Tessarin::Workflow::SelectionContextState state;
    // Starts with a stale entry, so a base that appended to the list would give 23 items and fail
    // the size check.
    Tessarin::UI::GeneratedLayout::Items items = {{5, "stale"}};
    ASSERT_TRUE(base.GetSelectionItems(state, ConfigurationSet(), items));
    ASSERT_EQ(items.size(), std::size(kHeads));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].first, static_cast<int>(i));
        EXPECT_EQ(items[i].second, kHeads[i].name);
    }
    // The viewing configurations follow base + 4 x arrangement + view.
    const char* groups[] = {"Volume", "Fusion"};
    const char* arrangements[] = {"Horz", "Vert"};
    const char* views[] = {"Normal", "Axial", "Coronal", "Sagittal"};
    // The index is 0 for volume or 14 for fusion, plus 4 for the vertical arrangement, plus the
    // view. FusionVertSagittal is 14 + 4 + 3 = 21 and VolumeVertAxial is 0 + 4 + 1 = 5. The
    // numbers 8 to 13 lie between the groups and do not follow this pattern.
    for (int group = 0; group < 2; ++group)
        for (int arrangement = 0; arrangement < 2; ++arrangement)
            for (int view = 0; view < 4; ++view)
                EXPECT_EQ(items[(group == 0 ? 0 : 14) + 4 * arrangement + view].second,
                          std::string(groups[group]) + arrangements[arrangement] + views[view]);

    class AnsweringParent : public LumivaneTest::TestWorkflow {
    public:
        bool GetSelectionItems(Tessarin::Workflow::SelectionContextState&, const SelectionSet&,
                               std::vector<std::pair<int, std::string>>& answer) override
        {
            // A number and a text that the base itself never gives, so the final comparison shows
            // whose answer was used.
            answer = {{9, "the parent's"}};
            return true;
        }
    } parent;
    ASSERT_TRUE(parent.Embed(&base).IsTrue());
    // The list still holds the 22 names from the first call, and exactly one entry must be left
    // afterwards.
    ASSERT_TRUE(base.GetSelectionItems(state, ConfigurationSet(), items));
    EXPECT_EQ(items, (Tessarin::UI::GeneratedLayout::Items{{9, "the parent's"}}));
}

// Selecting an item switches the layout, an item out of range changes nothing, and the link runs
// one way: a layout set directly does not alter the selection.
TEST_F(MainWorkflowBaseTest, ItemsZeroToTwentyOneSwitchTheLayoutAndOthersAreRefused)
{
    OpenMainBase base;
    ASSERT_TRUE(Build(base));
    EXPECT_EQ(base.GetActiveConfiguration(), 0);
    EXPECT_EQ(base.connections, 0);
    // The 22 comes after 13 on purpose: a refusal has to keep the configuration that was active,
    // here 13, and not return to 0. The values 21 and 0 then try both ends of the valid range.
    for (int item : {13, 22, 21, 0}) {
        SCOPED_TRACE(item);
        const int before = base.GetActiveConfiguration();
        base.Select(ConfigurationSet(), item, false);
        // The change hook is also run by hand after the selection; the active configuration must
        // come out the same.
        base.OnChange(ConfigurationSet(), 4);
        const bool valid = item >= 0 && item < 22;
        EXPECT_EQ(base.GetActiveConfiguration(), valid ? item : before);
        // Probes one item beyond each end. The hook answers 1 for items 0 to 21 and 2 for the
        // others, and marks just the active one.
        for (int probe = -1; probe <= 22; ++probe) {
            // Reset for each probe, so a hook that leaves the flag untouched counts as not marking
            // the item.
            bool marked = false;
            EXPECT_EQ(base.GetSelectionStateHook(ConfigurationSet(), probe, &marked), probe >= 0 && probe < 22 ? 1 : 2);
            EXPECT_EQ(marked, probe == base.GetActiveConfiguration()) << "probe " << probe;
        }
    }
    base.Select(ConfigurationSet(), 13, false);
    base.OnChange(ConfigurationSet(), 4);
    EXPECT_EQ(base.GetConfigurationAt(base.GetActiveConfiguration())->GetName(), "Acquisition");
    // Shows configuration 5 while the selected item stays 13. Code that needs the layout on screen
    // must therefore ask for the active configuration and not for the selection.
    base.SetActiveConfiguration(5);
    EXPECT_EQ(base.GetSelection(ConfigurationSet()), 13);
}

TEST_F(MainWorkflowBaseTest, EveryConfigurationHasItsNameAndReferenceSizes)
{
    OpenMainBase base;
    ASSERT_TRUE(Build(base));
    EXPECT_EQ(base.GetName(), "MainWorkflowBase");
    ASSERT_EQ(base.GetNumberOfConfigurations(), 22);
    // The size is asserted first, so no index in this loop can reach past the last configuration.
    for (int index = 0; index < 22; ++index) {
        SCOPED_TRACE(index);
        Configuration2D& configuration = *base.GetConfigurationAt(index);
        EXPECT_EQ(configuration.GetName(), kHeads[index].name);
        // Filled in by GetReferenceSizes; the zeros match no entry of kHeads.
        Vector2D<float> small(0, 0), large(0, 0);
        configuration.GetReferenceSizes(small, large);
        EXPECT_EQ(small, kHeads[index].small);
        EXPECT_EQ(large, kHeads[index].large);
    }
}

// The editing configuration that places the grip twice, and where (0-based) it does.
const int kTwoGrips = 11;
// Positions among the rows of configuration 11, and so region indexes as well. The first is the
// grip inside the view, the second the one in the screen's corner.
const size_t kGripRows[] = {2, 10};

// Ties the table to the built screen region by region: member, widget, tab number, fonts and all
// three designs.
TEST_F(MainWorkflowBaseTest, EveryConfigurationHoldsTheTabulatedPlacements)
{
    OpenMainBase base;
    ASSERT_TRUE(Build(base));
    const std::vector<PlacementRow> all = ReadPlacements();
    // Rows per configuration, 412 in total: eight times 15, then 19, 16, 21, 12, 23 and 1, then
    // eight times 25.
    const size_t counts[] = {15, 15, 15, 15, 15, 15, 15, 15, 19, 16, 21, 12, 23, 1, 25, 25, 25, 25, 25, 25, 25, 25};
    size_t total = 0;
    for (int index = 0; index < 22; ++index) {
        EXPECT_EQ(RowsOf(all, index).size(), counts[index]) << index;
        total += counts[index];
    }
    // Comparing with the whole file also catches rows whose configuration number lies outside 0 to
    // 21, which the counts per configuration cannot see.
    ASSERT_EQ(all.size(), total);
    for (int index = 0; index < 22; ++index) {
        const std::vector<PlacementRow> rows = RowsOf(all, index);
        Configuration2D& configuration = *base.GetConfigurationAt(index);
        // Fatal on a mismatch, because the loop below uses each row's index to fetch a region.
        ASSERT_EQ(configuration.GetNumberOfRegions(), static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const PlacementRow& row = rows[i];
            SCOPED_TRACE(testing::Message() << "configuration " << index << ", #" << row.order << " " << row.member);
            const Region2D& region = *configuration.GetRegionAt(static_cast<int>(i));
            LumivaneTest::ExpectPlacedRegion(region, row.member, WidgetOf(row.member), row.tab, row.normalFont,
                                             row.bigFont, row.designs);
            EXPECT_EQ(region.GetParentID(), 0) << "a top-level region";
        }
    }
}

// The blend of one value of the three designs at weight e and font scale s, rounded as the engine rounds.
float Blend(float d0, float d1, float d2, float e, float s)
{
    // At weight 1 the scale alone chooses between designs 1 and 2. Above 1 the line through
    // designs 0 and 1 is extended: an editing grip at x 556 and 1536 gets 556 x -0.5 + 1536 x 1.5
    // = 2026 at weight 1.5 and scale 0. At weight 0 or below design 0 is used as it is and the
    // scale is ignored.
    const float value = e > 0 ? d0 * (1 - e) + d1 * (e - s) + d2 * s : d0;
    // Adds a half and cuts toward zero, which differs from ordinary rounding for negative values:
    // -1.2 becomes 0 and not -1.
    return std::trunc(value + 0.5f);
}

// Lays out each configuration at six combinations of size and font scale and compares with Blend,
// one direction at a time. Width and height have weights of their own, so a region can be
// stretched in one direction and not in the other.
TEST_F(MainWorkflowBaseTest, EveryConfigurationLaysOutAtTheReferenceSizesAndBetweenThem)
{
    OpenMainBase base;
    ASSERT_TRUE(Build(base));
    const std::vector<PlacementRow> all = ReadPlacements();
    for (int index = 0; index < 22; ++index) {
        const std::vector<PlacementRow> rows = RowsOf(all, index);
        Configuration2D& configuration = *base.GetConfigurationAt(index);
        const Vector2D<float> small = kHeads[index].small;
        const Vector2D<float> large = kHeads[index].large;
        struct Case {
            Vector2D<float> size;
            float scale;
            // Where the layout area begins. It is nonzero in one case only, to show that the
            // regions are moved along with the area.
            Vector2D<float> corner = {0, 0};
        };
        // Halfway across, a quarter of the way down; half as far again past reference size 1; and an area smaller
        // than reference size 0, which keeps design 0 at its own corner.
        const Vector2D<float> between((small.x + large.x) / 2, small.y + (large.y - small.y) / 4);
        // Gives weight 1.5 in both directions, so positions and sizes run on past design 1.
        const Vector2D<float> beyond(large.x + (large.x - small.x) / 2, large.y + (large.y - small.y) / 2);
        // Both weights are negative here. The case also passes font scale 1, which must have no
        // effect at design 0.
        const Vector2D<float> tiny(small.x / 2, small.y / 3);
        for (const Case& c : {Case{large, 0}, Case{large, 1}, Case{small, 0}, Case{between, 0.5f}, Case{beyond, 0},
                              Case{tiny, 1, {10, 20}}}) {
            configuration.Layout(Box2D<float>(c.corner.x, c.corner.y, c.size.x, c.size.y), c.scale);
            // 0 at the small reference size and 1 at the large one, not clamped at either end.
            const float ex = (c.size.x - small.x) / (large.x - small.x);
            const float ey = (c.size.y - small.y) / (large.y - small.y);
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "configuration " << index << " at " << c.size.x << " x "
                                                << c.size.y << ", scale " << c.scale << ": " << rows[i].member);
                // The area's corner is added after the blend has been rounded. In the case between
                // the sizes the vertical weight is 0.25 with scale 0.5, so design 1 counts with
                // -0.25: heights of 608 and 212 in designs 1 and 2 give -152 + 106 = -46 before
                // three quarters of design 0 are added.
                const Box2D<float>* d = rows[i].designs;
                const Box2D<float> expected(c.corner.x + Blend(d[0].GetX(), d[1].GetX(), d[2].GetX(), ex, c.scale),
                                            c.corner.y + Blend(d[0].GetY(), d[1].GetY(), d[2].GetY(), ey, c.scale),
                                            Blend(d[0].size.x, d[1].size.x, d[2].size.x, ex, c.scale),
                                            Blend(d[0].size.y, d[1].size.y, d[2].size.y, ey, c.scale));
                // A font scale beyond the weight can blend a short region inside out; the engine's turn of it is
                // its own, so only the regions that keep a size are compared.
                if (expected.size.x < 0 || expected.size.y < 0)
                    continue;
                EXPECT_EQ(configuration.GetRegionAt(static_cast<int>(i))->GetCellRectangle(0, 0), expected);
            }
        }
    }
}

// What the volume tables say as a whole: each design reaches its reference size at the grip's corner, the grip
// overlaps the tab strip's end, only the status text has small fonts, and the tab numbers repeat where they should.
TEST_F(MainWorkflowBaseTest, TheVolumeTablesFitTogether)
{
    const std::vector<PlacementRow> all = ReadPlacements();
    for (int index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        const std::vector<PlacementRow> rows = RowsOf(all, index);
        // Holds pointers into rows, which therefore has to stay unchanged while the map is used.
        std::map<std::string, const PlacementRow*> byMember;
        for (const PlacementRow& row : rows)
            byMember[row.member] = &row;
        // Fifteen different names from fifteen rows means that no member is placed twice. The
        // lookups below need the grip and the tab strip among them, since operator[] would add a
        // null pointer for a missing name.
        ASSERT_EQ(byMember.size(), 15u);
        for (int design = 0; design < 3; ++design) {
            // Design 0 is measured against the small size, the other two against the large one.
            const Vector2D<float> size = design == 0 ? kHeads[index].small : kHeads[index].large;
            float right = 0, bottom = 0;
            for (const PlacementRow& row : rows) {
                right = std::max(right, row.designs[design].GetRight());
                bottom = std::max(bottom, row.designs[design].GetBottom());
            }
            const Box2D<float>& grip = byMember["m_pivraResize"]->designs[design];
            EXPECT_EQ(Vector2D<float>(right, bottom), size) << "design " << design;
            EXPECT_EQ(Vector2D<float>(grip.GetRight(), grip.GetBottom()), size) << "design " << design;
            const Box2D<float>& tabs = byMember["m_tabScans"]->designs[design];
            // The strip ends 8 units inside the grip in both directions, so the two share an 8 by
            // 8 square.
            EXPECT_EQ(tabs.GetRight() - grip.GetX(), 8) << "design " << design;
            EXPECT_EQ(tabs.GetBottom() - grip.GetY(), 8) << "design " << design;
        }
        const Box2D<float>& grip1 = byMember["m_pivraResize"]->designs[1];
        // The grip is 16 wide and high: 1584 - 16 = 1568 for the horizontal screens, 920 - 16 =
        // 904 for the vertical ones and 968 - 16 = 952 down the side.
        EXPECT_EQ(grip1.GetX(), index < 4 ? 1568 : 904);
        EXPECT_EQ(grip1.GetY(), 952);
        for (const PlacementRow& row : rows) {
            const bool status = row.member == "m_staticStatus";
            EXPECT_EQ(row.normalFont + "/" + row.bigFont, status ? "7/9" : "9/27") << row.member;
        }
        std::set<std::string> tabs;
        for (const PlacementRow& row : rows)
            tabs.insert(row.tab);
        EXPECT_EQ(tabs.size(), 14u) << "fifteen regions share fourteen tab numbers";
    }
    EXPECT_EQ(RowsOf(all, 1)[7].member, "m_main");
    EXPECT_EQ(RowsOf(all, 1)[7].designs[0].size.y, 36);
    // Indexed by configuration. Together with the count above it says that the grip's number
    // varies between the horizontal screens even though its rectangle does not.
    const std::string shared[] = {"0", "1", "0", "12"};
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(RowsOf(all, index)[12].tab, shared[index]) << "the grip's tab number in " << index;
}

// Which members move and which are renumbered when one configuration gives way to another.
TEST_F(MainWorkflowBaseTest, SwitchingViewingConfigurationsMovesOnlyTheViewsThatTradePlaces)
{
    // A member counts as moved when any of its three designs differs, and as renumbered when its
    // tab number differs; the two sets are compared separately.
    const std::vector<PlacementRow> all = ReadPlacements();
    struct Case {
        int from;
        int to;
        std::set<std::string> moved;
        // Without a value the renumbered members of that switch are not compared.
        std::optional<std::set<std::string>> renumbered;
    };
    const std::set<std::string> sagittal = {"m_butZY", "m_sliceZY", "m_sliderZY", "m_but3D", "m_main"};
    const std::set<std::string> axial = {"m_butXY", "m_sliceXY", "m_sliderXY", "m_but3D", "m_main"};
    // Starts from the members that move and adds those that stay in place but get another number.
    // From configuration 0 to 1 the grip goes from "0" to "1" while its rectangle stays the same.
    std::set<std::string> axialRenumbered = axial;
    for (const char* member : {"m_butXZ", "m_sliceXZ", "m_sliderXZ", "m_butZY", "m_sliceZY", "m_sliderZY",
                               "m_pivraResize"})
        axialRenumbered.insert(member);
    std::set<std::string> sagittalRenumbered = sagittal;
    sagittalRenumbered.insert("m_pivraResize");
    const std::set<std::string> vertCoronal = {"m_butXZ", "m_sliceXZ", "m_sliderXZ", "m_but3D", "m_main"};
    std::set<std::string> vertCoronalRenumbered = vertCoronal;
    for (const char* member : {"m_butXY", "m_sliceXY", "m_sliderXY"})
        vertCoronalRenumbered.insert(member);
    std::set<std::string> vertSagittalRenumbered = sagittal;
    for (const char* member : {"m_butXY", "m_sliceXY", "m_sliderXY", "m_butXZ", "m_sliceXZ", "m_sliderXZ"})
        vertSagittalRenumbered.insert(member);
    // Each switch starts from a normal screen, 0, 4, 14 or 18; adding 1, 2 or 3 gives its axial,
    // coronal or sagittal variant.
    const Case cases[] = {
        {0, 3, sagittal, sagittalRenumbered},
        {0, 1, axial, axialRenumbered},
        {4, 5, axial, axial},
        {4, 6, vertCoronal, vertCoronalRenumbered},
        {14, 15, axial, std::nullopt},
        {14, 16, vertCoronal, std::nullopt},
        {14, 17, sagittal, std::nullopt},
        {18, 19, axial, axial},
        {18, 20, vertCoronal, vertCoronalRenumbered},
        {18, 21, sagittal, vertSagittalRenumbered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const std::vector<PlacementRow> from = RowsOf(all, c.from);
        const std::vector<PlacementRow> to = RowsOf(all, c.to);
        ASSERT_EQ(from.size(), to.size());
        std::set<std::string> moved, renumbered;
        for (size_t i = 0; i < from.size(); ++i) {
            // The rows are compared pairwise by position, so both configurations have to list the
            // same members in the same order. A difference ends the test, since the sets would
            // mean nothing after it.
            ASSERT_EQ(from[i].member, to[i].member);
            for (int design = 0; design < 3; ++design)
                if (!(from[i].designs[design] == to[i].designs[design]))
                    moved.insert(from[i].member);
            if (from[i].tab != to[i].tab)
                renumbered.insert(from[i].member);
        }
        EXPECT_EQ(moved, c.moved);
        if (c.renumbered) {
            EXPECT_EQ(renumbered, *c.renumbered);
        }
    }
}

// Groups the rows by member, keeping placement order inside each group; a list is needed because
// configuration 11 places the grip twice. The pointers lead into the caller's vector, which must
// outlive the map.
std::map<std::string, std::vector<const PlacementRow*>> ByMember(const std::vector<PlacementRow>& rows)
{
    std::map<std::string, std::vector<const PlacementRow*>> byMember;
    for (const PlacementRow& row : rows)
        byMember[row.member].push_back(&row);
    return byMember;
}

// Applied to each pair of regions on a fusion screen: 25 rows make 300 pairs for each design.
bool Overlap(const Box2D<float>& a, const Box2D<float>& b)
{
    return !a.Intersect(b).IsEmpty();
}

// What the editing, export, acquisition and fusion tables say as a whole: each design reaches its reference size,
// at the grip's far corner where there is a grip; only the status text and the export headings leave the usual
// fonts; the editing grip overlaps the tab strip's end; the fusion regions never overlap and have no tab strip.
TEST_F(MainWorkflowBaseTest, TheEditingExportAndFusionTablesFitTogether)
{
    const std::vector<PlacementRow> all = ReadPlacements();
    for (int index = 8; index < 22; ++index) {
        SCOPED_TRACE(kHeads[index].name);
        const std::vector<PlacementRow> rows = RowsOf(all, index);
        auto byMember = ByMember(rows);
        for (int design = 0; design < 3; ++design) {
            SCOPED_TRACE(testing::Message() << "design " << design);
            const Vector2D<float> size = design == 0 ? kHeads[index].small : kHeads[index].large;
            float right = 0, bottom = 0;
            for (const PlacementRow& row : rows) {
                // Checked for the acquisition screen as well, as it comes before the step that
                // leaves that screen out.
                EXPECT_FALSE(row.designs[design].IsEmpty()) << row.member;
                right = std::max(right, row.designs[design].GetRight());
                bottom = std::max(bottom, row.designs[design].GetBottom());
            }
            EXPECT_EQ(Vector2D<float>(right, bottom), size);
            // The acquisition screen has a single region and neither grip nor tab strip, so only
            // its extent is checked.
            if (index == 13)
                continue;
            // The corner grip is the last one placed.
            const Box2D<float>& grip = byMember["m_pivraResize"].back()->designs[design];
            EXPECT_EQ(grip.size, Vector2D<float>(16, 16));
            EXPECT_EQ(Vector2D<float>(grip.GetRight(), grip.GetBottom()), size);
            if (index <= 11) {
                const Box2D<float> corner = grip.Intersect(byMember["m_tabScans"].front()->designs[design]);
                // The shared square starts at the grip's own corner, which means the strip reaches
                // into the grip's upper left quarter.
                EXPECT_EQ(corner, Box2D<float>(grip.GetX(), grip.GetY(), 8, 8));
                if (design == 0) {
                    // The editing screens share the small size 572 by 284, and taking off the
                    // grip's 16 gives 556 and 268.
                    EXPECT_EQ(corner, Box2D<float>(556, 268, 8, 8));
                }
            }
            for (size_t a = 0; index >= 14 && a < rows.size(); ++a)
                for (size_t b = a + 1; b < rows.size(); ++b)
                    EXPECT_FALSE(Overlap(rows[a].designs[design], rows[b].designs[design]))
                        << rows[a].member << " and " << rows[b].member;
        }
        for (const PlacementRow& row : rows) {
            const bool heading = row.member == "m_staticSurfaceExportLarge" || row.member == "m_staticLandmarkExportLarge";
            // Three font pairs exist in these tables: 7/9 for the status text, 27/36 for the two
            // export headings and 9/27 for everything else.
            const std::string expected = row.member == "m_staticStatus" ? "7/9" : heading ? "27/36" : "9/27";
            EXPECT_EQ(row.normalFont + "/" + row.bigFont, expected) << row.member;
        }
        if (index >= 14) {
            EXPECT_EQ(byMember.count("m_tabScans"), 0u);
        }
    }
}

// Builds a sorted list in which repeats are kept. Both ends of a range are included and ranges may
// overlap: the range 0 to 8 with 7, 13 and 18 gives twelve numbers, with 7 twice, one for each row
// of configuration 11.
std::vector<int> Numbers(std::initializer_list<std::pair<int, int>> ranges, std::initializer_list<int> more = {})
{
    std::vector<int> numbers(more);
    for (const auto& [first, last] : ranges)
        for (int n = first; n <= last; ++n)
            numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Tab numbers are neither unique nor continuous, and the table keeps them like that. Configuration
// 14, for instance, has 0 to 23 and then 25.
TEST_F(MainWorkflowBaseTest, TheTabOrdersAreStoredWithTheirRepeatsAndGaps)
{
    const std::vector<PlacementRow> all = ReadPlacements();
    const std::vector<int> fusionHorz = Numbers({{0, 10}, {0, 12}});
    const std::vector<int> fusionVert = Numbers({{0, 10}, {0, 10}, {11, 11}, {12, 12}, {12, 12}});
    struct Case {
        int index;
        std::vector<int> tabs;
    };
    const Case cases[] = {
        {8, Numbers({{0, 16}}, {7, 13})},
        {9, Numbers({{0, 13}}, {7, 13})},
        {10, Numbers({{0, 18}}, {7, 13})},
        {11, Numbers({{0, 8}}, {7, 13, 18})},
        {12, Numbers({{0, 6}, {10, 18}, {22, 24}}, {4, 11, 12, 13})},
        {13, {0}},
        {14, Numbers({{0, 23}}, {25})},
        {15, Numbers({{0, 10}, {0, 12}}, {1})},
        {16, Numbers({{0, 10}, {0, 12}}, {0})},
        {17, Numbers({{0, 10}, {0, 12}}, {12})},
        {18, fusionVert},
        {19, fusionVert},
        {20, fusionVert},
        {21, fusionVert},
    };
    for (const Case& c : cases) {
        std::vector<int> tabs;
        for (const PlacementRow& row : RowsOf(all, c.index))
            tabs.push_back(std::stoi(row.tab));
        std::sort(tabs.begin(), tabs.end());
        EXPECT_EQ(tabs, c.tabs) << kHeads[c.index].name;
    }
    // The grip of the horizontal fusion screens shares its number with these.
    const std::pair<int, std::set<std::string>> sharing[] = {
        {15, {"m_pivraResize", "m_main", "m_comboFusionAtlas"}},
        {16, {"m_pivraResize", "m_butXY", "m_staticFusionAtlas"}},
        {17, {"m_pivraResize", "m_staticStatus"}},
    };
    // The expected sets include the grip itself and agree with the lists above: in configuration
    // 15 only the number 1 occurs three times, in 16 only the 0 does, and in 17 the 12 occurs
    // twice.
    for (const auto& [index, members] : sharing) {
        const std::vector<PlacementRow> rows = RowsOf(all, index);
        // The map is a temporary, but its pointers lead into rows and the tab text is copied, so
        // nothing refers to the map afterwards.
        const std::string grip = ByMember(rows)["m_pivraResize"].front()->tab;
        std::set<std::string> same;
        for (const PlacementRow& row : rows)
            if (row.tab == grip)
                same.insert(row.member);
        EXPECT_EQ(same, members) << kHeads[index].name;
    }
}

// Returns a reference into all, so the caller's vector has to outlive it. With a member placed
// twice the first row is used, which for the grip of configuration 11 is the one inside the view.
const Box2D<float>& DesignOf(const std::vector<PlacementRow>& all, int index, const std::string& member, int design)
{
    for (const PlacementRow& row : all)
        if (row.configuration == index && row.member == member)
            return row.designs[design];
    // Static, so the reference stays valid after the return. A misspelled member yields this
    // rectangle of -1s, which equals none of the expected values and makes the comparison fail.
    static const Box2D<float> none(-1, -1, -1, -1);
    return none;
}

// The single rectangles the tables single out, so that a slip in one cell of a table shows by name.
TEST_F(MainWorkflowBaseTest, TheTablesKeepTheirExceptions)
{
    const std::vector<PlacementRow> all = ReadPlacements();
    EXPECT_EQ(DesignOf(all, 8, "m_staticX", 0), Box2D<float>(328, 80, 20, 20));
    EXPECT_EQ(DesignOf(all, 10, "m_staticX", 0), Box2D<float>(380, 84, 16, 20));
    EXPECT_EQ(DesignOf(all, 11, "m_staticLandmarks", 2).size.x, 944);
    EXPECT_EQ(DesignOf(all, 8, "m_staticLandmarks", 2).size.x, 1536);
    const std::vector<PlacementRow> lengths = RowsOf(all, kTwoGrips);
    ASSERT_EQ(lengths[kGripRows[0]].member, "m_pivraResize");
    ASSERT_EQ(lengths[kGripRows[1]].member, "m_pivraResize");
    // The two grips coincide at the small size and separate only in designs 1 and 2.
    EXPECT_EQ(lengths[kGripRows[0]].designs[0], lengths[kGripRows[1]].designs[0]);
    for (int design = 1; design < 3; ++design) {
        const Box2D<float>& inner = lengths[kGripRows[0]].designs[design];
        EXPECT_EQ(Vector2D<float>(inner.GetX(), inner.GetY()), Vector2D<float>(944, 436));
        // An intersection equal to the inner grip means that the grip lies wholly within the main
        // view.
        EXPECT_EQ(inner.Intersect(DesignOf(all, kTwoGrips, "m_main", design)), inner) << "design " << design;
    }
    for (int index = 14; index < 18; ++index)
        EXPECT_EQ(DesignOf(all, index, "m_comboFusionType", 1).size.x, 144) << index;
    for (const auto& [index, slider, view] : {std::tuple{16, "m_sliderXZ", "m_sliceXZ"},
                                              std::tuple{17, "m_sliderZY", "m_sliceZY"}}) {
        const Box2D<float>& large = DesignOf(all, index, slider, 1);
        // The vector merely pairs the top with the height here: 96 + 884 = 980, the bottom that
        // the slice view beside the slider must reach too.
        EXPECT_EQ(Vector2D<float>(large.GetY(), large.size.y), Vector2D<float>(96, 884)) << index;
        EXPECT_EQ(large.GetBottom(), 980);
        EXPECT_EQ(DesignOf(all, index, view, 1).GetBottom(), 980);
    }
    EXPECT_EQ(DesignOf(all, 15, "m_sliderXY", 1).GetY(), 56);
    // From design 1 to design 2 the vertical fusion row changes its widths.
    const std::pair<const char*, Vector2D<float>> widths[] = {
        {"m_staticFusionAtlas", {44, 88}}, {"m_staticFusionType", {44, 88}}, {"m_comboFusionAtlas", {124, 88}},
        {"m_comboFusionFused", {124, 88}}, {"m_comboFusionType", {108, 88}}, {"m_butFusionMoveLeft", {44, 52}},
        {"m_butFusionMoveRight", {44, 52}}, {"m_butFusionSave", {100, 56}},
    };
    // Each pair holds the width in design 1 and then in design 2, so it shows what the larger
    // fonts do at the same screen size: the Atlas and Type labels double from 44 to 88 while the
    // Atlas list shrinks from 124 to 88.
    for (int index = 18; index < 22; ++index)
        for (const auto& [member, width] : widths)
            EXPECT_EQ(Vector2D<float>(DesignOf(all, index, member, 1).size.x, DesignOf(all, index, member, 2).size.x),
                      width)
                << index << " " << member;
}

// One widget stands in two regions, and the region placed later decides where it ends up. Changing
// the order of these two regions would put the grip in the middle of the screen.
TEST_F(MainWorkflowBaseTest, TwoGripRegionsOfOneRectangleLayOutAndTheCornerOneWins)
{
    OpenMainBase base;
    ASSERT_TRUE(Build(base));
    Configuration2D& lengths = *base.GetConfigurationAt(kTwoGrips);
    Region2D& inner = *lengths.GetRegionAt(static_cast<int>(kGripRows[0]));
    Region2D& corner = *lengths.GetRegionAt(static_cast<int>(kGripRows[1]));
    EXPECT_EQ(inner.GetParentID(), 0);
    EXPECT_EQ(corner.GetParentID(), 0);
    LumivaneTest::RecordingWidget grip;
    // The same widget goes into both regions, as the grip does on the real screen, and records the
    // rectangle it was given last.
    inner.SetWidget(0, 0, &grip);
    corner.SetWidget(0, 0, &grip);
    lengths.Layout(Box2D<float>(0, 0, 1552, 940), 0);
    // This size tells the regions apart: the inner one would leave the grip at 944, 436, while the
    // corner one gives 1552 - 16 = 1536 and 940 - 16 = 924.
    EXPECT_EQ(grip.placed, Box2D<int>(1536, 924, 16, 16));
    lengths.Layout(Box2D<float>(0, 0, 572, 284), 0);
    // At the small size both regions have this same rectangle, so the result does not depend on
    // which came last.
    EXPECT_EQ(grip.placed, Box2D<int>(556, 268, 16, 16));
}

TEST_F(MainWorkflowBaseTest, TheExportScreenSharesItsHeightBetweenTheViewAndThePreview)
{
    OpenMainBase base;
    ASSERT_TRUE(Build(base));
    Configuration2D& exporting = *base.GetConfigurationAt(12);
    // Looks a region up by name after a layout and returns a default rectangle if there is none.
    auto cellOf = [&exporting](const std::string& member) {
        for (int i = 0; i < exporting.GetNumberOfRegions(); ++i)
            if (exporting.GetRegionAt(i)->GetName() == member)
                return exporting.GetRegionAt(i)->GetCellRectangle(0, 0);
        return Box2D<float>();
    };
    // Both layouts use the large reference size and differ only in font scale, so the first shows
    // design 1 and the second design 2.
    exporting.Layout(Box2D<float>(0, 0, 1544, 924), 0);
    EXPECT_EQ(cellOf("m_main"), Box2D<float>(8, 280, 756, 608));
    EXPECT_EQ(cellOf("m_editLandmarkExportPreview"), Box2D<float>(780, 280, 756, 608));
    exporting.Layout(Box2D<float>(0, 0, 1544, 924), 1);
    // With the big fonts both boxes start 360 lower and shrink from 608 to 212 in height, while
    // their columns, 8 to 764 and 780 to 1536, stay as they were.
    EXPECT_EQ(cellOf("m_main"), Box2D<float>(8, 640, 756, 212));
    EXPECT_EQ(cellOf("m_editLandmarkExportPreview"), Box2D<float>(780, 640, 756, 212));
}

// A missing child is no error: the other controls are all made, and the acquisition configuration
// keeps its one region with no widget in it.
TEST_F(MainWorkflowBaseTest, WithoutAnAcquisitionWorkflowTheScreenBuildsAndItsConfigurationStaysEmpty)
{
    OpenMainBase base;
    EXPECT_TRUE(Build(base));
    EXPECT_EQ(base.Acquisition(), nullptr);
    EXPECT_EQ(m_factory.calls.size(), 70u);
    const Configuration2D& acquisition = *base.GetConfigurationAt(13);
    ASSERT_EQ(acquisition.GetNumberOfRegions(), 1);
    EXPECT_EQ(acquisition.GetRegionAt(0)->GetName(), "m_pAcquisitionWorkflow");
    EXPECT_EQ(acquisition.GetRegionAt(0)->GetWidget(0, 0), nullptr);
}

TEST_F(MainWorkflowBaseTest, TheAcquisitionWorkflowBuildsItsOwnLayoutFirstInTheSameParent)
{
    // Shared by the child and the factory, so the order between the child's layout and the first
    // control can be read from one list.
    std::vector<std::string> log;
    class Child : public LumivaneTest::TestWorkflow {
    public:
        explicit Child(std::vector<std::string>* log) : TestWorkflow("acquisition", log) {}
        bool BuildLayout(IWindow* parent) override
        {
            // Notes the window and then passes the call on, because the inherited method writes
            // the log line that is checked below.
            host = parent;
            return TestWorkflow::BuildLayout(parent);
        }
        void OnSetRectangle(const Box2D<int>& rectangle) override
        {
            placed = rectangle;
            TestWorkflow::OnSetRectangle(rectangle);
        }
        IWindow* host = nullptr;
        Box2D<int> placed;
    } child(&log);
    // Declared after the child, so the base is destroyed first and its pointer to the child stays
    // valid for its whole life.
    OpenMainBase base;
    base.child = &child;
    // Has to be set before the build, since both the child and the first control write to the log
    // while it runs.
    m_factory.log = &log;
    ASSERT_TRUE(Build(base));
    EXPECT_EQ(base.Acquisition(), &child);
    EXPECT_EQ(child.host, &m_parent);
    EXPECT_EQ(child.GetParentWorkflow(), &base);
    ASSERT_GE(log.size(), 2u);
    // The child comes first, before any control of the main screen exists.
    EXPECT_EQ(log[0], "acquisition build");
    EXPECT_EQ(log[1], "create m_but3D");
    EXPECT_EQ(base.GetConfigurationAt(13)->GetRegionAt(0)->GetWidget(0, 0), static_cast<IWidget2D*>(&child));
    // Shown, the acquisition screen takes the main screen's whole area.
    base.Select(ConfigurationSet(), 13, false);
    EXPECT_EQ(base.GetActiveConfiguration(), 13);
    // The parent is far beyond this configuration's large size of 452 by 348, so the region is
    // extended: the horizontal weight is (1584 - 188) / (452 - 188), about 5.29, and 188 + 264 x
    // 5.29 comes to 1584. The height reaches 968 in the same way.
    EXPECT_EQ(child.placed, Box2D<int>(0, 0, 1584, 968));
}

}  // namespace
