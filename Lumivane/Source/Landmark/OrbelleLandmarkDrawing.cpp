/*
 * Draws landmarks in space as lit cubes with an arrow and a label, and draws the flat chips that
 * stand for landmarks and primitives and answer picks. The colours come from GetLandmarkColor and
 * GetPrimitiveChipColor, which read the shared selection cache, so marker and chip follow the same
 * selection. The shapes are display lists of about unit size, recorded by CallMarkerList on first
 * use and sized by the caller's matrix. Both kinds of chip end in FinishChip, which registers the
 * pick region and writes the label. The drawing code needs a current GL context.
 */
#include <GL/glew.h>

#include "Landmark/OrbelleLandmarkManager.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/TextToken.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/GLMaterials.h"
#include "GL/GLShapes.h"
#include "GL/GLSolids.h"
#include "GL/GLWrappers.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "Landmark/LandmarkDisplayItems.h"
#include "Landmark/PrimitiveDrawing.h"
#include "Landmark/LandmarkSelectionCache.h"
#include "Landmark/Patch.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/ScanLandmark.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "Scan/ScanIdentifiers.h"
#include "Tools/StringUtilities.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <GL/glu.h>

#include <cmath>
#include <memory>
#include <set>

using Tessarin::Corlune::LandmarkRenderParams;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::ColorRgba;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Vector3D;
using Tessarin::Workflow::SelectionContextState;
using Tessarin::Workflow::SelectionRequest;

namespace {

const ColorRgba<float> kDimmedGrey(0.5f, 0.5f, 0.5f, 0.5f);
const ColorRgba<float> kPinnedGreen(0.59f, 0.98f, 0.0f, 1.0f);
const ColorRgba<float> kPatchCornerOrange(1.0f, 0.53f, 0.19f, 1.0f);
const ColorRgba<float> kHaloYellow(1.0f, 1.0f, 0.0f, 0.5f);
constexpr float kDimmedHoverAlpha = 0.5f;
constexpr float kMarkerSpecular = 0.2f;
constexpr float kMarkerShininess = 50.0f;
// The arrow is eight radii long and half a radius thick; a released control point's is half of both.
constexpr float kArrowLength = 8.0f;
constexpr float kArrowThickness = 0.5f;
constexpr int kChipLabelAlignment = 10;
constexpr int32_t kChipPickFlags = 13;
constexpr int kSelectMode = 1;
constexpr float kOuterBorderAlpha = 0.4f;
constexpr int kOvalSlices = 200;
constexpr int kMarkerSphereDivisions = 10;

const char* const kCubeList = "CUBE";
const char* const kSphereList = "SPHERE";
const char* const kVectorList = "VECTOR";
const char* const kFillList = "FILL";
const char* const kOuterBorderList = "OUTER_BORDER";
const char* const kInnerBorderList = "INNER_BORDER";

// Frees the quadric when its owner leaves scope; unique_ptr does not call this for a null pointer.
struct MarkerQuadricDeleter {
    void operator()(GLUquadric* quadric) const { gluDeleteQuadric(quadric); }
};
using MarkerQuadric = std::unique_ptr<GLUquadric, MarkerQuadricDeleter>;

// The markers are drawn with lighting on, where the material and not the plain GL colour decides
// how a surface looks, so each change of colour goes through here.
void SetMarkerMaterial(const ColorRgba<float>& color)
{
    Tessarin::GL::SetMaterialColor(color, kMarkerSpecular, kMarkerShininess);
}

// One quarter of the arrow: a side of the shaft, the back of the head and a side of the head.
void DrawArrowQuarter()
{
    // The arrow runs along X from 0 to 1: the shaft is 1 wide and ends at 0.85, where the head
    // starts 2 wide and narrows to the tip. RenderVector relies on these measures when it scales
    // the list.
    glBegin(GL_POLYGON);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.5f, 0.5f);
    glVertex3f(0.85f, 0.5f, 0.5f);
    glVertex3f(0.85f, -0.5f, 0.5f);
    glVertex3f(0.0f, -0.5f, 0.5f);
    glEnd();
    glBegin(GL_POLYGON);
    glNormal3f(-1.0f, 0.0f, 0.0f);
    glVertex3f(0.85f, 1.0f, 1.0f);
    glVertex3f(0.85f, 0.5f, 0.5f);
    glVertex3f(0.85f, -0.5f, 0.5f);
    glVertex3f(0.85f, -1.0f, 1.0f);
    glEnd();
    const Point3D<float> a(0.85f, -1.0f, 1.0f), b(0.85f, 1.0f, 1.0f), tip(1.0f, 0.0f, 0.0f);
    // The order of the operands makes the normal point outwards: here it is (2, 0, 0.3) before it
    // is normalised, away from the axis and towards the tip. Swapping them would light the head
    // from the wrong side.
    Point3D<float> normal = Point3D<float>::Cross(b - tip, a - tip);
    normal.Normalize();
    glBegin(GL_POLYGON);
    glNormal3f(normal.x, normal.y, normal.z);
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
    glVertex3f(tip.x, tip.y, tip.z);
    glEnd();
}

// A sphere of radius 0.5 about the origin as stacks of quad strips with unit normals, slices around Z.
void DrawMarkerSphere()
{
    constexpr double kPi = 3.14159265358979323846;
    for (int stack = 0; stack < kMarkerSphereDivisions; ++stack) {
        const double rho[2] = {kPi * stack / kMarkerSphereDivisions, kPi * (stack + 1) / kMarkerSphereDivisions};
        glBegin(GL_QUAD_STRIP);
        for (int slice = 0; slice <= kMarkerSphereDivisions; ++slice) {
            // The last slice takes the angle 0 instead of a full turn, so its vertices equal those
            // of the first slice exactly and no crack opens at the seam.
            const double theta = slice == kMarkerSphereDivisions ? 0.0 : 2.0 * kPi * slice / kMarkerSphereDivisions;
            // Taking the upper ring before the lower one winds the quads counter-clockwise as seen
            // from outside. With GL's default front face and cull mode, the halo in
            // RenderLandmarkMarker needs this, as it is drawn with culling on.
            for (double r : rho) {
                const float x = float(std::sin(r) * std::cos(theta)), y = float(std::sin(r) * std::sin(theta)),
                            z = float(std::cos(r));
                glNormal3f(x, y, z);
                glVertex3f(0.5f * x, 0.5f * y, 0.5f * z);
            }
        }
        glEnd();
    }
}

}  // namespace

// Picks the colour by precedence: operand, selected landmark, dimmed, hovered, then the normal
// colour with its exceptions for the selected primitive. A null map leaves those exceptions out.
// The answer is true on every path, so the colour is always set.
bool OrbelleLandmarkManager::GetLandmarkColor(SelectionContextState& snapshot, int32_t landmark,
                                              ColorRgba<float>& color, bool dimmed,
                                              const Tessarin::Corlune::LandmarkManager* map)
{
    const LandmarkSelectionCache& cache = LandmarkSelectionCache::Instance();
    const bool hovered = landmark == cache.GetHoverLandmark();
    const Tessarin::Type::Color markers[5] = {
        Color_OrbelleLandmarkManager::LandmarkRed(), Color_OrbelleLandmarkManager::LandmarkWhite(),
        Color_OrbelleLandmarkManager::LandmarkBlue(), Color_OrbelleLandmarkManager::LandmarkGreen(),
        Color_OrbelleLandmarkManager::LandmarkRed()};
    // The operands first, then the selected landmark, which is drawn red too.
    const int places[5] = {LandmarkSelectionCache::kRed, LandmarkSelectionCache::kWhite,
                           LandmarkSelectionCache::kBlue, LandmarkSelectionCache::kGreen,
                           LandmarkSelectionCache::kSelected};
    // The first match wins, so a landmark that is both the white operand and the selected one
    // comes out white. Hovering only lightens the colour found here and never replaces it.
    for (int i = 0; i < 5; ++i) {
        if (cache.GetLandmark(places[i]) == landmark) {
            color = hovered ? markers[i].GetLighter() : markers[i].Get();
            return true;
        }
    }
    // A dimmed landmark is settled here, so the map is not consulted for it and may be null.
    if (dimmed) {
        color = hovered ? Color_OrbelleLandmarkManager::LandmarkHover().GetWithAlpha(kDimmedHoverAlpha) : kDimmedGrey;
        return true;
    }
    if (hovered) {
        color = Color_OrbelleLandmarkManager::LandmarkHover().Get();
        return true;
    }
    color = Color_OrbelleLandmarkManager::LandmarkNormal().Get();
    if (map == nullptr)
        return true;
    std::set<int32_t> users;
    if (!map->GetPrimitivesUsingLandmark(landmark, users))
        return true;
    // The special colours below apply only to landmarks that the selected primitive uses. A pinned
    // landmark outside that primitive keeps the normal colour.
    const int32_t selectedPrimitive = snapshot.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive());
    const Tessarin::Corlune::LandmarkPrimitive* primitive =
        users.count(selectedPrimitive) != 0 ? map->GetPrimitive(selectedPrimitive) : nullptr;
    if (primitive == nullptr)
        return true;
    // The four corners and the centre of the selected patch stand out; elsewhere a pinned landmark does.
    const auto* patch = dynamic_cast<const Patch*>(primitive);
    // Tested before the pin, so a fixed point of the patch is orange even when its landmark is
    // pinned.
    if (patch != nullptr && patch->IsFixedControlPoint(landmark)) {
        color = kPatchCornerOrange;
        return true;
    }
    const auto* scanLandmark = dynamic_cast<const ScanLandmark*>(map->GetLandmark(landmark));
    if (scanLandmark != nullptr && scanLandmark->IsPinned())
        color = kPinnedGreen;
    return true;
}

// Reads the cache alone; the state is not used. A primitive that is neither selected nor hovered
// gets the same grey as a dimmed landmark in GetLandmarkColor, so idle chips of both kinds match.
void OrbelleLandmarkManager::GetPrimitiveChipColor(SelectionContextState&, int32_t primitive,
                                                   ColorRgba<float>& color)
{
    const LandmarkSelectionCache& cache = LandmarkSelectionCache::Instance();
    const bool hovered = primitive == cache.GetHoverPrimitive();
    if (primitive == cache.GetSelectedPrimitive())
        color = hovered ? Color_OrbelleLandmarkManager::LandmarkOrange().GetLighter()
                        : Color_OrbelleLandmarkManager::LandmarkOrange().Get();
    else if (hovered)
        color = Color_OrbelleLandmarkManager::LandmarkHover().GetWithAlpha(kDimmedHoverAlpha);
    else
        color = kDimmedGrey;
}

// Records the list of a cube, a sphere or an arrow. Any other key records an empty list, which is
// why CallMarkerList deals with the oval keys before it comes here.
void OrbelleLandmarkManager::CompileMarkerList(const std::string& key)
{
    m_markerObject.BeginDisplayList(key, false);
    if (key == kCubeList) {
        Tessarin::GL::DrawBox(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    } else if (key == kSphereList) {
        DrawMarkerSphere();
    } else if (key == kVectorList) {
        // The turns between the quarters add to the matrix, so the guard puts it back and a caller
        // of the list finds its own matrix unchanged.
        Tessarin::GL::PushMatrixGuard matrix;
        for (int quarter = 0; quarter < 4; ++quarter) {
            DrawArrowQuarter();
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        }
    }
    m_markerObject.EndDisplayList();
}

// Records a list when it is first asked for, then calls it. GL cannot record one list inside
// another, so a key that has no list yet must not be asked for while a list is being recorded.
void OrbelleLandmarkManager::CallMarkerList(const std::string& key)
{
    if (key == kFillList || key == kOuterBorderList || key == kInnerBorderList) {
        // The three oval lists are made together.
        if (!m_markerObject.HasDisplayList(kFillList)) {
            // The quadric is needed only while the disks are recorded, since the lists keep the
            // resulting geometry. It can go at the end of this block.
            MarkerQuadric quadric(gluNewQuadric());
            // The radii are relative to the fill's radius of 1, and both borders straddle its
            // edge. For an oval 100 wide the fill reaches 50 from the centre, the outer border
            // runs from 46 to 54.8 and the inner one from 48 to 52, so the drawing extends a
            // little beyond the box.
            const struct {
                const char* key;
                double inner, outer;
                int loops;
            } rings[] = {{kFillList, 0.0, 1.0, 2},
                         {kOuterBorderList, 1.0 - 0.08, 1.0 + 0.08 * 1.2, 1},
                         {kInnerBorderList, 1.0 - 0.04, 1.0 + 0.04, 1}};
            for (const auto& ring : rings) {
                m_markerObject.BeginDisplayList(ring.key, false);
                gluDisk(quadric.get(), ring.inner, ring.outer, kOvalSlices, ring.loops);
                m_markerObject.EndDisplayList();
            }
        }
    } else if (!m_markerObject.HasDisplayList(key)) {
        CompileMarkerList(key);
    }
    m_markerObject.CallDisplayList(key);
}

// Draws the cube at the current origin, scaled by h, and for a selected landmark count halo
// spheres around it. The attribute guard does not cover the matrix, so each shape has a matrix
// guard of its own and the scales do not multiply.
void OrbelleLandmarkManager::RenderLandmarkMarker(const ColorRgba<float>& color, bool selected, int count, float h)
{
    Tessarin::GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glEnable(GL_LIGHTING);
    SetMarkerMaterial(color);
    {
        Tessarin::GL::PushMatrixGuard matrix;
        glScalef(h, h, h);
        CallMarkerList(kCubeList);
    }
    // Set after the cube, which keeps the caller's culling and polygon mode. The halo is thus
    // filled in any mode and shows only the half that faces the viewer.
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (!selected)
        return;
    ColorRgba<float> halo = kHaloYellow;
    for (int i = 0; i < count; ++i) {
        SetMarkerMaterial(halo);
        Tessarin::GL::PushMatrixGuard matrix;
        // The sphere list has radius 0.5, so the first halo has radius h and each further one is h
        // / 2 larger. With h = 2 and a count of 2 the radii are 2 and 3, with alpha 0.5 and 0.25.
        const float scale = 2.0f * h + h * float(i);
        glScalef(scale, scale, scale);
        CallMarkerList(kSphereList);
        halo.alpha *= 0.5f;
    }
}

// Draws the arrow list from the current origin along the vector and as long as it, with a shaft w
// thick and a head 2 * w across. The colour is the material that the caller has set.
void OrbelleLandmarkManager::RenderVector(const Vector3D<float>& vector, float w)
{
    Tessarin::GL::PushAttribGuard attributes(GL_LIGHTING_BIT);
    Tessarin::GL::PushMatrixGuard matrix;
    Tessarin::GL::RotateToDirection(vector);
    // Issued after the rotation, so GL applies it to the arrow first: the length stretches the
    // arrow's own X axis, and only then is it turned to the vector.
    glScalef(vector.Length(), w, w);
    glEnable(GL_LIGHTING);
    // The sides of the shaft and head are wound clockwise as seen from outside, so by default GL
    // takes them for back faces. Two-sided lighting would flip their normals and darken them.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    CallMarkerList(kVectorList);
}

void OrbelleLandmarkManager::RenderOval(const Box2D<float>& box, const ColorRgba<float>& fill,
                                        const ColorRgba<float>& border)
{
    if (box.IsEmpty())
        return;
    Tessarin::GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    // The three flat layers lie at the same depth. Without the depth test they simply cover each
    // other in the order drawn: fill, wide faint border, narrow strong border.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    {
        Tessarin::GL::PushMatrixGuard matrix;
        const Tessarin::Tools::Vector2D<float> centre = box.GetCenter();
        glTranslatef(centre.x, centre.y, 0.0f);
        // The disk has radius 1, so half the box's size on each axis makes its edge touch the
        // box's sides.
        glScalef(box.size.x * 0.5f, box.size.y * 0.5f, 1.0f);
        glColor4f(fill.red, fill.green, fill.blue, fill.alpha);
        CallMarkerList(kFillList);
        glColor4f(border.red, border.green, border.blue, border.alpha * kOuterBorderAlpha);
        CallMarkerList(kOuterBorderList);
        glColor4f(border.red, border.green, border.blue, border.alpha);
        CallMarkerList(kInnerBorderList);
    }
    glEnable(GL_DEPTH_TEST);
}

// Draws one landmark in space: the filters come first, then the cube and arrow at its transformed
// position, then the label. An unsuitable landmark leaves before any GL state is touched.
void OrbelleLandmarkManager::RenderLandmarkBox(const Tessarin::Corlune::Landmark3D& landmark,
                                               const LandmarkRenderParams& params)
{
    Tessarin::Workflow::SelectionContextSnapshot& snapshot = params.GetSelectionSnapshot();
    const int32_t identifier = landmark.GetIdentifier();
    const bool selected =
        identifier == LandmarkSelectionCache::Instance().GetLandmark(LandmarkSelectionCache::kSelected);
    const bool onTab = snapshot.IsSelected(SelectionSet_MainWorkflow::Tab(), LandmarkDisplayItems::kLandmarksTab).IsTrue();
    const auto* scanLandmark = dynamic_cast<const ScanLandmark*>(&landmark);
    // Anything that is not a ScanLandmark is never drawn here. The view option is tied to the
    // exact class ID, so a landmark of a derived class with its own ID is drawn even while the
    // option is off.
    if (scanLandmark == nullptr ||
        (landmark.GetClassID() == ClassID_ScanLandmark() &&
         !snapshot.IsSelected(SelectionSet_ViewOptions::ViewOptions(), LandmarkDisplayItems::kShowLandmarkPoints).IsTrue()))
        return;
    // Landmarks of other surfaces are shown on the "Landmarks" tab only.
    if (!onTab && !snapshot.IsSelected(SelectionSet_Scan::SelectedSurface(), scanLandmark->GetSurfaceID()).IsTrue())
        return;
    ColorRgba<float> color;
    GetLandmarkColor(snapshot, identifier, color, false, this);
    const float size = GetLandmarkSize();
    const float radius = GetLandmarkRadius();
    Tessarin::Tools::Ray3D<float> ray;
    // Marker, arrow and label all take their place from this ray, so they stay together.
    GetTransformedRay3D(ray, identifier, landmark);
    Vector3D<float> direction = ray.direction;
    // Normalised so that the arrow's length depends on the radius alone. A radius of 2 gives an
    // arrow 16 long with a shaft 1 thick, or 8 long and 0.5 thick for an unpinned landmark.
    direction.Normalize();
    const Vector3D<float> arrow = direction * (kArrowLength * radius);
    {
        Tessarin::GL::PushMatrixGuard matrix;
        glTranslatef(ray.origin.x, ray.origin.y, ray.origin.z);
        RenderLandmarkMarker(color, selected, 1, radius);
        glTranslatef(direction.x * radius, direction.y * radius, direction.z * radius);
        // RenderLandmarkMarker restores the attributes when it returns, and with them the
        // material, so the colour has to be set again for the arrow.
        SetMarkerMaterial(color);
        if (scanLandmark->IsUnpinned())
            RenderVector(arrow * 0.5f, radius * kArrowThickness * 0.5f);
        else
            RenderVector(arrow, radius * kArrowThickness);
    }
    const std::string name = scanLandmark->GetName();
    Tessarin::Corlune::RenderingCompanion* companion = params.GetRenderingCompanion();
    // A landmark without a name is labelled only on the tab, where its number alone is shown.
    // Without a companion there is nothing to take the label.
    if ((name.empty() && !onTab) || companion == nullptr)
        return;
    Tessarin::Corlune::TextToken label = MakeLandmarkLabel(snapshot);
    // The name is the user's text: an argument, never the format.
    label.text = name.empty() ? Tessarin::Tools::FormatToString("%i", identifier)
                              : Tessarin::Tools::FormatToString("%i %s", identifier, name.c_str());
    label.direction = direction;
    // The full arrow is used for an unpinned landmark too, although its drawn arrow is half as
    // long, so the label keeps its distance when a landmark is released.
    label.anchor = ray.origin + arrow + direction * (2.0f * size);
    companion->AddTransparentItem(label);
}

// Common end of both chips: registers the pick region and writes the label at the centre of the
// box. It runs after the shape is drawn, so the text lies over the fill.
void OrbelleLandmarkManager::FinishChip(Tessarin::Corlune::RenderingCompanion& companion, const std::string& label,
                                        const Box2D<float>& box, const std::vector<SelectionRequest>& requests,
                                        Tessarin::Corlune::TextureFont& font,
                                        Tessarin::Corlune::FontFormat& format)
{
    // A pick inside the box applies the requests.
    companion.AddPickRegion(box, requests, kChipPickFlags, 0, 1, nullptr, nullptr);
    // The region is already registered at this point, so a chip without a label can still be
    // picked.
    if (label.empty())
        return;
    Tessarin::GL::PushMatrixGuard matrix;
    const Tessarin::Tools::Vector2D<float> centre = box.GetCenter();
    glTranslatef(centre.x, centre.y, 0.0f);
    // This changes the format that was passed in. Both callers hold it by value, so the change
    // does not reach their own callers.
    format.alignment = kChipLabelAlignment;
    font.RenderText(label, 1.0f, format, float(Tessarin::Corlune::TextureFont::kNoWrap));
}

void OrbelleLandmarkManager::RenderLandmarkChip(SelectionContextState& snapshot,
                                                Tessarin::Corlune::RenderingCompanion& companion, std::string label,
                                                const Box2D<float>& box, const Tessarin::Corlune::Landmark& landmark,
                                                Tessarin::Corlune::TextureFont& font,
                                                Tessarin::Corlune::FontFormat format)
{
    ColorRgba<float> fill;
    // Dimmed and without a map: the chip shows operand, selection and hover colours or grey, never
    // the orange of patch corners or the green of pinned landmarks.
    GetLandmarkColor(snapshot, landmark.GetIdentifier(), fill, true, nullptr);
    {
        Tessarin::GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
        Tessarin::GL::DrawEllipse(box, fill, format.textColor, 1.0f, 0xFFFF, 1);
    }
    FinishChip(companion, label, box,
               {SelectionRequest(SelectionSet_LandmarkManager::Landmark(), landmark.GetIdentifier(), kSelectMode)},
               font, format);
}

void OrbelleLandmarkManager::RenderPrimitiveChip(SelectionContextState& snapshot,
                                                 Tessarin::Corlune::RenderingCompanion& companion,
                                                 std::string label, const Box2D<float>& box,
                                                 const Tessarin::Corlune::LandmarkPrimitive& primitive,
                                                 Tessarin::Corlune::TextureFont& font,
                                                 Tessarin::Corlune::FontFormat format, bool oval,
                                                 const std::vector<int32_t>& landmarks)
{
    ColorRgba<float> fill;
    // A primitive with exactly one landmark is coloured as that landmark. With landmark 7 as the
    // blue operand, a chip for {7} is blue, while one for {7, 9} or for no landmarks follows the
    // state of the primitive.
    if (landmarks.size() == 1)
        GetLandmarkColor(snapshot, landmarks.front(), fill, true, nullptr);
    else
        GetPrimitiveChipColor(snapshot, primitive.GetIdentifier(), fill);
    {
        // The inner block ends the guard before FinishChip, so the label is drawn with the
        // caller's attributes and not with those left by the shape.
        Tessarin::GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
        if (oval)
            RenderOval(box, fill, format.textColor);
        else
            Tessarin::GL::DrawRoundedRectangle(box, fill, format.textColor);
    }
    // One pick selects the primitive and its landmarks together, the primitive first. Primitive 3
    // with landmarks 7 and 9 gives three requests: primitive 3, landmark 7, landmark 9. With no
    // landmarks only the primitive's request remains.
    std::vector<SelectionRequest> requests;
    requests.reserve(landmarks.size() + 1);
    requests.emplace_back(SelectionSet_LandmarkManager::LandmarkPrimitive(), primitive.GetIdentifier(), kSelectMode);
    for (int32_t landmark : landmarks)
        requests.emplace_back(SelectionSet_LandmarkManager::Landmark(), landmark, kSelectMode);
    FinishChip(companion, label, box, requests, font, format);
}
