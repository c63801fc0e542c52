/*
 * Binds the landmark manager to three dimensions: it creates Landmark3D objects, directs timed and
 * full updates to Update3D, and offers its landmarks as spheres of one common radius to a KD tree.
 */
#include "Corlune/Landmark/LandmarkManager3D.h"

#include "Corlune/Landmark/Landmark3D.h"

namespace Tessarin::Corlune {

// The adapter base is built anew and not copied from the other manager; of this class's own state
// the radius is carried over.
LandmarkManager3D::LandmarkManager3D(const LandmarkManager3D& other)
    : LandmarkManager(other), Tools::KDTreeForObjects::Adapter(), m_sphereRadius(other.m_sphereRadius)
{
}

LandmarkManager3D& LandmarkManager3D::operator=(const LandmarkManager3D& other)
{
    if (this != &other) {
        LandmarkManager::operator=(other);
        m_sphereRadius = other.m_sphereRadius;
    }
    return *this;
}

LandmarkManager3D::~LandmarkManager3D()
{
    // A batch calls ProcessPending, which is this class's: it must be over before this part goes.
    Stop();
}

std::unique_ptr<Landmark> LandmarkManager3D::CreateLandmark(const Type::ClassID&)
{
    return std::make_unique<Landmark3D>();
}

void LandmarkManager3D::ProcessPending(Workflow::SelectionContextState* state)
{
    UpdatePendingPrimitives(state, false);
}

void LandmarkManager3D::UpdateAllPrimitivesImplementation(Workflow::SelectionContextState* state)
{
    UpdateEveryPrimitive(state, false);
}

bool LandmarkManager3D::GetObjectsSpheres(std::vector<Tools::ObjectSphere>& spheres)
{
    std::vector<Landmark3D*> landmarks;
    // Missing landmarks are left out, so there can be fewer spheres than landmarks.
    GetLandmarks3D(landmarks, kLeaveOutMissing);
    spheres.clear();
    spheres.reserve(landmarks.size());
    // The identifier travels with the sphere, so a result can be traced back to its landmark.
    for (const Landmark3D* landmark : landmarks)
        spheres.push_back(Tools::ObjectSphere{landmark->GetIdentifier(), landmark->origin, m_sphereRadius});
    // An empty list is reported as success too.
    return true;
}

}  // namespace Tessarin::Corlune
