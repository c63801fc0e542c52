/*
 * Adds a model transform and a view frame at the viewport's centre to the matrix snapshot. Update
 * starts from the live GL state and SetFrom from an existing snapshot; both then set the transform
 * and rebuild the frame.
 */
#include "GL/ViewingState.h"

namespace Tessarin::GL {

ViewingState::ViewingState() : m_modelTransform(nullptr), m_baseModelview(nullptr) {}

void ViewingState::Update()
{
    ViewingMatrices::Update();
    ApplyModelTransform(Math::Matrix4x4<double>(nullptr));
    UpdateViewFrame();
}

void ViewingState::SetFrom(const ViewingMatrices& snapshot, const Math::Matrix4x4<double>& transform)
{
    ViewingMatrices::operator=(snapshot);
    ApplyModelTransform(transform);
    UpdateViewFrame();
}

void ViewingState::Unproject(const Tools::Point3D<float>& window, Tools::Point3D<float>& scene) const
{
    scene = UnprojectWindow(window.x, window.y, window.z);
}

void ViewingState::Project(const Tools::Point3D<float>& scene, Tools::Point3D<float>& window) const
{
    window = ProjectScene(scene);
}

void ViewingState::ApplyModelTransform(const Math::Matrix4x4<double>& transform)
{
    // Takes m_modelview as the base, so it has to be freshly loaded beforehand; a second call in a
    // row would stack the transforms.
    m_baseModelview = m_modelview;
    m_modelTransform = transform;
    m_modelview = m_baseModelview * transform;
}

void ViewingState::UpdateViewFrame()
{
    // Unprojecting divides by the viewport's width and height, so an empty viewport gets a default
    // frame.
    if (m_viewport[2] == 0 || m_viewport[3] == 0) {
        m_viewFrame = Tools::Frame3D<float>();
        return;
    }
    ComputeViewFrame(GetViewportCenter(), m_viewFrame);
}

void GetPickRay(const ViewingState& state, int x, int y, Tools::Ray3D<float>& ray)
{
    state.GetPickRay(Tools::Vector2D<float>(float(x), float(y)), ray);
}

}  // namespace Tessarin::GL
