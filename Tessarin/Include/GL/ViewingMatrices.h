#pragma once

#include "Tools/Frame3D.h"
#include "Tools/Matrix4x4.h"
#include "Tools/Point3D.h"
#include "Tools/Ray3D.h"
#include "Tools/Vector2D.h"
#include "Tools/Vector3D.h"

#include <cstdint>

namespace Tessarin::GL {

// A snapshot of the modelview and projection matrices and the viewport of the current GL context, for mapping
// between window and scene coordinates without asking GL again. Window coordinates are GL's: y up, origin at the
// bottom left, depth 0 on the near plane and 1 on the far one.
class ViewingMatrices {
public:
    ViewingMatrices();
    ViewingMatrices(const ViewingMatrices&) = default;
    ViewingMatrices& operator=(const ViewingMatrices&) = default;
    virtual ~ViewingMatrices() = default;

    // Reads the matrices and the viewport of the context current on the calling thread.
    virtual void Update();
    // Loads both matrices back into GL (not the viewport) and leaves the matrix mode as it was.
    virtual void Apply();

    // (x + width / 2, y + height / 2), with the fractions kept.
    Tools::Vector2D<float> GetViewportCenter() const;
    // The scene point under a window point on the near plane.
    Tools::Point3D<float> UnprojectNear(const Tools::Vector2D<float>& point) const;
    // From the near plane towards the far one, normalised unless it has no length.
    void GetPickRay(const Tools::Vector2D<float>& point, Tools::Ray3D<float>& ray) const;
    Tools::Vector3D<float> UnprojectToRay(const Tools::Vector2D<float>& point) const;
    // Down the screen on the near plane, from the point to 10 pixels below it.
    Tools::Vector3D<float> GetScreenDownDirection(const Tools::Vector2D<float>& point) const;
    // Origin on the near plane under the point, Z into the scene, Y down the screen, X = Z x Y.
    void ComputeViewFrame(const Tools::Vector2D<float>& point, Tools::Frame3D<float>& frame) const;

    // Equal when the viewports and both GL arrays are bytewise equal; the matrix members are not compared.
    bool operator==(const ViewingMatrices& other) const;
    bool operator!=(const ViewingMatrices& other) const { return !(*this == other); }

    const Math::Matrix4x4<double>& GetModelview() const { return m_modelview; }
    const Math::Matrix4x4<double>& GetProjection() const { return m_projection; }
    const int32_t* GetViewport() const { return m_viewport; }
    const double* GetModelviewArray() const { return m_modelviewArray; }
    const double* GetProjectionArray() const { return m_projectionArray; }

protected:
    // gluUnProject and gluProject with the arrays and the viewport; a failed call gives the input coordinates.
    Tools::Point3D<float> UnprojectWindow(float x, float y, float depth) const;
    Tools::Point3D<float> ProjectScene(const Tools::Point3D<float>& point) const;

    Math::Matrix4x4<double> m_modelview;
    Math::Matrix4x4<double> m_projection;
    int32_t m_viewport[4] = {0, 0, 0, 0};
    double m_modelviewArray[16];
    double m_projectionArray[16];
};

}  // namespace Tessarin::GL
