// The primitive overlay list: one numbered box per single point, curve and patch of the selected scan, laid out
// downwards in columns from the view's top-left corner.
#include "OrbelleSource.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Landmark/TypedLandmarkQueries.h"
#include "Scan/Scan.h"
#include "OrbelleSource/TextLines.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/FontStyle.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/Text/TextureFont.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "GLUI/IGL/IGLWindow.h"

#include <algorithm>
#include <cmath>

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;

namespace {

// The list scales with the view. In a client area whose shorter side is 1000 a box is 30 wide and
// high and the next one starts 45 further on, which leaves a gap of half a box.
constexpr float kBoxOfShorterSide = 0.03f;
constexpr float kStepOfBox = 1.5f;
constexpr float kPatchWidthOfBox = 1.5f;
constexpr int kListInset = 5;
// An item number of the ViewOptions set. The rendering code has its own constant for the same
// item, so the two must change together.
constexpr int kListOptionBlackBackground = 3;

// The walk down the columns of the list region.
struct ListCursor {
    Box2D<float> box;
    float columnStep = 0;
    float rowStep = 0;
    float top = 0;
    // Compared as a coordinate: the region's height value, not its bottom edge.
    float bottomLimit = 0;

    // Steps down one row and wraps to the top of the next column once the box there would end
    // below the limit. With a box of 30, a step of 45, a top of 5 and a limit of 995, the row at
    // 950 still fits (it ends at 980); the next would end at 1025, so a column holds 22 boxes.
    void NextRow()
    {
        box.position.y += rowStep;
        if (int(box.GetY() + box.GetHeight() + 0.5f) > bottomLimit) {
            box.position.x += columnStep;
            box.position.y = top;
        }
    }
};

// Sorting by identifier keeps the boxes in numeric order, whatever order the query gives. The
// pointers belong to primitives of the scan, so the caller keeps its ScansRead lock while it uses
// them.
template <typename Kind>
std::vector<Kind*> InIdOrder(OrbelleLandmarkManager& manager, const Tessarin::Type::ClassID& classId)
{
    std::vector<Kind*> primitives;
    TypedLandmarkQueries::GetPrimitives(manager, primitives, classId);
    std::sort(primitives.begin(), primitives.end(),
              [](const Kind* a, const Kind* b) { return a->GetIdentifier() < b->GetIdentifier(); });
    return primitives;
}

// The hover lines of a curve or patch: its displayed name, then "Missing Data".
void AddPrimitiveHoverLines(const Tessarin::Corlune::LandmarkPrimitive& primitive, OrbelleLandmarkManager& manager,
                            TextLines& lines)
{
    const std::string name = primitive.GetAnnotationString();
    // An unnamed primitive adds no blank line. If no line is added at all, no hover box is drawn
    // for it.
    if (!name.empty())
        lines.push_back(name);
    if (primitive.IsAnyLandmarkMissing(manager))
        lines.push_back("Missing Data");
}

}  // namespace

float OrbelleSource::GetOverlayBasePointSize(float boxSize)
{
    // Two thirds of the box, held between 8 and 18: a box of 18 gives 12, a box of 30 would give
    // 20 and is held at 18, a box of 9 would give 6 and is raised to 8.
    return std::clamp(boxSize * 2.0f / 3.0f, 8.0f, 18.0f);
}

float OrbelleSource::GetOverlayLabelPointSize(int32_t identifier, float basePointSize)
{
    // Longer numbers get smaller type so that they fit the same box. With a base of 18, number 7
    // is drawn at 18, 42 at 14.4, 120 at 10.8 and 1000 at 7.2.
    if (identifier > 999)
        return 0.4f * basePointSize;
    if (identifier >= 100)
        return 0.6f * basePointSize;
    if (identifier >= 10)
        return 0.8f * basePointSize;
    return basePointSize;
}

void OrbelleSource::RenderOverlayPrimitives3D(Tessarin::UI::IGLWindow* window,
                                              Tessarin::Corlune::RenderingCompanion& companion)
{
    RenderOverlayPrimitivesCommon(window, companion);
}

void OrbelleSource::RenderOverlayPrimitivesSlice(Tessarin::UI::IGLWindow* window,
                                                 Tessarin::Corlune::RenderingCompanion& companion)
{
    RenderOverlayPrimitivesCommon(window, companion);
}

void OrbelleSource::RenderOverlayPrimitivesCommon(Tessarin::UI::IGLWindow* window,
                                                  Tessarin::Corlune::RenderingCompanion& companion)
{
    Tessarin::Workflow::SelectionContextSnapshot& snapshot = companion.GetSelectionSnapshot();
    // Asked before the lock is taken, so that a frame drawn during a load or an extraction leaves
    // the list out instead of working on a scan in change.
    if (window == nullptr || IsBusy() || (!HasVolume(snapshot) && !HasSurface(snapshot)))
        return;
    const ScansRead lock(*this, "OrbelleSource::RenderOverlayPrimitivesCommon");
    Scan* scan = GetSelectedScan(snapshot);
    OrbelleLandmarkManager* manager = scan == nullptr ? nullptr : scan->GetOrbelleLandmarkManager();
    if (manager == nullptr)
        return;
    const Tessarin::UI::IWindow::Rectangle client = window->GetClientRectangle();
    const float size = kBoxOfShorterSide * float(std::min(client.GetWidth(), client.GetHeight()));
    // A window without width or height gives a box of size zero; there is nothing to lay out then.
    if (size <= 1e-5f)
        return;
    const int32_t hovered = snapshot.GetHoverSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());

    Tessarin::Corlune::FontStyle style;
    style.SetTypeface(Tessarin::Corlune::Typeface::kDefault);
    Tessarin::Corlune::TextureFont font;
    font.Create(window, style, 0.0f);
    const float basePointSize = GetOverlayBasePointSize(size);
    Tessarin::Corlune::FontFormat format;
    const bool black = snapshot.IsSelected(SelectionSet_ViewOptions::ViewOptions(), kListOptionBlackBackground).IsTrue();
    format.textColor = black ? Tessarin::Tools::ColorRgba<float>(1, 1, 1, 1) : Tessarin::Tools::ColorRgba<float>(0, 0, 0, 1);
    format.backgroundColor = Tessarin::Tools::ColorRgba<float>(0, 0, 0, 0);
    format.pointSize = basePointSize;

    const Box2D<float> region(float(client.GetX() + kListInset), float(client.GetY() + kListInset),
                              float(client.GetWidth() - kListInset), float(client.GetHeight() - kListInset));
    ListCursor cursor;
    cursor.box = Box2D<float>(region.GetX(), region.GetY(), size, size);
    cursor.columnStep = kStepOfBox * size;
    cursor.rowStep = kStepOfBox * size;
    cursor.top = region.GetY();
    cursor.bottomLimit = region.GetHeight();
    TextLines hoverLines;
    Vector2D<float> hoverAnchor(0, 0);

    // Draws one numbered box, moves the cursor on and tells whether the entry is the hovered one.
    // The caller then adds the text lines, since points take theirs from another place than curves
    // and patches.
    auto drawEntry = [&](const Tessarin::Corlune::LandmarkPrimitive& primitive, bool disc,
                         const std::vector<int32_t>& landmarks) {
        format.pointSize = GetOverlayLabelPointSize(primitive.GetIdentifier(), basePointSize);
        manager->RenderPrimitiveChip(snapshot, companion, Tessarin::Tools::FormatToString("%i", primitive.GetIdentifier()),
                                     cursor.box, primitive, font, format, disc, landmarks);
        const bool isHovered = primitive.GetIdentifier() == hovered;
        if (isHovered) {
            // Starts the text afresh for this entry, so lines of an earlier hovered entry do not
            // mix with it. The anchor must be taken before NextRow moves the box: for a box of 30
            // at (5, 50) it is (50, 65), half a box to the right of it at mid-height.
            hoverLines.clear();
            hoverAnchor = Vector2D<float>(cursor.box.GetX() + 1.5f * cursor.box.GetWidth(),
                                          cursor.box.GetY() + 0.5f * cursor.box.GetHeight());
        }
        cursor.NextRow();
        return isHovered;
    };
    // After a group: a group that had entries leaves its column to the next one.
    auto endGroup = [&](bool hadEntries) {
        // An empty group keeps its column for the next group, so no gap appears when a scan has,
        // say, curves but no points.
        if (hadEntries)
            cursor.box.position.x += cursor.columnStep;
        cursor.box.position.y = region.GetY();
    };

    const std::vector<SinglePoint*> points = InIdOrder<SinglePoint>(*manager, ClassID_SinglePoint());
    for (SinglePoint* point : points) {
        // A single point shows the name and missing state of its landmark, not of the primitive.
        // If the landmark is gone or of another type, the cast gives null and the point gets no
        // hover text.
        const int32_t landmarkId = point->GetLandmarkIdentifier();
        if (drawEntry(*point, true, {landmarkId}))
            if (const auto* landmark = dynamic_cast<const ScanLandmark*>(manager->GetLandmark(landmarkId))) {
                if (!landmark->GetName().empty())
                    hoverLines.push_back(landmark->GetName());
                if (landmark->IsMissing())
                    hoverLines.push_back("Missing Data");
            }
    }
    endGroup(!points.empty());

    const std::vector<Curve*> curves = InIdOrder<Curve>(*manager, ClassID_Curve());
    for (Curve* curve : curves)
        if (drawEntry(*curve, false, {}))
            AddPrimitiveHoverLines(*curve, *manager, hoverLines);
    // Drawn after the points and curves so that the text lies over their boxes.
    if (!hoverLines.empty())
        hoverLines.DrawTextListBox(font, style, format, hoverAnchor, region, true);
    endGroup(!curves.empty());

    // Patch boxes are wider but no higher, so the row step stays and the column step is worked out
    // anew: a size of 30 gives a width of 45 and a column step of 67.5. This has to follow the
    // curves' endGroup, which still moves by the old step.
    cursor.box.size.x = kPatchWidthOfBox * size;
    cursor.columnStep = kStepOfBox * cursor.box.GetWidth();
    for (Patch* patch : InIdOrder<Patch>(*manager, ClassID_Patch()))
        if (drawEntry(*patch, false, {}))
            AddPrimitiveHoverLines(*patch, *manager, hoverLines);
    // A hovered patch's text box, or the box of a hovered point or curve once more over the patch entries.
    if (!hoverLines.empty())
        hoverLines.DrawTextListBox(font, style, format, hoverAnchor, region, true);
}
