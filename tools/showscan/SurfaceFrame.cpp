/*
 * Draws the isosurface meshes once into an off-screen buffer and hands back the pixels, the
 * rectangle the scan's box covers and any drawing failure. RenderSurfaceFrame creates a
 * SurfacePBuffer, whose overrides set the GL state, the projection and the view before OnRender
 * draws. The projection step stores the aspect that the view step needs for the same camera
 * distance, and the box is projected with the matrices both have left in the context. Results are
 * copied out before the buffer is destroyed. glew.h stands first because it must come before other
 * GL headers.
 */
#include <GL/glew.h>

#include "SurfaceFrame.h"

#include "GLUI/IGL/IGLPBuffer.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

using namespace Tessarin;

namespace SampleView {

namespace {

constexpr double kFieldOfView = 45.0;
const GLfloat kBone[4] = {0.93f, 0.89f, 0.80f, 1.0f};
const GLfloat kSpecular[4] = {0.2f, 0.2f, 0.2f, 1.0f};
// A light from the upper left, far away (in eye space: the model-view matrix is the identity when it is set).
const GLfloat kLightDirection[4] = {-0.45f, 0.55f, 0.7f, 0.0f};
const GLfloat kAmbient[4] = {0.12f, 0.12f, 0.12f, 1.0f};

// Made for a single frame. It keeps a reference to the caller's mesh list, which must outlive it,
// but its own copy of the box.
class SurfacePBuffer : public UI::GLPBuffer {
public:
    SurfacePBuffer(const std::vector<Tools::TriangleMesh*>& meshes, const Tools::Box3D<float>& bounds)
        : m_meshes(meshes), m_bounds(bounds)
    {
    }

    void ResetContext(bool) override {}

    void InitializeGL() override
    {
        UI::GLPBuffer::InitializeGL();
        glClearColor(kFrameBackground[0], kFrameBackground[1], kFrameBackground[2], kFrameBackground[3]);
        glDisable(GL_BLEND);
        // The inside of the shell shows through its holes.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glLightfv(GL_LIGHT0, GL_POSITION, kLightDirection);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kAmbient);
        glShadeModel(GL_SMOOTH);
    }

    void SetProjection(double aspect) override
    {
        // Kept for SetupModelView, which must place the eye at the distance the clipping planes
        // below assume.
        m_aspect = aspect;
        const double distance = Distance(aspect);
        // For a picture at least as wide as high, the distance is 0.8 R / sin 22.5°, about 2.09 R,
        // so the planes lie near 0.09 R and 4.09 R and enclose the whole sphere. The lower limit
        // of 1e-3 keeps the near plane above 0 for tiny boxes, as a perspective needs.
        gluPerspective(kFieldOfView, aspect, std::max(1e-3, distance - 2 * Radius()), distance + 2 * Radius());
    }

    void SetupModelView() override
    {
        const Tools::Point3D<float> centre = Centre();
        const double distance = Distance(m_aspect);
        // From the centre towards the eye, divided by its length (about 1.067) so that the eye
        // stands exactly at the distance. VolumeFrame.cpp uses the same numbers; the two pictures
        // show the scan from one side only while they agree.
        const double direction[3] = {0.22, -1.0, 0.3};
        const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                        direction[2] * direction[2]);
        gluLookAt(centre.x + direction[0] / length * distance, centre.y + direction[1] / length * distance,
                  centre.z + direction[2] / length * distance, centre.x, centre.y, centre.z, 0, 0, 1);
    }

    void OnRender() override
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kBone);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kSpecular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 24.0f);
        // The buffers are filled at once: this frame is the only one.
        Tools::TriangleMesh::RenderParams params;
        params.window = this;
        params.uploadOnWorker = false;
        for (Tools::TriangleMesh* mesh : m_meshes) {
            // A mesh that fails does not stop the others; if several fail, the message of the last
            // one remains.
            Type::Result result = mesh->Render(params);
            if (!result.IsTrue())
                m_failure = result.GetMessages();
        }
        ProjectBounds();
    }

    const Tools::Box2D<int>& GetProjectedBounds() const { return m_projected; }
    const std::string& GetFailure() const { return m_failure; }

private:
    Tools::Point3D<float> Centre() const { return BoxCentre(m_bounds); }
    double Radius() const { return BoxRadius(m_bounds); }

    // Far enough that the sphere in the box's corners, which holds the scan with room to spare, nearly fits
    // the narrower field of view.
    double Distance(double aspect) const
    {
        const double halfAngle = kFieldOfView / 2 * M_PI / 180;
        // In a picture higher than wide the horizontal angle is the tighter one: an aspect of 0.5
        // narrows 22.5° to about 11.7°, which moves the eye back from 2.09 to about 3.94 radii.
        const double narrower = aspect >= 1 ? halfAngle : std::atan(std::tan(halfAngle) * aspect);
        return 0.8 * Radius() / std::sin(narrower);
    }

    // The window rectangle of the box's eight corners, in image rows from the top.
    void ProjectBounds()
    {
        GLdouble modelView[16];
        GLdouble projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        double low[2] = {1e30, 1e30};
        double high[2] = {-1e30, -1e30};
        for (int k = 0; k < 8; ++k) {
            const Tools::Point3D<float> corner = m_bounds.GetCorner(k);
            GLdouble w[3];
            gluProject(corner.x, corner.y, corner.z, modelView, projection, viewport, &w[0], &w[1], &w[2]);
            // GL counts window rows from the bottom: in a picture 768 high, 700 becomes row 68.
            const double row = viewport[3] - w[1];
            low[0] = std::min(low[0], w[0]);
            high[0] = std::max(high[0], w[0]);
            low[1] = std::min(low[1], row);
            high[1] = std::max(high[1], row);
        }
        // Rounded outwards so that no part of the box is lost: 100.4 to 300.2 becomes a start of
        // 100 and a width of 201. Nothing is clipped to the picture, so corners outside it give
        // values below 0 or beyond its size.
        const int x0 = int(std::floor(low[0]));
        const int y0 = int(std::floor(low[1]));
        m_projected = Tools::Box2D<int>(x0, y0, int(std::ceil(high[0])) - x0, int(std::ceil(high[1])) - y0);
    }

    const std::vector<Tools::TriangleMesh*>& m_meshes;
    Tools::Box3D<float> m_bounds;
    Tools::Box2D<int> m_projected;
    double m_aspect = 1;
    std::string m_failure;
};

}  // namespace

Tools::Point3D<float> BoxCentre(const Tools::Box3D<float>& box)
{
    return box.position + Tools::Point3D<float>(box.size.x / 2, box.size.y / 2, box.size.z / 2);
}

// Half the diagonal: a box of 3 x 4 x 12 gives 6.5. The lower limit keeps the eye apart from the
// centre when the box is empty, since a view direction cannot be formed from two equal points.
double BoxRadius(const Tools::Box3D<float>& box)
{
    const Tools::Point3D<float>& s = box.size;
    return std::max(1e-3, 0.5 * std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z));
}

bool RenderSurfaceFrame(const std::vector<Tools::TriangleMesh*>& meshes, const Tools::Box3D<float>& bounds,
                        const Tools::Vector2D<int>& size, SurfaceFrame& frame)
{
    SurfacePBuffer pbuffer(meshes, bounds);
    Tools::Vector2D<int> requested = size;
    if (!pbuffer.Create(requested))
        return false;
    pbuffer.ReadImage(frame.image);
    frame.projectedBounds = pbuffer.GetProjectedBounds();
    frame.failure = pbuffer.GetFailure();
    pbuffer.Destroy();
    return frame.image.GetWidth() == size.x && frame.image.GetHeight() == size.y;
}

}  // namespace SampleView
