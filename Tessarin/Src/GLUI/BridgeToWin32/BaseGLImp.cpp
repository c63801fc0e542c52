/*
 * Connects a Win32 window to OpenGL: it sets up the context and the view, draws frames, answers
 * picks and captures images. OnPaint queues a request, and FrameCallback later runs RenderFrame,
 * which takes the window through its begin, scene, overlay and end steps; BeginFrame to EndFrame
 * hold the GL work and call the owner. View changes are recorded under m_viewMutex and carried out
 * by whoever next begins the context, through a hook set in the constructor. The matrices of the
 * last setup are kept inverted, so that the user's changes can be separated from it and put on a
 * new one.
 */
#include <GL/glew.h>

#include "GLUI/BridgeToWin32/BaseGLImp.h"

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/CheckOpenGLError.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "GL/ThreadToContextMapping.h"
#include "Platform/Gdi.h"
#include "Tools/Image2DRgba.h"
#include "Tools/IThreadEvent.h"
#include "Tools/MutexLock.h"
#include "Tools/ThreadEvent.h"
#include "Tools/Tolerance.h"
#include "Tools/Trace.h"
#include "GLUI/IGL/GLCallbackThreads.h"
#include "GLUI/IGL/IGLTrackball.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/IWindowBehavior.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContextListener.h"
#include "Workflow/UpdateConsolidationManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Tessarin::UI {

namespace {

// Every attribute group of the fixed pipeline.
constexpr GLbitfield kAllAttributes = 0xFFFFF;
constexpr int kRateSamples = 5;
constexpr GLushort kFocusStipple = 0xCCCC;
constexpr float kFocusAlpha = 0.75f;

template <typename Step>
void Guarded(const char* message, Step step)
{
    // An exception ends just this step. In RenderFrame the later steps still run, so the end step
    // can undo what the begin step pushed.
    try {
        step();
    } catch (...) {
        Tools::Trace("%s", message);
    }
}

Math::Matrix4x4<double> ReadMatrix(GLenum which)
{
    double values[16] = {};
    glGetDoublev(which, values);
    return Math::Matrix4x4<double>(values);
}

void MultiplyCurrent(const Math::Matrix4x4<double>& matrix)
{
    double values[16] = {};
    matrix.GetOpenGLMatrix(values);
    glMultMatrixd(values);
}

Math::Matrix4x4<double> Identity()
{
    return Math::Matrix4x4<double>(static_cast<const double*>(nullptr));
}

// Compares within a tolerance, so that ApplyRegion does not rebuild the view for differences from
// rounding.
bool SameBox(const Tools::Box3D<float>& a, const Tools::Box3D<float>& b)
{
    constexpr float scale = Math::ToleranceScale<float>();
    return Math::IsEqual(a.position.x, b.position.x, scale) && Math::IsEqual(a.position.y, b.position.y, scale) &&
           Math::IsEqual(a.position.z, b.position.z, scale) && Math::IsEqual(a.size.x, b.size.x, scale) &&
           Math::IsEqual(a.size.y, b.size.y, scale) && Math::IsEqual(a.size.z, b.size.z, scale);
}

float Mean(Tools::RotatingQueue<float>& samples)
{
    const int count = samples.GetCount();
    if (count == 0)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += samples.GetNewest(i);
    return sum / static_cast<float>(count);
}

// The frame buffer's colour as bytes, its alpha replaced by 255, the rows turned so that row 0 is the top. The
// frame is read in strips that stay in the cache while they are turned into bytes.
void ReadFrameBuffer(int width, int height, Tools::Image2DRgba& image)
{
    constexpr int kStripRows = 8;
    if (!image.Allocate(width, height) || width <= 0 || height <= 0)
        return;
    const size_t rowFloats = static_cast<size_t>(width) * 4;
    // A pixel takes 16 bytes as four floats, so the default pack alignment adds no padding between
    // rows.
    std::vector<float> strip(rowFloats * static_cast<size_t>(std::min(height, kStripRows)));
    for (int first = 0; first < height; first += kStripRows) {
        // The last strip may be shorter: a height of 20 is read as 8, 8 and 4 rows.
        const int rows = std::min(kStripRows, height - first);
        glReadPixels(0, first, width, rows, GL_RGBA, GL_FLOAT, strip.data());
        for (int row = 0; row < rows; ++row) {
            const float* source = strip.data() + static_cast<size_t>(row) * rowFloats;
            // GL counts rows from the bottom, so with a height of 20 frame row 0 goes to image row
            // 19.
            Tools::Image2DRgba::Pixel* target = image.GetRow(height - 1 - (first + row));
            for (int x = 0; x < width; ++x, source += 4) {
                // Clamped before the cast, since converting a float outside the byte range is
                // undefined. The fraction is cut off, so 0.5 becomes 127.
                target[x].red = static_cast<unsigned char>(std::clamp(255.0f * source[0], 0.0f, 255.0f));
                target[x].green = static_cast<unsigned char>(std::clamp(255.0f * source[1], 0.0f, 255.0f));
                target[x].blue = static_cast<unsigned char>(std::clamp(255.0f * source[2], 0.0f, 255.0f));
                target[x].alpha = 255;
            }
        }
    }
}

// How a pick tolerance taken at the near plane grows per world unit along the pick ray: under a perspective a
// pixel at the far plane is larger than one at the near plane by the ratio of their distances from the eye.
// 0 under a parallel projection.
float PickToleranceSpread(const GL::ViewingState& viewing, const Tools::Vector2D<float>& point)
{
    Tools::Point3D<float> near0, near1, far0, far1;
    viewing.Unproject(Tools::Point3D<float>(point.x, point.y, 0.0f), near0);
    viewing.Unproject(Tools::Point3D<float>(point.x + 1.0f, point.y, 0.0f), near1);
    viewing.Unproject(Tools::Point3D<float>(point.x, point.y, 1.0f), far0);
    viewing.Unproject(Tools::Point3D<float>(point.x + 1.0f, point.y, 1.0f), far1);
    const float nearStep = Tools::Distance(near0, near1);
    const float depth = Tools::Distance(near0, far0);
    // Written as negated comparisons so that NaN from a failed unprojection is caught too.
    if (!(nearStep > 0.0f) || !(depth > 0.0f))
        return 0.0f;
    // With a pixel step of 0.01 at the near plane, 0.1 at the far plane and a depth of 90, the
    // spread is (10 - 1) / 90 = 0.1. At the far plane the factor 1 + 0.1 * 90 is then 10 again.
    const float spread = (Tools::Distance(far0, far1) / nearStep - 1.0f) / depth;
    return std::isfinite(spread) && spread > 0.0f ? spread : 0.0f;
}

}  // namespace

float RatePerSecond(double milliseconds)
{
    // A time too short to measure would divide by zero and gets a fixed rate instead; 20
    // milliseconds give 50 per second.
    if (Math::IsZero(milliseconds, Math::ToleranceScale<double>()))
        return 900.0f;
    return static_cast<float>(1000.0 / milliseconds);
}

BaseGLImp::BaseGLImp() : m_contextImp(m_context.GetImp()), m_pickRates(kRateSamples)
{
    // A cube of side 2 around the origin, used until ApplyRegion brings another region.
    m_region.Set(-1.0f, -1.0f, -1.0f, 2.0f, 2.0f, 2.0f);
    m_baseModelviewInverse = Identity();
    m_baseProjectionInverse = Identity();
    // Whoever takes the context next (a frame, a pick, an input handler) finds the view set up as last asked.
    if (m_contextImp != nullptr)
        m_contextImp->SetBeginHook([this] { MakeRecordedViewChanges(); });
}

BaseGLImp::~BaseGLImp()
{
    m_trackball.reset();
    if (m_contextImp != nullptr) {
        // The hook captures this object, so it is removed before DeleteOpenGL; a begin of the
        // context during the teardown would otherwise call back into an object being destroyed.
        m_contextImp->SetBeginHook({});
        m_contextImp->DeleteOpenGL();
    }
}

IGLWindow* BaseGLImp::Self()
{
    return dynamic_cast<IGLWindow*>(AsWindow());
}

IGLWindow* BaseGLImp::Owner()
{
    return dynamic_cast<IGLWindow*>(GetOwnerWindow());
}

Workflow::SelectionContext* BaseGLImp::OwnerWorkflow()
{
    IGLWindow* owner = Owner();
    return owner != nullptr ? static_cast<Workflow::SelectionContextListener*>(owner)->GetContext() : nullptr;
}

Corlune::RenderingCompanion& BaseGLImp::Companion()
{
    IGLWindow* owner = Owner();
    return owner != nullptr ? owner->GetRenderingCompanion() : Self()->GetRenderingCompanion();
}

Tools::Box2D<int> BaseGLImp::ReadClientRectangle()
{
    return GetClientRectangle();
}

void BaseGLImp::LeaveCallbackThreads()
{
    ForgetGLCallbackWindow(Self());
}

void BaseGLImp::HandleCreate(int32_t pixelFormatKind)
{
    Workflow::UpdateConsolidationManager consolidation(OwnerWorkflow());
    IGLWindow* owner = Owner();
    m_trackball.reset(owner != nullptr ? owner->CreateTrackball() : nullptr);
    if (m_trackball)
        AddBehavior(m_trackball.get());
    HWND window = GetWindowHandle();
    HDC dc = GetDC(window);
    PixelFormatSettings settings;
    settings.kind = pixelFormatKind;
    // The owner adjusts the settings before SetupOpenGL, because Windows lets a window's pixel
    // format be set just once.
    if (owner != nullptr)
        owner->AdjustPixelFormat(settings);
    if (m_contextImp != nullptr) {
        Tools::Vector2D<int> size(0, 0);
        m_contextImp->SetupOpenGL(Self(), dc, window, settings, size);
        const Tools::Box2D<int> client = ReadClientRectangle();
        if (m_contextImp->BeginContext()) {
            // OnCreate and InitializeGL run with the context current, so the owner can make GL
            // calls there. The view is set up after them.
            if (owner != nullptr) {
                owner->OnCreate();
                owner->InitializeGL();
            }
            SetupViewing(client.GetWidth(), client.GetHeight());
            m_contextImp->EndContext();
        }
    }
    ReleaseDC(window, dc);
    ApplyDefaultFontScale();
}

void BaseGLImp::SetupViewing(int width, int height)
{
    IGLWindow* owner = Owner();
    // An empty window has no aspect ratio. Matrices and stored inverses then stay as they were.
    if (width < 1 || height < 1 || owner == nullptr || m_contextImp == nullptr)
        return;
    m_contextImp->SetViewport(Tools::Box2D<int>(0, 0, width, height));
    GL::CheckOpenGLError();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    owner->SetProjection(static_cast<double>(width) / static_cast<double>(height));
    owner->ApplyViewTransform();
    // Read after the owner has finished the projection, so the inverse stands for the whole setup
    // without later changes by the user. ResetView relies on this, and the modelview below is
    // treated the same way.
    m_baseProjectionInverse = ReadMatrix(GL_PROJECTION_MATRIX);
    m_baseProjectionInverse.Invert();
    GL::CheckOpenGLError();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    owner->PrepareModelView();
    owner->SetupModelView();
    m_baseModelviewInverse = ReadMatrix(GL_MODELVIEW_MATRIX);
    m_baseModelviewInverse.Invert();
    GL::CheckOpenGLError();
}

// Gives the region in force; one recorded but not yet set up does not show here.
Tools::Box3D<float> BaseGLImp::GetStoredRegion() const
{
    std::lock_guard<std::mutex> lock(m_viewMutex);
    return m_region;
}

void BaseGLImp::ResetContextKeeping(bool keepView)
{
    if (m_contextImp == nullptr || !m_contextImp->HasRenderingContext())
        return;
    ChangeView(std::nullopt, keepView);
}

// A frame being drawn (in a software GL, up to seconds for a large volume) is not waited for: it ends with the view
// it began with, and the next begin of the context (the next frame, a pick, an input handler) sets the changes up
// before its own work.
void BaseGLImp::ChangeView(const std::optional<Tools::Box3D<float>>& region, bool keepView)
{
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        // A call without a region leaves an earlier recorded region in place.
        if (region.has_value())
            m_recordedRegion = region;
        // Requests that pile up are merged: the view is kept if every one of them asked for that,
        // so true followed by false gives false.
        m_recordedKeepsView = m_recordedKeepsView.value_or(true) && keepView;
    }
    // Does not wait when the context is busy. If the begin hook has already made the changes, the
    // call below finds nothing recorded and does nothing.
    if (m_contextImp->TryBeginContext()) {
        MakeRecordedViewChanges();
        m_contextImp->EndContext();
    }
    // Requested even when the context was busy, since the next frame then picks the changes up.
    RequestRedraw();
}

// The region is stored with the context held, so that a frame being drawn reads one region from start to end.
void BaseGLImp::MakeRecordedViewChanges()
{
    std::optional<bool> keepView;
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        // The records are taken out first, so a nested begin of the context finds none and does
        // not start over.
        keepView.swap(m_recordedKeepsView);
        if (m_recordedRegion.has_value())
            m_region = *m_recordedRegion;
        m_recordedRegion.reset();
    }
    // Runs after the mutex is released: std::mutex cannot be taken twice by one thread, and the
    // owner may ask for the stored region while it sets up the view.
    if (keepView.has_value())
        ResetView(*keepView);
}

void BaseGLImp::ResetView(bool keepView)
{
    if (!BaseImp::IsValid())
        return;
    if (m_trackball)
        m_trackball->OnResetView();
    Workflow::UpdateConsolidationManager consolidation(OwnerWorkflow());
    const Tools::Box2D<int> client = ReadClientRectangle();
    // Read before SetupViewing overwrites the matrices in the context.
    GL::ViewingState current;
    current.Update();
    Math::Matrix4x4<double> keptModelview = Identity();
    Math::Matrix4x4<double> keptProjection = Identity();
    if (keepView) {
        // The live matrix is the user's change K times the base B of the last setup, so
        // multiplying by the inverse of B on the right leaves K.
        keptModelview = current.GetModelview() * m_baseModelviewInverse;
        keptProjection = current.GetProjection() * m_baseProjectionInverse;
    }
    SetupViewing(client.GetWidth(), client.GetHeight());
    if (keepView) {
        GL::ViewingState fresh;
        fresh.Update();
        GLint mode = GL_MODELVIEW;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Loads K times the new base. After a change of window shape the projection gets its new
        // aspect ratio while the user's change is carried over.
        MultiplyCurrent(keptProjection);
        glMultMatrixd(fresh.GetProjectionArray());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        MultiplyCurrent(keptModelview);
        glMultMatrixd(fresh.GetModelviewArray());
        glMatrixMode(static_cast<GLenum>(mode));
    }
}

void BaseGLImp::ApplyRegion(const Tools::Box3D<float>& region)
{
    bool keepView = true;
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        // Compared with the newest region asked for, because m_region lags behind while a change
        // is still recorded.
        const Tools::Box3D<float>& latest = m_recordedRegion.has_value() ? *m_recordedRegion : m_region;
        if (SameBox(region, latest))
            return;
        // An empty region had no view worth keeping, so the first real one starts afresh.
        keepView = !latest.IsEmpty();
        // Without a rendering context there is no view to rebuild, so the region is stored
        // directly for a later setup.
        if (m_contextImp == nullptr || !m_contextImp->HasRenderingContext()) {
            m_region = region;
            return;
        }
    }
    // Called outside the block, because ChangeView locks m_viewMutex itself.
    ChangeView(region, keepView);
}

void BaseGLImp::HandleSize()
{
    if (m_contextImp == nullptr || !m_contextImp->HasRenderingContext() || !m_contextImp->BeginContext())
        return;
    {
        // The enclosing block destroys this object before the context is ended.
        Workflow::UpdateConsolidationManager consolidation(OwnerWorkflow());
        const Tools::Box2D<int> client = ReadClientRectangle();
        const int width = client.GetWidth();
        const int height = client.GetHeight();
        // A last size of zero means that the window has not been sized yet or was minimised;
        // m_minimised tells the two apart.
        const bool wasZero = m_lastSize.x == 0 || m_lastSize.y == 0;
        if (width > 0 && height > 0) {
            bool keep = true;
            bool restore = false;
            // Coming back from minimised restores the saved matrices. The first real size gets a
            // fresh view, and an ordinary resize keeps the user's changes.
            if (wasZero) {
                if (m_minimised)
                    restore = true;
                else
                    keep = false;
            }
            ResetContextKeeping(keep);
            if (restore) {
                // Comes after the reset, so the saved matrices replace the new ones while the
                // viewport just set for the current size remains.
                m_savedViewing.Apply();
                GL::CheckOpenGLError();
            }
            m_minimised = false;
        } else if (width == 0 && height == 0 && !wasZero) {
            m_minimised = true;
            m_savedViewing.Update();
            GL::CheckOpenGLError();
        }
        m_lastSize.Set(width, height);
        if (IGLWindow* owner = Owner())
            owner->OnSize();
        GL::CheckOpenGLError();
        if (BaseImp::IsVisible())
            Invalidate();
    }
    m_contextImp->EndContext();
}

void BaseGLImp::HandleDestroy()
{
    Workflow::UpdateConsolidationManager consolidation(OwnerWorkflow());
    // With the size back at zero, a window created again treats its next size as the first one.
    m_lastSize.Set(0, 0);
    m_minimised = false;
    // Behaviours, junction and the owner's hook go first, the children last; the context in between.
    BaseImp::OnDestroy();
    if (m_contextImp != nullptr)
        m_contextImp->DeleteOpenGL();
}

bool BaseGLImp::HandleClose()
{
    Workflow::UpdateConsolidationManager consolidation(OwnerWorkflow());
    return BaseImp::OnClose();
}

void BaseGLImp::OnPaint(HWND, IWindow*)
{
    if (m_contextImp == nullptr)
        return;
    // The request passes to FrameCallback, which deletes it whether or not the work was run.
    auto* request = new GLWindowRequest;
    request->kind = GLWindowRequest::kFrame;
    request->window = Self();
    request->implementation = this;
    RunOnSharedRenderingThread(m_contextImp, Self(), this, request, GLWindowRequest::kFrame, &FrameCallback, true,
                               true);
}

void BaseGLImp::FrameCallback(void* record, int32_t, bool notRun)
{
    std::unique_ptr<GLWindowRequest> request(static_cast<GLWindowRequest*>(record));
    // When notRun is set the work is skipped, but the request is still freed and its event set;
    // otherwise CaptureFrame would wait for ever.
    if (!notRun && request->implementation != nullptr) {
        BaseGLImp* implementation = request->implementation;
        if (request->kind == GLWindowRequest::kFrame) {
            GL::PushAttribGuard attributes(kAllAttributes);
            GL::PushMatrixGuard matrix;
            try {
                // Looked up again from the handle, because the window may have been closed or
                // hidden between the paint message and this call.
                IWindow* window = BaseImp::FromHandle(implementation->GetWindowHandle());
                if (window != nullptr && window->IsValid() && window->IsVisible())
                    implementation->RenderFrame();
            } catch (...) {
            }
        } else if (request->kind == GLWindowRequest::kCapture && request->image != nullptr) {
            const Tools::Box2D<int> client = implementation->ReadClientRectangle();
            ReadFrameBuffer(client.GetWidth(), client.GetHeight(), *request->image);
        }
    }
    // Set as the last step: the event and the image live in the waiting caller, which may return
    // as soon as it wakes.
    if (request->event != nullptr)
        request->event->Set();
}

void BaseGLImp::RenderFrame()
{
    IGLWindow* self = Self();
    if (self == nullptr)
        return;
    Workflow::UpdateConsolidationManager consolidation(OwnerWorkflow());
    Guarded("BaseGLImp::RenderFrame exception in OnBeginRender()", [&] { self->OnBeginRender(); });
    Guarded("BaseGLImp::RenderFrame exception in OnRender()", [&] { self->OnRender(); });
    Guarded("BaseGLImp::RenderFrame exception in OnRenderOverlay()", [&] { self->OnRenderOverlay(); });
    Guarded("BaseGLImp::RenderFrame exception in OnEndRender()", [&] { self->OnEndRender(); });
}

// Leaves one entry on the projection, modelview and attribute stacks, which EndFrame pops. The two
// have to be called as a pair in the same context.
void BaseGLImp::BeginFrame()
{
    Companion().FreeMemory();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(kAllAttributes);
    if (IGLWindow* owner = Owner())
        owner->OnBeginRender();
}

void BaseGLImp::RenderScene()
{
    IGLWindow* owner = Owner();
    if (owner == nullptr || !IsGLContextCurrent())
        return;
    GL::PushAttribGuard attributes(kAllAttributes);
    GL::PushMatrixGuard matrix;
    GL::CheckOpenGLError();
    // The scene's detail is kept in m_passDetail, because overlay and picking set the current
    // detail to 1 and have to return to it.
    m_passDetail = owner->ComputeDetailLevel();
    m_currentDetail = m_passDetail;
    owner->OnRender();
    // Taken after the owner has drawn and kept, so that PickSceneAt works with the values of the
    // frame on screen.
    Companion().GetRenderingParams(m_passParameters);
    GL::CheckOpenGLError();
}

void BaseGLImp::RenderOverlay()
{
    GL::PushAttribGuard attributes(kAllAttributes);
    GL::PushMatrixGuard matrix;
    GL::CheckOpenGLError();
    const Tools::Box2D<int> client = ReadClientRectangle();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel. The translation and the flip below then put y = 0 at the top: with a
    // height of 600, y = 0 lands on 599 and y = 599 on 0.
    glOrtho(client.GetX(), client.GetX() + client.GetWidth(), client.GetY(), client.GetY() + client.GetHeight(),
            -1.0, 1.0);
    glTranslatef(0.0f, static_cast<float>(client.GetHeight() - 1), 0.0f);
    glScalef(1.0f, -1.0f, 1.0f);
    GL::CheckOpenGLError();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    m_currentDetail = 1.0f;
    // Without depth test and lighting the overlay lies over the scene in its own colours; the
    // attribute guard brings both back.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // The stacks are put back even when the owner's overlay throws.
    try {
        GL::PushMatrixGuard overlay;
        if (IGLWindow* owner = Owner())
            owner->OnRenderOverlay();
        Companion().GetRenderingParams(m_overlayParameters);
    } catch (...) {
        // The two pushes above have no guard object, so they are popped by hand before the
        // exception goes on to the caller.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        throw;
    }
    IWindow* focus = IWindow::GetFocusWindow();
    // The handle is checked for null first, so that two windows without handles are not taken for
    // the same one.
    if (focus != nullptr && focus->GetHandle() != nullptr && focus->GetHandle() == GetWindowHandle())
        DrawFocusFrame();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void BaseGLImp::DrawFocusFrame()
{
    IGLWindow* owner = Owner();
    if (owner == nullptr)
        return;
    GL::PushAttribGuard attributes(kAllAttributes);
    GL::PushMatrixGuard matrix;
    // A quarter pixel keeps the vertices off the exact pixel edges, where rounding could shift a
    // line by one pixel.
    glTranslatef(0.25f, 0.25f, 0.0f);
    const Tools::Box2D<int> inset = owner->GetInsetClientRect();
    const float x = static_cast<float>(inset.GetX());
    const float y = static_cast<float>(inset.GetY());
    const float w = static_cast<float>(inset.GetWidth());
    const float h = static_cast<float>(inset.GetHeight());
    auto strip = [&] {
        glBegin(GL_LINE_STRIP);
        glVertex2f(x, y);
        glVertex2f(x + w, y);
        glVertex2f(x + w, y + h);
        glVertex2f(x, y + h);
        glVertex2f(x, y);
        glEnd();
    };
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    // A solid white line goes first and black dashes over it, so the frame shows on dark and on
    // light content.
    glColor4f(1.0f, 1.0f, 1.0f, kFocusAlpha);
    strip();
    glLineWidth(1.0f);
    glEnable(GL_LINE_STIPPLE);
    // With a factor of 1 the pattern alternates two pixels drawn and two skipped, and the white
    // line shows through the gaps.
    glLineStipple(1, kFocusStipple);
    glColor4f(0.0f, 0.0f, 0.0f, kFocusAlpha);
    strip();
}

void BaseGLImp::EndFrame()
{
    // The owner's hook runs first, while the matrices and attributes of the frame are still in
    // force.
    if (IGLWindow* owner = Owner())
        owner->OnEndRender();
    GLfloat clear[4] = {};
    // Read before glPopAttrib and set again after it, so a clear colour chosen during the frame
    // outlasts the restore.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glFlush();
    // A single-buffered window has nothing to swap; the flush above is enough to show its drawing.
    if (m_contextImp != nullptr && m_contextImp->GetPixelFormatSettings().doubleBuffer)
        SwapBuffers(m_contextImp->GetCurrentDC());
    m_currentDetail = m_passDetail;
}

void BaseGLImp::BeginPickAt(const Tools::Vector2D<int>& position, PickResults& results)
{
    if (IGLWindow* owner = Owner())
        owner->OnBeginPick(position, results);
}

void BaseGLImp::PickOverlay(const PickRecord2D& record, PickResults& results)
{
    // Overlay picks use full detail, as the overlay was drawn; EndPickAt returns to the scene's
    // detail.
    m_currentDetail = 1.0f;
    if (IGLWindow* owner = Owner())
        owner->Pick(record, results);
}

void BaseGLImp::PickScene3D(const PickRecord3D& record, PickResults& results)
{
    if (IGLWindow* owner = Owner())
        owner->OnPick(record, results);
}

void BaseGLImp::EndPickAt(const Tools::Vector2D<int>& position, PickResults& results)
{
    if (IGLWindow* owner = Owner())
        owner->OnEndPick(position, results);
    m_currentDetail = m_passDetail;
}

// Needs the window's context current on this thread, because the viewing state is read from GL.
// The overlay is asked first, then the behaviours and last the scene, all adding to the same
// results between the begin and end calls.
void BaseGLImp::PickSceneAt(const Tools::Vector2D<int>& position, PickResults& results)
{
    IGLWindow* self = Self();
    IGLWindow* owner = Owner();
    if (self == nullptr)
        return;
    results.Clear();
    m_lastPickPosition = position;
    m_pickTimer.Start();
    PickRecord2D overlay;
    overlay.position = position;
    overlay.parameters = m_overlayParameters;
    PickRecord3D scene;
    scene.position = position;
    scene.parameters = m_passParameters;
    // The owner's pick radius comes before the window's own, and the scale is that of the last
    // scene drawn.
    scene.tolerance = m_passParameters.ScalePixels(owner != nullptr ? owner->GetPickRadius() : self->GetPickRadius());
    self->OnBeginPick(position, results);
    self->Pick(overlay, results);
    GL::ViewingState viewing;
    viewing.Update();
    // Window positions count y from the top and GL from the bottom: in a viewport 600 high, a y of
    // 100 becomes 500.
    const Tools::Vector2D<float> point(static_cast<float>(position.x),
                                       static_cast<float>(viewing.GetViewportHeight() - position.y));
    viewing.GetPickRay(point, scene.ray);
    scene.toleranceSpread = PickToleranceSpread(viewing, point);
    {
        WindowBehaviorList& behaviors = GetBehaviors();
        Tools::MutexLock lock(&behaviors, "GLWindowImp::PickScene");
        WindowBehaviorWalk walk(behaviors);
        // Goes by index and reads the size on each pass, so entries added by a handler do not
        // break the loop; empty entries are skipped.
        for (size_t i = 0; i < behaviors.size(); ++i)
            if (IWindowBehavior* behavior = behaviors[i])
                behavior->OnPickScene(owner, position, results);
    }
    self->OnPick(scene, results);
    self->OnEndPick(position, results);
    // Sorted once everyone has added their hits, with the near-plane tolerance.
    results.Sort(scene.tolerance);
    m_pickTimer.Stop();
    m_pickRates.Push(RatePerSecond(m_pickTimer.GetElapsedMilliseconds()));
    // The mean of up to five latest rates: picks of 10 and 20 milliseconds give 100 and 50, so 75.
    m_pickRate = Mean(m_pickRates);
}

// The test for a rendering context comes first, because a missing one and a thread without a
// current context would otherwise both be null and count as a match.
bool BaseGLImp::HoldsContextHere() const
{
    return m_contextImp != nullptr && m_contextImp->HasRenderingContext() &&
           wglGetCurrentContext() == m_contextImp->GetRenderingContext();
}

void BaseGLImp::CaptureFrame(Tools::Image2DRgba& image)
{
    if (m_contextImp == nullptr)
        return;
    // Asked with the window's context current here (in an input handler): the handler thread could never take it.
    if (HoldsContextHere()) {
        GL::PushAttribGuard attributes(kAllAttributes);
        const Tools::Box2D<int> client = ReadClientRectangle();
        ReadFrameBuffer(client.GetWidth(), client.GetHeight(), image);
        return;
    }
    // The event and the caller's image are handed over by address, so this method must not return
    // before Wait does.
    Tools::ThreadEvent done(false);
    auto* request = new GLWindowRequest;
    request->kind = GLWindowRequest::kCapture;
    request->window = Self();
    request->implementation = this;
    request->image = &image;
    request->event = &done;
    RunOnSharedHandlerThread(m_contextImp, Self(), request, GLWindowRequest::kCapture, &FrameCallback, false, true);
    done.Wait();
}

void BaseGLImp::RunWithContext(void* record, int32_t kind, GLCallback callback, bool mergeDuplicates,
                               bool saveGLState)
{
    if (m_contextImp == nullptr) {
        // The callback is told that the work was not run, so it can still free the record and wake
        // whoever waits for it.
        if (callback != nullptr)
            callback(record, kind, true);
        return;
    }
    // The calling thread holds the window's context: the handler thread would wait for it, and a caller that waits
    // for the callback would never wake. It runs here and now, in the context it asked for.
    if (HoldsContextHere() && callback != nullptr) {
        // The guards live in this branch, so the state is restored as soon as the callback returns
        // or throws.
        if (saveGLState) {
            GL::PushAttribGuard attributes(kAllAttributes);
            GL::PushMatrixGuard matrix;
            callback(record, kind, false);
        } else {
            callback(record, kind, false);
        }
        return;
    }
    RunOnSharedHandlerThread(m_contextImp, Self(), record, kind, callback, mergeDuplicates, saveGLState);
}

// The companion finishes its work before the owner's hook is called.
void BaseGLImp::AfterContext()
{
    Companion().OnPostProcessAfterGLContextRelease();
    if (IGLWindow* owner = Owner())
        owner->OnAfterGLContextEnd();
}

}  // namespace Tessarin::UI
