#pragma once

#include "Corlune/ITransparentRenderingPass.h"
#include "Corlune/TextToken.h"
#include "Corlune/TransparentTokens.h"
#include "Tools/Box2D.h"
#include "Tools/Box3D.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/Timer.h"
#include "Type/BaseID.h"
#include "UI/IWindowBehavior.h"
#include "UI/MouseEvent.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContextSnapshot.h"
#include "Workflow/SelectionRequest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace Tessarin::UI {
class IGLWindow;
}  // namespace Tessarin::UI

namespace Tessarin::Workflow {
class SelectionContext;
}

namespace Tessarin::Corlune {

// The per-window collector of what a frame hands over to be drawn or done later: the parameters of each drawing
// pass and the selection state the frame sees, the transparent tokens of the frame (drawn farthest first when the
// outermost pass ends), the text labels it draws itself among them, the screen regions that answer picks, and the
// actions that must wait until the window's GL context is released. It is also its window's behaviour manager.
class RenderingCompanion : public TransparentTokens,
                           public ITransparentRenderingPass,
                           public UI::WindowBehaviorManager,
                           public Tools::Timer {
public:
    // The scales and region of one drawing pass, as the window answered them when the pass began.
    struct RenderingParams {
        // The mean extent of the window's region / 1000.
        float sceneScale = 1.0f;
        float renderScale = 1.0f;
        float sizeFactor = 1.0f;
        // The world length of a one-pixel step in x plus that of one in y at the near plane.
        float detailLevel = 1.0f;
        Tools::Box3D<float> region;

        // How far n pixels reach in the world.
        float ScalePixels(int n) const { return detailLevel * float(n); }
    };

    // One drawing pass: pushed by every BeginRendering and kept until the next FreeMemory.
    struct FrameState {
        // Not owned; null in the entry that a frame starts with.
        UI::IGLWindow* window = nullptr;
        RenderingParams parameters;
        // The labels handed over while this entry was the newest.
        std::vector<TextToken> labels;
        // Whether the companion's own labels are drawn after every other transparent token of the frame.
        bool ownTokensLast = false;
    };

    // Flags of a pick region: the buttons it answers and the sets of the pick its requests feed.
    static constexpr int32_t kPickLeft = 1;
    static constexpr int32_t kPickMiddle = 2;
    static constexpr int32_t kPickRight = 4;
    static constexpr int32_t kPickHover = 8;
    // A hit that a simple behaviour may take for dragging.
    static constexpr int32_t kPickForBehaviors = 16;

    // A screen rectangle of the frame that answers picks with its requests or its command.
    struct PickRegion {
        // Window pixels, origin at the top left, y down.
        Tools::Box2D<float> rectangle;
        std::vector<Workflow::SelectionRequest> requests;
        // The empty id means none.
        Type::CommandID command;
        int32_t flags = 0;
        // Copied into the hits unchanged.
        int32_t group = 0;
        int32_t subgroup = 0;
        // The tool a click on the region selects; not owned, may be null.
        UI::IWindowBehavior* behavior = nullptr;
        // Copied into the hits unchanged; not owned.
        void* userData = nullptr;
    };

    // A pick made for the pointer, acted on once the window's GL context is released.
    struct AfterGLHelper {
        static constexpr int32_t kHover = 0;
        static constexpr int32_t kDragStart = 1;

        int32_t kind = kHover;
        // Not owned.
        Workflow::SelectionContext* workflow = nullptr;
        UI::MouseEvent event;
        UI::PickResults hits;
        // The window's simple behaviours at the press (drag starts only); not owned.
        std::vector<UI::ISimpleWindowBehavior*> behaviors;
    };

    // Built with one frame entry in place.
    RenderingCompanion();
    RenderingCompanion(const RenderingCompanion&) = delete;
    RenderingCompanion& operator=(const RenderingCompanion&) = delete;
    ~RenderingCompanion() override;

    void AddToken(const TransparentToken& token) override;
    // Draws the frame's tokens farthest first; with the newest entry's own-tokens-last flag, the companion's
    // labels after all others. Needs the window's context current; the matrices are put back afterwards.
    void RenderTokens(UI::IGLWindow* window) override;
    // The start of a frame: one frame entry left, no pick regions (room kept for half as many again as the last
    // frame had) and no tokens. The current frame and the selection snapshot stay.
    void FreeMemory() override;
    // A drawing pass. The frame's lock is held until the matching EndRendering (passes nest on the drawing
    // thread), so that a pick or a frame from another thread waits. The first pass after FreeMemory that is given
    // a selection context takes the frame's selection snapshot.
    virtual void BeginRendering(UI::IGLWindow* window, Workflow::SelectionContext* selection, float sceneScale,
                                float renderScale, const Tools::Box3D<float>& region, float sizeFactor,
                                float detailLevel, bool ownTokensLast);
    // The end of the outermost pass draws the tokens and drops them. The entries stay, and the current frame
    // stays that of the newest pass.
    virtual void EndRendering(UI::IGLWindow* window);
    // Queues a label for the transparent pass of the frame, with the matrices and GL state of the moment. Runs
    // inside a frame, with the window's context current.
    virtual void AddTransparentItem(const TextToken& label);
    // Runs after the window's GL context is released, on the thread that released it.
    virtual void OnPostProcessAfterGLContextRelease();
    virtual void RenderTransparentTokens(UI::IGLWindow* window);

    // Draws label index of the frame; out-of-range indices and labels with both colours clear draw nothing.
    void RenderTransparent(UI::IGLWindow* window, int index, GL::ViewingState* viewing) override;

    // The pointer, on the window's event thread. A press picks at once; once the context is released, the first
    // hit that answers the button has its requests applied (or its command submitted, or its tool chosen), the
    // sets the other regions offer that button are cleared and the drag is offered to the simple behaviours. A
    // move while a simple behaviour drags or wants moves is picked and handed to it; any other move restarts the
    // hover timer, whose pick hovers the first hit once the mouse has rested.
    void OnButtonDown(const UI::MouseEvent& event, std::vector<UI::ISimpleWindowBehavior*>& behaviors,
                      bool& handled) override;
    void OnButtonUp(const UI::MouseEvent& event, std::vector<UI::ISimpleWindowBehavior*>& behaviors,
                    bool& handled) override;
    void OnMouseMove(const UI::MouseEvent& event, std::vector<UI::ISimpleWindowBehavior*>& behaviors,
                     bool& handled) override;
    // The hover timer: on the shared timer thread, the last event's pick is handed to the window's context.
    void OnTimer() override;
    // With the window's context current: picks at the event and queues the hover for the context release.
    virtual void Hover(Workflow::SelectionContext* workflow, const UI::MouseEvent& event);
    // Whether a simple behaviour or a screen region has taken the current drag.
    bool IsCaptured() const { return IsSecondaryDragging(); }

    // Pick regions of the frame; they stay until the next FreeMemory. Run inside a frame.
    void AddPickRegion(const Tools::Box2D<float>& rectangle, const Workflow::SelectionRequest& request,
                       int32_t flags, int32_t group, int32_t subgroup, UI::IWindowBehavior* behavior,
                       void* userData);
    void AddPickRegion(const Tools::Box2D<float>& rectangle, const std::vector<Workflow::SelectionRequest>& requests,
                       int32_t flags, int32_t group, int32_t subgroup, UI::IWindowBehavior* behavior,
                       void* userData);
    void AddPickRegion(const Tools::Box2D<float>& rectangle, const Type::CommandID& command, int32_t flags,
                       int32_t group, int32_t subgroup, UI::IWindowBehavior* behavior, void* userData);
    // Every region of the last frame feeds the sets of the result its requests stand for; every region that
    // contains the point (edges at x and y inside, at x + width and y + height outside) adds a screen hit.
    // Waits for a frame being drawn on another thread.
    void Pick(const int point[2], UI::PickResults& result);

    // The newest pass, read on the drawing thread during a frame (no lock is taken).
    UI::IGLWindow* GetCurrentWindow() const { return m_data.current.window; }
    Tools::Box3D<float> GetRenderBox() const { return m_data.current.parameters.region; }
    float GetSceneScale() const { return m_data.current.parameters.sceneScale; }
    float GetRenderScale() const { return m_data.current.parameters.renderScale; }
    float GetSizeFactor() const { return m_data.current.parameters.sizeFactor; }
    float GetDetailLevel() const { return m_data.current.parameters.detailLevel; }
    // The scale labels are drawn at.
    float GetTextScale() const { return GetSceneScale() * GetSizeFactor(); }
    float ScalePixels(int n) const { return m_data.current.parameters.ScalePixels(n); }
    RenderingParams& GetRenderingParams(RenderingParams& out) const
    {
        out = m_data.current.parameters;
        return out;
    }
    // What was selected, in focus or hovered when the frame began: drawing code asks this, not the live context.
    Workflow::SelectionContextSnapshot& GetSelectionSnapshot() { return m_data.snapshot; }

    // For tests and diagnostics: the entries of the frame, the pick regions, and the number of passes open, read on
    // the thread that draws.
    const std::vector<FrameState>& GetFrameStack() const { return m_data.frames; }
    const std::vector<PickRegion>& GetPickRegions() const { return m_data.pickRegions; }
    // The pick regions as another thread may read them: a copy taken under the frame's lock, so a frame on its way
    // is waited for.
    std::vector<PickRegion> CopyPickRegions();
    int32_t GetNestingCount() const { return m_data.nesting; }
    // The frame's label of one of the companion's token indices, or null.
    const TextToken* FindLabel(int index) const;

    // Queues work for the next release of the window's context, by whichever thread releases it first; with
    // onThisThread, only the calling thread's own next release runs it, never another thread that releases a
    // context meanwhile (a drag started after the button handler thus starts on the thread that ends it).
    void AddAfterGLContextAction(std::function<void()> action, bool onThisThread = false);

    // Turns the current matrix so that text drawn in its XY plane lies as the orientation mode asks (see
    // TextToken), for the view of the viewing state; true when the text was turned to be read from behind, so
    // that its horizontal alignment must be mirrored. A mode-3 or mode-7 direction of no length turns nothing.
    static bool OrientTextPlane(const GL::ViewingState& viewing, int mode, const Tools::Vector3D<float>& direction);
    // Left becomes right and right left; centred and the vertical bits stay.
    static int32_t MirrorHorizontalAlignment(int32_t alignment);

private:
    // Where one of the frame's labels went: its entry and its place in the entry's list.
    struct LabelPlace {
        size_t entry = 0;
        size_t position = 0;
    };

    struct RenderingData {
        std::vector<PickRegion> pickRegions;
        int32_t nesting = 0;
        std::vector<FrameState> frames;
        FrameState current;
        Workflow::SelectionContextSnapshot snapshot;
        // Indexed by the token index of each label: a label stays found after later passes pushed their entries.
        std::vector<LabelPlace> labelPlaces;
    };

    void AddRegion(const Tools::Box2D<float>& rectangle, std::vector<Workflow::SelectionRequest> requests,
                   const Type::CommandID& command, int32_t flags, int32_t group, int32_t subgroup,
                   UI::IWindowBehavior* behavior, void* userData);
    void DrawTokens(UI::IGLWindow* window, bool ownLast);
    // Acts on the first hit when it answers the mask: applies its requests (or submits its command), chooses its
    // tool; keep receives its selection sets. Answers whether it was applied.
    bool ProcessPickHit(Workflow::SelectionContext* workflow, int32_t mask, const UI::PickResults& hits,
                        std::set<Type::SelectionSet>& keep, bool hoverMode, bool& screenHit);
    void ProcessHover(const UI::PickResults& hits, Workflow::SelectionContext* workflow, const UI::MouseEvent& event);
    void ProcessDragStart(const UI::PickResults& hits, Workflow::SelectionContext* workflow,
                          const UI::MouseEvent& event, std::vector<UI::ISimpleWindowBehavior*>& behaviors);
    // The label's text at the frame's text scale, in the current matrix.
    void DrawLabelText(UI::IGLWindow* window, const TextToken& label, const FontFormat& format);

    Tools::ProtectWithMutex<RenderingData> m_data;
    // The event the hover timer acts on.
    Tools::ProtectWithMutex<UI::MouseEvent> m_lastEvent;
    // Set by a fast move, cleared when the mouse rests or a hover is applied; the event, timer and GL threads
    // meet here.
    std::atomic<bool> m_fastMouse{false};
    struct AfterGLAction {
        // No thread: any thread's release runs it.
        std::thread::id thread;
        std::function<void()> action;
    };
    Tools::ProtectWithMutex<std::vector<AfterGLAction>> m_afterGL;
};

}  // namespace Tessarin::Corlune
