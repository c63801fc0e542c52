/*
 * Keeps a curve primitive's spline, semi-landmarks and length in step with its marks, and draws,
 * names and stores them. Update3D turns the marks' landmarks into the spline's placed points and
 * submits the curve to the worker, whose job, ComputeSemiLandmarks, samples the spline, projects
 * the samples onto the scan and sets the length and its text. Render3D and GetSemiLandmarks read
 * what that job left in m_curve, so they have no semi-landmarks to show until it has run. Edits to
 * the order of the marks must keep spline and marks in the same direction.
 */
#include "Landmark/Curve.h"

#include "Corlune/Landmark/LandmarkFormats.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "Corlune/Themes/LengthTheme.h"
#include "Corlune/RenderingCompanion.h"
#include "Landmark/LandmarkDisplayItems.h"
#include "Landmark/OrbelleDirectionArrowsSingleton.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/OrbelleThreadedSingleton.h"
#include "Landmark/PrimitiveDrawing.h"
#include "Landmark/ScanLandmark.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "Scan/ScanIdentifiers.h"
#include "Tools/IFile.h"
#include "Tools/StringUtilities.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <cmath>

using Tessarin::Corlune::LandmarkManager;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Workflow::SelectionContextSnapshot;

namespace {

bool CurveOption(SelectionContextSnapshot& snapshot, int option)
{
    return snapshot.IsSelected(SelectionSet_ViewOptions::ViewOptions(), option).IsTrue();
}

bool CurveOnLandmarksTab(SelectionContextSnapshot& snapshot)
{
    return snapshot.IsSelected(SelectionSet_MainWorkflow::Tab(), LandmarkDisplayItems::kLandmarksTab).IsTrue();
}

}  // namespace

// m_curve isn't in the list, so a copy starts with a default spline.
Curve::Curve(const Curve& other)
    : LandmarkPrimitiveWithNMarks(other),
      ISemiLandmarkProducer(other),
      m_length(other.m_length),
      m_lengthUnits(other.m_lengthUnits),
      m_lengthText(other.m_lengthText),
      m_densityPerSegment(other.m_densityPerSegment)
{
}

// This body runs before the members are destroyed, so m_curve still exists while the worker
// finishes with it.
Curve::~Curve()
{
    // Without the worker nothing of this curve can be queued: no worker is started on the way out.
    if (OrbelleThreadedSingleton* worker = OrbelleThreadedSingleton::Find())
        worker->ReleasePrimitive(this);
}

std::unique_ptr<Tessarin::Corlune::LandmarkPrimitive> Curve::Clone() const
{
    return std::make_unique<Curve>(*this);
}

Tessarin::Type::ClassID Curve::GetClassID() const
{
    return ClassID_Curve();
}

bool Curve::Write(Tessarin::Tools::IFile& file)
{
    int32_t object = 0;
    file.BeginObject("Curve", &object);
    // The chain stops at the first failed write, yet the object is closed either way. Read takes
    // the values in this same order: version, density, then the base's data.
    const bool ok = file.WriteInt(kVersion, "Version") && file.WriteInt(m_densityPerSegment, "Density per seg") &&
                    LandmarkPrimitiveWithNMarks::Write(file);
    file.EndObject(object);
    return ok;
}

bool Curve::Read(Tessarin::Tools::IFile& file)
{
    int32_t version = 0;
    // Lower versions are accepted and read with the same layout.
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    return file.ReadInt(m_densityPerSegment) && LandmarkPrimitiveWithNMarks::Read(file);
}

bool Curve::UpdateUserPlacedPoints(LandmarkManager& manager)
{
    std::vector<Ray3D<float>> points;
    // A mark without a 3-D landmark is skipped, so the spline may have fewer placed points than
    // the curve has marks.
    for (int32_t mark : GetMarks())
        if (const Tessarin::Corlune::Landmark3D* landmark = manager.GetLandmark3D(mark))
            points.push_back(*landmark);
    m_curve.SetUserPlacedPoints(points, manager.GetLandmarkSize());
    return true;
}

void Curve::Update3D(LandmarkManager& manager, Tessarin::Workflow::SelectionContextState* state)
{
    // The refit comes first because the worker's job samples the spline's placed points.
    UpdateUserPlacedPoints(manager);
    if (OrbelleThreadedSingleton* worker = OrbelleThreadedSingleton::Get())
        worker->SubmitWork(this, &manager, state);
}

void Curve::ComputeSemiLandmarks(LandmarkManager& manager, Tessarin::Workflow::SelectionContextState*)
{
    auto* orbelle = dynamic_cast<OrbelleLandmarkManager*>(&manager);
    // Without a scan there is nothing to project onto, and the earlier length and text remain.
    if (orbelle == nullptr || orbelle->GetScan() == nullptr)
        return;
    m_curve.ComputeAndProjectSemiLandmarkPoints(m_densityPerSegment, GetSurfaceID(manager), orbelle->GetScan());
    const float length = m_curve.ComputeLength();
    m_length.Set(length);
    m_lengthText.Set(Tessarin::Corlune::FormatLength(length, manager.GetLengthUnits(), m_lengthUnits,
                                                     Tessarin::Corlune::LengthTheme().digits));
    // The listeners are told last, so that they find the new length and text.
    manager.UpdateAllListeners().IsTrue();
}

int32_t Curve::GetSurfaceID(LandmarkManager& manager) const
{
    // The first ScanLandmark found speaks for the whole curve; the surfaces of later marks aren't
    // compared.
    for (int32_t mark : GetMarks())
        if (const auto* landmark = dynamic_cast<const ScanLandmark*>(manager.GetLandmark(mark)))
            return landmark->GetSurfaceID();
    return -1;
}

bool Curve::IsShown(SelectionContextSnapshot& snapshot)
{
    if (!CurveOnLandmarksTab(snapshot))
        return true;
    return snapshot.IsSelected(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), LandmarkDisplayItems::kCurveClass).IsTrue();
}

void Curve::Render3D(LandmarkManager& manager, const Tessarin::Corlune::LandmarkRenderParams& params)
{
    SelectionContextSnapshot& snapshot = params.GetSelectionSnapshot();
    if (!IsShown(snapshot))
        return;
    const bool selected =
        snapshot.IsSelected(SelectionSet_LandmarkManager::LandmarkPrimitive(), GetIdentifier()).IsTrue();
    // On the "Landmarks" tab a curve counts as being on the surface, whichever surface is
    // selected.
    const bool onSurface =
        snapshot.IsSelected(SelectionSet_Scan::SelectedSurface(), GetSurfaceID(manager)).IsTrue() ||
        CurveOnLandmarksTab(snapshot);
    // A curve of another surface passes only with the option for other surfaces, and then shows
    // its semi-landmarks alone: arrows and the line need onSurface.
    if (!onSurface && !CurveOption(snapshot, LandmarkDisplayItems::kShowOtherSurfaces))
        return;
    if (onSurface && CurveOption(snapshot, LandmarkDisplayItems::kShowDirectionArrows))
        RenderDirectionArrows(snapshot, params.GetRenderingCompanion());
    // Either option is enough to enter; the snapshot goes along with the call.
    if (CurveOption(snapshot, LandmarkDisplayItems::kShowSemiLandmarkPoints) || CurveOption(snapshot, LandmarkDisplayItems::kShowSemiLandmarkLabels)) {
        m_curve.RenderSemiLandmarks(snapshot, manager.GetLandmarkRadius() * 0.75f, SemiLandmarkColor(selected, onSurface),
                                    params, GetIdentifier());
    }
    if (onSurface)
        m_curve.RenderCurve(snapshot, kPrimitiveCurveColor, 1.0f, 0xFFFF);
}

void Curve::RenderDirectionArrows(SelectionContextSnapshot& snapshot, Tessarin::Corlune::RenderingCompanion* companion)
{
    std::vector<Ray3D<float>> points;
    m_curve.GetUserPlacedPoints(points);
    // An arrow needs a gap between two points.
    if (points.size() < 2)
        return;
    OrbelleDirectionArrowsSingleton* arrows = OrbelleDirectionArrowsSingleton::Get();
    if (arrows == nullptr)
        return;
    const bool selected =
        snapshot.IsSelected(SelectionSet_LandmarkManager::LandmarkPrimitive(), GetIdentifier()).IsTrue();
    Tessarin::Corlune::Insight2D& image = arrows->GetCurveArrow(selected);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // The arrow covers the middle 70 % of the gap and floats above it in proportion to its
        // length. For points at x = 0 and x = 10 with directions along z, m is x = 5 and l is 10,
        // so the corners run from x = 1.5 to 8.5 and from z = 1.5 to 3.
        const Point3D<float> m = (points[i].origin + points[i + 1].origin) * 0.5f;
        Point3D<float> n = (points[i].direction + points[i + 1].direction) * 0.5f;
        n.Normalize();
        const Point3D<float> d = points[i + 1].origin - points[i].origin;
        const float l = d.Length();
        OrbelleDirectionArrowsSingleton::RenderArrow(
            image, companion,
            {m - d * 0.35f + n * (0.15f * l), m - d * 0.35f + n * (0.30f * l), m + d * 0.35f + n * (0.30f * l),
             m + d * 0.35f + n * (0.15f * l)});
    }
}

bool Curve::GetSemiLandmarks(const Tessarin::Corlune::LandmarkMap&, const std::string& baseName,
                          std::vector<SemiLandmark>& semiLandmarks) const
{
    std::vector<Ray3D<float>> rays;
    m_curve.GetSemiLandmarks(rays);
    if (rays.empty())
        return false;
    const float count = float(rays.size());
    // The number of digits follows the count, so the names are padded to one width: 120 rays give
    // 3 digits, the field "%03d" and a first name ending in ".001".
    const int digits = int(std::trunc(std::log(count) / std::log(10.0f))) + 1;
    // The base name is user text: it is an argument of the pattern, never part of a format.
    const std::string field = Tessarin::Tools::FormatToString("%%0%dd", digits);
    // The entries are added behind those already in the list, numbered from 1.
    for (size_t i = 0; i < rays.size(); ++i)
        semiLandmarks.push_back(
            SemiLandmark{rays[i], baseName + "." + Tessarin::Tools::FormatToString(field.c_str(), int(i + 1))});
    return true;
}

void Curve::Flip()
{
    // Spline and marks are reversed together because the next update refits the spline from the
    // marks; with the marks left alone, it would bring the old direction back.
    m_curve.Flip();
    ReverseMarks();
    SetModified(true);
}

void Curve::SetDensityPerSegment(int32_t density)
{
    // An unchanged density returns here, so it neither marks the curve modified nor notifies.
    if (density == m_densityPerSegment)
        return;
    m_densityPerSegment = density;
    SetModified(true);
    // The manager's edit bracket records the change as an undo step.
    NotifyChanged();
}

bool Curve::ReplaceMark(int32_t oldLandmark, int32_t newLandmark, LandmarkManager&, int)
{
    // The position is taken before the removal, since the old mark has none afterwards. Replacing
    // 7 by 12 in 4, 7, 9 finds position 1, leaves 4, 9 and ends with 4, 12, 9.
    const int position = GetMarkIndex(oldLandmark);
    if (position < 0)
        return false;
    RemoveMark(oldLandmark);
    InsertMark(newLandmark, position);
    return true;
}
