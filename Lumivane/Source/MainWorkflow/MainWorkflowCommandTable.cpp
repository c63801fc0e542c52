// The main screen's commands in one table: for each, what it does and when it is enabled. The votes only read,
// keep no state and take no lock of their own; each query of the data source or the selection context locks for
// itself.
#include "MainWorkflow/MainWorkflow.h"
#include "MainWorkflow/MainWorkflowVotes.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"

#include "App/IApp.h"
#include "App/IWindow.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Workflow/StandardCommands.h"
#include "Zephrin/Script.h"

#include <initializer_list>
#include <set>
#include <string>
#include <unordered_map>

using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::SelectionContextState;
using namespace MainWorkflowVotes;
namespace LM = SelectionSet_OrbelleLandmarkManager;

namespace {

// The landmark tool whose menu text is "Edit Landmarks".
constexpr int kEditLandmarksTool = 4;
// Landmark size steps: the smallest and largest that can still shrink, respectively grow.
constexpr int kSmallestShrinkableSize = 2;
// At size 8 the grow command still steps to 9, and there its vote turns it off; at size 2 the
// shrink command still steps to 1. StepLandmarkSize clamps to the wider range of 0 to 10, so it is
// these two limits that stop the buttons.
constexpr int kLargestGrowableSize = 8;

// For the commands that leave the decision to others rather than disable.
int EnabledOrNoVote(bool condition)
{
    // A failed condition gives kNoVote and not kDisabled, so this vote on its own never greys a
    // command out.
    return condition ? kEnabled : kNoVote;
}

// A MainWorkflow can be passed as the state, as the votes below do, because it is itself the
// selection context.
bool HasSelection(SelectionContextState& state, const SelectionSet& set)
{
    // The value -1 stands for an empty selection. Item 0 is a real item and counts as selected, so
    // a test for zero or for a positive number would be wrong here.
    return state.GetSelection(set) != -1;
}

// Most landmark commands act on the source's own landmark editing.
LandmarkEditing& Editing(MainWorkflow& workflow)
{
    return workflow.GetSource().GetLandmarkEditing();
}

// True only while the edit mode set holds item 4. The other landmark tools, such as adding a point
// or a curve, do not count.
bool InEditLandmarksMode(SelectionContextState& state)
{
    return IsItemSelected(state, SelectionSet_MainWorkflow::LandmarkEditMode(), kEditLandmarksTool);
}

// The commands carried out without asking for their state first.
int VoteNothing(MainWorkflow&)
{
    return kNoVote;
}

// Used for commands that need neither a scan nor an idle source: the boxes of the Help menu, the
// view resets, the enlarge buttons and the captures. They stay enabled while a job is running.
int VoteAlways(MainWorkflow&)
{
    return kEnabled;
}

// Exit is disabled outright while the source is busy, so the menu cannot start a close in the
// middle of a job.
int VoteUnlessBusy(MainWorkflow& workflow)
{
    return EnabledWhen(!workflow.GetSource().IsBusy());
}

// The exports and their file name buttons share this vote. While the source is busy it abstains,
// so the final state is then up to whoever else votes.
int VoteWhenNotBusyElseNoVote(MainWorkflow& workflow)
{
    return EnabledOrNoVote(!workflow.GetSource().IsBusy());
}

int VoteOpenPatient(MainWorkflow& workflow)
{
    // Both must be idle: the load is queued on the worker and fills the source. If either one is
    // busy the result is no vote, not a disabled command.
    return EnabledOrNoVote(!workflow.GetWorker().IsBusy() && !workflow.GetSource().IsBusy());
}

// Looks only at the selection and not at whether the source is busy. Renaming, deleting and the
// missing toggle of a primitive share it.
int VoteWithPrimitive(MainWorkflow& workflow)
{
    return EnabledWhen(AnySelected(workflow, SelectionSet_LandmarkManager::LandmarkPrimitive()));
}

int VoteWithLandmark(MainWorkflow& workflow)
{
    return EnabledWhen(AnySelected(workflow, SelectionSet_LandmarkManager::Landmark()));
}

// Moving left acts on the item picked in the fused list and moving right on the one picked in the
// open list, so each vote reads the list its item comes from. The fusion buttons listen to the
// same sets in BindControls, and a change here needs the matching change there.
int VoteFusionMoveLeft(MainWorkflow& workflow)
{
    return EnabledWhen(AnySelected(workflow, SelectionSet_OrbelleSource::FusionFused()));
}

int VoteFusionMoveRight(MainWorkflow& workflow)
{
    return EnabledWhen(AnySelected(workflow, SelectionSet_OrbelleSource::FusionOpen()));
}

// The fusion part of the source decides by itself; nothing about the selection or a busy source is
// added here.
int VoteFusionExport(MainWorkflow& workflow)
{
    return EnabledWhen(workflow.GetSource().GetFusion().CanFusionExport(&workflow));
}

int VoteMoveSortedPrimitive(MainWorkflow& workflow)
{
    // The busy test comes first, so CanMoveSortedPrimitive is asked only of an idle source. Up and
    // down share this vote, so it cannot tell the two directions apart.
    return EnabledOrNoVote(!workflow.GetSource().IsBusy() && workflow.GetSource().CanMoveSortedPrimitive(workflow));
}

// The tool commands on picked landmarks: Edit Landmarks mode, an idle source and a pick in every colour given.
int VoteWithPicks(MainWorkflow& workflow, std::initializer_list<SelectionSet> colours)
{
    // Mode and idle source are tested before any pick is read, so outside the Edit Landmarks mode
    // the picks make no difference.
    if (!InEditLandmarksMode(workflow) || workflow.GetSource().IsBusy())
        return kDisabled;
    // The first colour without a pick settles it. With red holding landmark 5 and white holding
    // -1, the red test passes, the white one fails and the command is disabled. An empty list
    // would pass with no pick at all.
    for (const SelectionSet& colour : colours)
        if (!HasSelection(workflow, colour))
            return kDisabled;
    return kEnabled;
}

// Combining joins two landmarks, so the first two picks, red and white, must both be there. Blue
// and green are not looked at.
int VoteWithRedAndWhite(MainWorkflow& workflow)
{
    return VoteWithPicks(workflow, {LM::LandmarkRed(), LM::LandmarkWhite()});
}

// A length, an angle or a plane can be asked for whenever there are landmarks to pick: with too few picked the
// command tells how to pick them, rather than being greyed out with no word of why.
int VoteAddMeasurement(MainWorkflow& workflow)
{
    OrbelleSource& source = workflow.GetSource();
    // A busy source is turned away before the scans lock is asked for.
    if (source.IsBusy())
        return kDisabled;
    // This vote holds the scans lock for reading itself. The lock lasts until the return value has
    // been worked out, so the manager is looked up and compared with null under it.
    Tessarin::Tools::ReaderLock lock(source.GetScansLock(), "MainWorkflow::GetCommandStateHook");
    return EnabledWhen(source.GetLandmarkManager(workflow) != nullptr);
}

// Splitting makes sense only for a landmark that several primitives share, so the vote counts the
// users of the selected landmark.
int VoteSplitPrimitives(MainWorkflow& workflow)
{
    OrbelleSource& source = workflow.GetSource();
    // The manager is read as its rule asks: inside the edit gate, under the source's lock and the scans map's.
    const OrbelleSource::LandmarkRead read(source, workflow, "MainWorkflow::VoteSplitPrimitives");
    // The pointer belongs to the read above and must not be kept beyond it. The read lives to the
    // end of the function, so the query further down still runs inside the gate and the locks.
    const OrbelleLandmarkManager* manager = read.Manager();
    if (manager == nullptr || !InEditLandmarksMode(workflow))
        return kDisabled;
    const int landmark = workflow.GetSelection(SelectionSet_LandmarkManager::Landmark());
    // The query below needs a real landmark, so an empty selection of -1 has to leave here.
    if (source.IsBusy() || landmark == -1)
        return kDisabled;
    // A set counts each primitive once, even one that uses the landmark twice. Users 3 and 7 give
    // a size of 2 and enable the command; user 3 alone gives 1 and disables it.
    std::set<int32_t> users;
    manager->GetPrimitivesUsingLandmark(landmark, users);
    return EnabledWhen(users.size() >= 2);
}

int VoteUnPinLandmark(MainWorkflow& workflow)
{
    // Outside the Edit Landmarks mode CanUnpin is not asked at all; inside it, CanUnpin alone
    // decides.
    if (!InEditLandmarksMode(workflow))
        return kDisabled;
    return EnabledWhen(Editing(workflow).CanUnpin(workflow));
}

// Only unsaved changes are worth a save.
int VoteSave(MainWorkflow& workflow)
{
    OrbelleSource& source = workflow.GetSource();
    if (source.IsBusy())
        return kDisabled;
    // The dirty test is made for the selected scan only, and only once there is a volume or a
    // surface to save.
    return EnabledWhen(MainWorkflow::HasVolumeOrSurface(source, workflow) && source.IsSelectedScanDirty(workflow));
}

int VoteSaveAll(MainWorkflow& workflow)
{
    OrbelleSource& source = workflow.GetSource();
    if (source.IsBusy())
        return kDisabled;
    // Asks about the source as a whole, not the selected scan, so Save All can be enabled while
    // Save is not. QuerySaveBeforeExit puts the same question before it asks about changes.
    return EnabledWhen(source.IsDirty(workflow));
}

int VoteUndo(MainWorkflow& workflow)
{
    if (workflow.GetSource().IsBusy())
        return kDisabled;
    // There may be no script, and then there is no history to step through. StepHistory makes the
    // same null test before it acts.
    Tessarin::Zephrin::Script* script = workflow.GetSource().GetScript();
    return EnabledWhen(script != nullptr && script->CanUndo());
}

int VoteRedo(MainWorkflow& workflow)
{
    if (workflow.GetSource().IsBusy())
        return kDisabled;
    Tessarin::Zephrin::Script* script = workflow.GetSource().GetScript();
    // The script calls its forward step Do, so CanDo is the question for a redo.
    return EnabledWhen(script != nullptr && script->CanDo());
}

int VoteFlipPrimitive(MainWorkflow& workflow)
{
    // A curve or a patch can be flipped, while rotating needs a patch. With a curve selected the
    // flip button is enabled and both rotate buttons are disabled.
    return EnabledWhen(Editing(workflow).IsCurveSelected(workflow) || Editing(workflow).IsPatchSelected(workflow));
}

int VoteRotatePrimitive(MainWorkflow& workflow)
{
    return EnabledWhen(Editing(workflow).IsPatchSelected(workflow));
}

// The size buttons: a specimen to show with a landmark manager, and a size step that can still move that way.
int VoteChangeLandmarkSize(MainWorkflow& workflow, bool grow)
{
    OrbelleSource& source = workflow.GetSource();
    // Without a manager there are no landmarks whose size would show, so both directions are
    // disabled whatever the size is.
    if (!MainWorkflow::HasVolumeOrSurface(source, workflow) || source.GetLandmarkManager(workflow) == nullptr)
        return kDisabled;
    const int size = workflow.GetSelection(SelectionSet_LandmarkManager::LandmarkSize());
    // Size 8 can grow and 9 cannot; size 2 can shrink and 1 cannot. With no size selected the
    // value is -1: growing is allowed, and StepLandmarkSize then selects 0, while shrinking is
    // not.
    return EnabledWhen(grow ? size <= kLargestGrowableSize : size >= kSmallestShrinkableSize);
}

// The table's votes take the workflow and nothing else, so each direction needs a function of its
// own.
int VoteDecreaseLandmarkSize(MainWorkflow& workflow)
{
    return VoteChangeLandmarkSize(workflow, false);
}

int VoteIncreaseLandmarkSize(MainWorkflow& workflow)
{
    return VoteChangeLandmarkSize(workflow, true);
}

int VoteCloseSpecimen(MainWorkflow& workflow)
{
    // The selected scan is passed on as it is, even when it is -1, and CanDeleteScan gives the
    // answer.
    return EnabledWhen(
        workflow.GetSource().CanDeleteScan(workflow.GetSelection(SelectionSet_OrbelleSource::SelectedScan())));
}

// Only asks the window to close and puts no question about unsaved changes itself. Without a main
// window nothing happens.
void CloseMainWindow()
{
    if (Tessarin::UI::IWindow* window = Tessarin::App::GetMainWindow())
        window->Close();
}

}  // namespace

// Each row ties an identifier to its action and its vote, so a new command needs just one row to
// be both carried out and enabled. The lambdas may use private members because they are written
// inside a member function.
const std::vector<MainWorkflow::CommandEntry>& MainWorkflow::GetCommandTable()
{
    namespace MW = Command_MainWorkflow;
    namespace OS = Command_OrbelleSource;
    namespace App = Command_Workflow::AppWorkflow;
    using W = MainWorkflow;
    using Kind = Work;
    // Built once, at the first call, and constant from then on. FindCommand keeps pointers to
    // these rows, so the vector must never grow or be rebuilt.
    static const std::vector<CommandEntry> table = {
        {Command_IWindow::OnExit(), [](W& w) { w.FreeScansOnExit(); }, &VoteNothing},
        {App::FileSave(), [](W& w) { w.Save(); }, &VoteSave},
        {App::FileSaveAll(), [](W& w) { w.SaveAll(); }, &VoteSaveAll},
        {App::FileExit(), [](W&) { CloseMainWindow(); }, &VoteUnlessBusy},
        {App::EditUndo(), [](W& w) { w.StepHistory(true); }, &VoteUndo},
        {App::EditRedo(), [](W& w) { w.StepHistory(false); }, &VoteRedo},
        {App::HelpAbout(), [](W& w) { w.m_about.ShowModal(nullptr); }, &VoteAlways},
        {MW::HelpUserManual(), [](W&) { OpenUserManual(); }, &VoteAlways},
        {MW::SystemResources(), [](W& w) { w.ShowSystemResources(); }, &VoteAlways},
        {Command_Workflow::OpenPatient(), [](W& w) { w.OpenSelectedPatient(); }, &VoteOpenPatient},
        {OS::CloseSpecimen(), [](W& w) { w.CloseSpecimen(); }, &VoteCloseSpecimen},
        {MW::ExtractIsoSurface(), [](W& w) { w.ExtractIsosurfaceAtHover(); }, &VoteNothing},
        // The landmark panel.
        {OS::DeleteLandmark(),
         [](W& w) { Editing(w).DeleteLandmark(w.GetSelection(SelectionSet_LandmarkManager::Landmark()), &w); },
         &VoteWithLandmark},
        {OS::DeletePrimitive(),
         [](W& w) {
             // DeletePrimitive is told which primitive to delete, and the selection is read when
             // the command runs, not when the vote was given.
             Editing(w).DeletePrimitive(w.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), &w);
         },
         &VoteWithPrimitive},
        {OS::SetNameLandmark(), [](W& w) { w.RenameSelectedLandmark(); }, &VoteWithLandmark},
        {OS::SetNamePrimitive(), [](W& w) { w.RenameSelectedPrimitive(); }, &VoteWithPrimitive},
        {OS::ToggleMissing(), [](W& w) { Editing(w).ToggleLandmarkMissing(&w); }, &VoteWithPrimitive},
        {OS::MoveUpSortedPrimitive(), [](W& w) { Editing(w).MoveSortedPrimitiveUp(&w); }, &VoteMoveSortedPrimitive},
        {OS::MoveDownSortedPrimitive(), [](W& w) { Editing(w).MoveSortedPrimitiveDown(&w); }, &VoteMoveSortedPrimitive},
        {MW::FlipPrimitive(), [](W& w) { Editing(w).Flip(w); }, &VoteFlipPrimitive},
        {MW::RotatePrimitiveLeft(), [](W& w) { Editing(w).RotatePrimitive(true, w); }, &VoteRotatePrimitive},
        {MW::RotatePrimitiveRight(), [](W& w) { Editing(w).RotatePrimitive(false, w); }, &VoteRotatePrimitive},
        // The landmark tools of the Edit menu and the toolbar.
        {MW::AddLength(), [](W& w) { w.AddMeasurement(W::Measurement::kLength); }, &VoteAddMeasurement},
        {MW::AddAngle(), [](W& w) { w.AddMeasurement(W::Measurement::kAngle); }, &VoteAddMeasurement},
        {MW::AddPlane(), [](W& w) { w.AddMeasurement(W::Measurement::kPlane); }, &VoteAddMeasurement},
        {MW::CombineLandmarks(), [](W& w) { Editing(w).CombineLandmarks(&w); }, &VoteWithRedAndWhite},
        {MW::SplitPrimitives(), [](W& w) { Editing(w).SplitPrimitives(&w); }, &VoteSplitPrimitives},
        {MW::UnPinLandmark(), [](W& w) { Editing(w).Unpin(w); }, &VoteUnPinLandmark},
        {MW::DecreaseLandmarkSize(), [](W& w) { w.StepLandmarkSize(-1); }, &VoteDecreaseLandmarkSize},
        {MW::IncreaseLandmarkSize(), [](W& w) { w.StepLandmarkSize(1); }, &VoteIncreaseLandmarkSize},
        // The exports and the fusion.
        {OS::ExportLandmarks(), [](W& w) { w.QueueExport(Kind::kExportLandmarks); }, &VoteWhenNotBusyElseNoVote},
        {OS::ExportSurface(), [](W& w) { w.QueueExport(Kind::kExportSurface); }, &VoteWhenNotBusyElseNoVote},
        {OS::BrowseLandmarkExportFilename(), [](W& w) { w.m_source.BrowseLandmarkExportFilename(&w); },
         &VoteWhenNotBusyElseNoVote},
        {OS::BrowseSurfaceExportFilename(), [](W& w) { w.m_source.BrowseSurfaceExportFilename(&w); },
         &VoteWhenNotBusyElseNoVote},
        {OS::FusionMoveLeft(), [](W& w) { w.m_source.GetFusion().FusionMoveLeft(&w); }, &VoteFusionMoveLeft},
        {OS::FusionMoveRight(), [](W& w) { w.m_source.GetFusion().FusionMoveRight(&w); }, &VoteFusionMoveRight},
        {OS::FusionExport(), [](W& w) { w.QueueExport(Kind::kFusionExport); }, &VoteFusionExport},
        // The views: their resets, enlarge buttons and captures.
        {MW::Reset3DView(), [](W& w) { w.m_main.ResetContext(false); }, &VoteAlways},
        {MW::ResetXYView(), [](W& w) { w.ResetSliceView(MW::ResetXYView()); }, &VoteAlways},
        {MW::ResetXZView(), [](W& w) { w.ResetSliceView(MW::ResetXZView()); }, &VoteAlways},
        {MW::ResetZYView(), [](W& w) { w.ResetSliceView(MW::ResetZYView()); }, &VoteAlways},
        {MW::ButtonMain(), [](W& w) { w.EnlargeView(w.m_main, 0); }, &VoteAlways},
        {MW::ButtonXY(), [](W& w) { w.EnlargeView(w.m_sliceXY, 1); }, &VoteAlways},
        {MW::ButtonXZ(), [](W& w) { w.EnlargeView(w.m_sliceXZ, 2); }, &VoteAlways},
        {MW::ButtonZY(), [](W& w) { w.EnlargeView(w.m_sliceZY, 3); }, &VoteAlways},
        {MW::CaptureImage3D(), [](W& w) { w.CaptureView(w.m_main); }, &VoteAlways},
        {MW::CaptureImageXY(), [](W& w) { w.CaptureView(w.m_sliceXY); }, &VoteAlways},
        {MW::CaptureImageXZ(), [](W& w) { w.CaptureView(w.m_sliceXZ); }, &VoteAlways},
        {MW::CaptureImageZY(), [](W& w) { w.CaptureView(w.m_sliceZY); }, &VoteAlways},
    };
    return table;
}

// Null is an ordinary answer: it means the command is not one of this table's, and both callers
// handle it.
const MainWorkflow::CommandEntry* MainWorkflow::FindCommand(const CommandID& id)
{
    // The index is filled once from the table. Its key is the name alone, so an identifier created
    // elsewhere finds its row as long as the name matches.
    static const std::unordered_map<std::string, const CommandEntry*> byName = [] {
        std::unordered_map<std::string, const CommandEntry*> index;
        // The loop variable must stay a reference, since its address is stored; a copy would leave
        // the pointer dangling. If two rows had the same name, emplace would keep the first and
        // ignore the second.
        for (const CommandEntry& entry : GetCommandTable())
            index.emplace(entry.id.GetName(), &entry);
        return index;
    }();
    const auto found = byName.find(id.GetName());
    return found == byName.end() ? nullptr : found->second;
}

void MainWorkflow::OnCommand(const CommandID& id)
{
    if (const CommandEntry* entry = FindCommand(id)) {
        // The vote is not asked again here. Actions such as AddMeasurement and CloseSpecimen test
        // what they need themselves.
        entry->action(*this);
        return;
    }
    // A command without a row goes on to the base; one with a row does not reach it.
    MainWorkflowBase::OnCommand(id);
}

int MainWorkflow::GetCommandStateHook(const CommandID& id)
{
    const CommandEntry* entry = FindCommand(id);
    // An unknown command gets no vote, so others decide about it. Unlike OnCommand, this does not
    // pass it on to the base.
    return entry == nullptr ? kNoVote : entry->state(*this);
}
