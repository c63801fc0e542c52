/*
 * Registers surfaces for the pointer check and supplies the shared GL set-up. Construction adds
 * the surface to the tracking and destruction removes it; IsValidIGLPointer asks there. The
 * projection helpers and RotateToAxis multiply onto whichever matrix is current, so the caller has
 * to select and reset it beforehand. The render and pick hooks are empty, for derived surfaces to
 * fill in.
 */
#include <GL/glew.h>

#include "GLUI/IGL/IGL.h"

#include <GL/glu.h>

#include "GLUI/IGL/Tessarin_Internal_GLTracking.h"

namespace Tessarin::UI {

namespace {

constexpr double kFieldOfView = 45.0;
// Half extents of a tenth more than half the unit box.
constexpr float kOrthographicMargin = 0.55f;
constexpr int kPickRadius = 5;

void Track(IGL* surface, const char* who)
{
    if (Tessarin_Internal_GLTracking* tracking = Tessarin_Internal_GLTracking::GetInstance())
        tracking->Add(surface, who);
}

}  // namespace

IGL::IGL()
{
    Track(this, "IGL::IGL(void)");
}

IGL::IGL(const IGL&)
{
    // A copy is a surface with an address of its own and needs its own entry.
    Track(this, "IGL::IGL(const IGL &gl)");
}

IGL::~IGL()
{
    if (Tessarin_Internal_GLTracking* tracking = Tessarin_Internal_GLTracking::GetInstance())
        tracking->Remove(this, "IGL::~IGL()");
}

float IGL::GetSceneScale()
{
    Tools::Box3D<float> region;
    GetRegion(region);
    // A thousandth of the mean side: 100, 200 and 300 give 0.2.
    return (region.GetWidth() + region.GetHeight() + region.GetDepth()) / 3.0f / 1000.0f;
}

void IGL::SetPerspective(double aspect, double nearPlane, double farPlane)
{
    gluPerspective(kFieldOfView, aspect, nearPlane, farPlane);
}

void IGL::SetOrthographic(int axis, double aspect, double nearPlane, double farPlane)
{
    Tools::Box3D<float> region;
    GetRegion(region);
    float ratio = 0.0f;
    if (axis == 1)
        ratio = region.GetWidth() / region.GetDepth();
    else if (axis == 2)
        ratio = region.GetDepth() / region.GetHeight();
    else
        ratio = region.GetWidth() / region.GetHeight();
    const double e = ratio;

    // Which side gets the full extent; the two branches part only at a ratio of exactly 1.
    bool wideBox = false;
    if (aspect > 1.0)
        wideBox = e > 1.0;
    else
        wideBox = !(e < 1.0);
    // Both cases keep halfX / halfY equal to the aspect, so nothing is stretched. At an aspect of
    // 2, a ratio of 1.5 gives half extents of 0.55 by 0.275, a ratio of 0.8 gives 1.1 by 0.55.
    float halfX = wideBox ? 1.0f : float(aspect);
    float halfY = wideBox ? float(1.0 / aspect) : 1.0f;
    halfX *= kOrthographicMargin;
    halfY *= kOrthographicMargin;
    glOrtho(-double(halfX), double(halfX), -double(halfY), double(halfY), nearPlane, farPlane);
}

void IGL::RotateToAxis(int axis)
{
    if (axis == 1)
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    else if (axis == 2)
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
}

void IGL::SetProjection(double) {}
void IGL::PrepareModelView() {}
void IGL::SetupModelView() {}
void IGL::ApplyViewTransform() {}
void IGL::OnBeginRender() {}
void IGL::OnRender() {}
void IGL::OnRenderOverlay() {}
void IGL::OnEndRender() {}
void IGL::OnBeginPick(const Tools::Vector2D<int>&, PickResults&) {}
void IGL::Pick(const PickRecord2D&, PickResults&) {}
void IGL::OnPick(const PickRecord3D&, PickResults&) {}
void IGL::OnEndPick(const Tools::Vector2D<int>&, PickResults&) {}

int IGL::GetPickRadius()
{
    return kPickRadius;
}

void IGL::AdjustPixelFormat(PixelFormatSettings&) {}

void IGL::InitializeGL()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
    SetupLighting();
    // Rows of any byte width are read and written without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The region fit scales the scene, and its normals with it; lighting needs them at unit length
    // again.
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}

void IGL::SetupLighting()
{
    const GLfloat position[4] = {-8.0f, 8.0f, 20.0f, 1.0f};
    const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // GL transforms the position by the modelview matrix of this moment, so the matrix loaded now
    // decides where the light stands.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
}

// Only a surface's IGL address matches: a void pointer is not adjusted from another base class.
bool IsValidIGLPointer(const void* pointer)
{
    if (pointer == nullptr)
        return false;
    Tessarin_Internal_GLTracking* tracking = Tessarin_Internal_GLTracking::GetInstance();
    return tracking != nullptr && tracking->Contains(pointer);
}

}  // namespace Tessarin::UI
