/*
 * Builds the patient screen's base with a factory that records each control it is asked for, then
 * compares the result with the tables of expected configurations. The helpers reduce a
 * configuration to a map from member name to its three design rectangles, which the geometry tests
 * compare within one configuration or between two. The fixture owns the parent window and the
 * factory, and a test has to call Build before it looks at the screen. Later tests drive the built
 * screen through its selection set and its rectangle, and check which configuration is active and
 * where the controls stand.
 */
#include "PatientScreen.h"

#include <algorithm>
#include <array>
#include <set>

using namespace ScreenTest;

namespace {

using Tessarin::Type::SelectionSet;
using Designs = std::array<Box2D<float>, 3>;

// The region writes its designs through a bare pointer, so the array has to be as long as the
// number of designs a cell has, which is three here.
Designs DesignsOf(const Region2D& region)
{
    Designs designs;
    region.GetCellDesignRectangles(0, 0, designs.data());
    return designs;
}

// Each region's designs by the member it places.
std::map<std::string, Designs> DesignsByMember(Configuration2D& configuration)
{
    // Keyed by region name: two regions of the same name would collapse into one entry.
    std::map<std::string, Designs> designs;
    for (int i = 0; i < configuration.GetNumberOfRegions(); ++i)
        designs[configuration.GetRegionAt(i)->GetName()] = DesignsOf(*configuration.GetRegionAt(i));
    return designs;
}

// The members whose rectangles differ between two configurations, among those the first places.
std::set<std::string> DifferingMembers(Configuration2D& a, Configuration2D& b)
{
    const std::map<std::string, Designs> first = DesignsByMember(a);
    const std::map<std::string, Designs> second = DesignsByMember(b);
    std::set<std::string> differing;
    // The lookup with at() throws if b lacks a member that a places, so the configuration with
    // fewer members goes first. Members placed only by b are not reported.
    for (const auto& [member, designs] : first)
        if (second.at(member) != designs)
            differing.insert(member);
    return differing;
}

// The patient screen built with a recording factory into a plain window of reference size 0.
class PatientScreen : public UITest::WindowTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the window is made, and TearDown undoes this in
        // reverse. A failed assertion here makes GoogleTest skip the test body.
        UITest::WindowTest::SetUp();
        ASSERT_TRUE(MakeChild(m_parent, 0, 0, 204, 240));
    }
    void TearDown() override
    {
        m_parent.Destroy();
        UITest::WindowTest::TearDown();
    }
    bool Build(OpenPatientScreen& screen)
    {
        // The factory has to be in place before BuildLayout, which asks it for the controls. It
        // belongs to the fixture and so outlives a screen that is local to a test body.
        screen.SetControlFactory(&m_factory);
        return screen.BuildLayout(&m_parent);
    }
    Configuration2D& ConfigurationNamed(OpenPatientScreen& screen, const std::string& name)
    {
        // A reference cannot stand for "not found", so a missing name ends in an exception, which
        // GoogleTest reports as a failure of the test.
        for (int i = 0; i < screen.GetNumberOfConfigurations(); ++i)
            if (screen.GetConfigurationAt(i)->GetName() == name)
                return *screen.GetConfigurationAt(i);
        throw std::runtime_error("no configuration " + name);
    }

    Tessarin::UI::Window m_parent;
    RecordingFactory m_factory;
};

}  // namespace

TEST_F(PatientScreen, SixConfigurationsPlaceTheirMembersInDeclarationOrder)
{
    OpenPatientScreen screen;
    ASSERT_TRUE(Build(screen));
    EXPECT_EQ(screen.GetName(), "PatientWorkflowBase");
    // An assertion rather than an expectation, because the loop below indexes six configurations.
    ASSERT_EQ(screen.GetNumberOfConfigurations(), 6);
    EXPECT_EQ(screen.GetActiveConfiguration(), 0);
    for (int i = 0; i < 6; ++i) {
        const PatientConfiguration& expected = kPatientConfigurations[static_cast<size_t>(i)];
        SCOPED_TRACE(expected.name);
        Configuration2D& configuration = *screen.GetConfigurationAt(i);
        EXPECT_EQ(configuration.GetName(), expected.name);
        Vector2D<float> size0(0, 0);
        Vector2D<float> size1(0, 0);
        configuration.GetReferenceSizes(size0, size1);
        EXPECT_EQ(size0, expected.size0);
        EXPECT_EQ(size1, expected.size1);
        const std::vector<std::string> placed = PlacedMembers(expected);
        // Stops before the loop could ask for a region that does not exist. The counts work out as
        // 18 for the full DICOM forms, 12 without the studies and series, and 17 without the
        // image-stack button.
        ASSERT_EQ(configuration.GetNumberOfRegions(), static_cast<int>(placed.size()));
        for (size_t r = 0; r < placed.size(); ++r) {
            const Region2D& region = *configuration.GetRegionAt(static_cast<int>(r));
            SCOPED_TRACE(placed[r]);
            EXPECT_EQ(region.GetName(), placed[r]);
            // The widget is checked by address, so a region with the right name that holds another
            // member's control still fails. The cast converts the window's pointer to the base
            // that the region stores.
            EXPECT_EQ(region.GetWidget(0, 0), static_cast<Tessarin::Pivra::IWidget2D*>(screen.Member(placed[r])));
            EXPECT_EQ(region.GetTableDesign().GetNumberOfColumns(), 1);
            EXPECT_EQ(region.GetTableDesign().GetNumberOfRows(), 1);
            EXPECT_EQ(region.GetTableDesign().GetDividerThickness(), 0.0f);
        }
    }
}

// The same member may have a different tab order in each configuration: m_butOpen is 15 in
// DICOMHorizontal but 9 in NonDICOMHorizontal. The font sizes follow the member and are the same
// in all six.
TEST_F(PatientScreen, TabOrdersBelongToThePlacementAndFontsToTheMember)
{
    OpenPatientScreen screen;
    ASSERT_TRUE(Build(screen));
    struct Case {
        const char* configuration;
        std::set<int> orders;
        std::map<std::string, int> particular;
    };
    std::set<int> all;
    for (int order = 0; order < 18; ++order)
        all.insert(order);
    std::set<int> withoutImageStack = all;
    // Taking the button away does not renumber the rest: 17 regions share the numbers 0 to 17 with
    // a gap at 3.
    withoutImageStack.erase(3);
    // Twelve numbers for twelve regions. Here too the gaps stay open, with 15 and 17 following
    // directly on 9.
    const std::set<int> nonDicom = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 17};
    const std::vector<Case> cases = {
        {"DICOMHorizontal", all, {{"m_staticDatabaseStatus", 7}, {"m_staticPatientDesc", 8}, {"m_butOpen", 15}}},
        {"DICOMVertical", all, {{"m_staticDatabaseStatus", 8}, {"m_staticPatientDesc", 7}, {"m_pivraResize", 16}}},
        {"NonDICOMHorizontal", nonDicom, {{"m_staticPatientDesc", 7}, {"m_butOpen", 9}, {"m_pivraResize", 15}}},
        {"NonDICOMVertical", nonDicom, {{"m_staticDatabaseStatus", 8}, {"m_butOpen", 9}, {"m_pivraResize", 15}}},
        {"DICOMHorizontalWithoutIS", withoutImageStack, {{"m_staticDatabaseStatus", 7}, {"m_staticPatientDesc", 8}}},
        {"DICOMVerticalWithoutIS", withoutImageStack, {{"m_staticPatientDesc", 7}, {"m_pivraResize", 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        Configuration2D& configuration = ConfigurationNamed(screen, c.configuration);
        // A multiset keeps repeats, which the two checks after the loop rely on. Comparing as a
        // set shows that the right numbers occur, and comparing the sizes shows that none occurs
        // twice: orders {7, 7} would count 2 against a set of 1.
        std::multiset<int> orders;
        for (int i = 0; i < configuration.GetNumberOfRegions(); ++i) {
            const Region2D& region = *configuration.GetRegionAt(i);
            SCOPED_TRACE(region.GetName());
            // The attribute is text. std::stoi throws if it is empty or does not start with a
            // number, so a region without a tab order fails the test.
            const int order = std::stoi(AttributeOf(region, Datum_Configuration2D::TabOrder()));
            orders.insert(order);
            if (auto found = c.particular.find(region.GetName()); found != c.particular.end()) {
                EXPECT_EQ(order, found->second);
            }
            // Two members depart from the usual sizes of 9 and 27: the database status has 7 and
            // 12, and the help button has 9 and 12.
            const bool status = region.GetName() == "m_staticDatabaseStatus";
            const bool help = region.GetName() == "m_butSupportedFileTypes";
            EXPECT_EQ(AttributeOf(region, Datum_Region2D::NormalFontSize()), status ? "7" : "9");
            EXPECT_EQ(AttributeOf(region, Datum_Region2D::BigFontSize()), status || help ? "12" : "27");
        }
        EXPECT_EQ(std::set<int>(orders.begin(), orders.end()), c.orders);
        EXPECT_EQ(orders.size(), c.orders.size()) << "each order once";
    }
}

TEST_F(PatientScreen, EveryDesignKeepsItsMarginsAndTheGripInTheCornerWithoutOverlaps)
{
    OpenPatientScreen screen;
    ASSERT_TRUE(Build(screen));
    for (const PatientConfiguration& expected : kPatientConfigurations) {
        Configuration2D& configuration = ConfigurationNamed(screen, expected.name);
        const std::map<std::string, Designs> designs = DesignsByMember(configuration);
        for (int design = 0; design < 3; ++design) {
            SCOPED_TRACE(testing::Message() << expected.name << ", design " << design);
            // Only design 0 belongs to the small reference size; the other two share the large
            // one.
            const Vector2D<float>& size = design == 0 ? expected.size0 : expected.size1;
            const Box2D<float>& grip = designs.at("m_pivraResize")[static_cast<size_t>(design)];
            // The grip fills the last 16 by 16 units: at 204 by 240 it starts at (188, 224), at
            // 1312 by 948 at (1296, 932).
            EXPECT_EQ(grip, Box2D<float>(size.x - 16, size.y - 16, 16, 16));
            // Each running extreme starts at the opposite edge, so the first box replaces it.
            float left = size.x;
            float top = size.y;
            float right = 0;
            for (const auto& [member, rectangles] : designs) {
                const Box2D<float>& box = rectangles[static_cast<size_t>(design)];
                SCOPED_TRACE(member);
                EXPECT_GE(box.GetX(), 0);
                EXPECT_GE(box.GetY(), 0);
                EXPECT_LE(box.GetRight(), size.x);
                EXPECT_LE(box.GetBottom(), size.y);
                left = std::min(left, box.GetX());
                top = std::min(top, box.GetY());
                // The grip touches the right and bottom edges by design, so it would hide the
                // margin that the other members keep. It is left out of the right extreme, and the
                // others have to end before it does.
                if (member != "m_pivraResize") {
                    right = std::max(right, box.GetRight());
                    EXPECT_LT(box.GetRight(), grip.GetRight());
                    EXPECT_LT(box.GetBottom(), grip.GetBottom());
                }
                // Each pair is met twice, once from either side. Only the comparison of a box with
                // itself is skipped, since that would count as an overlap.
                for (const auto& [other, otherRectangles] : designs) {
                    if (other != member) {
                        EXPECT_FALSE(Overlap(box, otherRectangles[static_cast<size_t>(design)])) << "with " << other;
                    }
                }
            }
            // The extremes have to equal the margin of 4, not merely respect it, so at least one
            // member stands exactly on each of these lines. For a width of 204 the rightmost edge
            // is 200.
            EXPECT_EQ(left, 4);
            EXPECT_EQ(top, 4);
            EXPECT_EQ(right, size.x - 4);
        }
        // Designs 1 and 2 share a size but not their rectangles. Comparing the two truth values
        // checks both directions: the grip has to be equal in the two designs, and every other
        // member has to differ.
        for (const auto& [member, rectangles] : designs)
            EXPECT_EQ(rectangles[1] == rectangles[2], member == "m_pivraResize") << expected.name << " " << member;
    }
}

// Pairs of configurations that share a reference size are compared member by member, so a change
// to one that is not carried over to its twin shows up by name.
TEST_F(PatientScreen, TwinConfigurationsDifferOnlyWhereTheButtonOrTheStudiesGo)
{
    OpenPatientScreen screen;
    ASSERT_TRUE(Build(screen));
    struct Twin {
        const char* configuration;
        const char* twin;
        std::set<std::string> differing;
    };
    // These two take up the room that the image-stack button leaves: one moves and the other
    // stretches or moves with it.
    const std::set<std::string> rootRow = {"m_editRoot", "m_butBrowseRoot"};
    for (const Twin& t : {Twin{"DICOMHorizontalWithoutIS", "DICOMHorizontal", rootRow},
                          Twin{"DICOMVerticalWithoutIS", "DICOMVertical", rootRow},
                          Twin{"NonDICOMHorizontal", "DICOMHorizontal", {"m_staticPatientDesc"}}}) {
        SCOPED_TRACE(t.configuration);
        EXPECT_EQ(DifferingMembers(ConfigurationNamed(screen, t.configuration), ConfigurationNamed(screen, t.twin)),
                  t.differing);
    }

    // Without the image-stack button the root row reaches the right margin.
    for (const auto& [configuration, rights] : std::map<std::string, std::array<float, 3>>{
             {"DICOMHorizontalWithoutIS", {200, 1308, 1308}}, {"DICOMVerticalWithoutIS", {200, 812, 812}}}) {
        const std::map<std::string, Designs> designs = DesignsByMember(ConfigurationNamed(screen, configuration));
        for (size_t design = 0; design < 3; ++design) {
            SCOPED_TRACE(testing::Message() << configuration << ", design " << design);
            // The expected edges are the reference widths less the margin of 4: 204 gives 200,
            // 1312 gives 1308 and 816 gives 812.
            EXPECT_EQ(designs.at("m_butBrowseRoot")[design].GetRight(), rights[design]);
            // The edit field follows the button and keeps a gap of 4 units between them.
            EXPECT_EQ(designs.at("m_editRoot")[design].GetRight() + 4, designs.at("m_butBrowseRoot")[design].GetX());
        }
    }
    // Without studies the patient description grows down to the open button's row.
    const Designs nonDicom = DesignsByMember(ConfigurationNamed(screen, "NonDICOMHorizontal")).at("m_staticPatientDesc");
    // The map is a temporary, so the designs are copied out of it. A reference from at() would
    // dangle after this statement.
    const Designs dicom = DesignsByMember(ConfigurationNamed(screen, "DICOMHorizontal")).at("m_staticPatientDesc");
    // One height per design. Position and width have to stay equal, so the growth can only go
    // downwards.
    const std::array<float, 3> heights = {120, 676, 620};
    for (size_t design = 0; design < 3; ++design) {
        EXPECT_EQ(nonDicom[design].GetHeight(), heights[design]);
        EXPECT_EQ(nonDicom[design].GetPosition(), dicom[design].GetPosition());
        EXPECT_EQ(nonDicom[design].GetWidth(), dicom[design].GetWidth());
    }
}

// Controls are created in the byte order of their names, not in declaration order, so
// m_butBrowseRoot comes first although m_staticSearch is declared first. The recorded calls are
// compared by index, which makes a new member's place in this table matter.
TEST_F(PatientScreen, EachMemberIsMadeOnceInByteOrderWithItsLabelOrOptions)
{
    OpenPatientScreen screen;
    ASSERT_TRUE(Build(screen));
    struct Expected {
        ControlKind kind;
        const char* label;
        uint32_t flags;
    };
    const std::vector<std::pair<std::string, Expected>> expected = {
        {"m_butBrowseRoot", {ControlKind::Button, "Browse", 0}},
        {"m_butImageStack", {ControlKind::Button, "Image Stack", 0}},
        {"m_butOpen", {ControlKind::Button, "Open Patient", 0}},
        {"m_butSupportedFileTypes", {ControlKind::Button, "?", 0}},
        {"m_editRoot", {ControlKind::Edit, "", 0}},
        {"m_editSearch", {ControlKind::Edit, "", 0}},
        {"m_listPatients", {ControlKind::ListBox, "", 1}},
        {"m_listSeries", {ControlKind::ListBox, "", 1}},
        {"m_listStudy", {ControlKind::ListBox, "", 1}},
        {"m_pivraResize", {ControlKind::Resize, "", 0}},
        {"m_staticDatabaseStatus", {ControlKind::Static, "Database status...", 0}},
        {"m_staticPatientDesc", {ControlKind::Edit, "", 9}},
        {"m_staticRoot", {ControlKind::Static, "Root patient folder:", 0}},
        {"m_staticSearch", {ControlKind::Static, "Search (name, ID, birthdate, etc.):", 0}},
        {"m_staticSeries", {ControlKind::Static, "Series:", 0}},
        {"m_staticSeriesDesc", {ControlKind::Edit, "", 9}},
        {"m_staticStudy", {ControlKind::Static, "Study:", 0}},
        {"m_staticStudyDesc", {ControlKind::Edit, "", 9}},
    };
    // Members appear in up to six configurations but are created once: 18 calls in all, not one
    // per region.
    ASSERT_EQ(m_factory.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Creation& call = m_factory.calls[i];
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(call.member, expected[i].first);
        EXPECT_EQ(call.kind, expected[i].second.kind);
        EXPECT_EQ(call.label, expected[i].second.label);
        EXPECT_EQ(call.flags, expected[i].second.flags);
        EXPECT_EQ(call.parent, &m_parent);
    }

    // A factory that refuses one control makes BuildLayout fail and stop there. The refused call
    // is recorded as well, so the list ends with m_listPatients and none of the eleven later names
    // follow. The six configurations exist all the same, with the first one active.
    OpenPatientScreen failing;
    RecordingFactory failAtPatients;
    failAtPatients.failAt = "m_listPatients";
    failing.SetControlFactory(&failAtPatients);
    EXPECT_FALSE(failing.BuildLayout(&m_parent));
    EXPECT_EQ(failAtPatients.Members(), (std::vector<std::string>{"m_butBrowseRoot", "m_butImageStack", "m_butOpen",
                                                                  "m_butSupportedFileTypes", "m_editRoot",
                                                                  "m_editSearch", "m_listPatients"}));
    EXPECT_EQ(failing.GetActiveConfiguration(), 0);
    EXPECT_EQ(failing.GetNumberOfConfigurations(), 6);
}

TEST_F(PatientScreen, TheSetSwitchesAmongTheSixAndOffersThemAsItsItems)
{
    OpenPatientScreen screen;
    ASSERT_TRUE(Build(screen));
    const SelectionSet& set = SelectionSet_PatientWorkflowBase::ActiveConfiguration();
    ASSERT_TRUE(screen.Select(set, 5, false).IsTrue());
    EXPECT_EQ(screen.GetActiveConfiguration(), 5) << "the selection pipeline shows the item";
    // Sets the configuration behind the selection's back: the selection still holds 5. The next
    // two calls can then tell a change that is ignored from one that is followed.
    screen.SetActiveConfiguration(2);
    screen.OnChange(set, 1 | 2);
    EXPECT_EQ(screen.GetActiveConfiguration(), 2) << "a change of the companion selections only";
    // Bit 4 reports a change of the selection itself, so the screen now catches up with item 5.
    // Bits 1 and 2 above had no such effect.
    screen.OnChange(set, 4);
    EXPECT_EQ(screen.GetActiveConfiguration(), 5);
    // The selection accepts 6 although the configurations end at 5. The configuration is then set
    // to 1 so that an unwanted switch would be seen.
    screen.Select(set, 6, false).IsTrue();
    ASSERT_EQ(screen.GetSelection(set), 6);
    screen.SetActiveConfiguration(1);
    screen.OnChange(set, 4);
    EXPECT_EQ(screen.GetActiveConfiguration(), 1) << "an item past the last configuration";

    // Filled beforehand to show that the items are replaced, not added to: key 3 has to get its
    // new text and key 11 has to disappear.
    PatientWorkflowBase::Items items{{3, "stale"}, {11, "older"}};
    ASSERT_TRUE(screen.GetSelectionItems(screen, set, items));
    EXPECT_EQ(items, (PatientWorkflowBase::Items{{0, "DICOMHorizontal"},
                                                 {1, "DICOMVertical"},
                                                 {2, "NonDICOMHorizontal"},
                                                 {3, "NonDICOMVertical"},
                                                 {4, "DICOMHorizontalWithoutIS"},
                                                 {5, "DICOMVerticalWithoutIS"}}));

    // The selection still holds 6 from above, so the item reported as current has to come from the
    // active configuration.
    screen.SetActiveConfiguration(3);
    // Runs one past either end: items 0 to 5 give state 1, while -1 and 6 give state 2 and are not
    // current.
    for (int item = -1; item <= 6; ++item) {
        SCOPED_TRACE(item);
        bool current = false;
        EXPECT_EQ(screen.GetSelectionStateHook(set, item, &current), item >= 0 && item <= 5 ? 1 : 2);
        EXPECT_EQ(current, item == 3);
    }
}

// Checks the layout engine against the designs themselves: at a reference size the computed
// rectangle has to equal the design, with nothing left to interpolate.
TEST_F(PatientScreen, TheEngineStandsEveryPlacedControlAtItsDesign)
{
    OpenPatientScreen screen;
    ASSERT_TRUE(Build(screen));
    for (int index = 0; index < 6; ++index) {
        const PatientConfiguration& expected = kPatientConfigurations[static_cast<size_t>(index)];
        Configuration2D& configuration = *screen.GetConfigurationAt(index);
        // The configuration is made active before the rectangle is set, because the layout places
        // the regions of the active one.
        screen.SetActiveConfiguration(index);
        struct Step {
            Vector2D<float> size;
            float fontScale;
            int design;
        };
        // The three steps reach the three designs in turn: small size, large size, and large size
        // with font scale 1. Size alone cannot tell design 1 from design 2; the font scale does.
        for (const Step& step : {Step{expected.size0, 0, 0}, Step{expected.size1, 0, 1}, Step{expected.size1, 1, 2}}) {
            SCOPED_TRACE(testing::Message() << expected.name << ", design " << step.design);
            // The font scale comes before the rectangle, so the layout that the rectangle brings
            // about already uses it. The qualified name calls PivraLayout's own function directly,
            // without virtual dispatch.
            screen.Tessarin::UI::PivraLayout::SetFontScale(step.fontScale);
            // The reference sizes are whole numbers, so the casts to int lose nothing.
            screen.SetRectangle(Box2D<int>(0, 0, static_cast<int>(step.size.x), static_cast<int>(step.size.y)));
            for (int i = 0; i < configuration.GetNumberOfRegions(); ++i) {
                const Region2D& region = *configuration.GetRegionAt(i);
                SCOPED_TRACE(region.GetName());
                EXPECT_EQ(region.GetCellRectangle(0, 0), DesignsOf(region)[static_cast<size_t>(step.design)]);
            }
        }
    }
}
