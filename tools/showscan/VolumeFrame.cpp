#include <GL/glew.h>

#include "VolumeFrame.h"

#include "SurfaceFrame.h"

#include "Corlune/Volume/ColorTableTexture.h"
#include "Medical/Dicom/DicomSection.h"
#include "GLUI/IGL/IGLPBuffer.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

using namespace Tessarin;

namespace SampleView {

namespace {

// The DICOM window spans these values after rescale (a level of -low puts its start at low): air falls below it,
// soft tissue lands at a third, bone at the top.
constexpr int32_t kWindowLow = -600;
constexpr int32_t kWindowHigh = 1300;
constexpr double kViewAngle = 30.0;

class VolumePBuffer : public UI::GLPBuffer {
public:
    VolumePBuffer(Medical::DicomSection& section, const Tools::Box3D<float>& bounds)
        : m_section(section), m_bounds(bounds)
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
        gluPerspective(kViewAngle, aspect, std::max(1e-3, Distance() - 1.01 * Radius()), Distance() + 1.01 * Radius());
    }

    void SetupModelView() override
    {
        // A headlight, set while the model-view matrix is the identity.
        const GLfloat headlight[4] = {0, 0, 1, 0};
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
        Medical::DicomSection::VolumeRenderParams params;
        params.window = this;
        // A record must carry a snapshot and a companion, which the section's volume pass never reads.
        params.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&m_standIn);
        params.companion = reinterpret_cast<Corlune::RenderingCompanion*>(&m_standIn);
        params.windowWidthLevel.Set(kWindowHigh - kWindowLow, -kWindowLow);
        const Tools::Point3D<float> eye = Eye();
        params.viewRay = Tools::Ray3D<float>(eye, Centre() - eye);
        m_rendered = m_section.RenderVolume(params);
        glFinish();
        m_section.GetInsight()->DestroyPrograms(this);
    }

    bool WasRendered() const { return m_rendered; }

private:
    Tools::Point3D<float> Centre() const { return BoxCentre(m_bounds); }
    double Radius() const { return BoxRadius(m_bounds); }

    // The sphere around the box just fits the view angle.
    double Distance() const { return Radius() / std::sin(kViewAngle / 2 * M_PI / 180); }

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

    Medical::DicomSection& m_section;
    Tools::Box3D<float> m_bounds;
    int m_standIn = 0;
    bool m_rendered = false;
};

}  // namespace

bool RenderVolumeFrame(Medical::DicomSection& section, const Tools::Vector2D<int>& size,
                       Tools::ProgressManager& progress, VolumeFrame& frame, std::string& error)
{
    // The default transfer function and palette, given to the section's renderer before its texture is made:
    // loading the section freed the renderer's memory, its colour table included, and without one the frame
    // comes out opaque black.
    section.SetTransferFunction(Corlune::DefaultTransferFunction());
    if (!section.AllocateTexture(0, 0, &progress)) {
        error = "the volume could not be uploaded into bricks";
        return false;
    }
    Tools::Box3D<float> bounds;
    section.GetBoundingBox(bounds);
    VolumePBuffer pbuffer(section, bounds);
    Tools::Vector2D<int> requested = size;
    const bool created = pbuffer.Create(requested);
    if (created) {
        pbuffer.ReadImage(frame.image);
        pbuffer.Destroy();
    }
    section.FreeTexture();
    if (!created) {
        error = "no GL context for an off-screen frame";
        return false;
    }
    if (!pbuffer.WasRendered() || frame.image.GetWidth() != size.x || frame.image.GetHeight() != size.y) {
        error = "the off-screen frame was not drawn and read back whole";
        return false;
    }
    return true;
}

}  // namespace SampleView
