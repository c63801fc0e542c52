#pragma once

#include "GL/ViewingMatrices.h"
#include "Tools/CircularHistory.h"
#include "Tools/Mutex.h"
#include "Tools/Timer.h"
#include "Tools/Vector2D.h"
#include "GLUI/IGL/GLTrackballWithZoomCommit.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Tessarin::UI {

class IGLWindow;

// The trackball of a plain 3-D window. A left drag turns the scene about the eye axis across the drag (a drag
// across half the client's width plus height turns it by 360 degrees), with Control it zooms; a right drag pans,
// a middle drag rolls, the wheel moves the eye along its axis. A quick left or middle release keeps it spinning
// on the shared timer thread: the ticks replay the drag's last speed in the window's context and slow down by 1 %
// each until below a quarter pixel per tick. Drag start, moves, drag end and the spin's replayed moves are
// serialised by the trackball's mutex.
class GLTrackball3D : public GLTrackballWithZoomCommit {
public:
    struct DragSample {
        int32_t time = 0;
        int32_t interval = 0;
        Tools::Vector2D<int> displacement;
    };

    // Replays the drag after a quick release. While it spins it holds the window's drag-start counter up by one,
    // so that the drag-start matrices stay, and keeps the drag's key mask in the window.
    class SpinTimer : public Tools::Timer {
    public:
        explicit SpinTimer(GLTrackball3D* owner);
        ~SpinTimer() override;

        void OnTimer() override;
        // Undoes the counter and the key mask and stops the ticks, once; it does not wait for a tick under way,
        // which finds the spin over and moves nothing.
        virtual void StopSpin(IWindow* window);
        // Ticks every period milliseconds from the event's position; without being enabled or without a GL window
        // it undoes the counter and the key mask at once.
        virtual void StartSpin(const MouseEvent& event, uint32_t period, const Tools::Vector2D<float>& velocity,
                               int32_t keyMask);

        bool IsSpinning() const { return m_spinning.load(); }
        int32_t GetKeyMask() const { return m_keyMask.load(); }
        // Milliseconds between the ticks of the last spin.
        uint32_t GetPeriod() const { return m_period.load(); }
        Tools::Vector2D<float> GetPosition();
        Tools::Vector2D<float> GetVelocity();
        void SetDecay(bool decay) { m_decay = decay; }
        bool GetDecay() const { return m_decay.load(); }
        void SetEnabled(bool enabled) { m_enabled = enabled; }
        bool GetEnabled() const { return m_enabled.load(); }
        // The spin's window is going away: later ticks stop.
        void ForgetWindow(IWindow* window);

    private:
        struct Step;
        static void ReplayInContext(void* record, int32_t kind, bool notRun);
        void Replay(Step& step);

        // Event, timer and GL threads meet here.
        std::atomic<int32_t> m_keyMask{0};
        std::atomic<IGLWindow*> m_window{nullptr};
        std::mutex m_motion;
        Tools::Vector2D<float> m_position;
        Tools::Vector2D<float> m_velocity;
        GLTrackball3D* m_owner;
        std::atomic<bool> m_decay{true};
        std::atomic<bool> m_enabled{true};
        GL::ViewingMatrices m_savedMatrices;
        std::atomic<bool> m_spinning{false};
        std::atomic<uint32_t> m_period{0};
        // Tells the replays of one spin from those of a later one.
        std::atomic<uint32_t> m_generation{0};
    };

    using Clock = std::function<int32_t()>;

    GLTrackball3D();
    ~GLTrackball3D() override;

    // Stops a spin and moves the eye by wheel / 1000 times the projection's depth term (at least 0.2).
    void OnMouseWheel(const MouseWheelEvent& event, bool& handled) override;
    // Samples the real moves; while spinning only the replayed ones (with a button) move the camera.
    void OnMouseMove(const MouseEvent& event, bool& handled) override;
    // Stops a spin first, then captures and starts sampling.
    bool OnStartDrag(const MouseEvent& event, bool& handled) override;
    // Spins on from a quick left or middle release: the mean of the samples of the last 250 ms.
    void OnEndDrag(const MouseEvent& event, bool& handled) override;
    void OnLeftDrag(const MouseEvent& event, double dx, double dy, bool& handled) override;
    void OnRightDrag(const MouseEvent& event, double dx, double dy, bool& handled) override;
    void OnMiddleDrag(const MouseEvent& event, double dx, double dy, bool& handled) override;
    void SetSpinDecay(bool decay) override;
    bool GetSpinDecay() override;
    void SetSpinEnabled(bool enabled) override;
    bool GetSpinEnabled() override;

    // The camera relative to the drag-start matrices.
    virtual void Zoom(double z);
    virtual void Rotate(double degrees, double axisX, double axisY);
    virtual void Roll(double degrees);
    virtual void Pan(double x, double y);
    virtual void StopSpin(IWindow* window);

    // The millisecond clock of the samples; the process's monotonic clock unless replaced (tests).
    void SetClock(Clock clock);
    SpinTimer& GetSpinTimer() { return m_spinTimer; }

protected:
    void OnDestroyWindow(IWindow* window) override;

private:
    int32_t Now() const;

    Clock m_clock;
    int32_t m_lastTime = 0;
    Tools::Vector2D<int> m_lastPosition;
    Tools::Mutex m_mutex;
    Tools::RotatingQueue<DragSample> m_dragSamples{10};
    // Last: it goes first, while what its ticks use is still there.
    SpinTimer m_spinTimer;
};

}  // namespace Tessarin::UI
