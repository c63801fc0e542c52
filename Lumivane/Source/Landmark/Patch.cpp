/*
 * Keeps a four-sided patch on a scan as six lists of landmark identifiers, four sides and two
 * centre lines, with a curve fitted through each. Edits store new lists and then refit the curves,
 * moving the sliding landmarks onto them. Update3D hands the heavier work to the worker thread,
 * which calls back to refit the curves, blend them into a grid of semi-landmarks, project that
 * grid onto the scan and measure its area. Lists, curves and grid each have their own lock, and
 * most steps work on copies taken under it. The grid needs fitted curves, and the area needs the
 * stored grid.
 */
#include "Landmark/Patch.h"

#include "Corlune/Landmark/LandmarkFormats.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/Themes/LengthTheme.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/OrbelleThreadedSingleton.h"
#include "Landmark/ScanLandmark.h"
#include "Scan/Scan.h"
#include "Tools/IFile.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/Templates.h"
#include "Tools/Tolerance.h"
#include "Tools/Vector2D.h"
#include "Tools/WriterLock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

using Tessarin::Corlune::LandmarkManager;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::ReaderLock;
using Tessarin::Tools::Vector3D;
using Tessarin::Tools::WriterLock;

namespace {

// Every cell weight gets this much, so no cell divides by zero.
constexpr float kPatchWeightFloor = 1e-5f;

Ray3D<float> PatchZeroRay()
{
    return Ray3D<float>(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 0));
}

Ray3D<float> PatchScaled(const Ray3D<float>& ray, float f)
{
    return Ray3D<float>(ray.origin * f, ray.direction * f);
}

// Adds a weighted share to a cell. The sum becomes a mean only once it is divided by the cell's
// total weight, at the end of GenerateSemiLandmarks.
void PatchAccumulate(Ray3D<float>& cell, const Ray3D<float>& ray, float w)
{
    cell.origin += ray.origin * w;
    cell.direction += ray.direction * w;
}

// The middle control point of the quadratic from a through m at one half to b.
Ray3D<float> PatchMiddleControl(const Ray3D<float>& a, const Ray3D<float>& m, const Ray3D<float>& b)
{
    // At one half the quadratic is (a + 2c + b) / 4. Setting that to m gives c = (4m - a - b) / 2.
    // With a = 0, m = 3 and b = 2, c is 5, and (0 + 10 + 2) / 4 is 3 again.
    return Ray3D<float>((m.origin * 4.0f - a.origin - b.origin) / 2.0f,
                        (m.direction * 4.0f - a.direction - b.direction) / 2.0f);
}

Ray3D<float> PatchQuadratic(const Ray3D<float>& a, const Ray3D<float>& m, const Ray3D<float>& b, float t)
{
    Ray3D<float> out;
    EvaluateBezierSegment(out, {a, PatchMiddleControl(a, m, b), b}, t, true, 0, 2);
    return out;
}

// Null when the landmark is of another kind, so callers have to test the result.
const ScanLandmark* PatchScanLandmark(LandmarkManager& manager, int32_t identifier)
{
    return dynamic_cast<const ScanLandmark*>(manager.GetLandmark(identifier));
}

// Sliding landmarks on the sides are placed by the curve fit and do not shape its first pass.
bool IsSliding(const ScanLandmark& landmark)
{
    return landmark.IsUnpinned() && !landmark.IsPinned();
}

// The clicked point of a new patch of half side s in the frame e1, e2, moved onto the near layer of the surface
// when the click went through an opening: the click's own line towards its viewer is open, and a surface within
// the patch's square lies more than s nearer the viewer than the click. The patch then goes onto that surface, at
// its point nearest to the click's place there. Without the view of the click it stays.
Ray3D<float> PatchCentreOnNearLayer(const Ray3D<float>& clicked, const Vector3D<float>& e1, const Vector3D<float>& e2,
                                    float s, int surface, Scan* scan)
{
    // A view exists only when there is a scan, so the scan may be used without a further test once
    // the view is known.
    const std::optional<Vector3D<float>> view = scan != nullptr ? scan->GetPickViewDirection() : std::nullopt;
    if (!view || !scan->HasSurface())
        return clicked;
    Vector3D<float> toViewer = -*view;
    // The dot products below are distances only along a direction of length one.
    if (!toViewer.Normalize())
        return clicked;
    ReaderLock lock(GetScanSurfaceLock(scan), "Patch::CreateAroundLandmark");
    constexpr float kAnywhere = std::numeric_limits<float>::infinity();
    // How far the first surface on the line through one point of the square lies towards the
    // viewer, measured from the click; 0 when the line meets nothing. For i = 1 and j = -1 the
    // line starts at the click plus s along e1 and minus s along e2.
    auto nearerOn = [&](float i, float j) {
        const Ray3D<float> line(clicked.origin + e1 * (s * i) + e2 * (s * j), toViewer);
        Ray3D<float> hit;
        return scan->FirstHitFromViewer(surface, line, kAnywhere, hit) ? (hit.origin - clicked.origin).Dot(toViewer)
                                                                       : 0.0f;
    };
    // A surface in front of the click itself means that the click did not go through an opening.
    // The small margin, 0.003 for s = 3, keeps the clicked surface from counting as one in front
    // of itself.
    if (nearerOn(0, 0) > 1e-3f * s)
        return clicked;
    float nearer = 0.0f;
    // Nine lines, at the centre, the corners and the side middles of the square, look for the
    // nearer layer. Surfaces behind the click give negative distances and lose against the
    // starting 0.
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            nearer = std::max(nearer, nearerOn(float(i), float(j)));
    Ray3D<float> moved;
    // The negated comparison also keeps the click when the distance is not a number. With s = 3
    // and a layer 10 nearer, the search starts 10 towards the viewer and accepts a point within 6
    // of that place.
    if (!(nearer > s) || !scan->NearestSurfacePoint(surface, Ray3D<float>(clicked.origin + toViewer * nearer,
                                                                         clicked.direction),
                                                    2.0f * s, moved))
        return clicked;
    return moved;
}

}  // namespace

Patch::Patch(const Patch& other) : LandmarkPrimitive(other), ISemiLandmarkProducer(other)
{
    *this = other;
}

// Lists and curves are copied out under the other patch's lock and stored under this one's, so the
// locks of two patches are not held together here. Two threads assigning a pair of patches to each
// other therefore cannot block one another on them.
Patch& Patch::operator=(const Patch& other)
{
    if (this == &other)
        return *this;
    LandmarkPrimitive::operator=(other);
    m_density = other.m_density;
    m_lengthUnits = other.m_lengthUnits;
    m_area = other.m_area;
    m_areaText = other.m_areaText;
    const Lists lists = other.GetControlPointLists();
    {
        WriterLock lock(&m_pointsLock, "Patch::operator=");
        m_controlPoints = lists;
    }
    std::array<BezierCurve, 6> curves;
    {
        ReaderLock lock(&other.m_curvesLock, "Patch::operator=");
        curves = other.m_curves;
    }
    {
        WriterLock lock(&m_curvesLock, "Patch::operator=");
        m_curves = curves;
    }
    m_arrowCorners = other.m_arrowCorners;
    return *this;
}

// The wait has to happen in the body, while the lists, curves and grid that a running request
// still uses are alive.
Patch::~Patch()
{
    // Without the worker nothing of this patch can be queued: no worker is started on the way out.
    if (OrbelleThreadedSingleton* worker = OrbelleThreadedSingleton::Find())
        worker->ReleasePrimitive(this);
}

std::unique_ptr<Tessarin::Corlune::LandmarkPrimitive> Patch::Clone() const
{
    return std::make_unique<Patch>(*this);
}

Tessarin::Type::ClassID Patch::GetClassID() const
{
    return ClassID_Patch();
}

// Hands out a copy, so that callers can walk the lists without the lock and can call methods that
// take it themselves.
Patch::Lists Patch::GetControlPointLists() const
{
    ReaderLock lock(&m_pointsLock, "Patch::GetControlPointLists");
    return m_controlPoints;
}

// A place holding -1 has no landmark yet. A patch whose lists are all empty has no such place and
// counts as valid.
bool Patch::IsValid() const
{
    ReaderLock lock(&m_pointsLock, "Patch::IsValid");
    for (const std::vector<int32_t>& list : m_controlPoints)
        if (std::find(list.begin(), list.end(), -1) != list.end())
            return false;
    return true;
}

// Compares the landmarks as sets once the list lengths agree. The order does not matter, so a
// patch that was flipped or rotated is still the same as its original.
bool Patch::IsSame(const LandmarkPrimitive& other) const
{
    const auto* patch = dynamic_cast<const Patch*>(&other);
    if (patch == nullptr)
        return false;
    if (patch == this)
        return true;
    const Lists mine = GetControlPointLists();
    const Lists theirs = patch->GetControlPointLists();
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i].size() != theirs[i].size())
            return false;
    std::set<int32_t> a, b;
    for (size_t i = 0; i < mine.size(); ++i) {
        a.insert(mine[i].begin(), mine[i].end());
        b.insert(theirs[i].begin(), theirs[i].end());
    }
    return a == b;
}

void Patch::GetLandmarksInUse(std::set<int32_t>& landmarks) const
{
    ReaderLock lock(&m_pointsLock, "Patch::GetLandmarksInUse");
    for (const std::vector<int32_t>& list : m_controlPoints)
        landmarks.insert(list.begin(), list.end());
}

// Does not store the landmark: it marks the patch as modified and announces the landmark. Callers
// put the identifier into the lists themselves; the first argument is not used.
bool Patch::SetMark(int, int landmark)
{
    SetModified(true);
    NotifyMarkAdded(landmark);
    return true;
}

// Lists each landmark place once, although corners, side middles and the centre stand in two
// lists. The walk goes round the border and then along the inside of the centre lines, giving 4n +
// 2m - 9 entries: for n = 5 and m = 3, 16 on the border and 1 inside. SetMarkInfo reads the same
// order back, so the two have to change together.
std::vector<int32_t> Patch::OrderedMarks(const Lists& lists)
{
    std::vector<int32_t> ordered;
    const int n = int(lists[0].size());
    const int m = int(lists[4].size());
    if (!FormsAPatch(lists) || n == 0)
        return ordered;
    // The last mark of this side is left out, being the first mark of the next one.
    for (int k = 0; k <= n - 2; ++k)
        ordered.push_back(lists[0][size_t(k)]);
    for (int k = 0; k <= n - 2; ++k)
        ordered.push_back(lists[1][size_t(k)]);
    // Sides 2 and 3 are stored running the same way as sides 1 and 0 opposite them would suggest
    // for a grid, not round the border, so both are walked backwards. Side 3 stops before its
    // first mark, the corner the walk began with.
    for (int k = n - 1; k >= 1; --k)
        ordered.push_back(lists[2][size_t(k)]);
    for (int k = n - 1; k >= 1; --k)
        ordered.push_back(lists[3][size_t(k)]);
    for (int k = 1; k <= m - 2; ++k)
        ordered.push_back(lists[4][size_t(k)]);
    // The centre was already listed with the first centre line. With m = 3 that is the only inner
    // mark, and this loop adds nothing.
    for (int k = 1; k <= m - 2; ++k)
        if (k != (m >> 1))
            ordered.push_back(lists[5][size_t(k)]);
    return ordered;
}

// Accepts two shapes: six empty lists, or four sides of one length and two centre lines of one
// length, both within the permitted range. OrderedMarks indexes the lists by the lengths of the
// first side and first centre line, so it depends on this test.
bool Patch::FormsAPatch(const Lists& lists)
{
    const size_t n = lists[0].size();
    const size_t m = lists[4].size();
    if (n == 0 && m == 0)
        return std::all_of(lists.begin(), lists.end(), [](const auto& list) { return list.empty(); });
    auto inRange = [](size_t length) { return length >= size_t(kSmallestSide) && length <= size_t(kLargestSide); };
    return inRange(n) && inRange(m) && lists[1].size() == n && lists[2].size() == n && lists[3].size() == n &&
           lists[5].size() == m;
}

void Patch::GetMarkInfo(int& marksPerSide, int& marksPerCentreLine, std::vector<int32_t>& identifiers) const
{
    // The counts and the identifiers come from one copy, so they fit together even if the patch is
    // edited meanwhile.
    const Lists lists = GetControlPointLists();
    marksPerSide = int(lists[0].size());
    marksPerCentreLine = int(lists[4].size());
    identifiers = OrderedMarks(lists);
}

bool Patch::SetMarkInfo(int marksPerSide, int marksPerCentreLine, const std::vector<int32_t>& identifiers,
                        LandmarkManager& manager)
{
    // The counts are limited first, and the length of the list is then judged against the limited
    // counts. For 5 and 3 it must have 4 * 5 + 2 * 3 - 9 = 17 entries.
    const int n = Tessarin::Tools::Clamp(marksPerSide, kSmallestSide, kLargestSide);
    const int m = Tessarin::Tools::Clamp(marksPerCentreLine, kSmallestSide, kLargestSide);
    // Checked before anything changes: a list of the wrong length leaves the patch and the manager's index
    // as they were.
    if (identifiers.size() != size_t(4 * n + 2 * m - 9))
        return false;
    {
        WriterLock lock(&m_pointsLock, "Patch::SetMarkInfo");
        for (std::vector<int32_t>& list : m_controlPoints) {
            for (int32_t landmark : list)
                NotifyMarkRemoved(landmark);
            list.clear();
        }
    }
    Lists lists;
    // The -1 marks an open place. The walk below fills the places listed by OrderedMarks, and the
    // shared places are copied in after it.
    for (size_t i = 0; i < lists.size(); ++i)
        lists[i].assign(size_t(i < 4 ? n : m), -1);
    for (int32_t identifier : identifiers)
        SetMark(-1, identifier);
    size_t at = 0;
    for (int k = 0; k <= n - 2; ++k)
        lists[0][size_t(k)] = identifiers[at++];
    for (int k = 0; k <= n - 2; ++k)
        lists[1][size_t(k)] = identifiers[at++];
    for (int k = n - 1; k >= 1; --k)
        lists[2][size_t(k)] = identifiers[at++];
    for (int k = n - 1; k >= 1; --k)
        lists[3][size_t(k)] = identifiers[at++];
    for (int k = 1; k <= m - 2; ++k)
        lists[4][size_t(k)] = identifiers[at++];
    for (int k = 1; k <= m - 2; ++k)
        if (k != (m >> 1))
            lists[5][size_t(k)] = identifiers[at++];
    // Copies the marks that belong to two lists. With n = 5 and m = 3, last is 4, middle is 2 and
    // centre is 1: the first side ends where side 1 begins, and the first centre line runs from
    // the middle of side 3 to the middle of side 1. The corners are set before the middles are
    // read.
    const size_t last = size_t(n - 1), middle = size_t(n >> 1), centre = size_t(m >> 1);
    lists[0][last] = lists[1][0];
    lists[1][last] = lists[2][last];
    lists[2][0] = lists[3][last];
    lists[3][0] = lists[0][0];
    lists[4][0] = lists[3][middle];
    lists[4][size_t(m - 1)] = lists[1][middle];
    lists[5][0] = lists[0][middle];
    lists[5][centre] = lists[4][centre];
    lists[5][size_t(m - 1)] = lists[2][middle];
    SetModified(true);
    {
        WriterLock lock(&m_pointsLock, "Patch::SetMarkInfo");
        m_controlPoints = lists;
    }
    // The refit reads the lists through their own lock, so it comes after the block that holds
    // that lock for writing.
    UpdatePointsToCurves(manager);
    return true;
}

// The fixed points are the four corners and the centre; the other landmarks of the patch are free.
bool Patch::IsFixedControlPoint(int landmark) const
{
    if (landmark == -1)
        return false;
    const Lists lists = GetControlPointLists();
    const std::vector<int32_t> ordered = OrderedMarks(lists);
    if (ordered.empty())
        return false;
    const int n = int(lists[0].size());
    const int m = int(lists[4].size());
    // Places in the ordered walk: the corners are n - 1 apart, and the centre is the mark at index
    // m >> 1 of the first centre line, whose mark 0 the walk leaves out. For n = 5 and m = 3 these
    // are 0, 4, 8, 12 and 16.
    for (int position : {0, n - 1, 2 * (n - 1), 3 * (n - 1), 4 * (n - 1) + (m >> 1) - 1})
        if (ordered[size_t(position)] == landmark)
            return true;
    return false;
}

bool Patch::IsFreeControlPoint(int landmark) const
{
    if (landmark == -1 || IsFixedControlPoint(landmark))
        return false;
    const std::vector<int32_t> ordered = OrderedMarks(GetControlPointLists());
    return std::find(ordered.begin(), ordered.end(), landmark) != ordered.end();
}

// Takes the surface of the first scan landmark found as that of the whole patch; -1 when there is
// none.
int Patch::GetSurfaceID(LandmarkManager& manager) const
{
    ReaderLock lock(&m_pointsLock, "Patch::GetSurfaceID");
    for (const std::vector<int32_t>& list : m_controlPoints)
        for (int32_t identifier : list)
            if (const ScanLandmark* landmark = PatchScanLandmark(manager, identifier))
                return landmark->GetSurfaceID();
    return -1;
}

int Patch::GetNumberOfMarksPerSide() const
{
    ReaderLock lock(&m_pointsLock, "Patch::GetNumberOfMarksPerSide");
    return int(m_controlPoints[0].size());
}

void Patch::SetDensity(int x, int y)
{
    // An unchanged density returns early, so that it neither marks the patch as modified nor
    // leaves an undo step.
    if (x == m_density[0] && y == m_density[1])
        return;
    m_density = {x, y};
    SetModified(true);
    // The manager's edit bracket records the change as an undo step.
    NotifyChanged();
}

// Unlike SetDensity this sends no change notice, and it marks the patch as modified for an equal
// value too.
void Patch::SetDensityX(int x)
{
    m_density[0] = x;
    SetModified(true);
}

void Patch::SetDensityY(int y)
{
    m_density[1] = y;
    SetModified(true);
}

BezierCurve Patch::GetCurve(int index) const
{
    ReaderLock lock(&m_curvesLock, "Patch::GetCurve");
    // An index outside the six curves gives an empty curve.
    return index >= 0 && index < 6 ? m_curves[size_t(index)] : BezierCurve();
}

Patch::Grid Patch::GetGrid() const
{
    // The grid object is its own lock; the caller gets a copy of the grid part.
    ReaderLock lock(&m_semiLandmarks, "Patch::GetGrid");
    return m_semiLandmarks;
}

// ---- Stored form ----

bool Patch::Write(Tessarin::Tools::IFile& file)
{
    int32_t object = 0;
    file.BeginObject("Patch", &object);
    // After the first failure the remaining values are skipped, while the object is still closed.
    // The modified mark is cleared only when everything was written.
    bool ok = file.WriteInt(kVersion, "Version");
    {
        WriterLock lock(&m_pointsLock, "Patch::Write");
        for (const std::vector<int32_t>& list : m_controlPoints)
            ok = ok && file.WriteVector(list, "Control Points");
    }
    ok = ok && file.WriteSize2D(Tessarin::Tools::Vector2D<int>(m_density[0], m_density[1]), "Density") &&
         WritePrimitiveForm(file);
    file.EndObject(object);
    if (ok)
        SetModified(false);
    return ok;
}

bool Patch::Read(Tessarin::Tools::IFile& file)
{
    int32_t version = 0;
    // A version above the known one is refused, since its layout cannot be known here.
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    // The lists are read into a local copy, so that a broken one leaves the present points in
    // place.
    Lists lists;
    for (std::vector<int32_t>& list : lists)
        if (!file.ReadVector(list))
            return false;
    // Lists that form no patch would send the ordered walk past their ends.
    if (!FormsAPatch(lists))
        return false;
    {
        WriterLock lock(&m_pointsLock, "Patch::Read");
        m_controlPoints = lists;
    }
    return file.ReadInt(m_density[0]) && file.ReadInt(m_density[1]) && ReadPrimitiveForm(file);
}

// ---- Semi-landmarks ----

void Patch::Update3D(LandmarkManager& manager, Tessarin::Workflow::SelectionContextState* state)
{
    // Only queues the work and returns; results appear once the worker has called
    // ProjectSemisFromThread. The manager and state are passed on as plain pointers and have to
    // outlive the request.
    if (OrbelleThreadedSingleton* worker = OrbelleThreadedSingleton::Get())
        worker->SubmitWork(this, &manager, state);
}

void Patch::ProjectSemisFromThread(LandmarkManager& manager, Tessarin::Workflow::SelectionContextState*)
{
    if (dynamic_cast<OrbelleLandmarkManager*>(&manager) == nullptr)
        return;
    // The order matters: the grid is blended from the curves fitted here, and the area is measured
    // on the grid stored by the step before it. Listeners are told last, when the new area and its
    // text are set.
    UpdatePointsToCurves(manager);
    ComputeArrowQuad(manager);
    ComputeAndProjectSemiLandmarkPoints(manager);
    const float area = ComputeArea();
    m_area.Set(area);
    m_areaText.Set(Tessarin::Corlune::FormatArea(area, manager.GetLengthUnits(), m_lengthUnits,
                                                 Tessarin::Corlune::LengthTheme().digits));
    manager.UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
}

// Fits the curves in two passes. The first leaves the sliding landmarks of the sides out and notes
// where the curve through the others puts them. The second projects those places onto the surface,
// fits again with them included and moves the landmarks onto the result. The centre lines use
// their landmarks as they stand in both passes.
void Patch::UpdatePointsToCurves(LandmarkManager& manager)
{
    auto* orbelle = dynamic_cast<OrbelleLandmarkManager*>(&manager);
    if (orbelle == nullptr || orbelle->GetScan() == nullptr)
        return;
    Scan* scan = orbelle->GetScan();
    const Lists lists = GetControlPointLists();
    // Held for both passes, so that no reader meets half-fitted curves. GetSurfaceID takes the
    // points lock inside it; code that needs both has to take them in this order.
    WriterLock curvesLock(&m_curvesLock, "Patch::UpdatePointsToCurves");
    const int surface = GetSurfaceID(manager);
    std::map<int32_t, Ray3D<float>> placed;
    const float step = manager.GetLandmarkSize();
    for (int pass = 0; pass < 2; ++pass) {
        std::array<float, 6> reach{};
        // Read before the fits of this pass change the curves, so the second pass projects with
        // the reach left by the first. ProjectionReach is not called because it would ask for the
        // curves lock already held here.
        for (size_t i = 0; i < 6; ++i)
            reach[i] = m_curves[i].GetMaxProjectionDistance();
        // The sides come before the centre lines. In the second pass a sliding landmark in the
        // middle of a side has thus been moved before a centre line reads it as its end.
        for (size_t i = 0; i < 6; ++i) {
            const std::vector<int32_t>& list = lists[i];
            // At least 1, so that a list of one mark divides by no zero. Five marks get the
            // parameters 0, 0.25, 0.5, 0.75 and 1.
            const float last = float(std::max<size_t>(list.size(), 2) - 1);
            std::vector<BezierCurve::ParameterizedPoint> points;
            std::vector<std::pair<size_t, int32_t>> sliding;
            for (size_t k = 0; k < list.size(); ++k) {
                const ScanLandmark* landmark = PatchScanLandmark(manager, list[k]);
                if (landmark == nullptr)
                    continue;
                Ray3D<float> ray = *landmark;
                if (i < 4 && IsSliding(*landmark)) {
                    sliding.emplace_back(k, list[k]);
                    if (pass == 0)
                        continue;
                    const auto found = placed.find(list[k]);
                    // Found by identifier, under which the first pass stored the place on the
                    // curve.
                    if (found != placed.end()) {
                        ray = found->second;
                        ProjectPointToSurface(ray, surface, scan, reach[i]);
                    }
                }
                points.emplace_back(float(k) / last, ray);
            }
            m_curves[i].SetUserPlacedPoints(points, step, pass == 1);
            for (const auto& [k, identifier] : sliding) {
                const Ray3D<float> onCurve = m_curves[i].Evaluate(float(k) / last, true);
                if (pass == 0) {
                    placed[identifier] = onCurve;
                    continue;
                }
                auto* landmark = dynamic_cast<ScanLandmark*>(manager.GetLandmark(identifier));
                // A landmark already at its place is not set again, so repeating the fit on
                // unchanged points leaves it alone.
                if (landmark != nullptr && (landmark->origin.IsNotEqual(onCurve.origin) ||
                                            landmark->direction.IsNotEqual(onCurve.direction)))
                    landmark->SetRay(onCurve);
            }
        }
    }
}

// Builds a square that floats above the patch: centred over the mean of the landmarks, raised
// along their mean direction and aligned with the lines between opposite side middles.
void Patch::ComputeArrowQuad(LandmarkManager& manager)
{
    int n = 0, m = 0;
    std::vector<int32_t> ordered;
    GetMarkInfo(n, m, ordered);
    if (ordered.empty() || n < 2) {
        m_arrowCorners.Set(Corners{});
        return;
    }
    // Missing landmarks keep a null entry, so that the places in this list match those of the
    // ordered walk.
    std::vector<const Tessarin::Corlune::Landmark3D*> resolved;
    Point3D<float> sum(0, 0, 0), normal(0, 0, 0);
    for (int32_t identifier : ordered) {
        const Tessarin::Corlune::Landmark3D* landmark = manager.GetLandmark3D(identifier);
        resolved.push_back(landmark);
        if (landmark != nullptr) {
            sum += landmark->origin;
            normal += landmark->direction;
        }
    }
    auto at = [&](int place) {
        const Tessarin::Corlune::Landmark3D* landmark = resolved[size_t(place)];
        return landmark != nullptr ? Point3D<float>(landmark->origin) : Point3D<float>(0, 0, 0);
    };
    const int half = n / 2;
    // Corners and side middles by their place on the border: for n = 5 the corners are 0, 4, 8 and
    // 12 and the middles 2, 6, 10 and 14.
    const Point3D<float> a = at(0), b = at(n - 1), c = at(2 * (n - 1)), d = at(3 * (n - 1));
    const Point3D<float> mab = at(half), mbc = at((n - 1) + half), mdc = at(2 * (n - 1) + half),
                         mad = at(3 * (n - 1) + half);
    const Point3D<float> o = sum / float(ordered.size());
    normal.Normalize();
    // The side of the square is the mean of the two diagonals and the two lines between opposite
    // middles. A flat patch of side 2 has diagonals of about 2.83, which gives (5.66 + 4) / 4,
    // about 2.41.
    const float s = (Tessarin::Tools::Distance(a, c) + Tessarin::Tools::Distance(b, d) +
                     Tessarin::Tools::Distance(mab, mdc) + Tessarin::Tools::Distance(mad, mbc)) /
                    4.0f;
    Point3D<float> e1 = mab - mdc, e2 = mbc - mad;
    e1.Normalize();
    e2.Normalize();
    const float normalSquared = normal.Dot(normal);
    // The highest rise of a landmark above the mean point, along the normal. The square starts
    // from there so that a bulging patch does not pierce it. With rises of -1, 0.5 and 2 and a
    // landmark size of 0.5, it floats 2 + 4 * 0.5 = 4 above the mean.
    float h = resolved.front() != nullptr ? -std::numeric_limits<float>::infinity() : 0.0f;
    for (const Tessarin::Corlune::Landmark3D* landmark : resolved)
        if (landmark != nullptr)
            h = std::max(h, normalSquared > 0.0f ? (Point3D<float>(landmark->origin) - o).Dot(normal) / normalSquared
                                                 : 0.0f);
    // The height must be finite before it moves the corners.
    if (!std::isfinite(h))
        h = 0.0f;
    const Point3D<float> q = o + normal * (h + 4.0f * manager.GetLandmarkSize());
    const float f = s / 2.0f;
    m_arrowCorners.Set(Corners{q + e1 * f - e2 * f, q - e1 * f - e2 * f, q - e1 * f + e2 * f, q + e1 * f + e2 * f});
}

// Blends two families of quadratics. One runs from side 0 through the first centre line to side 2,
// the other from side 3 through the second centre line to side 1. Inner cells get a weighted mean
// of both, border cells lie on their own side's curve, and corners are copied from the curves' end
// points.
void Patch::GenerateSemiLandmarks(Grid& grid) const
{
    const Lists lists = GetControlPointLists();
    // Emptied first, so that each early return leaves an empty grid rather than an old one.
    grid.FreeMemory();
    if (std::any_of(lists.begin(), lists.end(), [](const auto& list) { return list.empty(); }))
        return;
    const int64_t n = int64_t(lists[0].size());
    // The density counts the steps between two neighbouring marks: 3 with five marks per side
    // gives 3 * 4 + 1 = 13 cells. The product is formed in 64 bits, so a huge density reaches the
    // size check below without overflowing.
    const int64_t width = int64_t(m_density[0]) * (n - 1) + 1;
    const int64_t height = int64_t(m_density[1]) * (n - 1) + 1;
    // One row or column has no parameter steps; a density beyond all measure would exhaust memory.
    if (width < 2 || height < 2 || width > kLargestGridSide || height > kLargestGridSide)
        return;
    const int w = int(width), h = int(height);
    if (!grid.Allocate(w, h))
        return;
    std::vector<float> weights(size_t(w) * size_t(h), 0.0f);
    for (int k = 0; k < h; ++k)
        for (int j = 0; j < w; ++j)
            grid.GetRow(k)[j] = PatchZeroRay();
    {
        ReaderLock lock(&m_curvesLock, "Patch::GenerateSemiLandmarks");
        // The first and last columns are left to the row pass, whose quadratics start and end on
        // sides 3 and 1. The row pass in turn leaves out the first and last rows.
        for (int j = 1; j <= w - 2; ++j) {
            const float u = float(j) / float(w - 1);
            const float a = 1.0f - std::fabs(1.0f - 2.0f * u);
            const Ray3D<float> p0 = m_curves[0].Evaluate(u, true), mid = m_curves[4].Evaluate(u, true),
                               p2 = m_curves[2].Evaluate(u, true);
            for (int k = 0; k < h; ++k) {
                const float v = float(k) / float(h - 1);
                // At u = 0.25 and v = 0.5 this family weighs max(0.5, 0) = 0.5 and the other
                // max(0.5, 1) = 1, so the cell is about one third this family and two thirds the
                // other.
                const float weight = std::max(a, std::fabs(1.0f - 2.0f * v)) + kPatchWeightFloor;
                weights[size_t(k) * size_t(w) + size_t(j)] += weight;
                PatchAccumulate(grid.GetRow(k)[j], PatchQuadratic(p0, mid, p2, v), weight);
            }
        }
        for (int k = 1; k <= h - 2; ++k) {
            const float v = float(k) / float(h - 1);
            const float a = 1.0f - std::fabs(1.0f - 2.0f * v);
            const Ray3D<float> p0 = m_curves[3].Evaluate(v, true), mid = m_curves[5].Evaluate(v, true),
                               p2 = m_curves[1].Evaluate(v, true);
            for (int j = 0; j < w; ++j) {
                const float u = float(j) / float(w - 1);
                const float weight = std::max(std::fabs(1.0f - 2.0f * u), a) + kPatchWeightFloor;
                weights[size_t(k) * size_t(w) + size_t(j)] += weight;
                PatchAccumulate(grid.GetRow(k)[j], PatchQuadratic(p0, mid, p2, u), weight);
            }
        }
        // Neither pass reaches the corners. They take the first or last point of a curve, and
        // their weight of 1 lets the division below leave them unchanged. A curve without points
        // gives a zero ray.
        auto corner = [&](int k, int j, const BezierCurve& curve, bool first) {
            std::vector<BezierCurve::ParameterizedPoint> points;
            curve.GetParameterizedPoints(points);
            grid.GetRow(k)[j] = points.empty() ? PatchZeroRay() : (first ? points.front() : points.back()).second;
            weights[size_t(k) * size_t(w) + size_t(j)] = 1.0f;
        };
        corner(0, 0, m_curves[0], true);
        corner(0, w - 1, m_curves[1], true);
        corner(h - 1, w - 1, m_curves[2], false);
        corner(h - 1, 0, m_curves[3], false);
    }
    for (int k = 0; k < h; ++k)
        for (int j = 0; j < w; ++j)
            grid.GetRow(k)[j] = PatchScaled(grid.GetRow(k)[j], 1.0f / weights[size_t(k) * size_t(w) + size_t(j)]);
}

// Works on local grids and stores the result in one step under the lock, so that readers get the
// old grid or the finished new one.
void Patch::ComputeAndProjectSemiLandmarkPoints(LandmarkManager& manager)
{
    auto* orbelle = dynamic_cast<OrbelleLandmarkManager*>(&manager);
    if (orbelle == nullptr || orbelle->GetScan() == nullptr)
        return;
    Scan* scan = orbelle->GetScan();
    Grid generated;
    GenerateSemiLandmarks(generated);
    // The blended grid is kept beside the projected one, since the distance between the two
    // decides below whether a hit is accepted.
    Grid projected = generated;
    ProjectSemiLandmarksToSurface(projected, GetSurfaceID(manager), scan);
    const int w = generated.GetWidth(), h = generated.GetHeight();
    // A cell may land at most the curves' largest reach from its blended place. The threshold is not widened by four
    // standard deviations of the jumps: taken over the very jumps it judges, that spread grows with them, and the
    // cells over a hole, cast through it onto the far side, would all be kept.
    const float threshold = ProjectionReach();
    const bool hasVolume = scan->HasVolume();
    const bool hasSurface = scan->HasSurface();
    const int surfaceId = GetSurfaceID(manager);
    for (int k = 0; k < h; ++k)
        for (int j = 0; j < w; ++j) {
            Ray3D<float>& cell = projected.GetRow(k)[j];
            const Ray3D<float>& blended = generated.GetRow(k)[j];
            // The projection leaves a cell untouched when its ray finds nothing, so an exactly
            // equal cell is taken as a miss.
            const bool missed = cell.origin == blended.origin && cell.direction == blended.direction;
            if (!missed && Tessarin::Tools::Distance(cell.origin, blended.origin) <= threshold) {
                cell.direction.Normalize();
                continue;
            }
            // A cell whose ray found no face near it (over a hole) takes the surface point nearest to it within
            // the reach; without one it stays where the blend put it.
            cell = blended;
            bool onSurface = false;
            if (hasSurface) {
                ReaderLock scanLock(GetScanSurfaceLock(scan), "Patch::ComputeAndProjectSemiLandmarkPoints");
                onSurface = scan->NearestSurfacePoint(surfaceId, blended, threshold, cell);
            }
            // For a cell whose hit was too far away and which has no surface point near it, the
            // volume still supplies a direction. A cell that missed altogether keeps the blended
            // one.
            if (!onSurface && hasVolume && !missed)
                cell.direction = -scan->ComputeGradient(blended.origin);
            cell.direction.Normalize();
        }
    WriterLock lock(&m_semiLandmarks, "Patch::ComputeAndProjectSemiLandmarkPoints");
    static_cast<Grid&>(m_semiLandmarks) = projected;
}

bool Patch::ProjectSemiLandmarksToSurface(Grid& grid, int surfaceId, Scan* scan)
{
    // False means that there was nothing to project onto. Cells that miss do not change the
    // answer; they stay as they were.
    if (scan == nullptr || !scan->HasSurface())
        return false;
    // Fetched before the scan is locked, so the curves lock has been given back by then.
    const float reach = ProjectionReach();
    ReaderLock lock(GetScanSurfaceLock(scan), "Patch::ProjectSemiLandmarksToSurface");
    // Each cell takes the surface its viewer sees first along it within the reach: the near surface, not a far wall
    // behind it.
    for (int k = 0; k < grid.GetHeight(); ++k)
        for (int j = 0; j < grid.GetWidth(); ++j) {
            Ray3D<float> hit;
            if (scan->FirstHitFromViewer(surfaceId, grid.GetRow(k)[j], reach, hit))
                grid.GetRow(k)[j] = hit;
        }
    return true;
}

// The largest reach of the six curves, as a cell may be blended from any of them.
float Patch::ProjectionReach() const
{
    float reach = 0.0f;
    ReaderLock lock(&m_curvesLock, "Patch::ProjectionReach");
    for (const BezierCurve& curve : m_curves)
        reach = std::max(reach, curve.GetMaxProjectionDistance());
    return reach;
}

bool Patch::ProjectPointToSurface(Ray3D<float>& ray, int surfaceId, Scan* scan, float maximum)
{
    // The answer only tells whether there was a surface to ask. A ray that finds no point within
    // the maximum stays unchanged and still gives true.
    if (scan == nullptr || !scan->HasSurface())
        return false;
    ReaderLock lock(GetScanSurfaceLock(scan), "Patch::ProjectPointToSurface");
    // The surface its viewer sees first; over an opening, where that lies beyond the maximum, the nearest point of
    // the opening's rim.
    Ray3D<float> hit;
    if (scan->FirstHitFromViewer(surfaceId, ray, maximum, hit) ||
        scan->NearestSurfacePoint(surfaceId, ray, maximum, hit))
        ray = hit;
    return true;
}

float Patch::ComputeArea() const
{
    ReaderLock lock(&m_semiLandmarks, "Patch::ComputeArea");
    auto triangle = [](const Point3D<float>& x, const Point3D<float>& y, const Point3D<float>& z) {
        return Tessarin::Tools::Cross(y - x, z - x).Length() / 2.0f;
    };
    float area = 0.0f;
    for (int k = 0; k + 1 < m_semiLandmarks.GetHeight(); ++k)
        for (int j = 0; j + 1 < m_semiLandmarks.GetWidth(); ++j) {
            const Point3D<float> a = m_semiLandmarks.GetRow(k)[j].origin, b = m_semiLandmarks.GetRow(k)[j + 1].origin,
                                 c = m_semiLandmarks.GetRow(k + 1)[j + 1].origin,
                                 d = m_semiLandmarks.GetRow(k + 1)[j].origin;
            // Each cell is split along one diagonal and then along the other, and the two sums are
            // averaged, so a bent cell does not depend on the choice of diagonal. For a flat cell
            // of side 1 the four triangles add up to 2, half of which is 1. A grid without cells
            // gives 0.
            area += (triangle(a, b, d) + triangle(b, c, d) + triangle(a, b, c) + triangle(a, c, d)) / 2.0f;
        }
    return area;
}

bool Patch::GetSemiLandmarks(const Tessarin::Corlune::LandmarkMap&, const std::string& baseName,
                             std::vector<SemiLandmark>& semiLandmarks) const
{
    const Grid grid = GetGrid();
    const int w = grid.GetWidth(), h = grid.GetHeight();
    if (w <= 0 || h <= 0)
        return false;
    // Both numbers of a name are padded to the width of the larger side. For a grid 13 wide and 8
    // high that is 2 digits and the field %02d, so base name p gives p.03.07 for row 3, column 7.
    const int digits = int(std::log(float(std::max(w, h))) / std::log(10.0f)) + 1;
    // The base name is user text: an argument of the pattern, never part of a format.
    const std::string field = Tessarin::Tools::FormatToString("%%0%dd", digits);
    semiLandmarks.clear();
    for (int i = 0; i < h; ++i) {
        const std::string row = baseName + "." + Tessarin::Tools::FormatToString(field.c_str(), i + 1) + ".";
        for (int j = 0; j < w; ++j)
            semiLandmarks.push_back(
                SemiLandmark{grid.GetRow(i)[j], row + Tessarin::Tools::FormatToString(field.c_str(), j + 1)});
    }
    return true;
}

// ---- Creation and editing ----

void Patch::MakeFrame(Vector3D<float>& normal, Vector3D<float>& e1, Vector3D<float>& e2)
{
    // The normal is changed in place: the caller gets it back with length one, or as +z when it
    // has no direction.
    if (!normal.Normalize())
        normal = Vector3D<float>(0, 0, 1);
    const Vector3D<float> axes[3] = {Vector3D<float>(0, 0, 1), Vector3D<float>(0, 1, 0), Vector3D<float>(1, 0, 0)};
    auto angle = [&](const Vector3D<float>& axis) {
        // Rounding can push the product slightly past 1, where acos gives no number.
        return std::acos(Tessarin::Tools::Clamp(normal.Dot(axis), -1.0f, 1.0f));
    };
    auto parallel = [&](const Vector3D<float>& axis) {
        return Tessarin::Math::IsEqual(std::fabs(normal.Dot(axis)), 1.0f, Tessarin::Math::ToleranceScale<float>());
    };
    Vector3D<float> reference = axes[0];
    const float toZ = angle(axes[0]);
    // Each axis is compared with the angle to z, not with the best so far, so the last one that
    // qualifies wins. For a normal of +z both y and x qualify and x is taken, which gives e1 = -y
    // and e2 = x.
    for (int i = 1; i < 3; ++i)
        if (!parallel(axes[i]) && angle(axes[i]) > toZ)
            reference = axes[i];
    // A direction along the reference axis (opposite to +z) would give no frame: the axis least parallel to it
    // serves, the later one on a tie.
    if (parallel(reference)) {
        // Starts above any possible product, so the first axis is accepted. For a normal of -z the
        // values are 1, 0 and 0, and x is chosen as the later of the two zeros.
        float least = 2.0f;
        for (const Vector3D<float>& axis : axes)
            if (std::fabs(normal.Dot(axis)) <= least) {
                least = std::fabs(normal.Dot(axis));
                reference = axis;
            }
    }
    // The products are shorter than one when reference and normal are not perpendicular, hence the
    // two normalizations after them.
    e1 = Tessarin::Tools::Cross(Point3D<float>(reference), Point3D<float>(normal));
    e2 = Tessarin::Tools::Cross(Point3D<float>(normal), Point3D<float>(e1));
    e1.Normalize();
    e2.Normalize();
}

// Makes a square patch around an existing landmark: four corners on the surface, three sliding
// marks between each pair of neighbours, and centre lines that reuse the side middles and the
// given landmark. That makes 4 + 12 + 1 = 17 different landmarks. An identifier that is no scan
// landmark changes nothing.
void Patch::CreateAroundLandmark(int centre, LandmarkManager& manager, Scan* scan)
{
    const ScanLandmark* middle = PatchScanLandmark(manager, centre);
    if (middle == nullptr)
        return;
    const int32_t surface = middle->GetSurfaceID();
    Vector3D<float> normal = middle->direction, e1, e2;
    MakeFrame(normal, e1, e2);
    // Half the side of the square: a landmark size of 0.5 gives 1.5, so a patch 3 wide.
    const float s = 3.0f * manager.GetLandmarkSize();
    const Ray3D<float> centreRay = PatchCentreOnNearLayer(*middle, e1, e2, s, surface, scan);
    if (auto* moving = dynamic_cast<ScanLandmark*>(manager.GetLandmark(centre));
        moving != nullptr && centreRay.origin != middle->origin)
        moving->SetRay(centreRay);
    // The corners start a quarter of s off the centre along the normal and are then projected. One
    // that finds no surface within 4s stays at this height.
    const Point3D<float> w = centreRay.origin + normal * (0.25f * s);
    std::array<Point3D<float>, 4> corners = {w + e2 * s - e1 * s, w + e2 * s + e1 * s, w - e2 * s + e1 * s,
                                             w - e2 * s - e1 * s};
    // Creates a landmark on the patch's surface and announces it; the caller places the returned
    // identifier in the lists.
    auto add = [&](const Ray3D<float>& ray, int32_t characteristics) {
        ScanLandmark landmark;
        landmark.AssignRay(ray);
        landmark.SetSurfaceID(surface);
        if (characteristics != 0)
            landmark.SetCharacteristic(characteristics);
        const int32_t identifier = manager.AddLandmark(landmark);
        SetMark(-1, identifier);
        return identifier;
    };
    std::array<int32_t, 4> cornerIds{};
    for (size_t i = 0; i < 4; ++i) {
        Ray3D<float> ray(corners[i], normal);
        ProjectPointToSurface(ray, surface, scan, 4.0f * s);
        // The projected place replaces the first one because the side marks below are spaced
        // between the corners as they lie on the surface.
        corners[i] = ray.origin;
        cornerIds[i] = add(ray, 0);
    }
    Lists lists;
    for (size_t i = 0; i < 6; ++i)
        lists[i].assign(i < 4 ? 5 : 3, -1);
    // The corners at which each side starts and ends. Sides 2 and 3 run from corner 3 to 2 and
    // from 0 to 3, the layout that SetMarkInfo builds as well.
    const std::array<std::pair<size_t, size_t>, 4> ends = {{{0, 1}, {1, 2}, {3, 2}, {0, 3}}};
    for (size_t j = 0; j < 4; ++j) {
        lists[j].front() = cornerIds[ends[j].first];
        lists[j].back() = cornerIds[ends[j].second];
        for (int k = 1; k <= 3; ++k) {
            const Point3D<float>& from = corners[ends[j].first];
            // At one, two and three quarters of the straight line between the corners. This is
            // only a start: the marks are unpinned, and the refit at the end slides them onto the
            // side's curve.
            const Point3D<float> position = from + (corners[ends[j].second] - from) * (float(k) / 4.0f);
            lists[j][size_t(k)] = add(Ray3D<float>(position, normal), ScanLandmark::Unpinned);
        }
    }
    lists[4] = {lists[3][2], centre, lists[1][2]};
    lists[5] = {lists[0][2], centre, lists[2][2]};
    SetModified(true);
    {
        WriterLock lock(&m_pointsLock, "Patch::CreateAroundLandmark");
        m_controlPoints = lists;
    }
    UpdatePointsToCurves(manager);
}

bool Patch::ReplaceLandmark(int oldLandmark, int newLandmark, LandmarkManager& manager)
{
    if (oldLandmark == -1 || newLandmark == -1 || oldLandmark == newLandmark)
        return false;
    if (GetListener() != nullptr)
        GetListener()->OnMarkRemoved(GetIdentifier(), oldLandmark);
    {
        // A corner, a side middle or the centre stands in two lists. Both places are changed,
        // while the new landmark is announced once.
        WriterLock lock(&m_pointsLock, "Patch::ReplaceLandmark");
        bool announced = false;
        for (std::vector<int32_t>& list : m_controlPoints)
            for (int32_t& element : list)
                if (element == oldLandmark) {
                    element = newLandmark;
                    if (!announced)
                        SetMark(-1, newLandmark);
                    announced = true;
                }
    }
    UpdatePointsToCurves(manager);
    return true;
}

void Patch::Flip()
{
    {
        // Mirrors the patch. Sides 0 and 2 and the first centre line run backwards, and sides 1
        // and 3 trade places. Side 0 from corner 0 to 1 then runs from 1 to 0, and the new side 1
        // starts at corner 0, where it ends. The second centre line still joins the middles of
        // sides 0 and 2 and stays.
        WriterLock lock(&m_pointsLock, "Patch::Flip");
        for (size_t i : {0, 2, 4})
            std::reverse(m_controlPoints[i].begin(), m_controlPoints[i].end());
        std::swap(m_controlPoints[1], m_controlPoints[3]);
    }
    {
        // The curves get the same changes as the lists, so they match again without a refit.
        WriterLock lock(&m_curvesLock, "Patch::Flip");
        for (size_t i : {0, 2, 4})
            m_curves[i].Flip();
        std::swap(m_curves[1], m_curves[3]);
    }
    // The square keeps its four places, but its corners now run round it the other way.
    m_arrowCorners.Update([](Corners& corners) {
        std::swap(corners[0], corners[1]);
        std::swap(corners[2], corners[3]);
    });
    SetModified(true);
}

void Patch::Rotate(bool left)
{
    // Where each new list comes from, and which lists are reversed afterwards.
    const std::array<size_t, 6> from = left ? std::array<size_t, 6>{3, 0, 1, 2, 5, 4}
                                            : std::array<size_t, 6>{1, 2, 3, 0, 5, 4};
    // Some lists turn round to keep the sides joined. To the left, the new side 0 is the old side
    // 3 reversed, from corner 3 to 0, and the new side 1 is the old side 0, which starts at corner
    // 0.
    const std::array<size_t, 3> reversed = left ? std::array<size_t, 3>{0, 2, 4} : std::array<size_t, 3>{1, 3, 5};
    {
        WriterLock lock(&m_pointsLock, "Patch::Rotate");
        // Copied first, since the loop overwrites lists that later steps still need as a source.
        const Lists old = m_controlPoints;
        for (size_t i = 0; i < 6; ++i)
            m_controlPoints[i] = old[from[i]];
        for (size_t i : reversed)
            std::reverse(m_controlPoints[i].begin(), m_controlPoints[i].end());
    }
    {
        WriterLock lock(&m_curvesLock, "Patch::Rotate");
        const std::array<BezierCurve, 6> old = m_curves;
        for (size_t i = 0; i < 6; ++i)
            m_curves[i] = old[from[i]];
        for (size_t i : reversed)
            m_curves[i].Flip();
    }
    SetModified(true);
}
