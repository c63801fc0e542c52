/*
 * Turns mouse drags and wheel turns into changes of the GL matrices for a 3-D and a 2-D trackball,
 * and lets the 3-D one spin on after the release. A drag does not add up its steps: each move
 * rebuilds the matrix from m_dragStart, captured when the drag began, and the whole distance since
 * then. At the release GLTrackball3D averages its newest samples, and SpinTimer then replays
 * made-up mouse moves in the window's context through the same OnMouseMove. m_mutex guards the
 * drag state, m_motion the spin's position and velocity; where both are held, m_mutex comes first.
 */
#include <GL/glew.h>

#include "GLUI/IGL/GLTrackball2D.h"
#include "GLUI/IGL/GLTrackball3D.h"

#include "Tools/Clock.h"
#include "Tools/MutexLock.h"
#include "Tools/ThreadEvent.h"
#include "GLUI/IGL/IGLWindow.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::UI {

namespace {

// A zoom drag settles on an axis once it moved this far along it.
constexpr double kZoomAxisPixels = 30.0;
// Degrees of zoom per drag scale.
constexpr double kZoomPerScale = 36.0;
constexpr double kTurnPerScale = 360.0;
// Moves of this many pixels or fewer turn and pan nothing.
constexpr double kSmallestMove = 1.0;
constexpr double kWheelFactor = 0.001;
// A 2-D view scales by 0.999 per wheel unit (about 0.89 for one notch of 120), so a turn up and the same turn down
// cancel, and the scale stays positive however far the wheel turns at once; one event counts at most 25 notches.
constexpr double kWheel2DBase = 0.999;
constexpr int32_t kLargestWheel2DDelta = 3000;
constexpr double kSmallestDepthScale = 0.2;
constexpr double kPan2DFactor = 4.0;
constexpr double kLargest2DScale = 100.0;
// Samples younger than this at the release give the spin.
constexpr uint32_t kSpinSampleAge = 250;
// In pixels per tick, both for starting a spin and for ending a decaying one.
constexpr float kSlowestSpin = 0.25f;
constexpr float kSpinDecay = 0.99f;

// Element (row 2, column 3) of a GL matrix array: how deep the projection puts the scene; never below 0.2, so that
// pans and wheel turns still move a flat projection.
double DepthScale(const double projection[16])
{
    return std::max(kSmallestDepthScale, std::fabs(projection[14]));
}

// Loads mode's matrix as the transform applied in front of the given matrix; the mode stays selected.
template <typename Transform>
void LoadInFront(GLenum mode, const double matrix[16], Transform transform)
{
    glMatrixMode(mode);
    // GL multiplies from the right, so the result is transform times matrix: the change acts along
    // the view's axes, however far the scene has been turned already.
    glLoadIdentity();
    transform();
    glMultMatrixd(matrix);
}

// Runs the GL calls with the projection matrix selected and selects the previous matrix again.
template <typename Change>
void ChangeProjection(Change change)
{
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    change();
    glMatrixMode(static_cast<GLenum>(mode));
}

// The right and middle drags of both trackballs: pan beyond the smallest move, roll by the horizontal part.
template <typename Trackball>
void PanDrag(Trackball& trackball, double dx, double dy, bool& handled, double scale)
{
    if (std::sqrt(dx * dx + dy * dy) <= kSmallestMove)
        return;
    // Window y grows downwards and GL y upwards, hence the minus.
    trackball.Pan(dx / scale, -dy / scale);
    handled = true;
}

template <typename Trackball>
void RollDrag(Trackball& trackball, double dx, bool& handled, double scale)
{
    trackball.Roll(dx / scale * kTurnPerScale);
    handled = true;
}

void RollInFront(const GL::ViewingMatrices& start, double degrees)
{
    LoadInFront(GL_MODELVIEW, start.GetModelviewArray(), [degrees] { glRotated(degrees, 0.0, 0.0, 1.0); });
}

// Deeper scenes pan further for the same drag: x = 0.1 at a depth scale of 2 moves 0.2 units with
// factor 1 and 0.8 with factor 4.
void PanInFront(const GL::ViewingMatrices& start, double x, double y, double factor)
{
    const double c = DepthScale(start.GetProjectionArray()) * factor;
    LoadInFront(GL_MODELVIEW, start.GetModelviewArray(), [x, y, c] { glTranslated(x * c, y * c, 0.0); });
}

}  // namespace

// Zoom axis

bool GLTrackballWithZoomCommit::OnStartDrag(const MouseEvent& event, bool& handled)
{
    m_zoomAxis = kZoomAxisOpen;
    return IGLTrackball::OnStartDrag(event, handled);
}

void GLTrackballWithZoomCommit::OnEndDrag(const MouseEvent& event, bool& handled)
{
    m_zoomAxis = kZoomAxisOpen;
    IGLTrackball::OnEndDrag(event, handled);
}

// Returns the drag distance along the zoom's axis. Until one part exceeds 30 pixels the larger
// part counts, so (10, -20) gives -20; after that the axis stays for the rest of the drag, so (31,
// 5) followed by (31, 80) still gives 31. Horizontal is tested first and wins when both pass the
// limit in the same move.
double GLTrackballWithZoomCommit::CommitZoomAxis(double dx, double dy)
{
    int32_t axis = m_zoomAxis.load();
    if (axis == kZoomAxisOpen && std::fabs(dx) > kZoomAxisPixels)
        axis = kZoomAxisHorizontal;
    else if (axis == kZoomAxisOpen && std::fabs(dy) > kZoomAxisPixels)
        axis = kZoomAxisVertical;
    m_zoomAxis = axis;
    if (axis == kZoomAxisVertical || (axis == kZoomAxisOpen && std::fabs(dy) > std::fabs(dx)))
        return dy;
    return dx;
}

// The mean of the window's sides, 700 for 800 by 600. False for a window without size keeps the
// callers from dividing by zero.
bool GLTrackballWithZoomCommit::GetDragScale(const MouseEvent& event, double& scale)
{
    scale = (double(event.windowSize.x) + double(event.windowSize.y)) * 0.5;
    return scale > 0.0;
}

// Spin timer

struct GLTrackball3D::SpinTimer::Step {
    SpinTimer* timer = nullptr;
    MouseEvent event;
    uint32_t generation = 0;
    bool handled = false;
    Tools::ThreadEvent done{false};
};

GLTrackball3D::SpinTimer::SpinTimer(GLTrackball3D* owner) : Tools::Timer(0), m_owner(owner) {}

GLTrackball3D::SpinTimer::~SpinTimer()
{
    m_spinning = false;
    Stop();
}

Tools::Vector2D<float> GLTrackball3D::SpinTimer::GetPosition()
{
    std::lock_guard<std::mutex> lock(m_motion);
    return m_position;
}

Tools::Vector2D<float> GLTrackball3D::SpinTimer::GetVelocity()
{
    std::lock_guard<std::mutex> lock(m_motion);
    return m_velocity;
}

// Called by OnEndDrag with m_mutex held, after it raised the drag counter and set the key mask. If
// the spin cannot run, because it is disabled or the window is no IGLWindow, both are taken back
// here; otherwise StopSpin does it later.
void GLTrackball3D::SpinTimer::StartSpin(const MouseEvent& event, uint32_t period,
                                         const Tools::Vector2D<float>& velocity, int32_t keyMask)
{
    IGLWindow* window = dynamic_cast<IGLWindow*>(event.window);
    {
        std::lock_guard<std::mutex> lock(m_motion);
        m_savedMatrices = m_owner->m_dragStart;
        m_position = Tools::Vector2D<float>(event.position);
        m_velocity = velocity;
    }
    m_keyMask = keyMask;
    m_window = window;
    m_period = period;
    if (m_enabled.load() && window != nullptr) {
        // Raised before the timer starts, so a replay still waiting from an earlier spin finds
        // another number and moves nothing.
        ++m_generation;
        m_spinning = true;
        Start(period, true);
        return;
    }
    m_owner->DecrementDragStartCounter(event.window);
    m_owner->SetCurrentKeyMask(event.window, 0);
}

void GLTrackball3D::SpinTimer::StopSpin(IWindow* window)
{
    // The exchange lets exactly one of several callers through, so the drag counter is lowered
    // once per spin.
    if (!m_spinning.exchange(false))
        return;
    m_owner->DecrementDragStartCounter(window);
    m_owner->SetCurrentKeyMask(window, 0);
    // Not Stop: a tick under way waits for its replay in the window's context, which the caller may hold.
    Disarm();
}

void GLTrackball3D::SpinTimer::ForgetWindow(IWindow* window)
{
    IGLWindow* spinning = m_window.load();
    if (spinning != nullptr && static_cast<IWindow*>(spinning) == window)
        m_window = nullptr;
}

// One tick: moves the position on by the velocity, sends it as a mouse move to the window's
// context, waits for the answer, then slows the spin. Locks are held only in short blocks, because
// the replay takes m_mutex itself, possibly on another thread, while this one waits.
void GLTrackball3D::SpinTimer::OnTimer()
{
    IGLWindow* window = m_window.load();
    if (!m_enabled.load() || window == nullptr) {
        StopSpin(window);
        return;
    }
    {
        // Another drag captured the matrices meanwhile: this tick is not the spin's any more.
        Tools::MutexLock lock(&m_owner->m_mutex, "SpinTimer::OnTimer");
        std::lock_guard<std::mutex> motion(m_motion);
        if (m_owner->m_dragStart != m_savedMatrices)
            return;
    }
    if (!m_spinning.load())
        return;
    Step step;
    step.timer = this;
    step.generation = m_generation.load();
    {
        std::lock_guard<std::mutex> lock(m_motion);
        // Fractions add up in m_position and only the event is rounded: at 0.4 pixels per tick
        // from 100, the events read 100, 101, 101, 102.
        m_position += m_velocity;
        step.event.position = Tools::Vector2D<int>(static_cast<int>(m_position.x + 0.5f),
                                                   static_cast<int>(m_position.y + 0.5f));
    }
    const IWindow::Rectangle client = window->GetClientRectangle();
    step.event.window = window;
    step.event.windowSize = Tools::Vector2D<float>(float(client.GetWidth()), float(client.GetHeight()));
    step.event.flags = m_keyMask.load();
    // The replay answers once in every case, also when it cannot run.
    window->RunInContext(&step, 0, &SpinTimer::ReplayInContext, true, false);
    step.done.Wait();
    if (step.handled)
        window->Invalidate(nullptr);
    if (!m_decay.load())
        return;
    bool slow = false;
    {
        std::lock_guard<std::mutex> lock(m_motion);
        // A velocity of 8 pixels per tick falls below 0.25 after 345 ticks.
        m_velocity *= kSpinDecay;
        slow = m_velocity.Length() < kSlowestSpin;
    }
    if (slow)
        StopSpin(window);
}

void GLTrackball3D::SpinTimer::ReplayInContext(void* record, int32_t, bool notRun)
{
    auto* step = static_cast<Step*>(record);
    if (!notRun)
        step->timer->Replay(*step);
    // Set also when the callback could not run, or OnTimer would wait forever; the step may be
    // gone right afterwards.
    step->done.Set();
}

// The state is checked again under the mutex, since the spin may have been stopped or restarted
// while the callback was queued. OnMouseMove locks m_mutex once more on this thread, so the mutex
// has to be re-entrant.
void GLTrackball3D::SpinTimer::Replay(Step& step)
{
    Tools::MutexLock lock(&m_owner->m_mutex, "ContextCallback");
    if (m_spinning.load() && m_generation.load() == step.generation)
        m_owner->OnMouseMove(step.event, step.handled);
}

// 3-D trackball

GLTrackball3D::GLTrackball3D() : m_clock(&Tools::GetClockMilliseconds), m_spinTimer(this) {}

GLTrackball3D::~GLTrackball3D()
{
    m_spinTimer.SetEnabled(false);
}

void GLTrackball3D::SetClock(Clock clock)
{
    Tools::MutexLock lock(&m_mutex, "GLTrackball3D::SetClock");
    m_clock = clock ? std::move(clock) : Clock(&Tools::GetClockMilliseconds);
}

int32_t GLTrackball3D::Now() const
{
    return m_clock();
}

// Works on the projection as it is now, not on a drag's start. The step grows with the depth: a
// delta of 120 at a depth scale of 2 moves the scene by -0.24 along z.
void GLTrackball3D::OnMouseWheel(const MouseWheelEvent& event, bool& handled)
{
    StopSpin(event.window);
    GL::ViewingMatrices current;
    current.Update();
    const double step = -double(event.delta) * kWheelFactor * DepthScale(current.GetProjectionArray());
    ChangeProjection([step] { glTranslated(0.0, 0.0, step); });
    handled = true;
}

// Serves real moves and the spin's replays alike. Without a spin it records a sample for
// OnEndDrag; during one, only events with a button flag count, which the replays carry from the
// saved key mask, so plain hovering neither turns the scene nor enters the samples.
void GLTrackball3D::OnMouseMove(const MouseEvent& event, bool& handled)
{
    Tools::MutexLock lock(&m_mutex, "EndDragInternal");
    const int32_t now = Now();
    if (!m_spinTimer.IsSpinning()) {
        SetCurrentKeyMask(event.window, event.flags);
        IGLTrackball::OnMouseMove(event, handled);
        DragSample sample;
        sample.time = now;
        // Subtracted as unsigned numbers, so the interval stays right when the millisecond clock
        // wraps.
        sample.interval = static_cast<int32_t>(uint32_t(now) - uint32_t(m_lastTime));
        sample.displacement = event.position - m_lastPosition;
        m_dragSamples.Push(sample);
        m_lastPosition = event.position;
    } else if (event.flags & kButtonFlags) {
        const int32_t keys = m_spinTimer.GetKeyMask();
        IGLTrackball::OnMouseMove(event, handled);
        SetCurrentKeyMask(event.window, keys);
    }
    m_lastTime = now;
}

bool GLTrackball3D::OnStartDrag(const MouseEvent& event, bool& handled)
{
    // Before the mutex: a tick under way holds it in its replay, and the replay waits for the window's context.
    StopSpin(event.window);
    Tools::MutexLock lock(&m_mutex, "EndDragInternal");
    // StopSpin has returned the spin's count, so unless another drag is open the base captures the
    // matrices where the spin left them.
    if (!GLTrackballWithZoomCommit::OnStartDrag(event, handled))
        return false;
    m_lastTime = Now();
    m_lastPosition = event.position;
    m_dragSamples.Clear();
    return true;
}

// Starts a spin from the samples of the last 250 ms. Three of them with lengths 6, 8 and 10 pixels
// in one direction and intervals of 10 ms give a velocity of 8 pixels per tick and a period of 5
// ms, half the mean interval. Fewer than two samples, a velocity of 0.25 or less or a period of 0
// start nothing.
void GLTrackball3D::OnEndDrag(const MouseEvent& event, bool& handled)
{
    Tools::MutexLock lock(&m_mutex, "EndDragInternal");
    const int32_t keys = GetCurrentKeyMask(event.window);
    GLTrackballWithZoomCommit::OnEndDrag(event, handled);
    // Pans and control zooms do not spin; neither does a release while another drag is still open.
    if (IsDragging(event.window) || (keys & (kRightButtonFlag | kControlFlag)) != 0)
        return;
    const uint32_t now = uint32_t(Now());
    Tools::Vector2D<float> displacement;
    double interval = 0.0;
    int count = 0;
    for (int i = 0; i < m_dragSamples.GetCount(); ++i) {
        const DragSample& sample = m_dragSamples.GetNewest(i);
        if (now - uint32_t(sample.time) > kSpinSampleAge)
            continue;
        displacement += Tools::Vector2D<float>(sample.displacement);
        interval += double(sample.interval);
        ++count;
    }
    Tools::Vector2D<float> velocity;
    uint32_t period = 0;
    if (count >= 2) {
        velocity = displacement / float(count);
        period = static_cast<uint32_t>(interval / double(count) / 2.0);
    }
    if ((keys & kButtonFlags) == 0 || velocity.Length() <= kSlowestSpin || period == 0)
        return;
    // The spin counts as an open drag with the released buttons still in the key mask, from which
    // the base's OnMouseMove chooses the handler for each replay.
    IncrementDragStartCounter(event.window);
    SetCurrentKeyMask(event.window, keys);
    m_spinTimer.StartSpin(event, period, velocity, keys);
}

void GLTrackball3D::OnLeftDrag(const MouseEvent& event, double dx, double dy, bool& handled)
{
    double e = 0.0;
    if (!GetDragScale(event, e))
        return;
    if (event.flags & kControlFlag) {
        Zoom(CommitZoomAxis(dx, dy) / e * kZoomPerScale);
        handled = true;
        return;
    }
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r <= kSmallestMove)
        return;
    // The axis (dy, dx) lies across the drag, so the scene follows the mouse: 70 pixels to the
    // right at a scale of 700 turn it 36 degrees about the view's y axis. The test above also
    // keeps the axis from being zero.
    Rotate(r / e * kTurnPerScale, dy, dx);
    handled = true;
}

void GLTrackball3D::OnRightDrag(const MouseEvent& event, double dx, double dy, bool& handled)
{
    double e = 0.0;
    if (GetDragScale(event, e))
        PanDrag(*this, dx, dy, handled, e);
}

void GLTrackball3D::OnMiddleDrag(const MouseEvent& event, double dx, double, bool& handled)
{
    double e = 0.0;
    if (GetDragScale(event, e))
        RollDrag(*this, dx, handled, e);
}

void GLTrackball3D::SetSpinDecay(bool decay)
{
    m_spinTimer.SetDecay(decay);
}

bool GLTrackball3D::GetSpinDecay()
{
    return m_spinTimer.GetDecay();
}

void GLTrackball3D::SetSpinEnabled(bool enabled)
{
    m_spinTimer.SetEnabled(enabled);
}

bool GLTrackball3D::GetSpinEnabled()
{
    return m_spinTimer.GetEnabled();
}

// Moves the scene along the view axis in the projection, so turning and panning, which rebuild the
// modelview matrix, leave the zoom alone.
void GLTrackball3D::Zoom(double z)
{
    const double* start = m_dragStart.GetProjectionArray();
    ChangeProjection([start, z] {
        glLoadIdentity();
        glMultMatrixd(start);
        glTranslated(0.0, 0.0, z);
    });
}

void GLTrackball3D::Rotate(double degrees, double axisX, double axisY)
{
    LoadInFront(GL_MODELVIEW, m_dragStart.GetModelviewArray(),
                [=] { glRotated(degrees, axisX, axisY, 0.0); });
}

void GLTrackball3D::Roll(double degrees)
{
    RollInFront(m_dragStart, degrees);
}

void GLTrackball3D::Pan(double x, double y)
{
    PanInFront(m_dragStart, x, y, 1.0);
}

void GLTrackball3D::StopSpin(IWindow* window)
{
    m_spinTimer.StopSpin(window);
}

void GLTrackball3D::OnDestroyWindow(IWindow* window)
{
    // The window is forgotten first, so that a later tick finds none to run in.
    m_spinTimer.ForgetWindow(window);
    StopSpin(window);
}

// 2-D trackball

void GLTrackball2D::OnMouseWheel(const MouseWheelEvent& event, bool& handled)
{
    const double s =
        std::pow(kWheel2DBase, double(std::clamp(event.delta, -kLargestWheel2DDelta, kLargestWheel2DDelta)));
    GL::ViewingMatrices current;
    current.Update();
    LoadInFront(GL_MODELVIEW, current.GetModelviewArray(), [s] { glScaled(s, s, s); });
    handled = true;
}

// Without the control key a left drag does nothing here and leaves handled as it was.
void GLTrackball2D::OnLeftDrag(const MouseEvent& event, double dx, double dy, bool& handled)
{
    double e = 0.0;
    if ((event.flags & kControlFlag) == 0 || !GetDragScale(event, e))
        return;
    Zoom(CommitZoomAxis(dx, dy) / e * kZoomPerScale);
    handled = true;
}

void GLTrackball2D::OnRightDrag(const MouseEvent& event, double dx, double dy, bool& handled)
{
    double e = 0.0;
    if (GetDragScale(event, e))
        PanDrag(*this, dx, dy, handled, e);
}

void GLTrackball2D::OnMiddleDrag(const MouseEvent& event, double dx, double, bool& handled)
{
    double e = 0.0;
    if (GetDragScale(event, e))
        RollDrag(*this, dx, handled, e);
}

void GLTrackball2D::Zoom(double z)
{
    // A drag of 70 pixels at a scale of 700 gives z = 3.6 and so a scale of 1.36 against the
    // drag's start.
    const double s = std::clamp(1.0 + 0.1 * z, 0.0, kLargest2DScale);
    LoadInFront(GL_MODELVIEW, m_dragStart.GetModelviewArray(), [s] { glScaled(s, s, s); });
}

void GLTrackball2D::Rotate(double, double, double) {}

void GLTrackball2D::Roll(double degrees)
{
    RollInFront(m_dragStart, degrees);
}

void GLTrackball2D::Pan(double x, double y)
{
    PanInFront(m_dragStart, x, y, kPan2DFactor);
}

}  // namespace Tessarin::UI
