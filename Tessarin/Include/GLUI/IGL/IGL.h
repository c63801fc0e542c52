#pragma once

#include "Tools/Box3D.h"
#include "Tools/Vector2D.h"

namespace Tessarin::UI {

class PickResults;
struct PickRecord2D;
struct PickRecord3D;
struct PixelFormatSettings;

// The base of every OpenGL drawing surface (GL windows and pbuffers): what a surface answers while a frame is
// drawn or a pick is made. The defaults set up a projection fitted to the region, the usual GL state and one
// light, and leave the view, render and pick hooks empty. It is always the first base of its subclasses, so the
// address of a surface is the address of its IGL.
//
// Every surface is listed, from the end of this constructor to the start of this destructor, in the registry of
// live surfaces; code that keeps raw surface pointers asks IsValidIGLPointer before it uses one. Subclass
// destructors run while the surface is still listed.
class IGL {
public:
    IGL();
    // A copy is a surface of its own, with its own entry; nothing is copied.
    IGL(const IGL& gl);
    IGL& operator=(const IGL&) { return *this; }
    virtual ~IGL();

    virtual void SetRegion(const Tools::Box3D<float>& region) = 0;
    virtual void GetRegion(Tools::Box3D<float>& region) = 0;
    virtual void ResetContext(bool keepView) = 0;
    // The mean extent of the region / 1000.
    virtual float GetSceneScale();
    // A vertical field of view of 45 degrees.
    virtual void SetPerspective(double aspect, double nearPlane, double farPlane);
    // An orthographic box fitted to the region as seen along the axis (0 along Z, 1 along Y, 2 along X).
    virtual void SetOrthographic(int axis, double aspect, double nearPlane, double farPlane);
    // 1 turns to look along Y, 2 along X; any other axis leaves the matrix alone.
    virtual void RotateToAxis(int axis);
    // The projection hooks run with the projection matrix selected, the model-view hooks with the model-view
    // matrix selected, each pair after a glLoadIdentity.
    virtual void SetProjection(double aspect);
    virtual void PrepareModelView();
    virtual void SetupModelView();
    virtual void ApplyViewTransform();
    virtual void OnBeginRender();
    virtual void OnRender();
    virtual void OnRenderOverlay();
    virtual void OnEndRender();
    virtual void OnBeginPick(const Tools::Vector2D<int>& position, PickResults& results);
    virtual void Pick(const PickRecord2D& record, PickResults& results);
    virtual void OnPick(const PickRecord3D& record, PickResults& results);
    virtual void OnEndPick(const Tools::Vector2D<int>& position, PickResults& results);
    // In pixels.
    virtual int GetPickRadius();
    // Receives the defaults before the context is set up; the base keeps them.
    virtual void AdjustPixelFormat(PixelFormatSettings& settings);
    // White clear colour, far clear depth, byte-aligned pixel transfers, alpha blending, filled polygons, normal
    // rescaling and depth testing, and the lighting of SetupLighting.
    virtual void InitializeGL();
    // One positional light with white specular colour at (-8, 8, 20), one-sided.
    virtual void SetupLighting();
    virtual bool IsValid() = 0;
    virtual void RequestRedraw() = 0;
};

// Whether the pointer is the address of a surface that is alive. The answer holds only while no other thread
// destroys that surface: it guards against pointers left behind, it is no lock.
bool IsValidIGLPointer(const void* pointer);

}  // namespace Tessarin::UI
