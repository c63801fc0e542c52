#pragma once

#include "Corlune/Landmark/LandmarkManager.h"
#include "Tools/KDTreeForObjects.h"

namespace Tessarin::Corlune {

// The landmark manager of landmarks given as 3-D rays: every landmark it makes is a Landmark3D, and its updates
// bring the primitives' 3-D values up to date only. It describes its landmarks to a k-d tree by spheres. A batch
// runs on the timer's thread through the virtual operations: deleting a manager stops the timer before any
// destructor runs; a manager that lives as a member or on the stack is stopped here, before this part goes.
class LandmarkManager3D : public LandmarkManager, public Tools::KDTreeForObjects::Adapter {
public:
    LandmarkManager3D() = default;
    LandmarkManager3D(const LandmarkManager3D& other);
    LandmarkManager3D& operator=(const LandmarkManager3D& other);
    ~LandmarkManager3D() override;

    // A Landmark3D, whatever the class asked for.
    std::unique_ptr<Landmark> CreateLandmark(const Type::ClassID& classId) override;
    void UpdateAllPrimitivesImplementation(Workflow::SelectionContextState* state) override;
    void ProcessPending(Workflow::SelectionContextState* state) override;
    // One sphere per landmark that is not missing, at its own ray's origin, of the adapter's radius.
    bool GetObjectsSpheres(std::vector<Tools::ObjectSphere>& spheres) override;

    float GetSphereRadius() const { return m_sphereRadius; }
    void SetSphereRadius(float radius) { m_sphereRadius = radius; }
    Tools::KDTreeForObjects& GetTree() { return m_tree; }

private:
    float m_sphereRadius = 0.0f;
    Tools::KDTreeForObjects m_tree;
};

}  // namespace Tessarin::Corlune
