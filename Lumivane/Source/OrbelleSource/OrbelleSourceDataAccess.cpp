#include "OrbelleSource.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Scan/Scan.h"
#include "OrbelleSource/ShortenText.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/UnitsOfMeasure.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/UpdateConsolidationManager.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>

using Tessarin::Tools::LengthUnit;
using Tessarin::Tools::ReaderLock;
using Tessarin::Type::BaseID;
using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::SelectionContextState;

namespace {

using Items = std::vector<std::pair<int, std::string>>;

constexpr int kCoordinateDecimals = 3;

// The length units a list offers, by code; decimetres, decametres, hectometres, yards and pixels are not.
constexpr std::array<LengthUnit, 8> kOfferedLengthUnits = {
    LengthUnit::Micrometers, LengthUnit::Millimeters, LengthUnit::Centimeters, LengthUnit::Meters,
    LengthUnit::Kilometers,  LengthUnit::Inches,      LengthUnit::Feet,        LengthUnit::Miles};

// The coordinate fields: which axis of the landmark's origin each one shows.
std::optional<int> CoordinateAxis(const BaseID& id)
{
    if (id == Datum_OrbelleSource::LandmarkX())
        return 0;
    if (id == Datum_OrbelleSource::LandmarkY())
        return 1;
    if (id == Datum_OrbelleSource::LandmarkZ())
        return 2;
    return std::nullopt;
}

template <typename Point>
auto& Axis(Point& point, int axis)
{
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

// The specimen units (from) and the display units (to) of the selection; -1, no unit, leaves its side out.
LengthUnit SpecimenUnits(SelectionContextState& state)
{
    return LengthUnit(state.GetSelection(SelectionSet_Scan::LengthUnits()));
}

LengthUnit DisplayUnits(SelectionContextState& state)
{
    return LengthUnit(state.GetSelection(SelectionSet_ViewOptions::PreferredLengthUnits()));
}

// The landmark the coordinate fields edit: the landmark of the selected single point, else the selected landmark,
// each when it is of the kind; null when neither is. The point comes first: choosing it in the list leaves the
// landmark placed last selected, whose place the fields would otherwise show for every point chosen.
template <typename Kind, typename Manager>
Kind* FindEditedLandmark(Manager& manager, SelectionContextState& state)
{
    const int32_t primitive = state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    if (const auto* point = dynamic_cast<const SinglePoint*>(manager.GetPrimitive(primitive)))
        if (auto* landmark = dynamic_cast<Kind*>(manager.GetLandmark(point->GetLandmarkIdentifier())))
            return landmark;
    return dynamic_cast<Kind*>(manager.GetLandmark(state.GetSelection(SelectionSet_LandmarkManager::Landmark())));
}

// The text "%1.3f" makes of the value in the C locale, whatever the process locale is. The longest float takes 39
// digits before the point.
std::string FormatCoordinate(float value)
{
    char text[64];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, kCoordinateDecimals);
    return std::string(text, written.ptr);
}

// The decimal number at the start of a typed text, read in the C locale: leading blanks, an optional sign, digits
// with an optional decimal point and an optional exponent; whatever follows (a unit, say) is ignored. None when
// the text does not start with a finite number, so that a field half typed ("", "-", ".") moves nothing.
std::optional<double> ReadLeadingNumber(std::string_view text)
{
    const auto isDigit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const size_t start = i;
    size_t digits = 0;
    for (; isDigit(i); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; isDigit(i); ++i)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    // An exponent counts only with its digits: "4e" reads as 4.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t end = i + 1;
        if (end < text.size() && (text[end] == '-' || text[end] == '+'))
            ++end;
        const size_t exponentDigits = end;
        while (isDigit(end))
            ++end;
        if (end > exponentDigits)
            i = end;
    }
    double value = 0;
    const std::from_chars_result read = std::from_chars(text.data() + start, text.data() + i, value);
    if (read.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string ScanLabel(const Scan& scan, int scanId, bool anonymous)
{
    const std::string label = anonymous ? Tessarin::Tools::FormatToString("Anon %i", scanId) : scan.GetListLabel();
    return ShortenText(label, OrbelleSource::kScanLabelLength);
}

bool IsAnonymous(SelectionContextState& state)
{
    return state.IsSelected(SelectionSet_ViewOptions::ViewOptions(), ViewOptions::kAnonymous).IsTrue();
}

void AppendLengthUnits(Items& items)
{
    for (const LengthUnit unit : kOfferedLengthUnits)
        items.emplace_back(int(unit), Tessarin::Tools::GetLengthUnitName(unit, true));
}

}  // namespace

// ---- Fields ----

bool OrbelleSource::Get(SelectionContextState& state, const BaseID& id, std::string& value)
{
    if (IsBusy())
        return false;
    if (id == Datum_OrbelleSource::LandmarkName())
        return m_landmarks.GetPrimitiveName(
            value, state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), true, state);
    if (id == Datum_OrbelleSource::ExportLandmarkPreview())
        return GetLandmarkExportPreviewText(state, value);
    if (const std::optional<int> axis = CoordinateAxis(id)) {
        const LandmarkRead lock(*this, state, "OrbelleSource::Get");
        const OrbelleLandmarkManager* manager = lock.Manager();
        if (manager == nullptr)
            return false;
        const Tessarin::Corlune::Landmark3D* landmark =
            FindEditedLandmark<const Tessarin::Corlune::Landmark3D>(*manager, state);
        if (landmark == nullptr)
            return false;
        const double specimen = Axis(landmark->origin, *axis);
        value = FormatCoordinate(
            float(Tessarin::Tools::ConvertLength(specimen, SpecimenUnits(state), DisplayUnits(state))));
        return true;
    }
    if (id == Datum_Scan::LengthUnits()) {
        value = Tessarin::Tools::GetLengthUnitAbbreviation(DisplayUnits(state));
        return true;
    }
    return false;
}

bool OrbelleSource::GetLandmarkExportPreviewText(SelectionContextState& state, std::string& text)
{
    // The scan's lock, which the walk needs, is the source's own.
    const LandmarkRead lock(*this, state, "OrbelleSource::Get");
    Scan* scan = lock.GetScan();
    // The export walks the landmarks under a live selection context; the main screen's bindings pass their
    // workflow, which is one.
    auto* selection = dynamic_cast<Tessarin::Workflow::SelectionContext*>(&state);
    if (scan == nullptr || selection == nullptr)
        return false;
    Tessarin::Workflow::UpdateConsolidationManager consolidation(scan);
    const Tessarin::Tools::FilePath path = scan->GetLandmarkExportPath();
    const int format = state.GetSelection(SelectionSet_Scan::LandmarkExportFormat());
    Tessarin::Tools::ProgressManager& progress = Tessarin::Tools::NullProgressManager::GetInstance();
    return scan->GetLandmarkExportPreview(*selection, path, format, &progress, &text);
}

bool OrbelleSource::Set(SelectionContextState& state, const BaseID& id, const std::string& value)
{
    if (IsBusy())
        return false;
    if (id == Datum_OrbelleSource::LandmarkName()) {
        const bool renamed = m_landmarks.SetPrimitiveName(
            value, state.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), state);
        // The field reads the name back whether or not it took.
        UpdateListeners(Datum_OrbelleSource::LandmarkName()).IsTrue();
        return renamed;
    }
    const std::optional<int> axis = CoordinateAxis(id);
    if (!axis)
        return false;
    const LandmarkEdit lock(*this, state, "OrbelleSource::Set");
    OrbelleLandmarkManager* manager = lock.Manager();
    Scan* scan = manager == nullptr ? nullptr : GetSelectedScan(state);
    if (scan == nullptr)
        return false;
    ScanLandmark* landmark = FindEditedLandmark<ScanLandmark>(*manager, state);
    if (landmark == nullptr)
        return false;
    const std::optional<double> typed = ReadLeadingNumber(value);
    if (!typed)
        return false;
    const float specimen = float(
        Tessarin::Tools::ConvertLength(double(float(*typed)), DisplayUnits(state), SpecimenUnits(state)));
    if (!std::isfinite(specimen))
        return false;
    Tessarin::Tools::Ray3D<float> ray = *landmark->GetRay();
    Axis(ray.origin, *axis) = specimen;
    // The landmark looks into the specimen: against the volume's gradient, nowhere outside every section.
    ray.direction = scan->ComputeGradient(ray.origin) * -1.0f;
    landmark->SetRay(ray);
    landmark->SetCharacteristic(ScanLandmark::Pinned);
    UpdateListeners(id).IsTrue();
    return true;
}

// ---- Lists ----

bool OrbelleSource::GetSelectionItems(SelectionContextState& state, const SelectionSet& set, Items& items)
{
    if (set == SelectionSet_OrbelleSource::SelectedScan())
        return AppendScanItems(state, items, [](int, const Scan&) { return true; });
    if (set == SelectionSet_OrbelleSource::FusionAtlas())
        return AppendScanItems(state, items, [](int, const Scan& scan) { return scan.HasVolume(); });
    if (set == SelectionSet_OrbelleSource::FusionOpen() || set == SelectionSet_OrbelleSource::FusionFused()) {
        const bool fused = set == SelectionSet_OrbelleSource::FusionFused();
        const int atlas = state.GetSelection(SelectionSet_OrbelleSource::FusionAtlas());
        if (atlas == -1)
            return false;
        const std::set<int> fusedScans = m_fusion.CopyFusedScans();
        return AppendScanItems(state, items, [&](int id, const Scan& scan) {
            return scan.HasVolume() && id != atlas && (fusedScans.count(id) > 0) == fused;
        });
    }
    if (set == SelectionSet_OrbelleSource::FusionType()) {
        items.emplace_back(0, "Cumulative");
        items.emplace_back(1, "Difference");
        return true;
    }
    if (IsBusy())
        return false;
    if (set == SelectionSet_LandmarkManager::LandmarkPrimitive())
        return AppendPrimitiveItems(state, items);
    if (set == SelectionSet_OrbelleLandmarkManager::PrimitiveClass()) {
        for (const auto& [item, text] : {std::pair<int, const char*>{1, "Single Points"}, {2, "Curves"},
                                         {3, "Patches"}, {4, "Lengths"}, {5, "Angles"}, {6, "Planes"}})
            items.emplace_back(item, text);
        return true;
    }
    if (set == SelectionSet_Scan::LandmarkExportFormat()) {
        for (const auto& [item, text] : {std::pair<int, const char*>{Scan::kLandmarkCsv, "CSV"},
                                         {Scan::kLandmarkMorphologika, "Morphologika"},
                                         {Scan::kLandmarkNtsys, "NTSYSpc"},
                                         {Scan::kLandmarkIdav, "IDAV Landmark Editor"}})
            items.emplace_back(item, text);
        return true;
    }
    if (set == SelectionSet_Scan::SurfaceExportFormat()) {
        for (const auto& [item, text] : {std::pair<int, const char*>{0, "PLY"}, {1, "OBJ"}, {2, "STL"}})
            items.emplace_back(item, text);
        return true;
    }
    if (set == SelectionSet_Scan::SurfaceExportUnits()) {
        items.emplace_back(0, "(default)");
        AppendLengthUnits(items);
        return true;
    }
    if (set == SelectionSet_ViewOptions::PreferredLengthUnits()) {
        AppendLengthUnits(items);
        return true;
    }
    if (set == SelectionSet_Scan::SelectedSurface())
        return AppendSurfaceItems(state, items);
    const LandmarkRead lock(*this, state, "OrbelleSource::GetSelectionItems");
    const OrbelleLandmarkManager* manager = lock.Manager();
    return manager != nullptr && manager->GetSelectionItems(state, set, items);
}

bool OrbelleSource::AppendScanItems(SelectionContextState& state, Items& items,
                                    const std::function<bool(int, const Scan&)>& listed)
{
    ReaderLock lock(&m_scans, "OrbelleSource::GetSelectionItems");
    const bool anonymous = IsAnonymous(state);
    for (const auto& [id, scan] : m_scans)
        if (listed(id, *scan))
            items.emplace_back(id, ScanLabel(*scan, id, anonymous));
    return true;
}

bool OrbelleSource::AppendPrimitiveItems(SelectionContextState& state, Items& items)
{
    // A single point whose landmark is picked for a length, an angle or a plane says in which colour, as its
    // landmark and its box in the views show it.
    namespace LM = SelectionSet_OrbelleLandmarkManager;
    const std::pair<int32_t, const char*> picks[] = {{state.GetSelection(LM::LandmarkRed()), "red"},
                                                     {state.GetSelection(LM::LandmarkWhite()), "white"},
                                                     {state.GetSelection(LM::LandmarkBlue()), "blue"},
                                                     {state.GetSelection(LM::LandmarkGreen()), "green"}};
    const LandmarkRead lock(*this, state, "OrbelleSource::GetSelectionItems");
    const OrbelleLandmarkManager* manager = lock.Manager();
    if (manager == nullptr)
        return false;
    std::vector<int32_t> ids;
    manager->GetSortedPrimitives(ids, LandmarkEditing::GetSelectedPrimitiveClass(state));
    for (const int32_t id : ids) {
        std::string name;
        if (!m_landmarks.GetPrimitiveName(name, id, false, state))
            continue;
        const auto* point = dynamic_cast<const Tessarin::Corlune::SinglePointPrimitive*>(manager->GetPrimitive(id));
        for (const auto& [pick, colour] : picks)
            if (point != nullptr && pick != -1 && pick == point->GetLandmarkIdentifier())
                name += std::string("   [") + colour + "]";
        items.emplace_back(id, name);
    }
    return true;
}

bool OrbelleSource::AppendSurfaceItems(SelectionContextState& state, Items& items)
{
    // The surfaces change under the scan's own lock, which is the source's.
    const LandmarkRead lock(*this, state, "OrbelleSource::GetSelectionItems");
    Scan* scan = lock.GetScan();
    if (scan == nullptr)
        return false;
    std::vector<int32_t> ids;
    scan->GetSurfaceIDs(ids);
    int position = 0;
    for (const int32_t id : ids) {
        std::string name;
        scan->GetSurfaceName(id, name);
        items.emplace_back(id, Tessarin::Tools::FormatToString("Surface %d: %s", ++position, name.c_str()));
    }
    return true;
}
