#pragma once

#include "Corlune/RenderingCompanion.h"
#include "Tools/Point3D.h"
#include "Tools/Vector3D.h"
#include "GLUI/IGL/CallbackWork.h"
#include "GLUI/IGL/IGL.h"
#include "UI/IWindow.h"

#include <string>

namespace Tessarin::UI {

class BaseGLContextImp;
class IGLTrackball;

// The portable OpenGL window: a drawing surface that is an application window and carries its rendering
// companion. It holds the defaults and forwards its platform work to its implementation, which decides when the
// render and pick hooks run. A window draws by overriding the hooks of IGL.
class IGLWindow : public IGL, public IWindow {
public:
    // Flags of CreateWindowImp.
    static constexpr int32_t kClientEdge = 1;
    static constexpr int32_t kPopup = 2;

    // A portable window; its concrete class gives it its implementation.
    IGLWindow();
    // An implementation around its portable owner.
    explicit IGLWindow(IGLWindow* owner);
    // Leaves the registry of live surfaces, then destroys the platform window, before anything is torn down.
    ~IGLWindow() override;

    void SetRegion(const Tools::Box3D<float>& region) override;
    void GetRegion(Tools::Box3D<float>& region) override;
    void ResetContext(bool keepView) override;
    // The companion tests the pick regions of its last frame at the record's position.
    void Pick(const PickRecord2D& record, PickResults& results) override;
    bool IsValid() override;
    // The 100 ms redraw, in both the surface's and the window's form.
    void RequestRedraw() override;
    void RequestRedraw(void* ignored) override;

    // The parent is given as its portable window or as its implementation.
    virtual bool CreateWindowImp(Workflow::IWorkflow* workflow, IWindow* parent, int32_t flags);
    // The camera behaviour the window makes for itself at creation; none here.
    virtual IGLTrackball* CreateTrackball();
    virtual IGLTrackball* GetTrackball();
    // Handed to the trackball on the handler thread with the window's context current.
    virtual void SetTrackballView(const Tools::Point3D<float>& point, const Tools::Vector3D<float>& a,
                                  const Tools::Vector3D<float>& b);
    // The callback runs once on the handler thread, with this window's context current or with notRun set; the
    // record belongs to it.
    virtual void RunInContext(void* record, int32_t kind, GLCallback callback, bool mergeDuplicates,
                              bool saveGLState);
    // Begin and end the context of the window's GL implementation on the calling thread; false without one.
    bool BeginWindowContext();
    bool EndWindowContext();
    // The context of the window's GL implementation, or null.
    BaseGLContextImp* GetWindowContext() const;

    // Needs the window's context current (as in the mouse handlers).
    virtual void PickScene(const Tools::Vector2D<int>& position, PickResults& results);
    // Picks per second over the last five picks.
    virtual float GetPickRate();
    virtual float GetDetailLevel();
    // Runs once a GL context this window's work used is released: the place for work that must not run while a
    // context is current (windows, menus).
    virtual void OnAfterGLContextEnd();
    // 2 x the shorter client side / 800, within 0.25 and 5.
    virtual float GetRenderScale();
    // The world size of one pixel step in x plus one in y on the near plane; 1 for an empty region. Needs the
    // window's context current.
    virtual float ComputeDetailLevel();

    WindowBehaviorManager* GetBehaviorManager() override;
    // The next and previous codes (4, 5) are the window's own, as are the refused ones (6 to 8).
    bool AcceptsNavigationKey(int32_t code) override;

    Corlune::RenderingCompanion& GetRenderingCompanion() { return m_companion; }
    // The driver's strings, "<empty>" for one it does not give; blocks until the window's context answered
    // (three empty strings when it could not be begun).
    void GetOpenGLInfo(std::string& vendor, std::string& renderer, std::string& version);
    // The workflow the window follows (the owner's for an implementation), or null.
    Workflow::SelectionContext* GetFollowedWorkflow();

protected:
    // The implementation of a portable window, else null.
    IGLWindow* GetGLImplementation() const;
    // Once this returns no thread finds the window and no callback thread works on it any more (a frame or its
    // end that is running is waited for). A window whose hooks use members of its own calls it first in its
    // destructor, before those members go; the destructor here calls it again, which does no harm.
    void LeaveGLThreads();

private:
    Corlune::RenderingCompanion m_companion;
};

}  // namespace Tessarin::UI
