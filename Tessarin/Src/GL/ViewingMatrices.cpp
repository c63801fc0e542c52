/*
 * Takes a snapshot of GL's modelview, projection and viewport and uses it to convert between
 * window and scene points. Update reads the matrices from the current context and Apply loads them
 * back, while the conversions work on the stored values without GL state. Window coordinates
 * follow GL: y grows upwards, and depth runs from 0 at the near plane to 1 at the far plane. GL
 * and GLU are given the array form of the matrices.
 */
#include <GL/glew.h>

#include "GL/ViewingMatrices.h"

#include <GL/glu.h>

#include <cstring>

namespace Tessarin::GL {

namespace {

void FillArray(const Math::Matrix4x4<double>& matrix, double values[16])
{
    matrix.GetOpenGLMatrix(values);
}

// A direction of no length stays as it is; any other is made unit length unless it is within the tolerance.
Tools::Vector3D<float> Direction(const Tools::Point3D<float>& from, const Tools::Point3D<float>& to)
{
    Tools::Vector3D<float> direction = to - from;
    if (direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f)
        direction.Normalize();
    return direction;
}

}  // namespace

ViewingMatrices::ViewingMatrices() : m_modelview(nullptr), m_projection(nullptr)
{
    FillArray(m_modelview, m_modelviewArray);
    FillArray(m_projection, m_projectionArray);
}

void ViewingMatrices::Update()
{
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelviewArray);
    glGetDoublev(GL_PROJECTION_MATRIX, m_projectionArray);
    glGetIntegerv(GL_VIEWPORT, m_viewport);
    m_modelview = Math::Matrix4x4<double>(m_modelviewArray);
    m_projection = Math::Matrix4x4<double>(m_projectionArray);
}

void ViewingMatrices::Apply()
{
    // The caller's matrix mode is restored at the end. The viewport is not applied, so it stays as
    // the context has it.
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixd(m_modelviewArray);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMultMatrixd(m_projectionArray);
    glMatrixMode(static_cast<GLenum>(mode));
}

Tools::Vector2D<float> ViewingMatrices::GetViewportCenter() const
{
    // A viewport at (0, 0) of 800 by 600 gives (400, 300).
    return Tools::Vector2D<float>(float(m_viewport[0]) + float(m_viewport[2]) / 2.0f,
                                  float(m_viewport[1]) + float(m_viewport[3]) / 2.0f);
}

Tools::Point3D<float> ViewingMatrices::UnprojectWindow(float x, float y, float depth) const
{
    // The results start as the window point, so a call that fails without writing, as with a
    // matrix that has no inverse, hands that point back.
    GLdouble sx = x, sy = y, sz = depth;
    gluUnProject(x, y, depth, m_modelviewArray, m_projectionArray, m_viewport, &sx, &sy, &sz);
    return Tools::Point3D<float>(float(sx), float(sy), float(sz));
}

Tools::Point3D<float> ViewingMatrices::ProjectScene(const Tools::Point3D<float>& point) const
{
    GLdouble wx = point.x, wy = point.y, wz = point.z;
    gluProject(point.x, point.y, point.z, m_modelviewArray, m_projectionArray, m_viewport, &wx, &wy, &wz);
    return Tools::Point3D<float>(float(wx), float(wy), float(wz));
}

Tools::Point3D<float> ViewingMatrices::UnprojectNear(const Tools::Vector2D<float>& point) const
{
    return UnprojectWindow(point.x, point.y, 0.0f);
}

void ViewingMatrices::GetPickRay(const Tools::Vector2D<float>& point, Tools::Ray3D<float>& ray) const
{
    Tools::Point3D<float> origin = UnprojectNear(point);
    // The ray starts on the near plane and points to the same pixel on the far plane, which holds
    // for perspective and parallel projections alike.
    ray.Set(origin, Direction(origin, UnprojectWindow(point.x, point.y, 1.0f)));
}

Tools::Vector3D<float> ViewingMatrices::UnprojectToRay(const Tools::Vector2D<float>& point) const
{
    Tools::Ray3D<float> ray;
    GetPickRay(point, ray);
    return ray.direction;
}

Tools::Vector3D<float> ViewingMatrices::GetScreenDownDirection(const Tools::Vector2D<float>& point) const
{
    // Subtracting from y moves down the screen. The ten pixels affect the accuracy of the
    // direction, not its length, which is normalised.
    return Direction(UnprojectNear(point), UnprojectWindow(point.x, point.y - 10.0f, 0.0f));
}

void ViewingMatrices::ComputeViewFrame(const Tools::Vector2D<float>& point, Tools::Frame3D<float>& frame) const
{
    frame.origin = UnprojectNear(point);
    frame.zAxis = Direction(frame.origin, UnprojectWindow(point.x, point.y, 1.0f));
    frame.yAxis = Direction(frame.origin, UnprojectWindow(point.x, point.y - 10.0f, 0.0f));
    // Passing the product through Direction gives it unit length; parallel axes give a zero
    // product, which stays zero.
    frame.xAxis = Direction(Tools::Point3D<float>(), Tools::Cross(frame.zAxis, frame.yAxis));
}

bool ViewingMatrices::operator==(const ViewingMatrices& other) const
{
    // Compared bit by bit without tolerance, so even 0.0 and -0.0 count as different.
    return std::memcmp(m_viewport, other.m_viewport, sizeof(m_viewport)) == 0 &&
           std::memcmp(m_modelviewArray, other.m_modelviewArray, sizeof(m_modelviewArray)) == 0 &&
           std::memcmp(m_projectionArray, other.m_projectionArray, sizeof(m_projectionArray)) == 0;
}

}  // namespace Tessarin::GL
