/*
 * Draws a section as a volume into an off-screen buffer and reads the picture back. The renderer
 * receives voxels, bounds and value window first; then the buffer is created, and its overrides
 * supply background, projection, view and the drawing itself. Projection, view and ray all derive
 * from the same bounding box, so they agree on where the eye stands.
 */
#include <GL/glew.h>

#include "VolumeFrame.h"

#include "SurfaceFrame.h"

#include "Corlune/Insight3D.h"
#include "Medical/Dicom/DicomSection.h"
#include "UI/IGLPBuffer.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

using namespace Tessarin;

namespace ShowSpecimen {

namespace {

// Signed 16-bit voxels are shifted into the bricks' unsigned range on upload: a value v samples as
// 0.5 + v / 65534.
constexpr float kSampleScale = 65534.0f;
// The window spans these values after rescale: air falls below it, soft tissue lands at a third, bone at the top.
constexpr float kWindowLow = -600.0f;
constexpr float kWindowHigh = 1300.0f;
// The full vertical angle in degrees, as gluPerspective takes it; Distance uses half of it.
constexpr double kViewAngle = 30.0;

// Keeps only a reference to the renderer, which therefore has to outlive the buffer.
class VolumePBuffer : public UI::GLPBuffer {
public:
    VolumePBuffer(Corlune::Insight3D& renderer, const Tools::Box3D<float>& bounds)
        : m_renderer(renderer), m_bounds(bounds)
    {
    }

    void ResetContext(bool) override {}

    void InitializeGL() override
    {
        UI::GLPBuffer::InitializeGL();
        glClearColor(kFrameBackground[0], kFrameBackground[1], kFrameBackground[2], kFrameBackground[3]);
    }

    void SetProjection(double aspect) override
    {
        // The planes enclose the sphere around the box with 1% to spare, so nothing is clipped and
        // little depth range is wasted. The floor of 0.001 keeps the near plane positive, which
        // gluPerspective needs, even for a box of no size.
        gluPerspective(kViewAngle, aspect, std::max(1e-3, Distance() - 1.01 * Radius()), Distance() + 1.01 * Radius());
    }

    void SetupModelView() override
    {
        // A headlight, set while the model-view matrix is the identity.
        const GLfloat headlight[4] = {0, 0, 1, 0};
        // GL transforms the position by the current model-view matrix, so setting it after
        // gluLookAt would tie the light to the specimen instead of the viewer.
        glLightfv(GL_LIGHT0, GL_POSITION, headlight);
        const Tools::Point3D<float> centre = Centre();
        const Tools::Point3D<float> eye = Eye();
        gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 0, 1);
    }

    void OnRender() override
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Corlune::Insight3D::VolumeRenderParams params;
        params.window = this;
        // A record must carry a snapshot, which the volume pass never reads.
        params.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&m_snapshotStandIn);
        const Tools::Point3D<float> eye = Eye();
        // The ray's direction is not normalised: its length is the distance from eye to centre.
        params.viewRay = Tools::Ray3D<float>(eye, Centre() - eye);
        m_renderer.RenderVolume(params, false);
        // Waits for the drawing to complete; the programs are then released while the context they
        // were used in still exists.
        glFinish();
        m_renderer.DestroyPrograms(this);
    }

private:
    Tools::Point3D<float> Centre() const { return BoxCentre(m_bounds); }
    // With the half angle of 15 degrees, a radius of 100 puts the eye 100 / sin(15) = 386 away.
    // The vertical angle is the narrower one in a landscape frame, so the sphere fits across as
    // well.
    double Radius() const { return BoxRadius(m_bounds); }

    // The sphere around the box just fits the view angle.
    double Distance() const { return Radius() / std::sin(kViewAngle / 2 * M_PI / 180); }

    // Looks from the negative y side, slightly from the right and above. The direction has length
    // 1.067, so it is divided out to leave the eye exactly at Distance.
    Tools::Point3D<float> Eye() const
    {
        const double direction[3] = {0.22, -1.0, 0.3};
        const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                        direction[2] * direction[2]);
        const double d = Distance() / length;
        const Tools::Point3D<float> centre = Centre();
        return Tools::Point3D<float>(float(centre.x + direction[0] * d), float(centre.y + direction[1] * d),
                                     float(centre.z + direction[2] * d));
    }

    Corlune::Insight3D& m_renderer;
    Tools::Box3D<float> m_bounds;
    int m_snapshotStandIn = 0;
};

}  // namespace

bool RenderVolumeFrame(const Medical::DicomSection& section, const Tools::Vector2D<int>& size,
                       Tools::ProgressManager& progress, VolumeFrame& frame, std::string& error)
{
    Corlune::Insight3D renderer;
    if (!renderer.SetData(section.GetVoxels(), &progress, 0, true)) {
        error = "the volume could not be uploaded into bricks";
        return false;
    }
    Tools::Box3D<float> bounds;
    section.GetBoundingBox(bounds);
    renderer.SetBounds(bounds);
    // The window in sample units: the width is 1900 / 65534 = 0.029, and the second value is the
    // negated sample of the low end, -0.4908. Added to a sample, it gives 0 at -600 and the full
    // width at 1300.
    renderer.SetWindowWidthLevel((kWindowHigh - kWindowLow) / kSampleScale,
                                 -(0.5f + kWindowLow / kSampleScale));
    VolumePBuffer pbuffer(renderer, bounds);
    // Create gets a copy, so the check after reading compares with the size that was asked for.
    Tools::Vector2D<int> requested = size;
    if (!pbuffer.Create(requested)) {
        error = "no GL context for an off-screen frame";
        return false;
    }
    // The pixels are fetched before Destroy, while the buffer still holds them.
    pbuffer.ReadImage(frame.image);
    pbuffer.Destroy();
    if (frame.image.GetWidth() != size.x || frame.image.GetHeight() != size.y) {
        error = "the off-screen frame was not read back whole";
        return false;
    }
    return true;
}

}  // namespace ShowSpecimen
