// What the main screen enables and checks: the main workflow's votes on commands and on selection items. Both
// hooks only read, keep no state and take no lock of their own; each query of the data source or the selection
// context locks for itself.
#include "MainWorkflow/MainWorkflow.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Scan/ScanIdentifiers.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/ReaderLock.h"
#include "Workflow/StandardCommands.h"
#include "Zephrin/Script.h"

#include <initializer_list>
#include <set>
#include <string>
#include <unordered_map>

using Tessarin::Type::CommandID;
using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::SelectionContextState;
namespace LM = SelectionSet_OrbelleLandmarkManager;

namespace {

// Each question about a command or selection item is answered by a lookup in a table keyed by
// identifier name, which leads to a small function that returns 0, 1 or 2. The command table maps
// a name to a bare vote function; the selection table adds a marker saying whether the hook fills
// the check flag before voting. The vote functions read the data source, the worker or the current
// selections through the workflow passed to them. A name without a row ends as no vote for a
// command and goes to the base class for a selection set. Both tables are built on first use and
// only read afterwards.
constexpr int kNoVote = 0;
constexpr int kEnabled = 1;
constexpr int kDisabled = 2;

// The landmark tool whose menu text is "Edit Landmarks".
constexpr int kEditLandmarksTool = 4;
// Landmark size steps: the smallest and largest that can still shrink, respectively grow.
constexpr int kSmallestShrinkableSize = 2;
// Both limits are inclusive: at size 8 growing is still enabled and leads to 9, where it stops,
// just as size 2 can still shrink to 1.
constexpr int kLargestGrowableSize = 8;
// Tabs: 0 "Specimen", 1 "Kinect Scan", 2 "Volume", 3 "Surface", 6 "Fusion".
constexpr int kSpecimenTab = 0;
constexpr int kKinectTab = 1;
constexpr int kVolumeTab = 2;
constexpr int kSurfaceTab = 3;
// The number is the tab's item value, not its position in a row, so it does not follow on from 3.
// Items 4 and 5 have no constant and take the default branch of TabVote.
constexpr int kFusionTabItem = 6;

// A false condition becomes an explicit 2, not 0, so the main workflow takes a stand against the
// command instead of abstaining.
int EnabledWhen(bool condition)
{
    return condition ? kEnabled : kDisabled;
}

// For the rows that leave the decision to others rather than disable.
int EnabledOrNoVote(bool condition)
{
    return condition ? kEnabled : kNoVote;
}

// Counts the selected items, so it also holds when several are selected at once, where
// HasSelection reads one single value.
bool AnySelected(SelectionContextState& state, const SelectionSet& set)
{
    return state.GetNumberOfSelectedItems(set) >= 1;
}

// A selection value of -1 stands for nothing selected; any other value, 0 included, counts as a
// pick.
bool HasSelection(SelectionContextState& state, const SelectionSet& set)
{
    return state.GetSelection(set) != -1;
}

// IsSelected returns an object rather than a plain bool, and only an answer that passes IsTrue
// counts as selected here.
bool IsItemSelected(SelectionContextState& state, const SelectionSet& set, int item)
{
    return state.IsSelected(set, item).IsTrue();
}

bool InEditLandmarksMode(SelectionContextState& state)
{
    return IsItemSelected(state, SelectionSet_MainWorkflow::LandmarkEditMode(), kEditLandmarksTool);
}

// ---- the votes on commands ----

using CommandVote = int (*)(MainWorkflow&);

// The unused parameter keeps the signature equal to CommandVote, so that the function can stand in
// the table beside those that need the workflow.
int VoteAlways(MainWorkflow&)
{
    return kEnabled;
}

int VoteUnlessBusy(MainWorkflow& workflow)
{
    return EnabledWhen(!workflow.GetSource().IsBusy());
}

// Differs from VoteUnlessBusy only while the source is busy: this one then returns 0, the other 2.
int VoteWhenNotBusyElseNoVote(MainWorkflow& workflow)
{
    return EnabledOrNoVote(!workflow.GetSource().IsBusy());
}

// Both the worker and the source must be idle. If either is busy the result is 0, which leaves the
// command to other voters.
int VoteOpenPatient(MainWorkflow& workflow)
{
    return EnabledOrNoVote(!workflow.GetWorker().IsBusy() && !workflow.GetSource().IsBusy());
}

int VoteWithPrimitive(MainWorkflow& workflow)
{
    return EnabledWhen(AnySelected(workflow, SelectionSet_LandmarkManager::LandmarkPrimitive()));
}

int VoteWithLandmark(MainWorkflow& workflow)
{
    return EnabledWhen(AnySelected(workflow, SelectionSet_LandmarkManager::Landmark()));
}

// Moving left takes items out of the fused list, so it needs a selection there; moving right needs
// one in the open list instead.
int VoteFusionMoveLeft(MainWorkflow& workflow)
{
    return EnabledWhen(AnySelected(workflow, SelectionSet_OrbelleSource::FusionFused()));
}

int VoteFusionMoveRight(MainWorkflow& workflow)
{
    return EnabledWhen(AnySelected(workflow, SelectionSet_OrbelleSource::FusionOpen()));
}

int VoteFusionExport(MainWorkflow& workflow)
{
    return EnabledWhen(workflow.GetSource().CanFusionExport(&workflow));
}

// The up and down commands share this vote, so both get the same answer whichever direction is
// asked for. CanMoveSortedPrimitive is reached only when the source is idle.
int VoteMoveSortedPrimitive(MainWorkflow& workflow)
{
    return EnabledOrNoVote(!workflow.GetSource().IsBusy() && workflow.GetSource().CanMoveSortedPrimitive(workflow));
}

// The tool commands on picked landmarks: Edit Landmarks mode, an idle source and a pick in every colour given.
int VoteWithPicks(MainWorkflow& workflow, std::initializer_list<SelectionSet> colours)
{
    // Mode and busy state come first because they rule the command out whatever is picked, which
    // spares the queries for the colours.
    if (!InEditLandmarksMode(workflow) || workflow.GetSource().IsBusy())
        return kDisabled;
    // The first colour without a pick ends the loop. With red on landmark 12 and white at -1, for
    // example, the result is 2, and blue would not be asked for at all.
    for (const SelectionSet& colour : colours)
        if (!HasSelection(workflow, colour))
            return kDisabled;
    return kEnabled;
}

int VoteWithRedAndWhite(MainWorkflow& workflow)
{
    return VoteWithPicks(workflow, {LM::LandmarkRed(), LM::LandmarkWhite()});
}

int VoteWithRedWhiteAndBlue(MainWorkflow& workflow)
{
    return VoteWithPicks(workflow, {LM::LandmarkRed(), LM::LandmarkWhite(), LM::LandmarkBlue()});
}

// Splitting makes sense only for a landmark that several primitives share, so the vote counts the
// users of the selected landmark. It needs the manager itself for this, not just the knowledge
// that there is one.
int VoteSplitPrimitives(MainWorkflow& workflow)
{
    OrbelleSource& source = workflow.GetSource();
    // The manager is used after its lookup: the scans map stays read-locked meanwhile, so that no scan goes.
    Tessarin::Tools::ReaderLock lock(source.GetScansLock(), "MainWorkflow::GetCommandStateHook");
    // The reader lock lives until the function returns, so it covers every use of this pointer
    // below and the early returns too. Moving the lookup above the lock, or narrowing the lock's
    // scope, would leave the pointer unprotected.
    const OrbelleLandmarkManager* manager = source.GetLandmarkManager(workflow);
    if (manager == nullptr || !InEditLandmarksMode(workflow))
        return kDisabled;
    const int landmark = workflow.GetSelection(SelectionSet_LandmarkManager::Landmark());
    if (source.IsBusy() || landmark == -1)
        return kDisabled;
    // A set holds each primitive once, so one that uses the landmark more than once still counts
    // as a single user.
    std::set<int32_t> users;
    manager->GetPrimitivesUsingLandmark(landmark, users);
    // Users {3, 7} give 1, while {3} or an empty set gives 2, since nothing is shared.
    return EnabledWhen(users.size() >= 2);
}

int VoteUnPinLandmark(MainWorkflow& workflow)
{
    if (!InEditLandmarksMode(workflow))
        return kDisabled;
    // CanUnpin is asked only in Edit Landmarks mode; outside it the command is disabled even for a
    // landmark that could be unpinned.
    return EnabledWhen(workflow.GetSource().CanUnpin(workflow));
}

// Only unsaved changes are worth a save.
int VoteSave(MainWorkflow& workflow)
{
    OrbelleSource& source = workflow.GetSource();
    if (source.IsBusy())
        return kDisabled;
    // Looks at the selected scan alone: it must have a volume or a surface and be dirty.
    // VoteSaveAll asks IsDirty instead and does not require anything to show.
    return EnabledWhen(MainWorkflow::HasVolumeOrSurface(source, workflow) && source.IsSelectedScanDirty(workflow));
}

int VoteSaveAll(MainWorkflow& workflow)
{
    OrbelleSource& source = workflow.GetSource();
    if (source.IsBusy())
        return kDisabled;
    return EnabledWhen(source.IsDirty(workflow));
}

int VoteUndo(MainWorkflow& workflow)
{
    if (workflow.GetSource().IsBusy())
        return kDisabled;
    Tessarin::Zephrin::Script* script = workflow.GetSource().GetScript();
    // The script pointer may be null, so the null test must stay to the left of the && that calls
    // through it.
    return EnabledWhen(script != nullptr && script->CanUndo());
}

int VoteRedo(MainWorkflow& workflow)
{
    if (workflow.GetSource().IsBusy())
        return kDisabled;
    Tessarin::Zephrin::Script* script = workflow.GetSource().GetScript();
    return EnabledWhen(script != nullptr && script->CanDo());
}

// Flipping is offered for curves and patches, whereas VoteRotatePrimitive accepts a patch only.
int VoteFlipPrimitive(MainWorkflow& workflow)
{
    OrbelleSource& source = workflow.GetSource();
    return EnabledWhen(source.IsCurveSelected(workflow) || source.IsPatchSelected(workflow));
}

int VoteRotatePrimitive(MainWorkflow& workflow)
{
    return EnabledWhen(workflow.GetSource().IsPatchSelected(workflow));
}

// The size buttons: a specimen to show with a landmark manager, and a size step that can still move that way.
int VoteChangeLandmarkSize(MainWorkflow& workflow, bool grow)
{
    OrbelleSource& source = workflow.GetSource();
    // The manager is merely compared with null and not used, so this needs no scans lock, unlike
    // VoteSplitPrimitives. Code added here that calls through the pointer would need that lock.
    if (!MainWorkflow::HasVolumeOrSurface(source, workflow) || source.GetLandmarkManager(workflow) == nullptr)
        return kDisabled;
    const int size = workflow.GetSelection(SelectionSet_LandmarkManager::LandmarkSize());
    // The direction picks the limit to test. Size 1 can grow (1 <= 8) but not shrink (1 >= 2
    // fails); size 9 can shrink but not grow; size 5 can do both.
    return EnabledWhen(grow ? size <= kLargestGrowableSize : size >= kSmallestShrinkableSize);
}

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
    // The decision rests with CanDeleteScan, which is given the current value of the scan
    // selection as it stands.
    return EnabledWhen(
        workflow.GetSource().CanDeleteScan(workflow.GetSelection(SelectionSet_OrbelleSource::SelectedScan())));
}

// Every command the main workflow votes on, by identifier name; any other gets no vote.
const std::unordered_map<std::string, CommandVote>& CommandVotes()
{
    // The lambda runs once, on the first call, and C++ guards that initialisation against
    // concurrent callers. The map is const from then on, so the returned reference stays valid and
    // lookups need no lock.
    static const std::unordered_map<std::string, CommandVote> votes = [] {
        // A new command needs a row here, otherwise its vote is 0. Rows may share a function, but
        // each name should occur once.
        const std::pair<CommandID, CommandVote> rows[] = {
            {Command_MainWorkflow::HelpUserManual(), &VoteAlways},
            {Command_Workflow::AppWorkflow::FileExit(), &VoteUnlessBusy},
            {Command_Workflow::AppWorkflow::HelpAbout(), &VoteAlways},
            {Command_MainWorkflow::SystemResources(), &VoteAlways},
            {Command_Workflow::OpenPatient(), &VoteOpenPatient},
            {Command_OrbelleSource::ToggleMissing(), &VoteWithPrimitive},
            {Command_OrbelleSource::DeleteLandmark(), &VoteWithLandmark},
            {Command_OrbelleSource::DeletePrimitive(), &VoteWithPrimitive},
            {Command_OrbelleSource::SetNameLandmark(), &VoteWithLandmark},
            {Command_OrbelleSource::SetNamePrimitive(), &VoteWithPrimitive},
            {Command_OrbelleSource::FusionMoveLeft(), &VoteFusionMoveLeft},
            {Command_OrbelleSource::FusionMoveRight(), &VoteFusionMoveRight},
            {Command_OrbelleSource::FusionExport(), &VoteFusionExport},
            {Command_MainWorkflow::Reset3DView(), &VoteAlways},
            {Command_MainWorkflow::ResetXYView(), &VoteAlways},
            {Command_MainWorkflow::ResetXZView(), &VoteAlways},
            {Command_MainWorkflow::ResetZYView(), &VoteAlways},
            {Command_MainWorkflow::ButtonMain(), &VoteAlways},
            {Command_MainWorkflow::ButtonXY(), &VoteAlways},
            {Command_MainWorkflow::ButtonXZ(), &VoteAlways},
            {Command_MainWorkflow::ButtonZY(), &VoteAlways},
            {Command_OrbelleSource::MoveUpSortedPrimitive(), &VoteMoveSortedPrimitive},
            {Command_OrbelleSource::MoveDownSortedPrimitive(), &VoteMoveSortedPrimitive},
            {Command_OrbelleSource::ExportLandmarks(), &VoteWhenNotBusyElseNoVote},
            {Command_OrbelleSource::ExportSurface(), &VoteWhenNotBusyElseNoVote},
            {Command_OrbelleSource::BrowseLandmarkExportFilename(), &VoteWhenNotBusyElseNoVote},
            {Command_OrbelleSource::BrowseSurfaceExportFilename(), &VoteWhenNotBusyElseNoVote},
            {Command_MainWorkflow::CombineLandmarks(), &VoteWithRedAndWhite},
            {Command_MainWorkflow::SplitPrimitives(), &VoteSplitPrimitives},
            {Command_MainWorkflow::UnPinLandmark(), &VoteUnPinLandmark},
            {Command_MainWorkflow::AddLength(), &VoteWithRedAndWhite},
            {Command_MainWorkflow::AddAngle(), &VoteWithRedWhiteAndBlue},
            {Command_MainWorkflow::AddPlane(), &VoteWithRedWhiteAndBlue},
            {Command_Workflow::AppWorkflow::FileSave(), &VoteSave},
            {Command_Workflow::AppWorkflow::FileSaveAll(), &VoteSaveAll},
            {Command_MainWorkflow::CaptureImage3D(), &VoteAlways},
            {Command_MainWorkflow::CaptureImageXY(), &VoteAlways},
            {Command_MainWorkflow::CaptureImageXZ(), &VoteAlways},
            {Command_MainWorkflow::CaptureImageZY(), &VoteAlways},
            {Command_Workflow::AppWorkflow::EditUndo(), &VoteUndo},
            {Command_Workflow::AppWorkflow::EditRedo(), &VoteRedo},
            {Command_MainWorkflow::FlipPrimitive(), &VoteFlipPrimitive},
            {Command_MainWorkflow::RotatePrimitiveLeft(), &VoteRotatePrimitive},
            {Command_MainWorkflow::RotatePrimitiveRight(), &VoteRotatePrimitive},
            {Command_MainWorkflow::DecreaseLandmarkSize(), &VoteDecreaseLandmarkSize},
            {Command_MainWorkflow::IncreaseLandmarkSize(), &VoteIncreaseLandmarkSize},
            {Command_OrbelleSource::CloseSpecimen(), &VoteCloseSpecimen},
        };
        std::unordered_map<std::string, CommandVote> byName;
        // emplace keeps the first entry for a name, so a second row with the same name would be
        // dropped without notice.
        for (const auto& [id, vote] : rows)
            byName.emplace(id.GetName(), vote);
        return byName;
    }();
    return votes;
}

// ---- the votes on selection items ----

int ViewOptionVote(MainWorkflow& workflow, int item)
{
    OrbelleSource& source = workflow.GetSource();
    // Options differ in what they need from the specimen: some a volume, some either kind of data,
    // and lighting depends on another option.
    switch (item) {
    case MainWorkflow::kShowVolumeOption:
        return EnabledWhen(source.HasVolume(workflow));
    case MainWorkflow::kShowSurfaceOption:
        return EnabledWhen(MainWorkflow::HasVolumeOrSurface(source, workflow));
    case MainWorkflow::kUseLightingOption:
        // Lighting follows the show-volume option being checked, not the presence of a volume, so
        // unchecking that option also disables this item.
        return EnabledWhen(
            IsItemSelected(workflow, SelectionSet_ViewOptions::ViewOptions(), MainWorkflow::kShowVolumeOption));
    case MainWorkflow::kNaturalColorOption:
        return EnabledWhen(source.HasNaturalColor(workflow));
    case MainWorkflow::kBoundingBoxOption:
    case MainWorkflow::kBlackBackgroundOption:
    case MainWorkflow::kLandmarkPointsOption:
    case MainWorkflow::kSemiLandmarkPointsOption:
    case MainWorkflow::kSemiLandmarkLabelsOption:
    case MainWorkflow::kDirectionArrowsOption:
    case MainWorkflow::kAnonymousOption:
    case MainWorkflow::kOtherSurfacesOption:
        return EnabledWhen(MainWorkflow::HasVolumeOrSurface(source, workflow));
    default:
        // An option without a case is enabled, the opposite of TabVote, whose default still asks
        // for a volume or surface. An option that needs data must therefore get its own case.
        return kEnabled;
    }
}

// Data tabs depend on what the specimen holds, the specimen tab on an idle source and the fusion
// tab on CanFuse. With a surface and no volume, item 2 gives 2 and item 3 gives 1.
int TabVote(MainWorkflow& workflow, int item)
{
    OrbelleSource& source = workflow.GetSource();
    switch (item) {
    case kSpecimenTab:
        return EnabledWhen(!source.IsBusy());
    case kKinectTab:
        return kEnabled;
    case kVolumeTab:
        return EnabledWhen(source.HasVolume(workflow));
    case kSurfaceTab:
        return EnabledWhen(MainWorkflow::HasVolumeOrSurface(source, workflow));
    case kFusionTabItem:
        return EnabledWhen(source.CanFuse());
    default:
        // Catches items without a constant, such as 4 and 5, which are treated like the surface
        // tab.
        return EnabledWhen(MainWorkflow::HasVolumeOrSurface(source, workflow));
    }
}

// One row of the selection table: its vote, and whether the check flag shows the item's own selection.
struct SelectionRow {
    // The flag pointer can be null when the caller wants no check state, so a vote function must
    // test it before writing.
    int (*vote)(MainWorkflow& workflow, const SelectionSet& set, int item, bool* flag);
    // When true, the hook writes the flag before it calls the vote. When false, the flag keeps the
    // caller's value unless the vote function writes it itself.
    bool flagIsSelection;
};

int SelectionEnabled(MainWorkflow&, const SelectionSet&, int, bool*)
{
    return kEnabled;
}

// The check state comes from the data source and not from a selection, which is why its row is
// marked false and the flag is written here.
int SelectionMissingData(MainWorkflow& workflow, const SelectionSet&, int, bool* flag)
{
    // Without a selected primitive there is nothing to report on, so the function leaves before it
    // touches the flag.
    if (!AnySelected(workflow, SelectionSet_LandmarkManager::LandmarkPrimitive()))
        return kDisabled;
    if (flag != nullptr)
        *flag = workflow.GetSource().IsMissing(workflow);
    return kEnabled;
}

int SelectionViewOptions(MainWorkflow& workflow, const SelectionSet&, int item, bool*)
{
    return ViewOptionVote(workflow, item);
}

int SelectionAllowDuplicates(MainWorkflow& workflow, const SelectionSet& set, int, bool* flag)
{
    // The flag is the reverse of item -1 being selected: it is false while -1 is the selection and
    // true otherwise. The item asked about plays no part, so the row is marked false to keep the
    // hook from writing the item's own selection.
    if (flag != nullptr)
        *flag = !IsItemSelected(workflow, set, -1);
    return kEnabled;
}

// Needs both a surface in the data and the show-surface option checked, because that option alone
// does not prove that a surface is there.
int SelectionOpacity(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    const bool surfaceShown =
        IsItemSelected(workflow, SelectionSet_ViewOptions::ViewOptions(), MainWorkflow::kShowSurfaceOption);
    return EnabledWhen(workflow.GetSource().HasSurface(workflow) && surfaceShown);
}

// The specimen's own length unit can be chosen only for a specimen that has a surface and no volume.
int SelectionSpecimenLengthUnits(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    OrbelleSource& source = workflow.GetSource();
    // Together the two tests come down to a surface without a volume: surface only gives 1, while
    // both, a volume only, or neither give 2.
    return EnabledWhen(MainWorkflow::HasVolumeOrSurface(source, workflow) && !source.HasVolume(workflow));
}

// The answer is the same for each mode item. It works on whether a mode can be chosen, while
// InEditLandmarksMode reads which one is chosen.
int SelectionLandmarkEditMode(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    return EnabledWhen(MainWorkflow::HasVolumeOrSurface(workflow.GetSource(), workflow));
}

int SelectionTab(MainWorkflow& workflow, const SelectionSet&, int item, bool*)
{
    return TabVote(workflow, item);
}

// The four fusion sets and the fusion tab all rest on CanFuse, so they are enabled and disabled
// together.
int SelectionFusion(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    return EnabledWhen(workflow.GetSource().CanFuse());
}

// X density applies to curves and patches, Y density to patches only; for a selected curve the
// first gives 1 and the second 2.
int SelectionDensityX(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    OrbelleSource& source = workflow.GetSource();
    return EnabledWhen(source.IsCurveSelected(workflow) || source.IsPatchSelected(workflow));
}

int SelectionDensityY(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    return EnabledWhen(workflow.GetSource().IsPatchSelected(workflow));
}

// Every set the main workflow answers for, by identifier name; any other goes to the generated base.
const std::unordered_map<std::string, SelectionRow>& SelectionRows()
{
    static const std::unordered_map<std::string, SelectionRow> rows = [] {
        // The second value in each row is flagIsSelection. It must stay false where the vote
        // function writes the flag itself, as for MissingData and AllowDuplicates, so that the
        // flag has one source.
        const std::pair<SelectionSet, SelectionRow> table[] = {
            {SelectionSet_OrbelleSource::SelectedScan(), {&SelectionEnabled, false}},
            {SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), {&SelectionEnabled, false}},
            {SelectionSet_LandmarkManager::LandmarkPrimitive(), {&SelectionEnabled, false}},
            {SelectionSet_Scan::LandmarkExportFormat(), {&SelectionEnabled, false}},
            {SelectionSet_Scan::SurfaceExportFormat(), {&SelectionEnabled, false}},
            {SelectionSet_Scan::SurfaceExportUnits(), {&SelectionEnabled, false}},
            {SelectionSet_Scan::SelectedSurface(), {&SelectionEnabled, false}},
            {SelectionSet_OrbelleLandmarkManager::MissingData(), {&SelectionMissingData, false}},
            {SelectionSet_ViewOptions::ResampleCutoff(), {&SelectionEnabled, true}},
            {SelectionSet_ViewOptions::ViewOptions(), {&SelectionViewOptions, true}},
            {SelectionSet_ViewOptions::PreferredLengthUnits(), {&SelectionEnabled, true}},
            {SelectionSet_Scan::AllowDuplicates(), {&SelectionAllowDuplicates, false}},
            {SelectionSet_ViewOptions::Opacity(), {&SelectionOpacity, true}},
            {SelectionSet_Scan::LengthUnits(), {&SelectionSpecimenLengthUnits, true}},
            {SelectionSet_MainWorkflow::LandmarkEditMode(), {&SelectionLandmarkEditMode, true}},
            {SelectionSet_MainWorkflow::Tab(), {&SelectionTab, true}},
            {SelectionSet_OrbelleSource::FusionAtlas(), {&SelectionFusion, false}},
            {SelectionSet_OrbelleSource::FusionOpen(), {&SelectionFusion, false}},
            {SelectionSet_OrbelleSource::FusionFused(), {&SelectionFusion, false}},
            {SelectionSet_OrbelleSource::FusionType(), {&SelectionFusion, false}},
            {SelectionSet_OrbelleLandmarkManager::DensityX(), {&SelectionDensityX, false}},
            {SelectionSet_OrbelleLandmarkManager::DensityY(), {&SelectionDensityY, false}},
        };
        std::unordered_map<std::string, SelectionRow> byName;
        // As in the command table, the first row for a name wins and a repeated one is ignored.
        for (const auto& [set, row] : table)
            byName.emplace(set.GetName(), row);
        return byName;
    }();
    return rows;
}

}  // namespace

// The surface is asked for first, and the volume only when there is none. Many votes above share
// this test, so a change here shifts commands, tabs and view options alike.
bool MainWorkflow::HasVolumeOrSurface(OrbelleSource& source, SelectionContextState& state)
{
    return source.HasSurface(state) || source.HasVolume(state);
}

int MainWorkflow::GetCommandStateHook(const CommandID& id)
{
    const auto& votes = CommandVotes();
    const auto row = votes.find(id.GetName());
    // The workflow passes itself on, serving the vote functions both as the way to the data source
    // and as the selection context they query.
    return row == votes.end() ? kNoVote : row->second(*this);
}

int MainWorkflow::GetSelectionStateHook(const SelectionSet& set, int item, bool* flag)
{
    const auto& rows = SelectionRows();
    const auto row = rows.find(set.GetName());
    // An unknown set reaches the base class with item and flag unchanged, so the base alone
    // decides both the vote and the check state.
    if (row == rows.end())
        return MainWorkflowBase::GetSelectionStateHook(set, item, flag);
    // The flag is set before the vote and whatever its outcome, so a disabled item still shows its
    // check mark. For tab item 2, the flag tells whether that tab is selected, while the vote
    // depends on HasVolume.
    if (row->second.flagIsSelection && flag != nullptr)
        *flag = IsItemSelected(*this, set, item);
    return row->second.vote(*this, set, item, flag);
}
