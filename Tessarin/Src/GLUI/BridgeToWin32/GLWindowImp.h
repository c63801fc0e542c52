/*
 * Joins a portable GL window object to its platform window. One template takes the owner's
 * interface as parameter, builds on WindowImplementation over BaseGLImp, and passes rendering,
 * picking and context calls on to BaseGLImp, so those steps are written once for four interfaces.
 * Window events for creation, size, close and destruction take the same route. The small classes
 * at the end fix the interface and each declare a static set of window names.
 */
#pragma once

#include "GLUI/BridgeToWin32/BaseGLImp.h"
#include "GLUI/IGL/IGL2D.h"
#include "GLUI/IGL/IGL3D.h"
#include "GLUI/IGL/IGLFullScreen.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/WindowImplementation.h"

namespace Tessarin::UI {

// The names one implementation class registers and creates its windows with.
struct GLWindowClassNames {
    // Copying the struct copies these pointers and not the characters, so the text behind all
    // three must outlive each copy. String literals meet this.
    const char* className;
    const char* popupClassName;
    const char* title;
    // A class without background brush and menu.
    bool plain;
    // The pixel-format kind asked for before the owner adjusts the settings.
    int32_t pixelFormatKind;
};

// A platform OpenGL window: the GL window interface it implements, built on its portable owner, joined with the GL
// window state. The interface's GL and window operations are served by the shared steps of BaseGLImp.
template <typename Interface>
class GLWindowImplementation : public WindowImplementation<Interface, BaseGLImp> {
public:
    using Point = IWindow::Point;

    GLWindowImplementation(Interface* owner, const GLWindowClassNames& names);
    ~GLWindowImplementation() override;

    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const Point& position, const Point& size) override;

    // Here and in the forwarders below the call names its class, which in C++ turns virtual
    // dispatch off: the step found in that base runs even if a derived class overrides it.
    void SetRegion(const Tools::Box3D<float>& region) override { BaseGLImp::ApplyRegion(region); }
    // Overwrites region with the stored one, so what the caller had in it is lost.
    void GetRegion(Tools::Box3D<float>& region) override { region = BaseGLImp::GetStoredRegion(); }
    void ResetContext(bool keepView) override { BaseGLImp::ResetContextKeeping(keepView); }
    void OnBeginRender() override { BaseGLImp::BeginFrame(); }
    void OnRender() override { BaseGLImp::RenderScene(); }
    void OnRenderOverlay() override { BaseGLImp::RenderOverlay(); }
    void OnEndRender() override { BaseGLImp::EndFrame(); }
    void OnBeginPick(const Tools::Vector2D<int>& position, PickResults& results) override
    {
        // The pick steps hand on the caller's own results by reference, so no step here keeps a
        // list of its own.
        BaseGLImp::BeginPickAt(position, results);
    }
    void Pick(const PickRecord2D& record, PickResults& results) override { BaseGLImp::PickOverlay(record, results); }
    void OnPick(const PickRecord3D& record, PickResults& results) override
    {
        BaseGLImp::PickScene3D(record, results);
    }
    void OnEndPick(const Tools::Vector2D<int>& position, PickResults& results) override
    {
        BaseGLImp::EndPickAt(position, results);
    }
    bool IsValid() override { return BaseImp::IsValid(); }
    void RequestRedraw() override { BaseImp::RequestRedraw(); }
    // The pointer is ignored: this overload asks for the same redraw as the one without arguments.
    void RequestRedraw(void*) override { BaseImp::RequestRedraw(); }

    bool CreateWindowImp(Workflow::IWorkflow* workflow, IWindow* parent, int32_t flags) override;
    IGLTrackball* GetTrackball() override { return BaseGLImp::GetStoredTrackball(); }
    void RunInContext(void* record, int32_t kind, GLCallback callback, bool mergeDuplicates,
                      bool saveGLState) override
    {
        BaseGLImp::RunWithContext(record, kind, callback, mergeDuplicates, saveGLState);
    }
    void PickScene(const Tools::Vector2D<int>& position, PickResults& results) override
    {
        BaseGLImp::PickSceneAt(position, results);
    }
    float GetPickRate() override { return BaseGLImp::GetStoredPickRate(); }
    float GetDetailLevel() override { return BaseGLImp::GetCurrentDetailLevel(); }
    void OnAfterGLContextEnd() override { BaseGLImp::AfterContext(); }

    void CaptureImage(Tools::Image2DRgba& out) override { BaseGLImp::CaptureFrame(out); }
    // The pixel-format kind comes from the stored names, so m_names must be set before the
    // window's creation event arrives.
    void OnCreate() override { BaseGLImp::HandleCreate(m_names.pixelFormatKind); }
    void OnDestroy() override { BaseGLImp::HandleDestroy(); }
    void OnSize() override { BaseGLImp::HandleSize(); }
    bool OnClose() override { return BaseGLImp::HandleClose(); }

    // The input handlers are only declared here. Their bodies lie outside the class, so a user of
    // this header gets them from the explicit instantiations named below.
    void OnMouseEnter(const Point& position, int32_t flags) override;
    void OnMouseLeave(const Point& position, int32_t flags) override;
    void OnMouseMove(const Point& position, int32_t flags) override;
    void OnMouseWheel(const Point& position, int32_t flags, int32_t delta) override;
    void OnLeftButtonDown(const Point& position, int32_t flags) override;
    void OnLeftButtonUp(const Point& position, int32_t flags) override;
    void OnLeftButtonDoubleClick(const Point& position, int32_t flags) override;
    void OnMiddleButtonDown(const Point& position, int32_t flags) override;
    void OnMiddleButtonUp(const Point& position, int32_t flags) override;
    void OnMiddleButtonDoubleClick(const Point& position, int32_t flags) override;
    void OnRightButtonDown(const Point& position, int32_t flags) override;
    void OnRightButtonUp(const Point& position, int32_t flags) override;
    void OnRightButtonDoubleClick(const Point& position, int32_t flags) override;
    void OnKeyDown(int32_t key) override;
    void OnKeyUp(int32_t key) override;

    const GLWindowClassNames& GetClassNames() const { return m_names; }

private:
    // Held by value, so the struct given to the constructor need not live on; the characters its
    // pointers name must.
    GLWindowClassNames m_names;
};

// Keeps each includer from instantiating the template for these interfaces again. Each line needs
// one matching explicit instantiation in a source file, or linking fails; a further interface
// needs both.
extern template class GLWindowImplementation<IGLWindow>;
extern template class GLWindowImplementation<IGL2D>;
extern template class GLWindowImplementation<IGL3D>;
extern template class GLWindowImplementation<IGLFullScreen>;

// The implementation of windows derived from IGLWindow alone.
class GLWindowImp : public GLWindowImplementation<IGLWindow> {
public:
    // Static, so it exists without an object and can be handed to the base constructor, which runs
    // before the members of this class are made.
    static const GLWindowClassNames kNames;
    explicit GLWindowImp(IGLWindow* owner);
    ~GLWindowImp() override;
};

// Another template argument gives another base class, so this is no GLWindowImp and a pointer to
// one does not convert to the other.
class GL2DImp : public GLWindowImplementation<IGL2D> {
public:
    static const GLWindowClassNames kNames;
    explicit GL2DImp(IGL2D* owner);
    ~GL2DImp() override;
};

class GL3DImp : public GLWindowImplementation<IGL3D> {
public:
    static const GLWindowClassNames kNames;
    explicit GL3DImp(IGL3D* owner);
    ~GL3DImp() override;
};

// Its window covers the screen; its context asks for the full-screen kind of pixel format.
class GLFullScreenImp : public GLWindowImplementation<IGLFullScreen> {
public:
    static const GLWindowClassNames kNames;
    explicit GLFullScreenImp(IGLFullScreen* owner);
    ~GLFullScreenImp() override;
};

}  // namespace Tessarin::UI
