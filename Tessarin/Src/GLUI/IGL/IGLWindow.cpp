/*
 * Forms the portable side of a GL window: calls go to the implementation behind the bridge, and
 * where there is none they do nothing or return a fixed default. Work that needs the GL context
 * travels through RunInContext as a record and a callback, which is also called, with notRun set,
 * when there is nothing to run it, so that the record is freed or its waiter woken. The window's
 * own code adds the render scale, the detail level and the behaviour manager, m_companion, which
 * also does the picking.
 */
#include <GL/glew.h>

#include "GLUI/IGL/IGLWindow.h"

#include "GL/ViewingState.h"
#include "Tools/MathFunctions.h"
#include "Tools/ThreadEvent.h"
#include "GLUI/BridgeToWin32/BaseGLImp.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "GLUI/IGL/GLCallbackThreads.h"
#include "GLUI/IGL/IGLTrackball.h"
#include "GLUI/IGL/PickRecord2D.h"
#include "GLUI/IGL/Tessarin_Internal_GLTracking.h"
#include "Workflow/SelectionContextListener.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Tessarin::UI {

namespace {

constexpr float kSmallestRenderScale = 0.25f;
constexpr float kLargestRenderScale = 5.0f;
constexpr const char* kEmptyString = "<empty>";

// Allocated by SetTrackballView and owned by the callback, since the caller does not wait.
struct TrackballViewRequest {
    IGLTrackball* trackball = nullptr;
    Tools::Point3D<float> point;
    Tools::Vector3D<float> a;
    Tools::Vector3D<float> b;
};

void SetTrackballViewInContext(void* record, int32_t, bool notRun)
{
    // Frees the request on every path, also when the view cannot be set.
    std::unique_ptr<TrackballViewRequest> request(static_cast<TrackballViewRequest*>(record));
    if (!notRun && request->trackball != nullptr)
        request->trackball->SetView(request->point, request->a, request->b);
}

struct OpenGLInfoRequest {
    std::string vendor;
    std::string renderer;
    std::string version;
    Tools::ThreadEvent done{false};
};

std::string DriverString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    // glGetString returns null when no context is current, and a string must not be built from
    // null.
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string(kEmptyString);
}

void ReadOpenGLInfo(void* record, int32_t, bool notRun)
{
    auto* request = static_cast<OpenGLInfoRequest*>(record);
    if (!notRun) {
        request->vendor = DriverString(GL_VENDOR);
        request->renderer = DriverString(GL_RENDERER);
        request->version = DriverString(GL_VERSION);
    }
    // The last access: the request lives on the waiting caller's stack and may be gone once done
    // is set.
    request->done.Set();
}

}  // namespace

IGLWindow::IGLWindow() = default;

IGLWindow::IGLWindow(IGLWindow* owner) : IWindow(owner) {}

IGLWindow::~IGLWindow()
{
    // Must come before Destroy, while the implementation can still be found and taken off the
    // callback threads.
    LeaveGLThreads();
    Destroy();
}

void IGLWindow::LeaveGLThreads()
{
    // No thread may find the window from here on, and no callback thread may still be drawing it.
    if (Tessarin_Internal_GLTracking* tracking = Tessarin_Internal_GLTracking::GetInstance())
        tracking->Remove(this, "IGL::~IGL()");
    if (IGLWindow* implementation = GetGLImplementation())
        ForgetGLCallbackWindow(implementation);
}

// Null when there is no implementation or it is no IGLWindow; the forwarding methods test for
// that.
IGLWindow* IGLWindow::GetGLImplementation() const
{
    return dynamic_cast<IGLWindow*>(GetImplementation());
}

BaseGLContextImp* IGLWindow::GetWindowContext() const
{
    auto* implementation = dynamic_cast<BaseGLImp*>(GetImplementation());
    return implementation != nullptr ? implementation->GetContextImp() : nullptr;
}

bool IGLWindow::BeginWindowContext()
{
    return GLContextCommon::BeginContextOf(GetWindowContext());
}

bool IGLWindow::EndWindowContext()
{
    return GLContextCommon::EndContextOf(GetWindowContext());
}

void IGLWindow::SetRegion(const Tools::Box3D<float>& region)
{
    if (IGLWindow* implementation = GetGLImplementation())
        implementation->SetRegion(region);
}

void IGLWindow::GetRegion(Tools::Box3D<float>& region)
{
    if (IGLWindow* implementation = GetGLImplementation())
        implementation->GetRegion(region);
}

void IGLWindow::ResetContext(bool keepView)
{
    if (IGLWindow* implementation = GetGLImplementation())
        implementation->ResetContext(keepView);
}

void IGLWindow::Pick(const PickRecord2D& record, PickResults& results)
{
    const int point[2] = {record.position.x, record.position.y};
    m_companion.Pick(point, results);
}

bool IGLWindow::IsValid()
{
    return IWindow::IsValid();
}

void IGLWindow::RequestRedraw()
{
    IWindow::RequestRedraw(nullptr);
}

void IGLWindow::RequestRedraw(void* ignored)
{
    IWindow::RequestRedraw(ignored);
}

bool IGLWindow::CreateWindowImp(Workflow::IWorkflow* workflow, IWindow* parent, int32_t flags)
{
    IGLWindow* implementation = GetGLImplementation();
    if (implementation == nullptr)
        return false;
    // Implementations carry the native state; a portable parent stands for its implementation.
    IWindow* parentImplementation = parent;
    if (parent != nullptr && dynamic_cast<BaseImp*>(parent) == nullptr)
        parentImplementation = dynamic_cast<IWindow*>(parent->GetBridge());
    return implementation->CreateWindowImp(workflow, parentImplementation, flags);
}

IGLTrackball* IGLWindow::CreateTrackball()
{
    // Null stands for a window without a trackball; IGL3D returns a GLTrackball3D instead.
    return nullptr;
}

IGLTrackball* IGLWindow::GetTrackball()
{
    IGLWindow* implementation = GetGLImplementation();
    return implementation != nullptr ? implementation->GetTrackball() : nullptr;
}

void IGLWindow::SetTrackballView(const Tools::Point3D<float>& point, const Tools::Vector3D<float>& a,
                                 const Tools::Vector3D<float>& b)
{
    auto* request = new TrackballViewRequest;
    // May be null; the callback tests it before use.
    request->trackball = GetTrackball();
    request->point = point;
    request->a = a;
    request->b = b;
    RunInContext(request, 0, &SetTrackballViewInContext, false, false);
}

void IGLWindow::RunInContext(void* record, int32_t kind, GLCallback callback, bool mergeDuplicates,
                             bool saveGLState)
{
    if (IGLWindow* implementation = GetGLImplementation()) {
        implementation->RunInContext(record, kind, callback, mergeDuplicates, saveGLState);
        return;
    }
    // Nothing can run it, and the record is the callback's to free.
    if (callback != nullptr)
        callback(record, kind, true);
}

void IGLWindow::PickScene(const Tools::Vector2D<int>& position, PickResults& results)
{
    if (IGLWindow* implementation = GetGLImplementation())
        implementation->PickScene(position, results);
}

float IGLWindow::GetPickRate()
{
    IGLWindow* implementation = GetGLImplementation();
    return implementation != nullptr ? implementation->GetPickRate() : 0.0f;
}

float IGLWindow::GetDetailLevel()
{
    IGLWindow* implementation = GetGLImplementation();
    // 1 is also the level that ComputeDetailLevel falls back to.
    return implementation != nullptr ? implementation->GetDetailLevel() : 1.0f;
}

void IGLWindow::OnAfterGLContextEnd() {}

float IGLWindow::GetRenderScale()
{
    const Rectangle client = GetClientRectangle();
    const int shorter = std::min(client.GetWidth(), client.GetHeight());
    // The shorter side counts: 800 by 600 gives 1.5. The limits hold from 100 pixels down and from
    // 2000 up.
    return std::clamp(2.0f * static_cast<float>(shorter) / 800.0f, kSmallestRenderScale, kLargestRenderScale);
}

// Measures how far apart neighbouring pixels lie in the scene. It reads the current matrices, so
// the window's GL context has to be current. Pick rays go through the viewport's centre and
// through the points one pixel away along x and along y, and the distances between their origins
// are added: 0.01 in each direction gives 0.02.
float IGLWindow::ComputeDetailLevel()
{
    // A flat specimen (a plate, a single slice) is seen through pixels of a real size as any other; only a region
    // without extent leaves the matrices without a scale to read.
    Tools::Box3D<float> region;
    GetRegion(region);
    if (region.HasNoRegion())
        return 1.0f;
    GL::ViewingState viewing;
    viewing.Update();
    const Tools::Vector2D<float> centre = viewing.GetViewportCenter();
    Tools::Ray3D<float> through;
    Tools::Ray3D<float> left;
    Tools::Ray3D<float> below;
    viewing.GetPickRay(centre, through);
    viewing.GetPickRay(centre - Tools::Vector2D<float>(1.0f, 0.0f), left);
    viewing.GetPickRay(centre - Tools::Vector2D<float>(0.0f, 1.0f), below);
    const float dx = (left.origin - through.origin).Length();
    const float dy = (below.origin - through.origin).Length();
    const float level = (2.0f * dx + 2.0f * dy) * 0.5f;
    // Matrices that cannot be inverted may yield zero, infinity or NaN; callers get 1 then.
    return std::isfinite(level) && level > 0.0f ? level : 1.0f;
}

WindowBehaviorManager* IGLWindow::GetBehaviorManager()
{
    return &m_companion;
}

bool IGLWindow::AcceptsNavigationKey(int32_t code)
{
    // Codes 4 and 5 are refused here without asking the base.
    if (code == 4 || code == 5)
        return false;
    return IWindow::AcceptsNavigationKey(code);
}

// Blocks until the callback has answered. The request can stay on the stack because done is set in
// every case, and without an implementation RunInContext calls back at once. Then all three
// strings come back empty, while a string the driver does not give reads as kEmptyString.
void IGLWindow::GetOpenGLInfo(std::string& vendor, std::string& renderer, std::string& version)
{
    OpenGLInfoRequest request;
    RunInContext(&request, 0, &ReadOpenGLInfo, false, true);
    request.done.Wait();
    vendor = request.vendor;
    renderer = request.renderer;
    version = request.version;
}

Workflow::SelectionContext* IGLWindow::GetFollowedWorkflow()
{
    // A window with an owner follows the owner's selection context, one without follows its own.
    IWindow* follower = GetOwner() != nullptr ? GetOwner() : this;
    return static_cast<Workflow::SelectionContextListener*>(follower)->GetContext();
}

}  // namespace Tessarin::UI
