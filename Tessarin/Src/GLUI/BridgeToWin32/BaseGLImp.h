#pragma once

#include "Corlune/RenderingCompanion.h"
#include "GL/GLContext.h"
#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/ViewingState.h"
#include "Tools/Box3D.h"
#include "Tools/CircularHistory.h"
#include "Tools/Matrix4x4.h"
#include "Tools/PerformanceTimer.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "GLUI/IGL/CallbackWork.h"
#include "GLUI/IGL/PickRecord3D.h"

#include <memory>
#include <mutex>
#include <optional>

namespace Tessarin::Tools {
class IThreadEvent;
}

namespace Tessarin::UI {

class BaseGLContextImp;
class BaseGLImp;
struct GLWindowClassNames;
class IGLTrackball;
class IGLWindow;
class PickResults;

// What a window hands to the callback threads with its frame callback: kind 1 a frame, 2 a capture into an image.
struct GLWindowRequest {
    static constexpr int32_t kFrame = 1;
    static constexpr int32_t kCapture = 2;

    int32_t kind = kFrame;
    IGLWindow* window = nullptr;
    BaseGLImp* implementation = nullptr;
    Tools::Image2DRgba* image = nullptr;
    Tools::IThreadEvent* event = nullptr;
};

// The native state every OpenGL window implementation carries on top of the common window state: its context, its
// scene region and trackball, the base matrices its view hooks made, the matrices kept while it is minimised, and
// the pick and frame bookkeeping. The steps here are shared by the four implementation classes; they reach the
// implementation and its portable owner through the window interface they implement.
class BaseGLImp : public BaseImp {
public:
    BaseGLImp();
    // The trackball goes first.
    ~BaseGLImp() override;

    // A paint asks the rendering thread for a frame (merged while one waits) and returns at once.
    virtual void OnPaint(HWND window, IWindow* implementation);

    // The callback of every window request: a frame on the rendering thread, a capture on the handler thread.
    static void FrameCallback(void* request, int32_t kind, bool notRun);

    BaseGLContextImp* GetContextImp() const { return m_contextImp; }
    GLContext& GetContext() { return m_context; }
    IGLTrackball* GetStoredTrackball() const { return m_trackball.get(); }
    float GetStoredPickRate() const { return m_pickRate; }
    float GetCurrentDetailLevel() const { return m_currentDetail; }
    void SetCurrentDetailLevel(float level) { m_currentDetail = level; }
    float GetPassDetailLevel() const { return m_passDetail; }
    const Corlune::RenderingCompanion::RenderingParams& GetPassParameters() const { return m_passParameters; }
    const Corlune::RenderingCompanion::RenderingParams& GetOverlayParameters() const { return m_overlayParameters; }
    const Tools::Vector2D<int>& GetLastPickPosition() const { return m_lastPickPosition; }
    bool IsMinimised() const { return m_minimised; }
    // The region the view is set up for; one asked for while a frame was drawn comes with the next begin of the
    // context.
    Tools::Box3D<float> GetStoredRegion() const;

protected:
    // The implementation as the GL window it implements, and its portable owner (null when none).
    IGLWindow* Self();
    IGLWindow* Owner();
    // The owner's workflow (the context it listens to), or null.
    Workflow::SelectionContext* OwnerWorkflow();
    // The owner's companion, else the implementation's own.
    Corlune::RenderingCompanion& Companion();
    // The client rectangle the steps read (the client area less docked toolbars).
    Tools::Box2D<int> ReadClientRectangle();

    // Window creation (flags: bit 0 client edge, bit 1 popup) in the implementation's window classes.
    bool CreateGLWindow(Workflow::IWorkflow* workflow, IWindow* parent, int32_t flags,
                        const GLWindowClassNames& names);
    void HandleCreate(int32_t pixelFormatKind);
    void HandleDestroy();
    void HandleSize();
    bool HandleClose();

    void ApplyRegion(const Tools::Box3D<float>& region);
    void ResetContextKeeping(bool keepView);
    // Sets the viewing up afresh, keeping the view's change from its base when asked; the context is begun.
    void ResetView(bool keepView);
    void SetupViewing(int width, int height);

    void BeginFrame();
    void RenderScene();
    void RenderOverlay();
    void EndFrame();
    void RenderFrame();

    void PickSceneAt(const Tools::Vector2D<int>& position, PickResults& results);
    void BeginPickAt(const Tools::Vector2D<int>& position, PickResults& results);
    void PickOverlay(const PickRecord2D& record, PickResults& results);
    void PickScene3D(const PickRecord3D& record, PickResults& results);
    void EndPickAt(const Tools::Vector2D<int>& position, PickResults& results);
    void CaptureFrame(Tools::Image2DRgba& image);
    void RunWithContext(void* record, int32_t kind, GLCallback callback, bool mergeDuplicates, bool saveGLState);
    // The companion's deferred actions, then the owner's hook.
    void AfterContext();
    // Runs one event handler with the window's context current; false, with nothing delivered, when the context
    // could not be begun.
    template <typename Handler>
    bool WithContext(Handler handler)
    {
        if (!GLContextCommon::BeginContextOf(m_contextImp))
            return false;
        handler();
        GLContextCommon::EndContextOf(m_contextImp);
        AfterContext();
        return true;
    }

    // Called first by the implementation's destructor: no callback thread reaches the window afterwards.
    void LeaveCallbackThreads();

private:
    // Whether the window's rendering context is current on the calling thread.
    bool HoldsContextHere() const;
    void DrawFocusFrame();
    // Records a new region or a reset (or both) and makes them at once when the context is free; else the next
    // outermost begin of the context makes them first. A redraw is asked for either way.
    void ChangeView(const std::optional<Tools::Box3D<float>>& region, bool keepView);
    // Makes the recorded changes, if any; the calling thread has the context begun.
    void MakeRecordedViewChanges();
    void ScrollStep(HWND window, int bar, WPARAM request);
    static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    friend LRESULT GLWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    GLContext m_context;
    BaseGLContextImp* m_contextImp = nullptr;
    // Guards the region and the recorded changes: threads without the context read the region too.
    mutable std::mutex m_viewMutex;
    Tools::Box3D<float> m_region;
    // The latest region asked for and not yet set up; whether the changes recorded keep the view (false once one
    // of them does not), unset when none is recorded.
    std::optional<Tools::Box3D<float>> m_recordedRegion;
    std::optional<bool> m_recordedKeepsView;
    std::unique_ptr<IGLTrackball> m_trackball;
    Tools::Vector2D<int> m_lastSize;
    Math::Matrix4x4<double> m_baseModelviewInverse;
    Math::Matrix4x4<double> m_baseProjectionInverse;
    bool m_minimised = false;
    GL::ViewingState m_savedViewing;
    Tools::Vector2D<int> m_lastPickPosition;
    Tools::PerformanceTimer m_pickTimer;
    Tools::RotatingQueue<float> m_pickRates;
    float m_pickRate = 0.0f;
    float m_passDetail = 1.0f;
    float m_currentDetail = 1.0f;
    Corlune::RenderingCompanion::RenderingParams m_passParameters;
    Corlune::RenderingCompanion::RenderingParams m_overlayParameters;
};

// The window procedure of every GL window class: paints become frame requests, the background is never erased,
// arrows are wanted, scroll bars step; the rest goes to the common procedure.
LRESULT GLWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The 900 that a span too short to measure counts as, else 1000 / milliseconds.
float RatePerSecond(double milliseconds);

}  // namespace Tessarin::UI
