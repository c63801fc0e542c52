/*
 * Drives uploads, unloads and downloads of GL objects, either queued on the object worker or run
 * at once on the calling thread, and checks their order, context, redraws and lifetime. Gates stop
 * a transfer inside its hook, so that a test can act at a known moment instead of relying on
 * timing. The worker, the shared context and the context count belong to one service that all
 * tests here share. A test that blocks the worker therefore has to let it go again, and it waits
 * for the worker to finish before it checks queued results.
 */
#include "GLObjectTestKit.h"
#include "GLTestContext.h"
#include "WaitUntil.h"

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/ObjectWorkerThread.h"
#include "GL/TransferState.h"
#include "GLUI/IGL/GLCallbackThreads.h"
#include "GLUI/IGL/IGL2D.h"
#include "GLUI/IGL/SharedHandlerThread.h"
#include "GLUI/IGL/SharedRenderingThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Tessarin;
using GLObjectTest::CountingSurface;
using GLObjectTest::Gate;
using GLObjectTest::RecordingObject;

namespace {

// Holds the object worker inside the upload of a blocker object until Release, so that works queue up behind it.
class ObjectTransfer : public testing::Test {
protected:
    void SetUp() override
    {
        service = UI::GetGLCommonContextSingleton();
        ASSERT_NE(service, nullptr);
        ASSERT_TRUE(service->IsValid());
        window = std::make_unique<CountingSurface>();
    }
    // Opens the gate even when a test has already done so, because a failed ASSERT may leave a
    // test while the worker is still held. The wait has to follow the release, and both must come
    // before the fixture's blocker and gates are destroyed, as the worker may still be using them.
    void TearDown() override
    {
        Release();
        GLObjectTest::WaitForObjectWorker();
    }

    // Returns once the worker is inside the blocker's upload, not merely once that upload is
    // queued. What a test requests after this call stays in the queue until Release, so the
    // pending marks can be checked without a race.
    void HoldWorker()
    {
        m_blocker.duringUpload = [this] {
            m_inside.Open();
            m_release.Wait();
        };
        m_blocker.MarkUsed(window.get());
        // The third argument chooses the thread: true queues the work for the object worker, false
        // does it before the call returns. The last argument asks for a redraw of the object's
        // users after a queued transfer.
        ASSERT_TRUE(m_blocker.RequestUpload(0, 0.5f, true, nullptr, false));
        m_inside.Wait();
    }
    void Release() { m_release.Open(); }

    UI::Tessarin_Internal_GLCommonContextSingleton* service = nullptr;
    std::unique_ptr<CountingSurface> window;

private:
    RecordingObject m_blocker{"blocker"};
    Gate m_inside;
    Gate m_release;
};

TEST_F(ObjectTransfer, TwoQueuedUploadsOfOneObjectRunOnceAndAnUnloadBehindThemRunsAfter)
{
    RecordingObject object;
    object.MarkUsed(window.get());
    HoldWorker();
    EXPECT_TRUE(object.RequestUpload(100, 0.5f, true, nullptr, false));
    // The second request also returns true, but it joins the one already queued: the journal below
    // holds a single upload.
    EXPECT_TRUE(object.RequestUpload(100, 0.5f, true, nullptr, false));
    EXPECT_TRUE(service->GetObjectWorker().IsPending(&object, UI::ObjectWork::Upload));
    // Queued while the upload is still pending. It must not cancel that upload or overtake it, so
    // the object ends unloaded with a footprint of 0.
    EXPECT_TRUE(object.RequestUnload(true, nullptr, false));
    EXPECT_FALSE(object.IsUploaded());
    Release();
    GLObjectTest::WaitForObjectWorker();
    EXPECT_EQ(object.Journal(), (std::vector<std::string>{"object upload", "object unload"}));
    EXPECT_FALSE(object.IsUploaded());
    EXPECT_EQ(object.GetVRAMFootprint(), 0u);
    EXPECT_FALSE(service->GetObjectWorker().IsPending(&object, UI::ObjectWork::Upload));
    EXPECT_FALSE(service->GetObjectWorker().IsPending(&object, UI::ObjectWork::Unload));
}

TEST_F(ObjectTransfer, ASynchronousUploadWhileTheWorkerUploadsTheObjectReturnsWithoutUploading)
{
    RecordingObject object;
    object.MarkUsed(window.get());
    Gate inside;
    Gate release;
    object.duringUpload = [&] {
        inside.Open();
        release.Wait();
    };
    ASSERT_TRUE(object.RequestUpload(10, 0.5f, true, nullptr, false));
    // Without this wait the request below could arrive before the worker has begun, and would then
    // meet a queued upload instead of a running one.
    inside.Wait();
    EXPECT_TRUE(UI::TransferState::IsTransferring(&object));
    object.duringUpload = nullptr;
    // The call reports success although it uploads nothing, since the upload in progress already
    // serves it. It also must not wait for the worker: the gate opens only after it returns, so
    // waiting would hang the test.
    EXPECT_TRUE(object.RequestUpload(10, 0.5f, false, nullptr, false));
    // The count is 1 while the hook is still blocked, so it is raised before the hook runs. It
    // staying at 1 after the release shows that no second upload was queued either.
    EXPECT_EQ(object.uploads, 1);
    release.Open();
    GLObjectTest::WaitForObjectWorker();
    EXPECT_EQ(object.uploads, 1);
    EXPECT_TRUE(object.IsUploaded());
    EXPECT_FALSE(UI::TransferState::IsTransferring(&object));
}

TEST_F(ObjectTransfer, AnUploadAskedForAtOnceWhileItIsQueuedIsMadeHereAndOnlyHere)
{
    // As a frame draws a brick whose upload was queued ahead of it: made on the drawing thread, in its context.
    auto context = GLTest::TestContext::OnHiddenWindow();
    GLTest::BegunContext begun(*context);
    ASSERT_TRUE(begun.IsBegun());
    RecordingObject object;
    RecordingObject other("other");
    object.MarkUsed(window.get());
    other.MarkUsed(window.get());
    HoldWorker();
    ASSERT_TRUE(object.RequestUpload(10, 0.5f, true, nullptr, false));
    ASSERT_TRUE(other.RequestUpload(10, 0.5f, true, nullptr, false));
    ASSERT_TRUE(object.RequestUnload(true, nullptr, false));
    // The worker is held, so this upload can only come from the test thread. It takes the object's
    // queued upload with it and leaves the queued unload in place, which is why the two pending
    // checks below differ.
    ASSERT_TRUE(object.RequestUpload(10, 0.5f, false, nullptr, false));
    EXPECT_EQ(object.uploads, 1);
    EXPECT_TRUE(object.IsUploaded());
    EXPECT_FALSE(service->GetObjectWorker().IsPending(&object, UI::ObjectWork::Upload));
    EXPECT_TRUE(service->GetObjectWorker().IsPending(&object, UI::ObjectWork::Unload));
    Release();
    GLObjectTest::WaitForObjectWorker();
    EXPECT_EQ(object.Journal(), (std::vector<std::string>{"object upload", "object unload"}))
        << "the queued unload still runs after it";
    EXPECT_EQ(other.uploads, 1) << "another object's queued upload stays";
}

TEST_F(ObjectTransfer, OnlyAQueuedTransferRedrawsTheLiveUsersWhenAsked)
{
    RecordingObject object;
    CountingSurface second;
    object.MarkUsed(window.get());
    object.MarkUsed(&second);
    {
        // Leaves its scope while still marked as a user, so the redraw further down meets a user
        // that no longer exists.
        CountingSurface gone;
        object.MarkUsed(&gone);
    }
    // Asks for a redraw, yet none follows, because the transfer runs at once on the calling
    // thread.
    ASSERT_TRUE(object.RequestUpload(10, 0.5f, false, nullptr, true));
    EXPECT_EQ(window->redraws + second.redraws, 0);
    // The same request through the queue redraws each live user exactly once. Three surfaces were
    // marked in total, and two remain in the user list afterwards.
    ASSERT_TRUE(object.RequestUpload(10, 0.5f, true, nullptr, true));
    GLObjectTest::WaitForObjectWorker();
    EXPECT_EQ(window->redraws, 1);
    EXPECT_EQ(second.redraws, 1);
    EXPECT_EQ(object.GetUsers().size(), 2u) << "the dead user is pruned";
}

TEST_F(ObjectTransfer, ASynchronousUnloadRunsInTheSharedContextAndLeavesTheWindowsContextCurrent)
{
    auto context = GLTest::TestContext::OnHiddenWindow();
    GLTest::BegunContext begun(*context);
    ASSERT_TRUE(begun.IsBegun());
    RecordingObject object;
    HGLRC during = nullptr;
    // Records which context is current inside the unload; after the call the window's context is
    // current again, so the hook is the one place to see the switch.
    object.duringUnload = [&] { during = wglGetCurrentContext(); };
    object.RequestUnload(false, nullptr, false);
    EXPECT_EQ(object.unloads, 1);
    EXPECT_EQ(during, service->GetSharedContext()->GetRenderingContext());
    EXPECT_EQ(wglGetCurrentContext(), context->Imp().GetRenderingContext());
}

TEST_F(ObjectTransfer, AnUploadOnAThreadWithAContextRunsInItWithItsStateKept)
{
    auto context = GLTest::TestContext::OnHiddenWindow();
    GLTest::BegunContext begun(*context);
    ASSERT_TRUE(begun.IsBegun());
    RecordingObject object;
    object.MarkUsed(window.get());
    HGLRC during = nullptr;
    // Changes an enable flag and the modelview matrix on purpose, so that the checks below can
    // tell whether the upload put both back.
    object.duringUpload = [&] {
        during = wglGetCurrentContext();
        glEnable(GL_CULL_FACE);
        glTranslatef(5, 0, 0);
    };
    ASSERT_TRUE(object.RequestUpload(1, 0.5f, false, nullptr, false));
    EXPECT_EQ(during, context->Imp().GetRenderingContext());
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLdouble matrix[16] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
    // Element 12 is the x translation of a column-major matrix. Had the hook's glTranslatef(5, 0,
    // 0) leaked out, it would read 5 here.
    EXPECT_EQ(matrix[12], 0.0);
}

TEST_F(ObjectTransfer, AnObjectDestroyedWhileItsTransfersAreQueuedIsNeverReached)
{
    auto object = std::make_unique<RecordingObject>();
    object->MarkUsed(window.get());
    HoldWorker();
    // Asks for a redraw, so that the count of 0 at the end also shows that the cancelled upload
    // did not notify its user.
    ASSERT_TRUE(object->RequestUpload(10, 0.5f, true, nullptr, true));
    ASSERT_TRUE(object->RequestDownload(true, nullptr, false));
    // Kept only to ask the worker about its marks once the object is gone.
    GL::IGLObject* address = object.get();
    object.reset();
    EXPECT_FALSE(service->GetObjectWorker().IsPending(address, UI::ObjectWork::Upload));
    EXPECT_FALSE(service->GetObjectWorker().IsPending(address, UI::ObjectWork::Download));
    Release();
    GLObjectTest::WaitForObjectWorker();
    EXPECT_EQ(window->redraws, 0);
}

TEST_F(ObjectTransfer, AnObjectDestroyedDuringItsTransferWaitsForIt)
{
    auto object = std::make_unique<RecordingObject>();
    object->MarkUsed(window.get());
    Gate inside;
    // Written on the worker and read on the test thread, hence atomic.
    std::atomic<bool> finished{false};
    object->duringUpload = [&] {
        inside.Open();
        // Keeps the transfer running long enough for the destruction below to overlap it. If reset
        // returned without waiting, finished would still be false when it is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    };
    ASSERT_TRUE(object->RequestUpload(10, 0.5f, true, nullptr, true));
    inside.Wait();
    object.reset();
    EXPECT_TRUE(finished);
}

namespace {

// A member whose end the test sees from outside the object.
struct TransferWitness {
    explicit TransferWitness(std::atomic<bool>& gone) : m_gone(gone) {}
    ~TransferWitness() { m_gone = true; }
    std::atomic<bool>& m_gone;
};

// A GPU object whose upload uses a member of its own and whose destructor leaves the cancel to the base.
class CarelessObject : public GL::IGLObject {
public:
    // The gates are held by reference and belong to the test, because it has to open one while
    // this object is being deleted.
    CarelessObject(std::atomic<bool>& gone, Gate& inside, Gate& release)
        : IGLObject(8), m_witness(gone), m_inside(inside), m_release(release)
    {
    }
    bool OnUploadThread(void*, bool* flag) override
    {
        if (flag != nullptr)
            *flag = false;
        m_inside.Open();
        m_release.Wait();
        // Read after the gate opens, when the deletion is already under way. Members of a derived
        // class are destroyed before the base destructor's body runs, so a wait made only in that
        // body would come too late for m_witness.
        witnessedAlive = !m_witness.m_gone;
        return true;
    }
    // Static because the test reads it after the object has been deleted.
    static inline std::atomic<bool> witnessedAlive{false};

private:
    TransferWitness m_witness;
    Gate& m_inside;
    Gate& m_release;
};

}  // namespace

TEST_F(ObjectTransfer, ADeletedObjectIsNotTakenApartUnderItsTransferWhateverItsClassForgets)
{
    std::atomic<bool> gone{false};
    Gate inside;
    Gate release;
    CarelessObject::witnessedAlive = false;
    auto object = std::make_unique<CarelessObject>(gone, inside, release);
    GL::IGLObject* address = object.get();
    object->MarkUsed(window.get());
    ASSERT_TRUE(object->RequestUpload(10, 0.5f, true, nullptr, false));
    inside.Wait();
    // Deletion needs a thread of its own: it blocks until the transfer ends, and the transfer ends
    // only when this test opens the gate.
    std::thread deleter([&] { object.reset(); });
    // The deletion has cancelled the object's marks (and waits for the transfer) or taken the member away.
    ASSERT_TRUE(LumivaneTest::WaitUntil(
        [&] { return gone || !service->GetObjectWorker().IsPending(address, UI::ObjectWork::Upload); }));
    EXPECT_FALSE(gone) << "no part of the object goes while its transfer runs";
    release.Open();
    deleter.join();
    EXPECT_TRUE(CarelessObject::witnessedAlive);
    EXPECT_TRUE(gone);
}

TEST_F(ObjectTransfer, ASynchronousUnloadWaitingForTheWorkerRunsOnceTheWorkerLetsTheContextGo)
{
    HoldWorker();
    // Behind the held upload the worker has more to do: an upload that does not end until the test says so.
    RecordingObject queued("queued");
    Gate queuedRelease;
    queued.duringUpload = [&] { queuedRelease.Wait(); };
    queued.MarkUsed(window.get());
    ASSERT_TRUE(queued.RequestUpload(10, 0.5f, true, nullptr, false));
    RecordingObject unloaded("unloaded");
    // Runs on its own thread because a synchronous unload blocks while the worker has the shared
    // context.
    std::thread unloader([&] { unloaded.RequestUnload(false, nullptr, false); });
    // The worker may go on only when the unload is already waiting for the context; otherwise the
    // test would not show who gets it next.
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return service->GetSharedContext()->GetWaitingThreadCount() > 0; }));
    Release();
    // Taken while the second upload is still blocked, so true means that the unload got the
    // context without waiting for that upload to end.
    const bool ran = LumivaneTest::WaitUntil([&] { return unloaded.unloads.load() == 1; });
    // Opened before the join even if the unload has not run: it may be waiting for this very
    // upload, and the join would then never return.
    queuedRelease.Open();
    unloader.join();
    EXPECT_TRUE(ran) << "the unload waited for the worker's next transfer too";
    GLObjectTest::WaitForObjectWorker();
    EXPECT_EQ(queued.uploads, 1);
}

TEST_F(ObjectTransfer, ATextureUploadedInTheSharedContextDrawsInAWindowAndAPBuffer)
{
    RecordingObject texture;
    texture.MarkUsed(window.get());
    GLuint name = 0;
    texture.duringUpload = [&] {
        const GLubyte red[4] = {255, 0, 0, 255};
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
        // Completes the upload's commands in the shared context before another context uses the
        // texture.
        glFinish();
    };
    ASSERT_TRUE(texture.RequestUpload(4, 0.5f, true, nullptr, false));
    GLObjectTest::WaitForObjectWorker();
    ASSERT_NE(name, 0u);

    // Draws the texture over the whole 4 by 4 surface and returns the red, green and blue of one
    // inner pixel. Only the name is captured, so a correct colour depends on the texture being
    // shared between the contexts.
    auto drawAndRead = [name](const GLTest::TestContext& surface) {
        GLTest::BegunContext begun(surface);
        EXPECT_TRUE(begun.IsBegun());
        glViewport(0, 0, 4, 4);
        // The blue background tells failures apart: with no quad drawn the pixel reads 0, 0, 255,
        // while an untextured quad in GL's default white reads 255, 255, 255.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        GLubyte pixel[4] = {};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return std::vector<int>(pixel, pixel + 3);
    };
    auto onWindow = GLTest::TestContext::OnHiddenWindow(4, 4);
    auto onPBuffer = GLTest::TestContext::OnPBuffer(4, 4);
    EXPECT_EQ(drawAndRead(*onWindow), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(drawAndRead(*onPBuffer), (std::vector<int>{255, 0, 0}));
}

TEST_F(ObjectTransfer, TheSharedContextPushesAndPopsAllAttributes)
{
    ASSERT_TRUE(UI::BeginSharedContext());
    GLint depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_GE(depth, 1);
    // Left enabled on purpose. The End call has to undo it, as the second Begin finds culling off
    // and the same stack depth as the first.
    glEnable(GL_CULL_FACE);
    UI::EndSharedContext();
    ASSERT_TRUE(UI::BeginSharedContext());
    GLint again = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &again);
    EXPECT_EQ(again, depth);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    UI::EndSharedContext();
}

TEST_F(ObjectTransfer, TheSharedWindowIsAHiddenGL2DWhoseContextIsTheSharedOne)
{
    // Hides the fixture's member of the same name; from here on the name means the shared window.
    UI::IGLWindow* window = UI::GetSharedWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(dynamic_cast<UI::GL2D*>(window), nullptr);
    EXPECT_TRUE(window->IsValid());
    EXPECT_FALSE(IsWindowVisible(window->GetHandle()));
    EXPECT_EQ(GetParent(window->GetHandle()), nullptr);
    ASSERT_NE(window->GetWindowContext(), nullptr);
    EXPECT_EQ(window->GetWindowContext(), service->GetSharedContext());
    EXPECT_GE(service->GetContextCount(), 1) << "the shared window's own context counts";
    ASSERT_TRUE(UI::BeginSharedContext());
    EXPECT_EQ(wglGetCurrentContext(), service->GetSharedContext()->GetRenderingContext());
    UI::EndSharedContext();
    // This thread had no context before the Begin call, so the End call leaves it with none.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

// Not the opposite of AnyGLThreadRuns: with one thread of three running, this gives false and the
// other gives true. The test needs both, this one to show that all have started and the other to
// show that none is left. A null thread counts as not running.
bool AllGLThreadsRun(UI::Tessarin_Internal_GLCommonContextSingleton* service)
{
    UI::SharedRenderingThread* rendering = UI::GetSharedRenderingThread();
    UI::SharedHandlerThread* handler = UI::GetSharedHandlerThread();
    return service->GetObjectWorker().IsRunning() && rendering != nullptr && rendering->IsRunning() &&
           handler != nullptr && handler->IsRunning();
}

bool AnyGLThreadRuns(UI::Tessarin_Internal_GLCommonContextSingleton* service)
{
    UI::SharedRenderingThread* rendering = UI::GetSharedRenderingThread();
    UI::SharedHandlerThread* handler = UI::GetSharedHandlerThread();
    return service->GetObjectWorker().IsRunning() || (rendering != nullptr && rendering->IsRunning()) ||
           (handler != nullptr && handler->IsRunning());
}

TEST_F(ObjectTransfer, TheThreadsStopWithTheLastContextAndStartWithTheNext)
{
    // Read instead of assumed, because the shared window's context and others may already count.
    const int32_t live = service->GetContextCount();
    ASSERT_GE(live, 1);
    EXPECT_TRUE(AllGLThreadsRun(service));
    // Takes away only the counts; the contexts themselves stay. The threads must stop when the
    // count reaches 0.
    for (int32_t i = 0; i < live; ++i)
        service->RemoveContext();
    EXPECT_FALSE(AnyGLThreadRuns(service));
    auto context = GLTest::TestContext::OnHiddenWindow();
    EXPECT_TRUE(AllGLThreadsRun(service));
    // Gives back the counts taken above, or later tests would run with too low a count. With live
    // at 1 the count goes 1, 0, 1 for the new context, then 2, which is live + 1.
    for (int32_t i = 0; i < live; ++i)
        service->AddContext();
    EXPECT_EQ(service->GetContextCount(), live + 1);
}

}  // namespace
