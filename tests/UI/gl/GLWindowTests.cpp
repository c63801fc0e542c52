/*
 * Runs real GL windows on a host window and checks drawing, capture, regions, input, closing,
 * picking and scrolling. A paint handled on the test thread asks for a frame that the shared
 * rendering thread draws, while works sent with RunInContext go through the handler thread. The
 * tests therefore settle or wait for a frame count before they read pixels, counters or matrices.
 * Where the order of events matters, a gate holds a thread or a frame until the competing requests
 * have been made. The helpers at the top read or change a window's matrices in its own context.
 */
#include "GLWindowFixture.h"

#include "../../Workflow/TestWorkflow.h"
#include "Corlune/RenderingCompanionManager.h"
#include "GL/ThreadToContextMapping.h"
#include "Tools/Image2DRgba.h"
#include "TraceRecorder.h"
#include "GLUI/IGL/GLTrackball3D.h"
#include "UI/IWindowBehavior.h"
#include "UI/PickResults.h"
#include "UI/PlatformFactory.h"
#include "Workflow/DataContext.h"
#include "Workflow/OperationInformation.h"
#include "Zephrin/Script.h"

#include <cmath>
#include <stdexcept>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace UIGLTest;
using Tessarin::Tools::Image2DRgba;
using Tessarin::Tools::Point3D;
using Tessarin::UI::PickResults;

namespace {

using Matrix16 = std::array<double, 16>;

// Carries the result from the callback to the waiting test; the event says when both matrices may
// be read.
struct Matrices {
    Matrix16 modelview{};
    Matrix16 projection{};
    Tessarin::Tools::ThreadEvent read{false};
};

void ReadMatrices(void* record, int32_t, bool notRun)
{
    auto* matrices = static_cast<Matrices*>(record);
    if (!notRun) {
        glGetDoublev(GL_MODELVIEW_MATRIX, matrices->modelview.data());
        glGetDoublev(GL_PROJECTION_MATRIX, matrices->projection.data());
    }
    // Set even when the work was not run, otherwise MatricesOf would wait for ever. The matrices
    // are all zero then.
    matrices->read.Set();
}

// The window's matrices as its context holds them between frames.
std::unique_ptr<Matrices> MatricesOf(IGLWindow& window)
{
    auto matrices = std::make_unique<Matrices>();
    window.RunInContext(matrices.get(), 0, &ReadMatrices, false, false);
    // The callback writes through the raw pointer, so the object must not be handed out before
    // this wait ends.
    matrices->read.Wait();
    return matrices;
}

// Puts a move of the eye before the window's model view: what a trackball does to the view.
void MoveEye(void* record, int32_t, bool notRun)
{
    if (notRun)
        return;
    auto* distance = static_cast<float*>(record);
    double current[16] = {};
    glMatrixMode(GL_MODELVIEW);
    glGetDoublev(GL_MODELVIEW_MATRIX, current);
    // glTranslatef multiplies from the right and would move in model coordinates: at a scale of
    // 1/8 a move of -1 would shrink to -0.125. Starting from identity and multiplying the old
    // matrix last keeps the distance in eye units.
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, *distance);
    glMultMatrixd(current);
}

void MoveEyeOf(IGLWindow& window, float distance)
{
    // State saving is off, so the changed matrix stays in the context. The callback gets the
    // address of a parameter, which the drain keeps alive until it has been read.
    window.RunInContext(&distance, 0, &MoveEye, false, false);
    DrainHandlerThread();
}

// Column-major product with w taken as 1, which holds for the modelview matrices used here: they
// only scale and move.
Point3D<double> Apply(const Matrix16& m, double x, double y, double z)
{
    return Point3D<double>(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                           m[2] * x + m[6] * y + m[10] * z + m[14]);
}

void ExpectPoint(const Point3D<double>& actual, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(actual.x, x, 1e-6) << what;
    EXPECT_NEAR(actual.y, y, 1e-6) << what;
    EXPECT_NEAR(actual.z, z, 1e-6) << what;
}

// Blue, with the top rows of a width x height client area red; alpha as given.
void PaintTopRowsRed(int width, int height, int rows, float alpha)
{
    glClearColor(0.0f, 0.0f, 1.0f, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so the top strip starts at height - rows: with height 20 and
    // 5 rows it covers GL rows 15 to 19.
    glScissor(0, height - rows, width, rows);
    glClearColor(1.0f, 0.0f, 0.0f, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear obeys the scissor, so leaving it on would confine the next frame's clear to the
    // strip.
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

TEST_F(GLWindowTest, AWindowDrawsItsFrameIntoItsPlaceOnTheHost)
{
    Counting2D window;
    window.clear[0] = 1.0f;
    window.clear[1] = window.clear[2] = 0.0f;
    ASSERT_TRUE(MakeGLChild(window, 10, 20, 30, 16));
    Settle();
    const Platform::Testing::Image host = Platform::Testing::CaptureWindow(m_host);
    const Platform::Testing::Image own = Platform::Testing::CaptureWindow(window.GetHandle());
    ASSERT_EQ(own.width, 30);
    EXPECT_EQ(own.At(0, 0), RGB(255, 0, 0));
    // The last pixel of a 30 x 16 window; together with (0, 0) it shows that the frame fills the
    // whole area.
    EXPECT_EQ(own.At(29, 15), RGB(255, 0, 0));
    POINT inside{15, 25};
    ClientToScreen(m_host, &inside);
    POINT hostOrigin{0, 0};
    ClientToScreen(m_host, &hostOrigin);
    EXPECT_NE(host.At(5, 5), RGB(255, 0, 0)) << "outside the window the host is untouched";
    EXPECT_GT(window.GetFrameRate(), 0.0f) << "the rendering thread timed the frame";
}

TEST_F(GLWindowTest, TwoPaintsBeforeTheFrameMakeOneFrame)
{
    Counting2D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 20, 20));
    Settle();
    // Taken after settling, so frames still due from showing the window are not counted.
    const int before = window.frames.load();
    ThreadGate gate;
    Tessarin::UI::RunOnSharedRenderingThread(nullptr, nullptr, nullptr, &gate, 7, &ThreadGate::Hold, false, false);
    gate.entered.Wait();
    // SendMessage returns only when the paint has been handled, so both requests are queued while
    // the thread is held. The second finds the first still waiting and is merged into it.
    SendMessageA(window.GetHandle(), WM_PAINT, 0, 0);
    SendMessageA(window.GetHandle(), WM_PAINT, 0, 0);
    gate.open.Set();
    DrainRenderingThread();
    EXPECT_EQ(window.frames.load(), before + 1);
}

TEST_F(GLWindowTest, ACaptureIsTheClientAreaTopRowFirstAndOpaque)
{
    Counting2D window;
    // With a clear alpha of 0 and the scene's 0.2, the 255 expected below can only come from the
    // capture itself.
    window.clear[3] = 0.0f;
    // Blue below, red along the top row (GL's row 1 of 2), neither of them opaque.
    window.scene = [] { PaintTopRowsRed(3, 2, 1, 0.2f); };
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 3, 2));
    Settle();
    Image2DRgba image;
    window.CaptureImage(image);
    ASSERT_EQ(image.GetWidth(), 3);
    ASSERT_EQ(image.GetHeight(), 2);
    for (int x = 0; x < 3; ++x) {
        const auto top = image.GetRow(0)[x];
        const auto bottom = image.GetRow(1)[x];
        EXPECT_EQ(top.red, 255);
        EXPECT_EQ(top.blue, 0);
        EXPECT_EQ(bottom.red, 0);
        EXPECT_EQ(bottom.blue, 255);
        EXPECT_EQ(top.alpha, 255);
        EXPECT_EQ(bottom.alpha, 255);
    }

    // A taller window is read in several strips: its rows still come top first.
    Counting2D tall;
    tall.scene = [] { PaintTopRowsRed(4, 20, 5, 1.0f); };
    ASSERT_TRUE(MakeGLChild(tall, 10, 0, 4, 20));
    Settle();
    // The same image is used again, so it also has to grow from 3 x 2 to 4 x 20.
    tall.CaptureImage(image);
    ASSERT_EQ(image.GetHeight(), 20);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(image.GetRow(y)[2].red, y < 5 ? 255 : 0) << "row " << y;
}

TEST_F(GLWindowTest, AMinimisedWindowComesBackWithExactlyItsMatrices)
{
    Counting3D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 40, 30));
    // Without a move the matrices would equal freshly made ones, and a reset on the way back would
    // go unnoticed.
    MoveEyeOf(window, -0.75f);
    const auto before = MatricesOf(window);
    // An empty rectangle is what makes the window count as minimised.
    window.SetPosition(Box2D<int>(0, 0, 0, 0));
    EXPECT_TRUE(window.Imp()->IsMinimised());
    window.SetPosition(Box2D<int>(0, 0, 40, 30));
    EXPECT_FALSE(window.Imp()->IsMinimised());
    const auto after = MatricesOf(window);
    // Compared for exact equality: the matrices must be kept, not computed again with rounding.
    EXPECT_EQ(after->modelview, before->modelview);
    EXPECT_EQ(after->projection, before->projection);
}

TEST_F(GLWindowTest, ANewRegionKeepsTheViewUnlessTheOldOneWasEmpty)
{
    Counting3D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 40, 40));
    Box3D<float> region;
    window.GetRegion(region);
    EXPECT_EQ(region.GetX(), -1.0f);
    EXPECT_EQ(region.GetDepth(), 2.0f);

    // The default region is a real one: the first region keeps the user's move of the eye.
    MoveEyeOf(window, -1.0f);
    window.SetRegion(Box3D<float>().Set(0, 0, 0, 2, 4, 8));
    auto matrices = MatricesOf(window);
    ExpectPoint(Apply(matrices->modelview, 1, 2, 4), 0, 0, -1, "the centre, moved");
    // The corner lies (1, 2, 4) from the centre, which becomes (0.125, 0.25, 0.5) at 1/8; the
    // eye's move of -1 turns z into -0.5.
    ExpectPoint(Apply(matrices->modelview, 2, 4, 8), 0.125, 0.25, -0.5, "scaled by 1/8");

    // A depth of 0 already counts as an empty region here.
    window.SetRegion(Box3D<float>().Set(0, 0, 0, 2, 4, 0));
    // This move is lost on purpose: the centre ends at z = 0 below and not at -1, because the next
    // region replaces an empty one.
    MoveEyeOf(window, -1.0f);
    window.SetRegion(Box3D<float>().Set(0, 0, 0, 2, 4, 8));
    matrices = MatricesOf(window);
    ExpectPoint(Apply(matrices->modelview, 1, 2, 4), 0, 0, 0, "fresh matrices after an empty region");
}

TEST_F(GLWindowTest, ARegionEqualWithinTheToleranceChangesNothing)
{
    Counting3D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 40, 40));
    window.SetRegion(Box3D<float>().Set(0, 0, 0, 2, 4, 8));
    // The region is stored by the frame it asked for, which a loaded machine may draw after the timer's tick.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        Box3D<float> stored;
        window.GetRegion(stored);
        // The timer has to be at rest too, or the check after the next SetRegion would see a
        // redraw left over from this one.
        return stored.GetX() == 0.0f && stored.GetDepth() == 8.0f && !window.Imp()->GetSlowRedrawTimer().IsRunning();
    }));
    window.SetRegion(Box3D<float>().Set(5e-6f, 0, 0, 2, 4, 8));
    EXPECT_FALSE(window.Imp()->GetSlowRedrawTimer().IsRunning()) << "no redraw asked for";
    Box3D<float> region;
    window.GetRegion(region);
    EXPECT_EQ(region.GetX(), 0.0f) << "the stored region stays";
    // The tolerance lies between 5e-6, which was ignored above, and 2e-5, which asks for a redraw.
    window.SetRegion(Box3D<float>().Set(2e-5f, 0, 0, 2, 4, 8));
    EXPECT_TRUE(window.Imp()->GetSlowRedrawTimer().IsRunning());
}

// A new region and a reset asked for by another thread (the loading worker's framing) while a frame is being drawn
// do not wait for it: that frame ends with the region it began with, and the next one shows both.
TEST_F(GLWindowTest, ARegionAndResetAskedForDuringAFrameComeWithTheNextFrame)
{
    Counting3D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 40, 40));
    window.SetRegion(Box3D<float>().Set(0, 0, 0, 2, 4, 8));
    MoveEyeOf(window, -1.0f);
    Settle();
    ThreadGate gate;
    std::atomic<bool> holdNextFrame{true};
    std::mutex seenMutex;
    std::vector<float> depthsSeen;
    window.scene = [&] {
        // exchange lets exactly one frame stop here; the frames after it pass the gate without
        // waiting.
        if (holdNextFrame.exchange(false)) {
            gate.entered.Set();
            gate.open.Wait();
        }
        // Read after the gate, so a SetRegion that took effect at once would already show its 16
        // in the held frame.
        Box3D<float> region;
        window.GetRegion(region);
        std::lock_guard<std::mutex> lock(seenMutex);
        depthsSeen.push_back(region.GetDepth());
    };
    SendMessageA(window.GetHandle(), WM_PAINT, 0, 0);
    gate.entered.Wait();
    // A frame is counted after its scene has returned, so the held one is not included yet. That
    // is why the wait further down asks for two more: the held frame and the next one.
    const int framesBefore = window.frames.load();

    std::atomic<bool> returned{false};
    std::thread worker([&] {
        window.SetRegion(Box3D<float>().Set(0, 0, 0, 4, 4, 16));
        window.ResetContext(false);
        returned = true;
    });
    // Messages are served while waiting, so that requests the worker directs at this thread do not
    // stall.
    const bool returnedDuringTheFrame = LumivaneTest::PumpMessagesUntil([&] { return returned.load(); });
    // The gate is opened and the worker joined before the assertion. Returning early would leave
    // the frame blocked and destroy a std::thread that can still be joined.
    gate.open.Set();
    worker.join();
    ASSERT_TRUE(returnedDuringTheFrame) << "the region and the reset waited for the frame being drawn";
    ASSERT_TRUE(WaitForFrames(window, framesBefore + 2));
    Settle();

    {
        std::lock_guard<std::mutex> lock(seenMutex);
        // At least two, since additional redraws are allowed; only the first and the last are
        // judged.
        ASSERT_GE(depthsSeen.size(), 2u);
        EXPECT_EQ(depthsSeen.front(), 8.0f) << "the frame being drawn keeps its region to its end";
        EXPECT_EQ(depthsSeen.back(), 16.0f);
    }
    Box3D<float> region;
    window.GetRegion(region);
    EXPECT_EQ(region.GetDepth(), 16.0f);
    const auto matrices = MatricesOf(window);
    // The centre of the new region is (2, 2, 8). At z = 0 it shows that the earlier move of -1 is
    // gone.
    ExpectPoint(Apply(matrices->modelview, 2, 2, 8), 0, 0, 0, "the new centre, the eye's move reset");
    ExpectPoint(Apply(matrices->modelview, 4, 4, 16), 0.125, 0.125, 0.5, "scaled by 1/16");
}

namespace {

// Notes whether the window's context was current and which undo action was open when a press reached it.
class ContextProbe : public Tessarin::UI::IWindowBehavior {
public:
    HGLRC expected = nullptr;
    Tessarin::Zephrin::Script* script = nullptr;
    int presses = 0;
    bool hadContext = false;
    bool IsDefaultBehavior() override { return true; }
    void OnLeftButtonDown(const Tessarin::UI::MouseEvent&, bool&) override
    {
        ++presses;
        // Both views must agree: the context that WGL holds for this thread and the program's own
        // record of it.
        hadContext = wglGetCurrentContext() == expected && Tessarin::UI::IsGLContextCurrent();
        // One change, so that the action is kept.
        if (script != nullptr) {
            Tessarin::Workflow::OperationInformation record;
            record.SetClassID(Tessarin::Type::BaseID("ClassID_Recorder", "", 0));
            record.SetFlags(Tessarin::Workflow::OperationInformation::kRecorderFlags);
            script->AddOperation(record);
        }
    }
};

// The window goes first, the behaviour it holds last.
struct ClickWindow {
    ContextProbe probe;
    Tessarin::Workflow::DataContext data;
    LumivaneTest::TestWorkflow workflow;
    Counting2D window;
};

}  // namespace

TEST_F(GLWindowTest, AClickReachesTheBehavioursInTheWindowsContextAndOneUndoAction)
{
    ClickWindow click;
    // Set before the workflow is given to the window and before its script is asked for.
    click.workflow.data = &click.data;
    ASSERT_TRUE(MakeGLChild(click.window, 10, 10, 50, 40));
    click.window.SetWorkflow(&click.workflow);
    click.probe.expected = click.window.Context()->GetRenderingContext();
    click.probe.script = click.workflow.GetScript();
    ASSERT_NE(click.probe.script, nullptr);
    click.window.AddBehavior(&click.probe);
    // Showing the window has already ended the context a number of times, so only an increase over
    // this count tells something about the click.
    const int after = click.window.afterContext.load();
    // Starts as true, so that only an action which really ran, and ran after the release, can turn
    // it false.
    bool actionSawContext = true;
    click.window.GetRenderingCompanion().AddAfterGLContextAction(
        [&] { actionSawContext = Tessarin::UI::IsGLContextCurrent(); });
    POINT point{20, 20};
    // The click is injected in screen coordinates; the point starts out relative to the window.
    ClientToScreen(click.window.GetHandle(), &point);
    Platform::Testing::InjectClick(point);
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(click.probe.presses, 1);
    EXPECT_TRUE(click.probe.hadContext);
    std::vector<std::string> actions;
    click.probe.script->GetActionList(actions);
    // One entry, named after the handler, holds the operation that the probe added during the
    // press.
    EXPECT_EQ(actions, std::vector<std::string>{"OnLeftButtonDown"});
    EXPECT_GT(click.window.afterContext.load(), after) << "told once the context was released";
    EXPECT_FALSE(actionSawContext) << "the companion's deferred action ran after the release";
    EXPECT_FALSE(Tessarin::UI::IsGLContextCurrent());
    // Detaches the window from the workflow and its script while all of them still exist.
    click.window.SetWorkflow(nullptr);
}

TEST_F(GLWindowTest, AWindowWhoseContextCannotBeBegunGetsNoInput)
{
    ClickWindow click;
    click.workflow.data = &click.data;
    ASSERT_TRUE(MakeGLChild(click.window, 10, 10, 50, 40));
    click.window.SetWorkflow(&click.workflow);
    click.probe.script = click.workflow.GetScript();
    click.window.AddBehavior(&click.probe);
    // The context is made again on a window that is gone: it has no device context to be begun on.
    HiddenContext gone;
    // The class of this window was registered by the HiddenContext constructor, which is why that
    // object has to be made first.
    HWND dead = CreateWindowExA(0, "UIGLTestHidden", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(dead);
    Tessarin::Tools::Vector2D<int> size(0, 0);
    click.window.Context()->SetupOpenGL(nullptr, nullptr, dead, Tessarin::UI::PixelFormatSettings(), size);
    POINT point{20, 20};
    ClientToScreen(click.window.GetHandle(), &point);
    Platform::Testing::InjectClick(point);
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(click.probe.presses, 0);
    std::vector<std::string> actions;
    click.probe.script->GetActionList(actions);
    // The refused press must not leave an empty undo action behind either.
    EXPECT_TRUE(actions.empty());
    click.window.SetWorkflow(nullptr);
}

TEST_F(GLWindowTest, AnOwnerThatRefusesToCloseKeepsWindowAndContext)
{
    Counting2D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 20, 20));
    window.mayClose = false;
    window.Close();
    // Works off posted messages, so that a close that was merely delayed would show in the checks
    // below.
    Platform::Testing::RunUntilIdle();
    EXPECT_TRUE(window.IsValid());
    EXPECT_TRUE(window.Context()->HasRenderingContext());
    window.mayClose = true;
    window.Close();
    Platform::Testing::RunUntilIdle();
    EXPECT_FALSE(window.IsValid());
    EXPECT_FALSE(window.Context()->HasRenderingContext());
}

TEST_F(GLWindowTest, TheFocusedWindowShowsADashedFrame)
{
    Counting2D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 40, 30));
    // Waits for the frame, captures it and counts clearly bright and clearly dark pixels; the
    // result is the red value of the pixel in the middle of the 40 x 30 window.
    auto contrast = [&](int& bright, int& dark) {
        Settle();
        Image2DRgba image;
        window.CaptureImage(image);
        bright = dark = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                bright += image.GetRow(y)[x].red > 200 ? 1 : 0;
                dark += image.GetRow(y)[x].red < 80 ? 1 : 0;
            }
        return image.GetRow(15)[20].red;
    };
    int bright = 0;
    int dark = 0;
    // The clear colour 0.5 is 127.5 of 255, so rounding may go either way.
    EXPECT_NEAR(contrast(bright, dark), 128, 1);
    // The background of about 128 lies between the limits 80 and 200, so it is counted neither as
    // bright nor as dark.
    EXPECT_EQ(bright + dark, 0) << "no frame without the focus";

    // Read before the focus is set, so the wait cannot miss the frame that the focus brings.
    const int frames = window.frames.load();
    window.SetFocus();
    ASSERT_TRUE(WaitForFrames(window, frames + 1));
    EXPECT_NEAR(contrast(bright, dark), 128, 1) << "the inside keeps its colour";
    EXPECT_GT(bright, 10) << "white dashes";
    EXPECT_GT(dark, 10) << "black dashes between them";
}

TEST_F(GLWindowTest, AThrowingSceneIsTracedAndTheOverlayStillDraws)
{
    Counting2D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 20, 20));
    Settle();
    // Created after the first frames have settled, so that it records only what the throwing scene
    // causes.
    LumivaneTest::TraceRecorder trace;
    window.scene = [] { throw std::runtime_error("scene"); };
    const int overlays = window.overlays.load();
    SendMessageA(window.GetHandle(), WM_PAINT, 0, 0);
    // The exception leaves OnRender before the frame is counted, so waiting for a higher frame
    // count would not work here.
    DrainRenderingThread();
    // The overlay is drawn although the scene of the same frame failed.
    EXPECT_EQ(window.overlays.load(), overlays + 1);
    bool traced = false;
    for (const std::string& line : trace.Lines())
        traced = traced || line.find("BaseGLImp::RenderFrame exception in OnRender()") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST_F(GLWindowTest, OpenGLInfoIsTheDriversAndEmptyWithoutAContext)
{
    Counting2D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 10, 10));
    std::string vendor, renderer, version;
    window.GetOpenGLInfo(vendor, renderer, version);
    EXPECT_FALSE(vendor.empty());
    EXPECT_NE(vendor, "<empty>");
    EXPECT_NE(version.find('.'), std::string::npos) << version;
    EXPECT_NE(renderer, "<empty>");

    // Without its rendering context the window still begins on its device context, and the driver answers
    // nothing.
    Settle();
    // The settling before this leaves no frame or work that could still need the context.
    window.Context()->DeleteOpenGL();
    window.GetOpenGLInfo(vendor, renderer, version);
    // A driver without an answer gives the text <empty>, unlike a window without implementation,
    // whose strings have no characters at all.
    EXPECT_EQ(vendor, "<empty>");
    EXPECT_EQ(renderer, "<empty>");
    EXPECT_EQ(version, "<empty>");
}

namespace {

class PickingWindow : public Counting3D {
public:
    std::vector<std::string> steps;
    Tessarin::Tools::Ray3D<float> ray;
    // Negative until OnPick has run, so a pick that never came cannot pass the comparison with the
    // expected tolerance.
    float tolerance = -1.0f;
    void OnBeginPick(const Tessarin::Tools::Vector2D<int>&, PickResults&) override { steps.push_back("begin"); }
    void OnPick(const Tessarin::UI::PickRecord3D& record, PickResults&) override
    {
        steps.push_back("pick");
        ray = record.ray;
        tolerance = record.tolerance;
    }
    void OnEndPick(const Tessarin::Tools::Vector2D<int>&, PickResults&) override { steps.push_back("end"); }
};

// Stands for the behaviours that are asked during a pick, beside the window's own three callbacks.
class PickProbe : public Tessarin::UI::IWindowBehavior {
public:
    IWindow* window = nullptr;
    Tessarin::Tools::Vector2D<int> position;
    void OnPickScene(IWindow* picked, const Tessarin::Tools::Vector2D<int>& at, PickResults&) override
    {
        window = picked;
        position = at;
    }
};

}  // namespace

TEST_F(GLWindowTest, APickCastsARayThroughTheMouseAndAsksEveryone)
{
    PickProbe probe;
    PickingWindow window;
    // The scene is drawn in one pass of the companion, whose parameters the window keeps for picking.
    window.scene = [&window] { Tessarin::Corlune::RenderingCompanionManager pass(&window); };
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 40, 40));
    window.SetRegion(Box3D<float>().Set(0, 0, 0, 10, 10, 10));
    // The count is read after the region is set, and the paint then asks for a frame that draws
    // with it; the pass parameters are checked only after that.
    const int frames = window.frames.load();
    SendMessageA(window.GetHandle(), WM_PAINT, 0, 0);
    ASSERT_TRUE(WaitForFrames(window, frames + 1));
    Settle();
    const auto& pass = window.Imp()->GetPassParameters();
    EXPECT_EQ(pass.region.GetWidth(), 10.0f);
    EXPECT_NEAR(pass.sceneScale, 0.01f, 1e-7f);
    EXPECT_GT(pass.detailLevel, 0.0f);
    // A level of 1 is the answer when nothing could be measured, so only a smaller value proves a
    // real one.
    EXPECT_LT(pass.detailLevel, 1.0f) << "the world size of a pixel, not the default";
    window.AddBehavior(&probe);
    PickResults results;
    // PickScene is called directly on the test thread, outside any input handling, so the context
    // has to be begun here and ended again.
    ASSERT_TRUE(window.Context()->BeginContext());
    // The middle of the 40 x 40 client area, which is why the ray is expected to run almost
    // straight along -z.
    window.PickScene(Tessarin::Tools::Vector2D<int>(20, 20), results);
    window.Context()->EndContext();
    EXPECT_EQ(window.steps, (std::vector<std::string>{"begin", "pick", "end"}));
    EXPECT_EQ(probe.window, &window);
    EXPECT_EQ(probe.position, Tessarin::Tools::Vector2D<int>(20, 20));
    // Through the middle of the view, into the scene.
    EXPECT_NEAR(window.ray.direction.x, 0.0f, 1e-3f);
    EXPECT_NEAR(window.ray.direction.y, 0.0f, 0.03f);
    EXPECT_LT(window.ray.direction.z, -0.9f);
    // The tolerance is the world size of five pixels, so it follows the zoom.
    EXPECT_NEAR(window.tolerance, 5.0f * window.Imp()->GetPassParameters().detailLevel, 1e-6f);
    EXPECT_EQ(window.Imp()->GetLastPickPosition(), Tessarin::Tools::Vector2D<int>(20, 20));
    EXPECT_GT(window.GetPickRate(), 0.0f);
}

// The argument is in milliseconds: 4 gives 1000 / 4 = 250. A span of 0 would divide by zero, and
// one close to it would give a uselessly large rate.
TEST(GLWindowRates, ASpanTooShortToMeasureCountsAs900PerSecond)
{
    EXPECT_EQ(Tessarin::UI::RatePerSecond(0.0), 900.0f);
    EXPECT_EQ(Tessarin::UI::RatePerSecond(1e-9), 900.0f);
    EXPECT_EQ(Tessarin::UI::RatePerSecond(4.0), 250.0f);
}

TEST_F(GLWindowTest, AThreeDWindowHasATrackballAndRecreatesItsWindowAtOnce)
{
    Counting3D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 20, 20));
    ASSERT_NE(window.GetTrackball(), nullptr);
    HWND first = window.GetHandle();
    // Called on a window that already exists; no Destroy is needed in between.
    ASSERT_TRUE(window.CreateWindowImp(nullptr, IWindow::FromHandle(m_host), 0));
    EXPECT_FALSE(IsWindow(first)) << "the old window is gone before the new one is made";
    window.SetPosition(Box2D<int>(0, 0, 20, 20));
    window.Show(true);
    // Works off what the old window left in the queue, so that the next check shows it did not
    // take the new context away.
    Platform::Testing::RunUntilIdle();
    EXPECT_TRUE(window.Context()->HasRenderingContext()) << "the new window keeps its context";
    EXPECT_NE(window.GetTrackball(), nullptr);
}

namespace {

// Notes the view it is given and whether the window's context was current then.
class ViewTrackball : public Tessarin::UI::GLTrackball3D {
public:
    // Both are atomic because SetView is called on the handler thread. The point is not, and is
    // read only after the drain.
    std::atomic<int> views{0};
    std::atomic<bool> hadContext{false};
    Point3D<float> point;
    void SetView(const Point3D<float>& at, const Tessarin::Tools::Vector3D<float>&,
                 const Tessarin::Tools::Vector3D<float>&) override
    {
        point = at;
        hadContext = Tessarin::UI::IsGLContextCurrent();
        ++views;
    }
};

class ViewWindow : public Counting3D {
public:
    // The window uses this object in place of the standard trackball, and GetTrackball hands it
    // out again.
    Tessarin::UI::IGLTrackball* CreateTrackball() override { return new ViewTrackball; }
};

}  // namespace

TEST_F(GLWindowTest, ATrackballViewIsSetInTheWindowsContext)
{
    ViewWindow window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 20, 20));
    auto* trackball = dynamic_cast<ViewTrackball*>(window.GetTrackball());
    ASSERT_NE(trackball, nullptr);
    window.SetTrackballView(Point3D<float>(1, 2, 3), {0, 0, 1}, {0, 1, 0});
    // SetTrackballView only queues the change, so the handler thread must have run it before the
    // probe is read.
    DrainHandlerThread();
    EXPECT_EQ(trackball->views.load(), 1);
    EXPECT_TRUE(trackball->hadContext.load());
    EXPECT_EQ(trackball->point.y, 2.0f);
}

namespace {

class FullScreenWindow : public CountingWindow<Tessarin::UI::IGLFullScreen> {
public:
    // The full-screen kind gets its implementation here, whereas the 2-D and 3-D windows above can
    // be created without such a step.
    FullScreenWindow() { SetBridge(Tessarin::UI::CreateGLFullScreenImp(this), true); }
};

std::string ClassOf(HWND window)
{
    // Zero-filled, so a failed call yields an empty string and not stray characters.
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

}  // namespace

TEST_F(GLWindowTest, EachKindCreatesItsWindowsInItsOwnClasses)
{
    Counting2D child;
    ASSERT_TRUE(child.CreateWindowImp(nullptr, IWindow::FromHandle(m_host), IGLWindow::kClientEdge));
    EXPECT_EQ(ClassOf(child.GetHandle()), "QuorvalenGL2DWndClass");
    EXPECT_EQ(GetParent(child.GetHandle()), m_host);
    // The client edge asked for in the creation flags has to arrive as an extended window style.
    EXPECT_NE(GetWindowLongA(child.GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    Counting3D popup;
    ASSERT_TRUE(popup.CreateWindowImp(nullptr, nullptr, IGLWindow::kPopup));
    EXPECT_EQ(ClassOf(popup.GetHandle()), "QuorvalenGL3DPopupWndClass");
    EXPECT_NE(static_cast<DWORD>(GetWindowLongA(popup.GetHandle(), GWL_STYLE)) & WS_POPUP, 0u);

    FullScreenWindow fullScreen;
    ASSERT_TRUE(fullScreen.CreateWindowImp(nullptr, IWindow::FromHandle(m_host), 0));
    EXPECT_EQ(ClassOf(fullScreen.GetHandle()), "QuorvalenGLFullScreenWndClass");
    // The host was passed to the creation, yet the window must not become its child.
    EXPECT_EQ(GetParent(fullScreen.GetHandle()), nullptr) << "a top-level window";
    const Box2D<int> covered = fullScreen.GetPosition();
    // A size of 0 was never set or asked for: the window takes the size of the primary screen by
    // itself.
    EXPECT_EQ(covered.GetWidth(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(covered.GetHeight(), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(fullScreen.Context()->GetPixelFormatSettings().kind, Tessarin::UI::PixelFormatSettings::FullScreen);
    EXPECT_TRUE(fullScreen.Context()->HasRenderingContext());

    // Placed as every window is placed by a layout.
    Counting2D placed;
    ASSERT_TRUE(placed.Create(nullptr, IWindow::FromHandle(m_host), IWindow::Point(5, 6), IWindow::Point(20, 10)));
    EXPECT_EQ(ClassOf(placed.GetHandle()), "QuorvalenGL2DWndClass");
    EXPECT_EQ(placed.GetPosition(), Box2D<int>(5, 6, 20, 10));
}

TEST_F(GLWindowTest, ScrollRequestsStepWithinTheRangeAndRedraw)
{
    Counting2D window;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 30, 30));
    HWND handle = window.GetHandle();
    // The last point holds the line steps: 3 horizontally and 7 vertically.
    window.SetScrollBars(IWindow::Point(0, 0), IWindow::Point(0, 0), IWindow::Point(3, 7));
    SCROLLINFO range{};
    range.cbSize = sizeof(range);
    range.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    range.nMax = 100;
    // The page size is both the step of a page request and the reason why the last position lies
    // before nMax.
    range.nPage = 10;
    SetScrollInfo(handle, SB_VERT, &range, FALSE);
    SetScrollInfo(handle, SB_HORZ, &range, FALSE);
    auto position = [&](int bar) {
        SCROLLINFO read{};
        read.cbSize = sizeof(read);
        read.fMask = SIF_POS;
        GetScrollInfo(handle, bar, &read);
        return read.nPos;
    };
    struct Step {
        UINT message;
        WORD request;
        int position;
    };
    // Traced from 0: a line down gives 7, a page down 17, a line up 10, a page up 0, and one more
    // line up stays at 0. The horizontal bar goes to 3 and back on its own.
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, 7}, {WM_VSCROLL, SB_PAGEDOWN, 17}, {WM_VSCROLL, SB_LINEUP, 10},
        {WM_VSCROLL, SB_PAGEUP, 0},   {WM_VSCROLL, SB_LINEUP, 0},    {WM_HSCROLL, SB_LINERIGHT, 3},
        {WM_HSCROLL, SB_LINELEFT, 0},
    };
    for (const Step& step : steps) {
        SendMessageA(handle, step.message, step.request, 0);
        EXPECT_EQ(position(step.message == WM_VSCROLL ? SB_VERT : SB_HORZ), step.position) << step.request;
    }
    // The last page may not scroll past the end: 100 - (10 - 1).
    for (int i = 0; i < 12; ++i)
        SendMessageA(handle, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(position(SB_VERT), 91);

    // The steps above started the redraw timer. It must have run out first, or the next check
    // could not tell a new request from an old one.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !window.Imp()->GetSlowRedrawTimer().IsRunning(); }));
    SendMessageA(handle, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_FALSE(window.Imp()->GetSlowRedrawTimer().IsRunning()) << "a bar that did not move asks for nothing";
    // From 91 a line up leads to 84. The bar moves, so a redraw is due.
    SendMessageA(handle, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_TRUE(window.Imp()->GetSlowRedrawTimer().IsRunning());
}

namespace {

// A view of its own on the plain GL window implementation, whose destructor leaves everything to the base.
class PlainView : public IGLWindow {
public:
    PlainView() { SetBridge(Tessarin::UI::CreateGLWindowImp(this), true); }
};

// Asks, when its window goes, whether the window can still be found.
class GoneProbe : public Tessarin::UI::IWindowBehavior {
public:
    int destroyed = 0;
    // Starts as true, so that only a real lookup during the destruction can turn it false.
    bool stillFound = true;
    void OnDestroy(IWindow* window) override
    {
        ++destroyed;
        stillFound = Tessarin::UI::IsValidIGLPointer(dynamic_cast<IGLWindow*>(window));
        // The base class still has to do its own part when the window goes.
        IWindowBehavior::OnDestroy(window);
    }
};

}  // namespace

TEST_F(GLWindowTest, AWindowBeingDestroyedCanNoLongerBeFound)
{
    // Declared before the view, so that it still exists when the view's destruction calls it.
    GoneProbe probe;
    auto view = std::make_unique<PlainView>();
    ASSERT_TRUE(view->CreateWindowImp(nullptr, IWindow::FromHandle(m_host), 0));
    EXPECT_EQ(ClassOf(view->GetHandle()), "QuorvalenGLWndClass");
    view->AddBehavior(&probe);
    EXPECT_TRUE(Tessarin::UI::IsValidIGLPointer(view.get()));
    // Runs the destructor, during which the probe looks the window up.
    view.reset();
    EXPECT_EQ(probe.destroyed, 1);
    EXPECT_FALSE(probe.stillFound) << "the registry is left before the platform window goes";
}

namespace {

// Captures itself and asks for the driver's strings from its own key handler, where its context is current.
class CapturingWindow : public Counting2D {
public:
    Image2DRgba image;
    std::string vendor;
    int keys = 0;
    void OnKeyDown(int32_t) override
    {
        ++keys;
        // Runs on the thread that already has the context current. Passing the work to another
        // thread and waiting for it would mean waiting for a context that this handler itself
        // holds.
        CaptureImage(image);
        std::string renderer, version;
        GetOpenGLInfo(vendor, renderer, version);
    }
};

}  // namespace

TEST_F(GLWindowTest, WorkAskedForInsideTheWindowsOwnInputDoesNotWaitForItself)
{
    CapturingWindow window;
    window.clear[0] = 0.0f;
    window.clear[1] = 1.0f;
    window.clear[2] = 0.0f;
    ASSERT_TRUE(MakeGLChild(window, 0, 0, 8, 6));
    Settle();
    // Sent and not posted, so OnKeyDown has finished when the call returns and its results can be
    // read without settling.
    SendMessageA(window.GetHandle(), WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(window.keys, 1);
    ASSERT_EQ(window.image.GetWidth(), 8);
    EXPECT_EQ(window.image.GetRow(3)[4].green, 255);
    EXPECT_FALSE(window.vendor.empty());
    // The driver's real name shows that the request ran with a context and was not merely
    // answered.
    EXPECT_NE(window.vendor, "<empty>");
}
