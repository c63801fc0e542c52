#pragma once

#include "GL/ViewingMatrices.h"

namespace Tessarin::GL {

// A viewing snapshot with the frame under the viewport's centre and a model transform. The transform is
// multiplied onto the modelview matrix member only: projection, unprojection and the frame use GL's arrays.
class ViewingState : public ViewingMatrices {
public:
    ViewingState();
    ViewingState(const ViewingState&) = default;
    ViewingState& operator=(const ViewingState&) = default;
    ~ViewingState() override = default;

    void Update() override;
    // Takes a snapshot's matrices and viewport, then the model transform and the view frame; no GL call.
    virtual void SetFrom(const ViewingMatrices& snapshot, const Math::Matrix4x4<double>& transform);
    // A window point with depth (0 near, 1 far) to the scene point under it.
    virtual void Unproject(const Tools::Point3D<float>& window, Tools::Point3D<float>& scene) const;
    // A scene point to its window x, y and depth.
    virtual void Project(const Tools::Point3D<float>& scene, Tools::Point3D<float>& window) const;
    virtual int GetViewportWidth() const { return m_viewport[2]; }
    virtual int GetViewportHeight() const { return m_viewport[3]; }

    const Tools::Frame3D<float>& GetViewFrame() const { return m_viewFrame; }
    const Math::Matrix4x4<double>& GetModelTransform() const { return m_modelTransform; }
    const Math::Matrix4x4<double>& GetBaseModelview() const { return m_baseModelview; }

private:
    void ApplyModelTransform(const Math::Matrix4x4<double>& transform);
    void UpdateViewFrame();

    Tools::Frame3D<float> m_viewFrame;
    Math::Matrix4x4<double> m_modelTransform;
    Math::Matrix4x4<double> m_baseModelview;
};

// The pick ray of the state through a whole window point, as the slicing and cropping behaviours take the mouse.
void GetPickRay(const ViewingState& state, int x, int y, Tools::Ray3D<float>& ray);

}  // namespace Tessarin::GL
