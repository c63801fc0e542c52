// What the main screen enables and checks among the items of its selection sets. The hook only reads, keeps no
// state and takes no lock of its own; each query of the data source or the selection context locks for itself.
#include "MainWorkflow/MainWorkflow.h"
#include "MainWorkflow/MainWorkflowVotes.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Scan/Scan.h"
#include "Scan/ScanIdentifiers.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"

#include <string>
#include <unordered_map>

using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::SelectionContextState;
using namespace MainWorkflowVotes;

namespace {

// Tabs: 0 "Specimen", 1 "Kinect Scan", 2 "Volume", 3 "Surface", 6 "Fusion".
constexpr int kSpecimenTab = 0;
constexpr int kKinectTab = 1;
constexpr int kVolumeTab = 2;
constexpr int kSurfaceTab = 3;
constexpr int kFusionTabItem = 6;

// Votes on one view option by the data it needs. An item without a case stays enabled, so a new
// option that depends on data needs a case of its own here.
int ViewOptionVote(MainWorkflow& workflow, int item)
{
    OrbelleSource& source = workflow.GetSource();
    switch (item) {
    case MainWorkflow::kShowVolumeOption:
        return EnabledWhen(source.HasVolume(workflow));
    case MainWorkflow::kShowSurfaceOption:
        return EnabledWhen(MainWorkflow::HasVolumeOrSurface(source, workflow));
    // Lighting follows the tick of the volume option and not the data: with a volume loaded but
    // its option unticked, the vote is kDisabled.
    case MainWorkflow::kUseLightingOption:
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
        return kEnabled;
    }
}

// Votes on one tab. Unlike ViewOptionVote, an item without a case, such as 4, is not simply
// enabled: it needs a volume or a surface.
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
        return EnabledWhen(MainWorkflow::HasVolumeOrSurface(source, workflow));
    }
}

// One row of the selection table: its vote, and whether the check flag shows the item's own selection.
struct SelectionRow {
    // The flag may be null, so a vote that writes it tests it first. A vote may also leave it
    // alone, and the caller then keeps what the hook put there.
    int (*vote)(MainWorkflow& workflow, const SelectionSet& set, int item, bool* flag);
    // True makes GetSelectionStateHook fill the flag before it calls the vote. False leaves the
    // flag to the vote, or untouched when the vote does not write it.
    bool flagIsSelection;
};

int SelectionEnabled(MainWorkflow&, const SelectionSet&, int, bool*)
{
    return kEnabled;
}

int SelectionMissingData(MainWorkflow& workflow, const SelectionSet&, int, bool* flag)
{
    // Without a selected primitive there is nothing to mark, so the item is disabled and the flag
    // keeps its value.
    if (!AnySelected(workflow, SelectionSet_LandmarkManager::LandmarkPrimitive()))
        return kDisabled;
    // The check comes from the landmarks themselves through IsMissing, not from what is selected
    // in the set, which is why this row has flagIsSelection false.
    if (flag != nullptr)
        *flag = workflow.GetSource().GetLandmarkEditing().IsMissing(workflow);
    return kEnabled;
}

int SelectionViewOptions(MainWorkflow& workflow, const SelectionSet&, int item, bool*)
{
    return ViewOptionVote(workflow, item);
}

int SelectionAllowDuplicates(MainWorkflow& workflow, const SelectionSet& set, int, bool* flag)
{
    // The flag is the reverse of item -1 being selected, whichever item is asked about: with -1
    // selected it is false, otherwise true.
    if (flag != nullptr)
        *flag = !IsItemSelected(workflow, set, -1);
    return kEnabled;
}

int SelectionOpacity(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    // Opacity needs both a surface in the source and its view option ticked; a loaded surface that
    // is switched off leaves the items disabled.
    const bool surfaceShown =
        IsItemSelected(workflow, SelectionSet_ViewOptions::ViewOptions(), MainWorkflow::kShowSurfaceOption);
    return EnabledWhen(workflow.GetSource().HasSurface(workflow) && surfaceShown);
}

// The specimen's own length unit can be chosen only for a specimen that has a surface and no volume.
int SelectionSpecimenLengthUnits(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    OrbelleSource& source = workflow.GetSource();
    return EnabledWhen(MainWorkflow::HasVolumeOrSurface(source, workflow) && !source.HasVolume(workflow));
}

int SelectionLandmarkEditMode(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    return EnabledWhen(MainWorkflow::HasVolumeOrSurface(workflow.GetSource(), workflow));
}

int SelectionTab(MainWorkflow& workflow, const SelectionSet&, int item, bool*)
{
    return TabVote(workflow, item);
}

int SelectionFusion(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    return EnabledWhen(workflow.GetSource().CanFuse());
}

int SelectionDensityX(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    OrbelleSource& source = workflow.GetSource();
    // The X density applies to a curve or a patch, while SelectionDensityY accepts a patch alone.
    // The patch is looked up only when no curve is selected, and each of the two queries takes its
    // own read lock.
    return EnabledWhen(source.GetLandmarkEditing().IsCurveSelected(workflow) ||
                       source.GetLandmarkEditing().IsPatchSelected(workflow));
}

int SelectionDensityY(MainWorkflow& workflow, const SelectionSet&, int, bool*)
{
    return EnabledWhen(workflow.GetSource().GetLandmarkEditing().IsPatchSelected(workflow));
}

// Every set the main workflow answers for, by identifier name; any other goes to the generated base.
const std::unordered_map<std::string, SelectionRow>& SelectionRows()
{
    // Filled on the first call and kept for the rest of the run, so the identifier functions are
    // not called during static initialisation. The language makes this first fill happen once even
    // when threads call together, and the map is only read afterwards.
    static const std::unordered_map<std::string, SelectionRow> rows = [] {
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
        // Emplace keeps the first row of a name, so a second row for the same set would be dropped
        // without notice.
        for (const auto& [set, row] : table)
            byName.emplace(set.GetName(), row);
        return byName;
    }();
    return rows;
}

}  // namespace

bool MainWorkflow::HasVolumeOrSurface(OrbelleSource& source, SelectionContextState& state)
{
    return source.HasSurface(state) || source.HasVolume(state);
}

// Gives back the tab when it suits the scan, and otherwise the tab of the data the scan does have.
// For tab 2 and a scan with only a surface, volume and fits are false and the answer is 3; for tab
// 6 with a volume and no possible fusion it is 2.
int MainWorkflow::TabFittingScan(int tab, const Scan& scan)
{
    // Asked of the scan itself: the source's own answers are false while it is busy, as it may be just then.
    const bool volume = scan.HasVolume();
    // Only the Volume and Fusion tabs can fail to fit; every other tab, the Surface tab included,
    // is kept for any scan.
    const bool fits = tab == kVolumeTab ? volume : (tab != kFusionTabItem || m_source.CanFuse());
    // A scan still loading has neither yet: its load chooses its tab when it is over.
    if (fits || (!volume && !scan.HasSurface()))
        return tab;
    return volume ? kVolumeTab : kSurfaceTab;
}

// Finds the row by the set's name, fills the flag if the row asks for it, and returns the row's
// vote as the answer. The item number is passed on unchecked, so each vote must cope with numbers
// it does not know.
int MainWorkflow::GetSelectionStateHook(const SelectionSet& set, int item, bool* flag)
{
    const auto& rows = SelectionRows();
    const auto row = rows.find(set.GetName());
    if (row == rows.end())
        return MainWorkflowBase::GetSelectionStateHook(set, item, flag);
    // Done before the vote, so a vote that also writes the flag has the last word. It is filled
    // even when the vote then disables the item, so a disabled option still shows its check.
    if (row->second.flagIsSelection && flag != nullptr)
        *flag = IsItemSelected(*this, set, item);
    return row->second.vote(*this, set, item, flag);
}
