/*
 * Keeps landmark pointers under their identifiers and offers lookups, filtered lists and access to
 * rays and positions. Typed lookups go through GetLandmark and then ask the landmark to view
 * itself as 2-D or 3-D, so an unknown identifier and the wrong kind end alike in null or false.
 * The position setters build on the ray getters and setters. The map deletes no landmark: copying
 * shares the pointers and clearing merely drops them.
 */
#include "Corlune/Landmark/LandmarkMap.h"

namespace Tessarin::Corlune {

namespace {

// The listing of one kind: the index walked in ascending order, filtered, each landmark viewed as the kind.
template <typename Out, typename Index, typename View>
void List(std::vector<Out*>& out, const Index& index, int flags, View view, bool (*passes)(const Landmark&, int))
{
    // Whatever the caller's vector held is discarded. The reserved room is an upper bound, because
    // null entries, filtered landmarks and those whose view is null, being of the other kind, are
    // left out.
    out.clear();
    out.reserve(index.size());
    for (const auto& [identifier, landmark] : index)
        if (landmark != nullptr && passes(*landmark, flags))
            if (Out* viewed = view(landmark))
                out.push_back(viewed);
}

}  // namespace

// The new map points at the same landmarks, so a ray set through one map shows in the other, and
// the landmarks have to outlive both.
LandmarkMap::LandmarkMap(const LandmarkMap& other)
{
    CopyContents(other, false);
}

LandmarkMap& LandmarkMap::operator=(const LandmarkMap& other)
{
    // CopyContents clears its target first, so assigning a map to itself without this test would
    // empty it.
    if (this != &other)
        CopyContents(other, false);
    return *this;
}

void LandmarkMap::CopyContents(const LandmarkMap& other, bool owning)
{
    // Must come before the units are taken over, since Clear sets them back to millimetres.
    Clear();
    m_lengthUnits = other.m_lengthUnits;
    for (const auto& [identifier, landmark] : other.m_landmarks) {
        if (landmark == nullptr)
            continue;
        // An owning copy leaves it to EnterClone to fill the entry; otherwise the pointer itself
        // is shared.
        if (owning)
            EnterClone(identifier, *landmark);
        else
            m_landmarks[identifier] = landmark;
    }
}

// Enters nothing, so with this body an owning copy takes over the length units and no landmarks.
void LandmarkMap::EnterClone(int32_t, const Landmark&) {}

const Landmark* LandmarkMap::GetLandmark(int32_t identifier) const
{
    // Uses find because indexing the map would create a null entry for an unknown identifier.
    const auto found = m_landmarks.find(identifier);
    return found == m_landmarks.end() ? nullptr : found->second;
}

Landmark* LandmarkMap::GetLandmark(int32_t identifier)
{
    const auto found = m_landmarks.find(identifier);
    return found == m_landmarks.end() ? nullptr : found->second;
}

const Landmark2D* LandmarkMap::GetLandmark2D(int32_t identifier) const
{
    const Landmark* landmark = GetLandmark(identifier);
    return landmark ? landmark->AsLandmark2D() : nullptr;
}

Landmark2D* LandmarkMap::GetLandmark2D(int32_t identifier)
{
    Landmark* landmark = GetLandmark(identifier);
    return landmark ? landmark->AsLandmark2D() : nullptr;
}

const Landmark3D* LandmarkMap::GetLandmark3D(int32_t identifier) const
{
    const Landmark* landmark = GetLandmark(identifier);
    return landmark ? landmark->AsLandmark3D() : nullptr;
}

Landmark3D* LandmarkMap::GetLandmark3D(int32_t identifier)
{
    Landmark* landmark = GetLandmark(identifier);
    return landmark ? landmark->AsLandmark3D() : nullptr;
}

// Copies the landmark's ray, origin and direction together. On false the caller's ray is left as
// it was, and the other getters of this kind behave the same.
bool LandmarkMap::GetRay3D(int32_t identifier, Tools::Ray3D<float>& ray) const
{
    const Landmark3D* landmark = GetLandmark3D(identifier);
    if (landmark)
        ray = *landmark;
    return landmark != nullptr;
}

bool LandmarkMap::GetRay2D(int32_t identifier, Tools::Ray2D<float>& ray) const
{
    const Landmark2D* landmark = GetLandmark2D(identifier);
    if (landmark)
        ray = *landmark;
    return landmark != nullptr;
}

bool LandmarkMap::GetPosition3D(int32_t identifier, Tools::Point3D<float>& position) const
{
    const Landmark3D* landmark = GetLandmark3D(identifier);
    if (landmark)
        position = landmark->origin;
    return landmark != nullptr;
}

bool LandmarkMap::GetPosition2D(int32_t identifier, Tools::Vector2D<float>& position) const
{
    const Landmark2D* landmark = GetLandmark2D(identifier);
    if (landmark)
        position = landmark->origin;
    return landmark != nullptr;
}

bool LandmarkMap::SetRay3D(int32_t identifier, const Tools::Ray3D<float>& ray)
{
    Landmark3D* landmark = GetLandmark3D(identifier);
    if (landmark)
        landmark->SetRay(ray);
    return landmark != nullptr;
}

bool LandmarkMap::SetRay2D(int32_t identifier, const Tools::Ray2D<float>& ray)
{
    Landmark2D* landmark = GetLandmark2D(identifier);
    if (landmark)
        landmark->SetRay(ray);
    return landmark != nullptr;
}

// Reads the whole ray, swaps its origin and writes it back, so the direction survives and the
// change passes through the landmark's SetRay. Returns false, changing nothing, if there is no 3-D
// landmark under the identifier.
bool LandmarkMap::SetPosition3D(int32_t identifier, const Tools::Point3D<float>& position)
{
    Tools::Ray3D<float> ray;
    if (!GetRay3D(identifier, ray))
        return false;
    ray.origin = position;
    return SetRay3D(identifier, ray);
}

bool LandmarkMap::SetPosition2D(int32_t identifier, const Tools::Vector2D<float>& position)
{
    Tools::Ray2D<float> ray;
    if (!GetRay2D(identifier, ray))
        return false;
    ray.origin = position;
    return SetRay2D(identifier, ray);
}

// Each flag can only exclude: with both set, a landmark that is either missing or temporary is
// dropped, and with flags of 0 everything passes.
bool LandmarkMap::Passes(const Landmark& landmark, int flags)
{
    return !((flags & kLeaveOutMissing) && landmark.IsMissing()) &&
           !((flags & kLeaveOutTemporary) && landmark.IsTemporary());
}

void LandmarkMap::GetLandmarks3D(std::vector<const Landmark3D*>& landmarks, int flags) const
{
    List(landmarks, m_landmarks, flags, [](const Landmark* l) { return l->AsLandmark3D(); }, &Passes);
}

void LandmarkMap::GetLandmarks3D(std::vector<Landmark3D*>& landmarks, int flags)
{
    List(landmarks, m_landmarks, flags, [](Landmark* l) { return l->AsLandmark3D(); }, &Passes);
}

void LandmarkMap::GetLandmarks2D(std::vector<const Landmark2D*>& landmarks, int flags) const
{
    List(landmarks, m_landmarks, flags, [](const Landmark* l) { return l->AsLandmark2D(); }, &Passes);
}

void LandmarkMap::GetLandmarks2D(std::vector<Landmark2D*>& landmarks, int flags)
{
    List(landmarks, m_landmarks, flags, [](Landmark* l) { return l->AsLandmark2D(); }, &Passes);
}

// The view hands the landmark back unchanged, so 2-D and 3-D landmarks come out together in one
// list.
void LandmarkMap::GetLandmarks(std::vector<const Landmark*>& landmarks, int flags) const
{
    List(landmarks, m_landmarks, flags, [](const Landmark* l) { return l; }, &Passes);
}

void LandmarkMap::GetLandmarks(std::vector<Landmark*>& landmarks, int flags)
{
    List(landmarks, m_landmarks, flags, [](Landmark* l) { return l; }, &Passes);
}

// Collects keys instead of landmarks and so does not use List, but it applies the same filter and
// also skips null entries. Both kinds are included.
void LandmarkMap::GetLandmarkIDs(std::vector<int32_t>& identifiers, int flags) const
{
    identifiers.clear();
    identifiers.reserve(m_landmarks.size());
    for (const auto& [identifier, landmark] : m_landmarks)
        if (landmark != nullptr && Passes(*landmark, flags))
            identifiers.push_back(identifier);
}

// Drops the pointers without deleting the landmarks, and puts the units back to millimetres.
void LandmarkMap::Clear()
{
    m_landmarks.clear();
    m_lengthUnits = kMillimetres;
}

}  // namespace Tessarin::Corlune
