// The data source's operations on the primitives of the selected scan: their display names, the density fields
// of the editing panel, the user's order of the lists, and the edits of the landmark structure (combining and
// splitting shared landmarks, flipping and rotating).
#include "OrbelleSource.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Scan/Scan.h"

#include "Corlune/AnglePrimitive.h"
#include "Corlune/LandmarkIdentifiers.h"
#include "Corlune/LengthPrimitive.h"
#include "Corlune/PlanePrimitive.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Workflow/IWorkflow.h"

#include <set>

using Tessarin::Corlune::LandmarkManager;
using Tessarin::Corlune::LandmarkManager3D;
using Tessarin::Corlune::LandmarkPrimitive;
using Tessarin::Tools::FormatToString;
using Tessarin::Tools::ReaderLock;
using Tessarin::Type::ClassID;
using Tessarin::Workflow::IWorkflow;
using Tessarin::Workflow::SelectionContextState;

namespace {

// The number in each name is the primitive's identifier. After the colon, curves and patches show
// their measurement text, while lengths and angles show their annotation, so those two need no
// further name behind a separator.
constexpr const char* kPointName = "Point %i";
constexpr const char* kCurveName = "Curve %i: %s";
constexpr const char* kPatchName = "Patch %i: %s";
constexpr const char* kLengthName = "Length %i: %s";
constexpr const char* kAngleName = "Angle %i: %s";
constexpr const char* kPlaneName = "Plane %i";
constexpr const char* kNameSeparator = "; ";
constexpr const char* kMissingSuffix = " (missing)";

// Turns a null scan into a null manager, so that callers can wrap GetSelectedScan in it and test
// one pointer for both cases.
LandmarkManager3D* ManagerOf(Scan* scan)
{
    return scan == nullptr ? nullptr : scan->GetLandmarkManager();
}

// The ScanLandmark that a single point marks; null for any other primitive or landmark.
template <typename Landmark, typename Map, typename Primitive>
Landmark* PointLandmark(Map& manager, Primitive& primitive)
{
    // The landmark type is a template parameter so that GetPrimitiveName gets a const landmark and
    // SetPrimitiveName one it can rename, from the same lookup.
    const auto* point = dynamic_cast<const SinglePoint*>(&primitive);
    if (point == nullptr)
        return nullptr;
    // Null as well when the identifier leads to a landmark of another class, so callers test the
    // result even for a primitive known to be a point.
    return dynamic_cast<Landmark*>(manager.GetLandmark3D(point->GetLandmarkIdentifier()));
}

// The long form is the head, the name after a separator and the missing mark; the short form appends the name.
void ComposeName(std::string& text, bool shortForm, const std::string& head, const std::string& name, bool missing)
{
    // Adds to what the caller already has in the text: with the name "Tip", "A, " becomes "A,
    // Tip". The head and the missing mark are left out.
    if (shortForm) {
        text += name;
        return;
    }
    // Here the old text is replaced. Head "Point 4", name "Tip" and a missing landmark give "Point
    // 4; Tip (missing)"; with an empty name the result is "Point 4 (missing)", without a dangling
    // separator.
    text = head;
    if (!name.empty())
        text += kNameSeparator;
    text += name;
    if (missing)
        text += kMissingSuffix;
}

}  // namespace

// ---- Display names ----

bool OrbelleSource::GetPrimitiveName(std::string& text, int32_t identifier, bool shortForm, SelectionContextState& state)
{
    if (identifier == -1)
        return false;
    // Manager, primitive and landmark are plain pointers reached through the selected scan, so the
    // lock is held until the text is built.
    ReaderLock lock(&m_scans, "OrbelleSource::GetPrimitiveName");
    const LandmarkManager3D* manager = ManagerOf(GetSelectedScan(state));
    if (manager == nullptr)
        return false;
    const LandmarkPrimitive* primitive = manager->GetPrimitive(identifier);
    if (primitive == nullptr)
        return false;
    const ClassID classId = primitive->GetClassID();
    const int number = primitive->GetIdentifier();
    const std::string annotation = primitive->GetAnnotationString();
    if (classId == ClassID_SinglePoint()) {
        // A point is named by the landmark it marks, not by its annotation; SetPrimitiveName
        // writes to the same place.
        const ScanLandmark* landmark = PointLandmark<const ScanLandmark>(*manager, *primitive);
        if (landmark == nullptr)
            return false;
        ComposeName(text, shortForm, FormatToString(kPointName, number), landmark->GetName(),
                    primitive->IsAnyLandmarkMissing(*manager));
    } else if (classId == ClassID_Curve()) {
        const auto* curve = dynamic_cast<const Curve*>(primitive);
        if (curve == nullptr)
            return false;
        ComposeName(text, shortForm, FormatToString(kCurveName, number, curve->GetLengthText().c_str()), annotation,
                    primitive->IsAnyLandmarkMissing(*manager));
    } else if (classId == ClassID_Patch()) {
        const auto* patch = dynamic_cast<const Patch*>(primitive);
        if (patch == nullptr)
            return false;
        ComposeName(text, shortForm, FormatToString(kPatchName, number, patch->GetAreaText().c_str()), annotation,
                    primitive->IsAnyLandmarkMissing(*manager));
    } else if (classId == Tessarin::Corlune::ClassID_LengthPrimitive()) {
        // Lengths, angles and planes ignore the short form: the text is replaced either way and
        // carries no missing mark.
        text = FormatToString(kLengthName, number, annotation.c_str());
    } else if (classId == Tessarin::Corlune::ClassID_AnglePrimitive()) {
        text = FormatToString(kAngleName, number, annotation.c_str());
    } else if (classId == Tessarin::Corlune::ClassID_PlanePrimitive()) {
        text = FormatToString(kPlaneName, number);
    } else {
        // An unknown class fails like the earlier exits, with the caller's text untouched.
        return false;
    }
    return true;
}

bool OrbelleSource::SetPrimitiveName(const std::string& text, int32_t identifier, SelectionContextState& state)
{
    ReaderLock lock(&m_scans, "OrbelleSource::SetPrimitiveName");
    LandmarkManager3D* manager = ManagerOf(GetSelectedScan(state));
    if (manager == nullptr)
        return false;
    LandmarkPrimitive* primitive = manager->GetPrimitive(identifier);
    if (primitive == nullptr)
        return false;
    // The new name must go where GetPrimitiveName reads it: to the landmark for a point, to the
    // annotation for the others. A point without a ScanLandmark fails rather than falling back to
    // its annotation.
    if (primitive->GetClassID() == ClassID_SinglePoint()) {
        ScanLandmark* landmark = PointLandmark<ScanLandmark>(*manager, *primitive);
        if (landmark == nullptr)
            return false;
        landmark->SetName(text);
        return true;
    }
    primitive->UpdateAnnotation(text);
    return true;
}
