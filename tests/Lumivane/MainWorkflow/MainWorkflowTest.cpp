/*
 * Checks the main workflow without a visible screen: the texts of its commands, the selection sets
 * it creates, where item texts come from, which choices carry over to the next run, and how its
 * worker starts and stops. Most tests build a host, let the workflow create its sets in it, change
 * some selections and compare the result with a table of expected items. The tests about defaults
 * use two or more hosts one after the other, with EndRun between them to stand for a program
 * restart. What passes between those hosts is the saved settings, so each host must be gone before
 * EndRun is called.
 */
#include "MainWorkflowHost.h"

#include "MainWorkflow/MainWorkflow.h"
#include "Tools/Clock.h"
#include "Type/Selection.h"
#include "Workflow/SelectionContextState.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using LumivaneTest::MainWorkflowHost;
using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;
using Items = MainWorkflow::Items;

// One command with the three texts it must carry.
struct CommandRow {
    CommandID id;
    const char* name;
    const char* label;
    const char* help;
};

}  // namespace

TEST(MainWorkflowIdentifiers, EveryCommandHasItsNameLabelAndHelpText)
{
    namespace M = Command_MainWorkflow;
    namespace S = Command_OrbelleSource;
    // The texts are compared letter by letter. Some commands share both label and help, such as
    // the two exports of primitives, so only the name can tell them apart.
    const CommandRow rows[] = {
        {M::AddLength(), "Command_MainWorkflow::AddLength", "Add length",
         "Add a length primitive between the two selected points"},
        {M::AddAngle(), "Command_MainWorkflow::AddAngle", "Add angle",
         "Add an angle primitive between the three selected points (or two selected planes)"},
        {M::AddPlane(), "Command_MainWorkflow::AddPlane", "Add plane",
         "Add a plane primitive defined by the three/four selected points"},
        {M::CombineLandmarks(), "Command_MainWorkflow::CombineLandmarks", "Combine Landmarks",
         "Combine Red and White landmarks to the Red mark's position"},
        {M::SplitPrimitives(), "Command_MainWorkflow::SplitPrimitives", "Split Primitives",
         "Split primitives sharing a landmark"},
        {M::UnPinLandmark(), "Command_MainWorkflow::UnPinLandmark", "Unpin Landmark", "Unpin Landmark"},
        {M::FlipPrimitive(), "Command_MainWorkflow::FlipPrimitive", "FlipPrimitive", "FlipPrimitive"},
        {M::RotatePrimitiveLeft(), "Command_MainWorkflow::RotatePrimitiveLeft", "RotatePrimitiveLeft",
         "RotatePrimitiveLeft"},
        {M::RotatePrimitiveRight(), "Command_MainWorkflow::RotatePrimitiveRight", "RotatePrimitiveRight",
         "RotatePrimitiveRight"},
        {M::DecreaseLandmarkSize(), "Command_MainWorkflow::DecreaseLandmarkSize", "Decrease landmark size",
         "Decrease landmark size"},
        {M::IncreaseLandmarkSize(), "Command_MainWorkflow::IncreaseLandmarkSize", "Increase landmark size",
         "Increase landmark size"},
        {M::ButtonXY(), "Command_MainWorkflow::ButtonXY", "Make XY Big", "Make XY Big"},
        {M::ButtonXZ(), "Command_MainWorkflow::ButtonXZ", "Make XZ Big", "Make XZ Big"},
        {M::ButtonZY(), "Command_MainWorkflow::ButtonZY", "Make ZY Big", "Make ZY Big"},
        {M::ButtonMain(), "Command_MainWorkflow::ButtonMain", "Make Main Big", "Make Main Big"},
        {M::HelpUserManual(), "Command_MainWorkflow::HelpUserManual", "User Manual", "User Manual"},
        {M::SystemResources(), "Command_MainWorkflow::SystemResources", "System Resources", "System Resources"},
        {M::HelpCheckForUpdates(), "Command_MainWorkflow::HelpCheckForUpdates", "Check for Updates...",
         "Check for Updates"},
        {S::MoveUpSortedPrimitive(), "Command_OrbelleSource::MoveUpSortedPrimitive", "Move primitive up in list",
         "Move primitive up in list"},
        {S::MoveDownSortedPrimitive(), "Command_OrbelleSource::MoveDownSortedPrimitive",
         "Move primitive down in list", "Move primitive down in list"},
        {S::SetNameLandmark(), "Command_OrbelleSource::SetNameLandmark", "Rename Landmark", "Rename Landmark"},
        {S::DeleteLandmark(), "Command_OrbelleSource::DeleteLandmark", "Delete Landmark", "Delete Landmark"},
        {S::ExportLandmarks(), "Command_OrbelleSource::ExportLandmarks", "Export primitives", "Export primitives"},
        {S::ExportSurface(), "Command_OrbelleSource::ExportSurface", "Export primitives", "Export primitives"},
        {S::BrowseLandmarkExportFilename(), "Command_OrbelleSource::BrowseLandmarkExportFilename",
         "Select export filename", "Select export filename"},
        {S::BrowseSurfaceExportFilename(), "Command_OrbelleSource::BrowseSurfaceExportFilename",
         "Select export filename", "Select export filename"},
        {S::FusionMoveLeft(), "Command_OrbelleSource::FusionMoveLeft", "Move Left", "Move Left"},
        {S::FusionMoveRight(), "Command_OrbelleSource::FusionMoveRight", "Move Right", "Move Right"},
        {S::FusionExport(), "Command_OrbelleSource::FusionExport", "Export", "Export"},
    };
    // Collects the names; a name used twice would leave the set smaller than the table.
    std::set<std::string> names;
    for (const CommandRow& row : rows) {
        // Names the command in the output when one of the checks below fails.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.id.GetName(), row.name);
        EXPECT_EQ(row.id.GetLabel(), row.label);
        EXPECT_EQ(row.id.GetHelp(), row.help);
        names.insert(row.id.GetName());
    }
    EXPECT_EQ(names.size(), std::size(rows)) << "no two commands share a name";

    // Asked for at two places, by two callers: equal, as only the names count.
    const CommandID here = M::FlipPrimitive();
    // The two calls have to stay on separate lines, because the id records the line it was asked
    // for at and the next check needs those to differ.
    const CommandID there = M::FlipPrimitive(CallerID_MainWorkflow::FromEditUI());
    EXPECT_NE(here.GetLine(), there.GetLine());
    EXPECT_EQ(here, there);
    EXPECT_FALSE(S::ExportLandmarks() == S::ExportSurface()) << "one label, two commands";
    EXPECT_EQ(CallerID_MainWorkflow::FromEditUI().GetName(), "CallerID_MainWorkflow::FromEditUI");
    EXPECT_EQ(CallerID_MainWorkflow::FromEditUI(), CallerID_MainWorkflow::FromEditUI());
    EXPECT_EQ(SelectionSet_MainWorkflow::WorkflowProgress().GetName(), "SelectionSet_MainWorkflow::WorkflowProgress");
}

namespace {

// The selected items of a set, in order.
std::vector<int> Selected(Tessarin::Workflow::SelectionContext& context, const SelectionSet& set)
{
    // A query that fails gives an empty list, the same as a set with nothing selected. Tests that
    // care whether a set exists ask HasSelectionSet as well.
    Tessarin::Type::Selection selection;
    std::vector<int> items;
    if (context.GetSelection(set, selection).IsTrue())
        selection.GetSelectedItems(items);
    return items;
}

using ItemList = std::vector<int>;

// The thirteen sets of the main screen with the items they hold right after their creation.
struct SetRow {
    SelectionSet set;
    ItemList items;
};

// The table serves two purposes: its items are the expected first selections, and its sets are the
// list of everything the workflow creates.
std::vector<SetRow> InitialSelections()
{
    return {
        {SelectionSet_MainWorkflowBase::ActiveConfiguration(), {0}},
        {SelectionSet_MainWorkflow::Tab(), {}},
        {SelectionSet_MainWorkflow::WorkflowProgress(), {}},
        {SelectionSet_MainWorkflow::LandmarkEditMode(), {1}},
        {SelectionSet_OrbelleSource::SelectedScan(), {}},
        {SelectionSet_OrbelleSource::FusionAtlas(), {}},
        {SelectionSet_OrbelleSource::FusionOpen(), {}},
        {SelectionSet_OrbelleSource::FusionFused(), {}},
        {SelectionSet_OrbelleSource::FusionType(), {0}},
        {SelectionSet_ViewOptions::ViewOptions(), {2, 105, 106, 108, 111}},
        {SelectionSet_ViewOptions::PreferredLengthUnits(), {3}},
        {SelectionSet_ViewOptions::Opacity(), {0}},
        {SelectionSet_ViewOptions::ResampleCutoff(), {768}},
    };
}

// Looks only at the sets in the rows; others may hold anything. A mismatch does not stop the loop,
// so one run reports every set that differs.
void ExpectSelections(Tessarin::Workflow::SelectionContext& context, const std::vector<SetRow>& rows)
{
    for (const SetRow& row : rows)
        EXPECT_EQ(Selected(context, row.set), row.items) << row.set.GetName();
}

// Picks other items in the screen sets than they start with.
void ChangeScreenSets(Tessarin::Workflow::SelectionContext& context)
{
    // Four of the five sets hold a single item, so the new one replaces the old: the unit goes
    // from 3 to 9. The view options hold several, so 103 joins 2, 105, 106, 108 and 111.
    context.Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 12, false).IsTrue();
    context.Select(SelectionSet_ViewOptions::ViewOptions(), 103, false).IsTrue();
    context.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 9, false).IsTrue();
    context.Select(SelectionSet_ViewOptions::Opacity(), 2, false).IsTrue();
    context.Select(SelectionSet_ViewOptions::ResampleCutoff(), 256, false).IsTrue();
}

// What the five sets hold after ChangeScreenSets, provided they held their first selections before
// it. The two must be changed together.
const std::vector<SetRow> kChangedScreenSets = {
    {SelectionSet_MainWorkflowBase::ActiveConfiguration(), {12}},
    {SelectionSet_ViewOptions::ViewOptions(), {2, 103, 105, 106, 108, 111}},
    {SelectionSet_ViewOptions::PreferredLengthUnits(), {9}},
    {SelectionSet_ViewOptions::Opacity(), {2}},
    {SelectionSet_ViewOptions::ResampleCutoff(), {256}},
};

// A selection context that refuses to create any set.
class RefusingContext : public Tessarin::Workflow::SelectionContext {
public:
    using SelectionContext::CreateSelectionSet;

    // All three overloads are overridden, so a request is counted whichever form the workflow
    // uses. The using declaration above keeps any other overload of the base visible, which these
    // overrides would otherwise hide.
    Tessarin::Type::Result CreateSelectionSet(const SelectionSet&, bool, const std::set<SelectionSet>&, int, bool,
                                              bool) override
    {
        return Refuse();
    }
    Tessarin::Type::Result CreateSelectionSet(const SelectionSet&, bool, const SelectionSet&, int, bool,
                                              bool) override
    {
        return Refuse();
    }
    Tessarin::Type::Result CreateSelectionSet(const SelectionSet&, bool, int, bool, bool) override
    {
        return Refuse();
    }

    // Number of creation requests so far, over all overloads.
    int asked = 0;

private:
    // Counts the request and answers false without calling the base, so this context never comes
    // to hold a set.
    Tessarin::Type::Result Refuse()
    {
        ++asked;
        return Tessarin::Type::False();
    }
};

using MainWorkflowSelectionSets = LumivaneTest::MainWorkflowSettings;

}  // namespace

TEST_F(MainWorkflowSelectionSets, RightAfterCreationTheSetsHoldTheirFirstSelections)
{
    MainWorkflowHost host;
    // Constructing the host and its workflow must not create any set; that is left to the call
    // below.
    for (const SetRow& row : InitialSelections())
        EXPECT_FALSE(host.main.HasSelectionSet(row.set)) << "no set before the layout build: " << row.set.GetName();
    // The empty BaseID means that the screen sets depend on no other set.
    EXPECT_TRUE(host.main.CreateSelectionSets(&host.main, Tessarin::Type::BaseID()));
    ExpectSelections(host.main, InitialSelections());
    // The host shares them: the sets live at the root of the tree.
    ExpectSelections(host, InitialSelections());
    // The view options are the one set of the table that may hold several items at a time.
    for (const SetRow& row : InitialSelections())
        EXPECT_EQ(host.main.IsSingleSelection(row.set), !(row.set == SelectionSet_ViewOptions::ViewOptions()))
            << row.set.GetName();
}

TEST_F(MainWorkflowSelectionSets, AnotherAtlasEmptiesTheOpenAndFusedScans)
{
    MainWorkflowHost host;
    host.main.CreateSelectionSets(&host.main, Tessarin::Type::BaseID());
    MainWorkflow& main = host.main;
    // The atlas is chosen first, since choosing it later would empty the two scan sets again.
    main.Select(SelectionSet_OrbelleSource::FusionAtlas(), 0, false).IsTrue();
    main.Select(SelectionSet_OrbelleSource::FusionOpen(), 1, false).IsTrue();
    main.Select(SelectionSet_OrbelleSource::FusionFused(), 2, false).IsTrue();
    main.Select(SelectionSet_OrbelleSource::FusionType(), 1, false).IsTrue();
    // Going from atlas 0 to 3 must clear open scan 1 and fused scan 2, which belonged to the old
    // atlas. The type does not depend on the atlas: it stays at 1 and does not fall back to its
    // default 0.
    main.Select(SelectionSet_OrbelleSource::FusionAtlas(), 3, false).IsTrue();
    ExpectSelections(main, {{SelectionSet_OrbelleSource::FusionAtlas(), {3}},
                            {SelectionSet_OrbelleSource::FusionOpen(), {}},
                            {SelectionSet_OrbelleSource::FusionFused(), {}},
                            {SelectionSet_OrbelleSource::FusionType(), {1}}});
}

TEST_F(MainWorkflowSelectionSets, OnlyTheGivenSetResetsTheConfigurationAndTheViewOptions)
{
    // With the empty dependency of the layout builder, no change elsewhere touches them (the "Landmarks" tab,
    // which shows the landmark panel's configuration, is left out).
    MainWorkflowHost host;
    host.main.CreateSelectionSets(&host.main, Tessarin::Type::BaseID());
    ChangeScreenSets(host.main);
    // The other eight sets, each with an item that differs from its first selection, so that every
    // Select below is a real change.
    const std::vector<std::pair<SelectionSet, int>> others = {
        {SelectionSet_MainWorkflow::Tab(), 3},          {SelectionSet_MainWorkflow::WorkflowProgress(), 500},
        {SelectionSet_MainWorkflow::LandmarkEditMode(), 3}, {SelectionSet_OrbelleSource::SelectedScan(), 0},
        {SelectionSet_OrbelleSource::FusionAtlas(), 1}, {SelectionSet_OrbelleSource::FusionOpen(), 2},
        {SelectionSet_OrbelleSource::FusionFused(), 3}, {SelectionSet_OrbelleSource::FusionType(), 1},
    };
    for (const auto& [set, item] : others)
        host.main.Select(set, item, false).IsTrue();
    ExpectSelections(host.main, kChangedScreenSets);

    // With a dependency, its change resets the five sets to their defaults; the view options have none, so the
    // initial options are gone too.
    MainWorkflowHost dependent;
    // The tab set is created by hand because it has to exist before it can be named as the
    // dependency of the others. The creation call then meets a set that is already there.
    const SelectionSet tab = SelectionSet_MainWorkflow::Tab();
    dependent.main.CreateSelectionSet(tab, true, -1, true, true).IsTrue();
    dependent.main.CreateSelectionSets(&dependent.main, tab);
    ChangeScreenSets(dependent.main);
    // A set outside the five, moved off its default 0 to show that the reset leaves it alone.
    dependent.main.Select(SelectionSet_OrbelleSource::FusionType(), 1, false).IsTrue();
    ExpectSelections(dependent.main, kChangedScreenSets);
    // This one selection triggers the reset. The unit goes from 9 back to 3 and the cutoff from
    // 256 back to 768, but the view options end up empty: their initial items are selected after
    // the creation and are not a default of the set.
    dependent.main.Select(tab, 2, false).IsTrue();
    ExpectSelections(dependent.main, {{SelectionSet_MainWorkflowBase::ActiveConfiguration(), {0}},
                                      {SelectionSet_ViewOptions::ViewOptions(), {}},
                                      {SelectionSet_ViewOptions::PreferredLengthUnits(), {3}},
                                      {SelectionSet_ViewOptions::Opacity(), {0}},
                                      {SelectionSet_ViewOptions::ResampleCutoff(), {768}},
                                      {SelectionSet_OrbelleSource::FusionType(), {1}}});
}

TEST_F(MainWorkflowSelectionSets, ASecondCallOnlySelectsTheInitialViewOptionsAgain)
{
    MainWorkflowHost host;
    host.main.CreateSelectionSets(&host.main, Tessarin::Type::BaseID());
    ChangeScreenSets(host.main);
    // Two of the initial options are taken away, leaving 103, 106, 108 and 111. The second call
    // selects 2, 105, 106, 108 and 111 again and does not touch 103, so the result is once more
    // the list in kChangedScreenSets.
    host.main.UnSelect(SelectionSet_ViewOptions::ViewOptions(), 105).IsTrue();
    host.main.UnSelect(SelectionSet_ViewOptions::ViewOptions(), 2).IsTrue();
    // These two sets are moved as well, to show that a second call neither recreates an existing
    // set nor puts its first item back.
    host.main.Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 4, false).IsTrue();
    host.main.Select(SelectionSet_OrbelleSource::SelectedScan(), 7, false).IsTrue();
    EXPECT_TRUE(host.main.CreateSelectionSets(&host.main, Tessarin::Type::BaseID()));
    std::vector<SetRow> expected = kChangedScreenSets;
    expected.push_back({SelectionSet_MainWorkflow::LandmarkEditMode(), {4}});
    expected.push_back({SelectionSet_OrbelleSource::SelectedScan(), {7}});
    ExpectSelections(host.main, expected);
}

TEST_F(MainWorkflowSelectionSets, CreationAnswersTrueWhateverTheCreationsGave)
{
    // The workflow that is called and the context that receives the sets are separate objects
    // here, so the test can see which of them is asked.
    MainWorkflow main;
    RefusingContext refusing;
    EXPECT_TRUE(main.CreateSelectionSets(&refusing, Tessarin::Type::BaseID()));
    // One request for each set of the table: a refusal neither ends the sequence nor leads to a
    // second try.
    EXPECT_EQ(refusing.asked, 13) << "every set was asked for, after every refusal";
    EXPECT_FALSE(refusing.HasSelectionSet(SelectionSet_ViewOptions::ViewOptions()));
    // A null target is accepted and answered with true as well.
    EXPECT_TRUE(main.CreateSelectionSets(nullptr, Tessarin::Type::BaseID()));
    EXPECT_FALSE(main.HasSelectionSet(SelectionSet_MainWorkflow::Tab())) << "another target gets the sets";
}

namespace {

// A host whose item lists answer for the fusion type only.
class ListingHost : public MainWorkflowHost {
public:
    // For the fusion type the list is replaced by a single entry of the host's own. For any other
    // set the list is left as it came and the answer is false, which lets the workflow go on to
    // its data source.
    bool GetSelectionItems(Tessarin::Workflow::SelectionContextState&, const SelectionSet& set, Items& items) override
    {
        ++asked;
        if (!(set == SelectionSet_OrbelleSource::FusionType()))
            return false;
        items = {{7, "the host's"}};
        return true;
    }
    // Counts every question, including those answered with false.
    int asked = 0;
};

}  // namespace

TEST_F(MainWorkflowSelectionSets, ItemTextsComeFromTheParentFirstThenFromTheDataSource)
{
    ListingHost host;
    host.CreateScreenSets();
    Tessarin::Workflow::SelectionContextState state;
    // The stale entry shows that an answer replaces the caller's list; if it were added to, two
    // entries would come back.
    Items items = {{1, "stale"}};
    EXPECT_TRUE(host.main.GetSelectionItems(state, SelectionSet_OrbelleSource::FusionType(), items));
    EXPECT_EQ(items, (Items{{7, "the host's"}})) << "the parent's true answer is final";

    // The parent has nothing to say: the data source answers, whatever it answers.
    for (const SelectionSet& set : {SelectionSet_ViewOptions::PreferredLengthUnits(),
                                    SelectionSet_OrbelleSource::SelectedScan(), SelectionSet_MainWorkflow::Tab()}) {
        SCOPED_TRACE(set.GetName());
        // Both lists start with the same stale entry, so they are equal only if the workflow hands
        // on exactly what the source does with the list, whether it fills, clears or leaves it.
        Items fromMain = {{1, "stale"}};
        Items fromSource = {{1, "stale"}};
        // Read before both calls. A rise of exactly one shows that the workflow asks its parent
        // once and that the source, asked directly, does not ask it at all.
        const int before = host.asked;
        EXPECT_EQ(host.main.GetSelectionItems(state, set, fromMain),
                  host.main.GetSource().GetSelectionItems(state, set, fromSource));
        EXPECT_EQ(fromMain, fromSource);
        EXPECT_EQ(host.asked, before + 1);
    }
    // Not the generated base's configuration names.
    Items configurations;
    // The set exists at this point, so the false answer is about its item texts and not about a
    // missing set.
    EXPECT_FALSE(host.main.GetSelectionItems(state, SelectionSet_MainWorkflowBase::ActiveConfiguration(),
                                             configurations));
    EXPECT_TRUE(configurations.empty());

    // Without a parent the data source alone answers.
    MainWorkflow alone;
    // A workflow built without a host has no parent to ask, so the result must match the source's
    // own, both in the answer and in the list.
    Items fusion;
    Items fromSource;
    EXPECT_EQ(alone.GetSelectionItems(state, SelectionSet_OrbelleSource::FusionType(), fusion),
              alone.GetSource().GetSelectionItems(state, SelectionSet_OrbelleSource::FusionType(), fromSource));
    EXPECT_EQ(fusion, fromSource);
}

namespace {

using MainWorkflowDefaults = LumivaneTest::MainWorkflowSettings;

}  // namespace

TEST_F(MainWorkflowDefaults, TheNextRunStartsWithTheRememberedUnitCutoffAndBackgroundOptions)
{
    {
        // The inner block destroys this host before EndRun, so the next one can learn of these
        // choices only from the saved settings.
        MainWorkflowHost host;
        host.CreateScreenSets();
        MainWorkflow& main = host.main;
        main.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 2, true).IsTrue();
        main.Select(SelectionSet_ViewOptions::ResampleCutoff(), 1024, true).IsTrue();
        // By the end of this run the options are 3, 101, 106, 108 and 111. The next run is
        // expected to show 3, 105, 106, 108 and 111: the changes to options 2 and 3 are kept,
        // while 101 is gone and 105 is back.
        main.Select(SelectionSet_ViewOptions::ViewOptions(), 3, true).IsTrue();
        main.UnSelect(SelectionSet_ViewOptions::ViewOptions(), 2).IsTrue();
        // Not remembered: another option, the opacity and the tool.
        main.Select(SelectionSet_ViewOptions::ViewOptions(), 101, true).IsTrue();
        main.UnSelect(SelectionSet_ViewOptions::ViewOptions(), 105).IsTrue();
        main.Select(SelectionSet_ViewOptions::Opacity(), 2, true).IsTrue();
        main.Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 4, true).IsTrue();
    }
    EndRun();

    // A new host creates its sets with their first selections, and the saved choices are then
    // expected on top of them.
    MainWorkflowHost next;
    next.CreateScreenSets();
    ExpectSelections(next.main, {{SelectionSet_ViewOptions::PreferredLengthUnits(), {2}},
                                 {SelectionSet_ViewOptions::ResampleCutoff(), {1024}},
                                 {SelectionSet_ViewOptions::ViewOptions(), {3, 105, 106, 108, 111}},
                                 {SelectionSet_ViewOptions::Opacity(), {0}},
                                 {SelectionSet_MainWorkflow::LandmarkEditMode(), {1}}});
}

TEST_F(MainWorkflowDefaults, ARunThatEndsBeforeTheSetsExistKeepsTheEarlierDefaults)
{
    {
        MainWorkflowHost host;
        host.CreateScreenSets();
        // The first run leaves something behind that the second could overwrite: unit 9 and the
        // added option 3.
        host.main.Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 9, true).IsTrue();
        host.main.Select(SelectionSet_ViewOptions::ViewOptions(), 3, true).IsTrue();
    }
    EndRun();
    {
        // No layout was built: no sets, no acquisition screen, a worker that never ran.
        MainWorkflowHost unbuilt;
        // These checks also show that the workflow can be asked about its parts before any layout
        // exists, and answers with null or false.
        EXPECT_EQ(unbuilt.main.GetAcquisitionWorkflow(), nullptr);
        EXPECT_FALSE(unbuilt.main.GetWorker().IsRunning());
        EXPECT_FALSE(unbuilt.main.ResetSlicePlanes(false));
        EXPECT_FALSE(unbuilt.main.ResetSlicePlanes(true)) << "no scan, nothing to turn";
    }
    EndRun();

    // The third run must find what the first one saved. A second run that wrote out its missing
    // sets would have lost unit 9 and option 3. The cutoff was never changed, so it is 768.
    MainWorkflowHost third;
    third.CreateScreenSets();
    ExpectSelections(third.main, {{SelectionSet_ViewOptions::PreferredLengthUnits(), {9}},
                                  {SelectionSet_ViewOptions::ViewOptions(), {2, 3, 105, 106, 108, 111}},
                                  {SelectionSet_ViewOptions::ResampleCutoff(), {768}}});
}

TEST_F(MainWorkflowDefaults, SavedItemsTheScreenDoesNotHoldAndSetsItLacksAreSkipped)
{
    // Writes a saved selection directly, without a run of the workflow, so that it can hold items
    // the screen would not let a user pick. The same helper takes lists of one item and of
    // several.
    const auto save = [](const SelectionSet& set, const ItemList& items) {
        Tessarin::Type::Selection selection;
        selection.Init(false, -1);
        for (int item : items)
            selection.Select(item);
        Tessarin::Type::SaveDefaultUserSettings(set, selection, -1, -1);
    };
    // Unit 99 and cutoff 1000 are not items of their sets, so the first selections 3 and 768 stay.
    save(SelectionSet_ViewOptions::PreferredLengthUnits(), {99});
    save(SelectionSet_ViewOptions::ResampleCutoff(), {1000});
    // Opacity 1 is taken over. A run does not save the opacity by itself, as an earlier test
    // shows, but a saved value is used when there is one.
    save(SelectionSet_ViewOptions::Opacity(), {1});
    // Items are judged one by one: 50 and 4000 are dropped, 3 and 110 are kept. The saved list
    // replaces the initial options and is not added to them, so 2, 105, 106, 108 and 111 are gone.
    save(SelectionSet_ViewOptions::ViewOptions(), {3, 50, 110, 4000});
    save(SelectionSet_MainWorkflow::LandmarkEditMode(), {0});
    // A set that this screen does not have; it must be passed over without being created.
    save(SelectionSet("SelectionSet_Nobody::Gone", "", -1), {5});
    EndRun();

    MainWorkflowHost host;
    host.CreateScreenSets();
    ExpectSelections(host.main, {{SelectionSet_ViewOptions::PreferredLengthUnits(), {3}},
                                 {SelectionSet_ViewOptions::ResampleCutoff(), {768}},
                                 {SelectionSet_ViewOptions::Opacity(), {1}},
                                 {SelectionSet_ViewOptions::ViewOptions(), {3, 110}},
                                 {SelectionSet_MainWorkflow::LandmarkEditMode(), {1}}});
    EXPECT_FALSE(host.main.HasSelectionSet(SelectionSet("SelectionSet_Nobody::Gone", "", -1)));
}

TEST(MainWorkflowObject, AFreshWorkflowWaitsWithAnIdleWorkerUntilItsLayoutIsBuilt)
{
    // The clock is read on both sides of the construction, because the exact moment the
    // constructor stores cannot be known. The stored time has to lie between the two readings,
    // both included.
    const int32_t before = Tessarin::Tools::GetClockMilliseconds();
    // Held by pointer so that the test can choose the moment of destruction.
    auto main = std::make_unique<MainWorkflow>();
    const int32_t after = Tessarin::Tools::GetClockMilliseconds();
    EXPECT_GE(main->GetLastIsoRequestTime(), before) << "the first isosurface waits 2000 ms from construction";
    EXPECT_LE(main->GetLastIsoRequestTime(), after);
    EXPECT_EQ(main->GetLocalDatabase(), nullptr);
    EXPECT_FALSE(main->GetWorker().IsRunning());
    EXPECT_EQ(main->GetWorker().GetName(), "MainWorkflow::MyWorkerThread");

    // Started as the layout build starts it, it is stopped by the teardown, jobs queued or not.
    main->GetWorker().SetTarget(main.get(), &main->GetSource());
    // The target is set before the start, so the thread has its workflow and source from the
    // beginning. The test ends here if the thread does not start, as the teardown below would then
    // prove nothing.
    ASSERT_TRUE(main->GetWorker().Start(&main->GetProgressLink()).IsTrue());
    main->Save();
    main->SaveAll();
    // Destroys the workflow right after the two save calls, without waiting for the worker. There
    // is no check after this line: the test passes if the destructor stops the thread and returns.
    main.reset();
}
