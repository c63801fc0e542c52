/*
 * Keeps three lists of primitive ids, in the user's order, beside the primitives that the base
 * landmark manager owns. Adding goes through the base first and then into the list of the
 * primitive's class, while removal clears the lists before the base deletes. SortedList maps a
 * class to its list, and its null answer for other classes is what the adding, reading, moving and
 * swapping methods branch on. Storage puts the lists ahead of the base's data, so Read and Write
 * must keep the same order. The factories decide which objects stand behind a class id, and
 * SetDefaultColors fills the colour store.
 */
#include "Landmark/OrbelleLandmarkManager.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleThreadedSingleton.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "Tools/IFile.h"
#include "Tools/StringUtilities.h"
#include "UI/CommonDialogs.h"

#include <algorithm>
#include <utility>

using Tessarin::Corlune::Landmark;
using Tessarin::Corlune::Landmark3D;
using Tessarin::Corlune::LandmarkPrimitive;
using Tessarin::Tools::ColorRgba;
using Tessarin::Type::ClassID;

namespace {

constexpr int kMarkerObjectReaders = 8;
// The message box kind with the OK button alone.
constexpr int kOkBox = 1;

// Maps channels of 0 to 255 onto 0 to 1 with full alpha, so 192 becomes about 0.753. Nothing is
// clamped, so callers stay within that range.
ColorRgba<float> OpaqueColor(int red, int green, int blue)
{
    // The casts come before the division; in whole numbers any channel below 255 would become 0.
    return ColorRgba<float>(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, 1.0f);
}

}  // namespace

OrbelleLandmarkManager::OrbelleLandmarkManager() : m_markerObject(kMarkerObjectReaders) {}

OrbelleLandmarkManager::~OrbelleLandmarkManager()
{
    // A deferred update runs through this class's overrides: it is over before anything of this class goes.
    Stop();
    // The semi-landmark worker reads this manager while it computes one of its primitives.
    if (OrbelleThreadedSingleton* worker = OrbelleThreadedSingleton::Find())
        worker->ReleaseManager(this);
}

OrbelleLandmarkManager& OrbelleLandmarkManager::operator=(const OrbelleLandmarkManager& other)
{
    // Assigning a manager to itself must leave it untouched, so the base's assignment is skipped
    // then.
    if (this != &other)
        LandmarkManager3D::operator=(other);
    return *this;
}

std::unique_ptr<Landmark> OrbelleLandmarkManager::CreateLandmark(const ClassID& classId)
{
    if (classId == Tessarin::Corlune::ClassID_Landmark3D())
        return std::make_unique<Landmark3D>();
    // The fallback takes in unknown classes too, so unlike CreatePrimitive this neither answers
    // null nor tells the user.
    return std::make_unique<ScanLandmark>();
}

std::unique_ptr<LandmarkPrimitive> OrbelleLandmarkManager::CreatePrimitive(const ClassID& classId)
{
    // The product's own kinds are tested first; what is left goes to the base, and only a null
    // from there brings up the message.
    if (classId == ClassID_Curve())
        return std::make_unique<Curve>();
    if (classId == ClassID_Patch())
        return std::make_unique<Patch>();
    if (classId == ClassID_SinglePoint())
        return std::make_unique<SinglePoint>();
    std::unique_ptr<LandmarkPrimitive> primitive = LandmarkManager3D::CreatePrimitive(classId);
    if (!primitive)
        Tessarin::UI::ShowMessageBox(
            Tessarin::Tools::FormatToString("Could not allocate primitive: %s", classId.GetName().c_str()), nullptr,
            kOkBox);
    return primitive;
}

// The const overload makes the choice. Without as_const the call would pick this overload again
// and recurse without end; the cast is allowed because the manager is not const here.
std::vector<int32_t>* OrbelleLandmarkManager::SortedList(const ClassID& classId)
{
    return const_cast<std::vector<int32_t>*>(std::as_const(*this).SortedList(classId));
}

const std::vector<int32_t>* OrbelleLandmarkManager::SortedList(const ClassID& classId) const
{
    if (classId == ClassID_SinglePoint())
        return &m_sortedSinglePoints;
    if (classId == ClassID_Curve())
        return &m_sortedCurves;
    if (classId == ClassID_Patch())
        return &m_sortedPatches;
    // Lengths, angles and planes end here, as does any class without an ordered list, so callers
    // must test for null.
    return nullptr;
}

int32_t OrbelleLandmarkManager::AddPrimitive(const LandmarkPrimitive& primitive)
{
    // The base goes first because the id to be listed is its answer.
    const int32_t identifier = LandmarkManager3D::AddPrimitive(primitive);
    if (identifier == -1)
        return identifier;
    if (std::vector<int32_t>* list = SortedList(primitive.GetClassID()))
        list->push_back(identifier);
    return identifier;
}

bool OrbelleLandmarkManager::RemovePrimitive(int32_t identifier, bool deleteOrphanedLandmarks)
{
    // Only an id is given, not a class, so all three lists are searched; one that does not hold it
    // stays as it is.
    for (std::vector<int32_t>* list : {&m_sortedSinglePoints, &m_sortedCurves, &m_sortedPatches}) {
        const auto found = std::find(list->begin(), list->end(), identifier);
        if (found != list->end())
            list->erase(found);
    }
    // The answer is the base's alone, even when the id has just been taken out of a list.
    return LandmarkManager3D::RemovePrimitive(identifier, deleteOrphanedLandmarks);
}

void OrbelleLandmarkManager::GetSortedPrimitives(std::vector<int32_t>& identifiers, const ClassID& classId) const
{
    identifiers.clear();
    // The caller gets a copy, so it can move or remove primitives while walking through it.
    if (const std::vector<int32_t>* list = SortedList(classId))
        identifiers = *list;
    else
        GetPrimitiveIDsOfClass(identifiers, classId);
}

bool OrbelleLandmarkManager::MoveSortedPrimitive(int32_t identifier, const ClassID& classId, int offset)
{
    std::vector<int32_t>* list = SortedList(classId);
    if (list == nullptr)
        return false;
    const auto found = std::find(list->begin(), list->end(), identifier);
    if (found == list->end())
        return false;
    // Signed places let a move off the front show as -1 instead of wrapping round. In the list 4,
    // 7, 9, moving 9 by -1 goes from place 2 to 1 and gives 4, 9, 7; moving 4 by -1 is refused.
    const ptrdiff_t place = found - list->begin();
    const ptrdiff_t other = place + offset;
    if (other < 0 || other >= ptrdiff_t(list->size()))
        return false;
    std::swap((*list)[size_t(place)], (*list)[size_t(other)]);
    // The outcome of the announcement is dropped: the ids have changed places, and the answer is
    // true either way.
    UpdateListeners(Datum_LandmarkManager::LandmarkPrimitive()).IsTrue();
    return true;
}

bool OrbelleLandmarkManager::MoveSortedPrimitiveUp(int32_t identifier, const ClassID& classId)
{
    return MoveSortedPrimitive(identifier, classId, -1);
}

bool OrbelleLandmarkManager::MoveSortedPrimitiveDown(int32_t identifier, const ClassID& classId)
{
    return MoveSortedPrimitive(identifier, classId, 1);
}

bool OrbelleLandmarkManager::SwapSortedPrimitives(int32_t first, int32_t second, const ClassID& classId)
{
    std::vector<int32_t>* list = SortedList(classId);
    if (list == nullptr)
        return false;
    // The size is no valid place, so it stands for "not found yet".
    const size_t none = list->size();
    size_t firstPlace = none, secondPlace = none;
    for (size_t i = 0; i < list->size() && (firstPlace == none || secondPlace == none); ++i) {
        // One place serves only one of the two ids. With first and second both 7 in the list 4, 7,
        // 9, firstPlace becomes 1, secondPlace is never found and the swap is refused.
        if (firstPlace == none && (*list)[i] == first)
            firstPlace = i;
        else if (secondPlace == none && (*list)[i] == second)
            secondPlace = i;
    }
    if (firstPlace == none || secondPlace == none)
        return false;
    std::swap((*list)[firstPlace], (*list)[secondPlace]);
    return true;
}

bool OrbelleLandmarkManager::Write(Tessarin::Tools::IFile& file, bool leaveOutTemporary)
{
    // The first list that fails stops the ones after it.
    const bool lists = file.WriteVector(m_sortedSinglePoints, "Sorted SinglePoints") &&
                       file.WriteVector(m_sortedCurves, "Sorted Curves") &&
                       file.WriteVector(m_sortedPatches, "Sorted Patches");
    // Called on its own line so that the base is written even when a list failed; the answer still
    // reports that failure.
    const bool base = LandmarkManager3D::Write(file, leaveOutTemporary);
    return lists && base;
}

bool OrbelleLandmarkManager::Read(Tessarin::Tools::IFile& file)
{
    bool lists = true;
    // Same order as in Write. Each list is emptied even after a failed read, so no ids from before
    // the load remain in it.
    for (std::vector<int32_t>* list : {&m_sortedSinglePoints, &m_sortedCurves, &m_sortedPatches}) {
        list->clear();
        lists = lists && file.ReadVector(*list);
    }
    const bool base = LandmarkManager3D::Read(file);
    return lists && base;
}

void OrbelleLandmarkManager::SetDefaultColors()
{
    Color_OrbelleLandmarkManager::DefaultNormal().Set(OpaqueColor(192, 192, 192));
    Color_OrbelleLandmarkManager::DefaultSelected().Set(OpaqueColor(90, 132, 170));
    // Derived colours read the store, so their source must be set earlier: DefaultSelected before
    // this line, LandmarkNormal before LandmarkSelected and LandmarkFocus, DefaultHover before
    // LandmarkHover.
    Color_OrbelleLandmarkManager::DefaultFocus().Set(Color_OrbelleLandmarkManager::DefaultSelected().GetDarker());
    Color_OrbelleLandmarkManager::DefaultHover().Set(OpaqueColor(251, 241, 66));
    Color_OrbelleLandmarkManager::LandmarkNormal().Set(OpaqueColor(90, 132, 170));
    Color_OrbelleLandmarkManager::LandmarkSelected().Set(Color_OrbelleLandmarkManager::LandmarkNormal().GetDarker());
    Color_OrbelleLandmarkManager::LandmarkFocus().Set(Color_OrbelleLandmarkManager::LandmarkNormal().GetLighter());
    Color_OrbelleLandmarkManager::LandmarkHover().Set(Color_OrbelleLandmarkManager::DefaultHover().Get());
    Color_OrbelleLandmarkManager::LandmarkRed().Set(OpaqueColor(179, 61, 30));
    Color_OrbelleLandmarkManager::LandmarkWhite().Set(OpaqueColor(225, 225, 225));
    Color_OrbelleLandmarkManager::LandmarkBlue().Set(OpaqueColor(90, 132, 170));
    Color_OrbelleLandmarkManager::LandmarkGreen().Set(OpaqueColor(80, 225, 30));
    Color_OrbelleLandmarkManager::LandmarkOrange().Set(OpaqueColor(246, 173, 70));
}
