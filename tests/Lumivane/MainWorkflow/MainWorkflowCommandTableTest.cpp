// The main screen's command table: each entry whole and named once, every command that its menus, toolbar and views'
// menus offer found in it (or left to the workflow that owns it), and each entry's vote by the rules of the screen
// with no scan, while a scan loads and with a scan whose landmarks are picked and selected.
#include "MainScreenFixture.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "MainWindow/MainWorkflowMenus.h"
#include "MainWorkflow/MainWorkflow.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "UI/Menu.h"
#include "UI/ToolbarItems.h"
#include "Workflow/StandardCommands.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Tessarin::Type::CommandID;
using Tessarin::UI::Menu;
namespace LM = SelectionSet_OrbelleLandmarkManager;
namespace MW = Command_MainWorkflow;
namespace OS = Command_OrbelleSource;
namespace App = Command_Workflow::AppWorkflow;

// The main workflow with its views' own menus in reach.
class ViewMenusWorkflow : public MainWorkflow {
public:
    std::vector<Menu*> ViewMenus()
    {
        return {&m_main.GetViewMenu(),         &m_main.GetPrimitiveMenu(),   &m_sliceXY.GetViewMenu(),
                &m_sliceXY.GetPrimitiveMenu(), &m_sliceXZ.GetViewMenu(),     &m_sliceXZ.GetPrimitiveMenu(),
                &m_sliceZY.GetViewMenu(),      &m_sliceZY.GetPrimitiveMenu()};
    }
};

using Commands = std::map<std::string, CommandID>;

void CollectCommands(Menu& menu, int32_t parent, Commands& commands)
{
    for (int id : menu.GetItems(parent)) {
        Tessarin::UI::MenuItem item;
        if (menu.GetItem(id, item) && !item.command.IsEmpty())
            commands.emplace(item.command.GetName(), item.command);
        CollectCommands(menu, id, commands);
    }
}

}  // namespace

TEST(MainWorkflowCommandTable, EveryEntryIsWholeAndNamesItsCommandOnce)
{
    std::set<std::string> names;
    for (const MainWorkflow::CommandEntry& entry : MainWorkflow::GetCommandTable()) {
        const std::string& name = entry.id.GetName();
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << name << " has two entries";
        EXPECT_NE(entry.action, nullptr) << name;
        EXPECT_NE(entry.state, nullptr) << name;
        EXPECT_EQ(MainWorkflow::FindCommand(entry.id), &entry) << name;
    }
    EXPECT_EQ(MainWorkflow::FindCommand(MW::HelpCheckForUpdates()), nullptr);
    EXPECT_EQ(MainWorkflow::FindCommand(CommandID()), nullptr);
}

TEST(MainWorkflowCommandTable, EveryCommandOfTheMenusTheToolbarAndTheViewsMenusHasAnEntry)
{
    ViewMenusWorkflow workflow;
    ASSERT_TRUE(workflow.BuildMenuBar());
    ASSERT_TRUE(workflow.BuildToolbar());
    Commands offered;
    CollectCommands(*workflow.GetMenu(), 0, offered);
    for (Menu* menu : workflow.ViewMenus())
        CollectCommands(*menu, 0, offered);
    for (const auto& entry : *workflow.GetToolbar())
        if (!entry.command.IsEmpty())
            offered.emplace(entry.command.GetName(), entry.command);
    ASSERT_GE(offered.size(), 30u);

    // The update check is the sharing-service host's, the font sizes are the font-size control's: each is carried
    // out and voted on by its owner alone.
    const std::set<std::string> owned = {
        MW::HelpCheckForUpdates().GetName(), Command_PivraFontSize::IncreaseFontSize().GetName(),
        Command_PivraFontSize::DecreaseFontSize().GetName(), Command_PivraFontSize::DefaultSize().GetName(),
        Command_PivraFontSize::AboutPivra().GetName()};
    for (const auto& [name, id] : offered) {
        const bool hasEntry = MainWorkflow::FindCommand(id) != nullptr;
        EXPECT_NE(hasEntry, owned.count(name) == 1) << name;
    }
    for (const std::string& name : owned)
        EXPECT_EQ(offered.count(name), 1u) << name << " is offered no more";
}

namespace {

enum Column { kNoScan, kLoading, kLandmarks, kColumns };

class MainScreenCommands : public LumivaneTest::MainScreenFixture {
protected:
    // A volume with three landmarks: a curve through them and a single point on the first, so that the first is
    // shared; Edit Landmarks mode with red, white and blue picked, the first landmark and the curve selected.
    void PickLandmarks()
    {
        LoadVolume();
        const int32_t a = AddLandmark(0), b = AddLandmark(1), c = AddLandmark(2);
        const int32_t curve = AddCurve({a, b, c});
        ASSERT_NE(curve, -1);
        ASSERT_NE(AddSinglePoint(a), -1);
        Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 4);
        Select(LM::LandmarkRed(), a);
        Select(LM::LandmarkWhite(), b);
        Select(LM::LandmarkBlue(), c);
        Select(SelectionSet_LandmarkManager::Landmark(), a);
        Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve);
    }

    // Every entry of the table asked directly and through the window's tally; an entry without a rule here fails.
    void ExpectVotes(Column column)
    {
        const std::map<std::string, std::array<int, kColumns>> rules = {
            {Command_IWindow::OnExit().GetName(), {0, 0, 0}},
            {App::FileSave().GetName(), {2, 2, 1}},
            {App::FileSaveAll().GetName(), {2, 2, 1}},
            {App::FileExit().GetName(), {1, 2, 1}},
            {App::EditUndo().GetName(), {2, 2, 2}},
            {App::EditRedo().GetName(), {2, 2, 2}},
            {App::HelpAbout().GetName(), {1, 1, 1}},
            {MW::HelpUserManual().GetName(), {1, 1, 1}},
            {MW::SystemResources().GetName(), {1, 1, 1}},
            {Command_Workflow::OpenPatient().GetName(), {1, 0, 1}},
            // The landmark edits' updates are still queued on the manager.
            {OS::CloseSpecimen().GetName(), {2, 2, 2}},
            {MW::ExtractIsoSurface().GetName(), {0, 0, 0}},
            {OS::DeleteLandmark().GetName(), {2, 2, 1}},
            {OS::DeletePrimitive().GetName(), {2, 2, 1}},
            {OS::SetNameLandmark().GetName(), {2, 2, 1}},
            {OS::SetNamePrimitive().GetName(), {2, 2, 1}},
            {OS::ToggleMissing().GetName(), {2, 2, 1}},
            {OS::MoveUpSortedPrimitive().GetName(), {1, 0, 1}},
            {OS::MoveDownSortedPrimitive().GetName(), {1, 0, 1}},
            // A curve flips; only a patch turns.
            {MW::FlipPrimitive().GetName(), {2, 2, 1}},
            {MW::RotatePrimitiveLeft().GetName(), {2, 2, 2}},
            {MW::RotatePrimitiveRight().GetName(), {2, 2, 2}},
            {MW::AddLength().GetName(), {2, 2, 1}},
            {MW::AddAngle().GetName(), {2, 2, 1}},
            {MW::AddPlane().GetName(), {2, 2, 1}},
            {MW::CombineLandmarks().GetName(), {2, 2, 1}},
            {MW::SplitPrimitives().GetName(), {2, 2, 1}},
            // No patch control point is selected.
            {MW::UnPinLandmark().GetName(), {2, 2, 2}},
            {MW::DecreaseLandmarkSize().GetName(), {2, 2, 1}},
            {MW::IncreaseLandmarkSize().GetName(), {2, 2, 1}},
            {OS::ExportLandmarks().GetName(), {1, 0, 1}},
            {OS::ExportSurface().GetName(), {1, 0, 1}},
            {OS::BrowseLandmarkExportFilename().GetName(), {1, 0, 1}},
            {OS::BrowseSurfaceExportFilename().GetName(), {1, 0, 1}},
            // Nothing chosen in the fusion lists.
            {OS::FusionMoveLeft().GetName(), {2, 2, 2}},
            {OS::FusionMoveRight().GetName(), {2, 2, 2}},
            {OS::FusionExport().GetName(), {2, 2, 2}},
            {MW::Reset3DView().GetName(), {1, 1, 1}},
            {MW::ResetXYView().GetName(), {1, 1, 1}},
            {MW::ResetXZView().GetName(), {1, 1, 1}},
            {MW::ResetZYView().GetName(), {1, 1, 1}},
            {MW::ButtonMain().GetName(), {1, 1, 1}},
            {MW::ButtonXY().GetName(), {1, 1, 1}},
            {MW::ButtonXZ().GetName(), {1, 1, 1}},
            {MW::ButtonZY().GetName(), {1, 1, 1}},
            {MW::CaptureImage3D().GetName(), {1, 1, 1}},
            {MW::CaptureImageXY().GetName(), {1, 1, 1}},
            {MW::CaptureImageXZ().GetName(), {1, 1, 1}},
            {MW::CaptureImageZY().GetName(), {1, 1, 1}},
        };
        const char* const names[kColumns] = {"no scan", "loading", "landmarks"};
        for (const MainWorkflow::CommandEntry& entry : MainWorkflow::GetCommandTable()) {
            const auto rule = rules.find(entry.id.GetName());
            ASSERT_NE(rule, rules.end()) << entry.id.GetName() << " has no rule here";
            EXPECT_EQ(entry.state(Main()), rule->second[column]) << entry.id.GetName() << ", " << names[column];
            EXPECT_EQ(Vote(entry.id), rule->second[column]) << entry.id.GetName() << ", " << names[column];
        }
        EXPECT_EQ(rules.size(), MainWorkflow::GetCommandTable().size());
    }
};

}  // namespace

TEST_F(MainScreenCommands, EveryEntryVotesByTheScreensRulesWithNoScan)
{
    ExpectVotes(kNoScan);
}

TEST_F(MainScreenCommands, EveryEntryVotesByTheScreensRulesWhileAScanLoads)
{
    InState(LumivaneTest::kBusy, [&] { ExpectVotes(kLoading); });
}

TEST_F(MainScreenCommands, EveryEntryVotesByTheScreensRulesWithPickedAndSelectedLandmarks)
{
    PickLandmarks();
    ExpectVotes(kLandmarks);
}
