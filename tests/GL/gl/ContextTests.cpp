/*
 * Runs UI::GLContext against real WGL contexts on hidden windows and pbuffers: the formats asked
 * for, nested begins, use from several threads, deletion, and the extension records kept for a
 * thread. Begin takes the context's lock and makes it current; the matching End brings back what
 * was current before, and the last one frees the lock. The tests compare the library's own records
 * with what WGL reports. They share the thread's current context, the count of live contexts and
 * the counters of the shared context, so a test has to end what it begins and compare counts as
 * differences.
 */
#include "GLTestContext.h"

#include "GL/GLCommonContextSingleton.h"
#include "GL/BridgeToWin32/Tessarin_Internal_WGlewContextInfoSingleton.h"
#include "GL/ThreadToContextMapping.h"
#include "Platform/Gdi.h"
#include "Tools/ThreadIdentity.h"
#include "TraceRecorder.h"

#include <atomic>
#include <thread>

using namespace Tessarin;
using GLTest::BegunContext;
using GLTest::TestContext;

namespace {

// Asks WGL itself, so that the library's record of the current context can be checked against an
// independent answer.
HGLRC Current()
{
    return wglGetCurrentContext();
}

// Whether another thread can begin (and then end) the context: its lock is free.
bool BeginsOnAnotherThread(TestContext& context)
{
    bool begun = false;
    // The join comes before begun is read, so the plain bool needs no lock. If the context's lock
    // were still held, Begin would wait and this call would hang instead of answering false.
    std::thread([&] {
        begun = context.Begin();
        if (begun)
            context.End();
    }).join();
    return begun;
}

}  // namespace

TEST(GLContextSettings, DefaultsAndTheWindowRequestMadeOfThem)
{
    UI::PixelFormatSettings settings;
    EXPECT_EQ(settings.kind, 0);
    EXPECT_EQ(settings.redBits + settings.greenBits + settings.blueBits + settings.alphaBits, 32);
    EXPECT_EQ(settings.redBits, 8);
    EXPECT_EQ(settings.accumRedBits + settings.accumGreenBits + settings.accumBlueBits + settings.accumAlphaBits, 0);
    EXPECT_EQ(settings.depthBits, 32);
    EXPECT_EQ(settings.stencilBits, 0);
    EXPECT_TRUE(settings.doubleBuffer);
    EXPECT_FALSE(settings.stereo);

    // Built from the settings alone; no window or context is needed for it.
    PIXELFORMATDESCRIPTOR request = UI::BaseGLContextImp::DescribeWindowFormat(settings);
    // The size in bytes of a PIXELFORMATDESCRIPTOR, which Windows expects in its first member.
    EXPECT_EQ(request.nSize, 40);
    EXPECT_EQ(request.nVersion, 1);
    EXPECT_EQ(request.dwFlags, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);
    EXPECT_EQ(request.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(request.cColorBits, 24) << "alpha is not counted";
    EXPECT_EQ(request.cAlphaBits, 8);
    EXPECT_EQ(request.cAccumBits, 0);
    EXPECT_EQ(request.cDepthBits, 32);
    EXPECT_EQ(request.cStencilBits, 0);

    // Both switches are turned at once: the stereo flag has to appear and the double buffer flag
    // has to go.
    settings.stereo = true;
    settings.doubleBuffer = false;
    EXPECT_EQ(UI::BaseGLContextImp::DescribeWindowFormat(settings).dwFlags,
              PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_STEREO);
}

TEST(GLContextWindow, GetsTheRequestedFormatAndDrawsInItsContext)
{
    auto context = TestContext::OnHiddenWindow(16, 8);
    ASSERT_TRUE(context->Imp().HasRenderingContext());
    HDC dc = GetDC(context->Window());
    PIXELFORMATDESCRIPTOR chosen{};
    // DescribePixelFormat answers 0 on failure. The format is read back from the window because
    // Windows picks the nearest match, which may differ from the request.
    ASSERT_GT(DescribePixelFormat(dc, GetPixelFormat(dc), sizeof(chosen), &chosen), 0);
    ReleaseDC(context->Window(), dc);
    EXPECT_EQ(chosen.cDepthBits, 32);
    EXPECT_TRUE(context->Imp().GetPixelFormatSettings().doubleBuffer);

    ASSERT_TRUE(context->Begin());
    EXPECT_EQ(Current(), context->Imp().GetRenderingContext());
    EXPECT_NE(context->Imp().GetCurrentDC(), nullptr);
    // The box is position (5, 6) and size 12 x 7. The viewport is read back before End, since
    // glGetIntegerv needs a current context.
    context->Imp().SetViewport(Tools::Box2D<int>(5, 6, 12, 7));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0) << "the rectangle's position is ignored";
    EXPECT_EQ(viewport[2], 12);
    EXPECT_EQ(viewport[3], 7);
    EXPECT_TRUE(context->End());
    EXPECT_EQ(context->Imp().GetCurrentDC(), nullptr);
}

TEST(GLContextPBuffer, AsksForABindableSingleBufferedFormatWithDepthCappedAt24)
{
    UI::PixelFormatSettings settings;
    // Name and value pairs closed by a single 0, as WGL reads them. The settings ask for 32 depth
    // bits and the list carries 24.
    const std::vector<int> expected = {WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_BIND_TO_TEXTURE_RGBA_ARB, 1,
                                       WGL_SUPPORT_OPENGL_ARB, 1, WGL_DOUBLE_BUFFER_ARB, 0, WGL_RED_BITS_ARB, 8,
                                       WGL_GREEN_BITS_ARB, 8, WGL_BLUE_BITS_ARB, 8, WGL_ALPHA_BITS_ARB, 8,
                                       WGL_DEPTH_BITS_ARB, 24, 0};
    EXPECT_EQ(UI::BaseGLContextImp::PBufferAttributes(settings), expected);
    settings.depthBits = 16;
    // Depth is the ninth pair, so its value is at 2 * 8 + 1 = 17. A depth of 16 is below the cap
    // and passes unchanged.
    EXPECT_EQ(UI::BaseGLContextImp::PBufferAttributes(settings)[17], 16);

    auto context = TestContext::OnPBuffer(32, 16);
    ASSERT_TRUE(context->Imp().HasRenderingContext());
    EXPECT_FALSE(context->Imp().GetPixelFormatSettings().doubleBuffer);
    EXPECT_FALSE(context->Imp().GetPixelFormatSettings().stereo);
    EXPECT_EQ(context->Imp().GetPixelFormatSettings().kind, UI::PixelFormatSettings::PBuffer);
    int width = 0;
    EXPECT_TRUE(wglQueryPbufferARB(context->Imp().GetPBuffer(), WGL_PBUFFER_WIDTH_ARB, &width));
    EXPECT_EQ(width, 32);

    // Set up by hand, because the TestContext helper used above takes a size and no settings.
    UI::GLContext stereo;
    UI::PixelFormatSettings asked;
    asked.kind = UI::PixelFormatSettings::PBuffer;
    asked.stereo = true;
    Tools::Vector2D<int> size(8, 8);
    stereo.GetImp()->SetupOpenGL(nullptr, nullptr, nullptr, asked, size);
    EXPECT_TRUE(stereo.IsCreated());
    // The stereo wish is dropped and does not make the creation fail.
    EXPECT_FALSE(stereo.GetImp()->GetPixelFormatSettings().stereo) << "pbuffers are single, mono buffers";
    stereo.GetImp()->DeleteOpenGL();

    BegunContext begun(*context);
    ASSERT_TRUE(begun.IsBegun());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The array starts at zero, so a green of 255 can come only from the pixel read back.
    GLubyte pixel[4] = {};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[0], 0);
}

TEST(GLContextPBuffer, MinusOneAsksForTheLargestTheFormatAllows)
{
    auto context = TestContext::OnPBuffer(-1, -1);
    ASSERT_TRUE(context->Imp().HasRenderingContext());
    // The same attribute list that creation uses for default settings, so WGL is asked about the
    // same format.
    std::vector<int> attributes = UI::BaseGLContextImp::PBufferAttributes(UI::PixelFormatSettings());
    int format = 0;
    UINT count = 0;
    ASSERT_TRUE(wglChoosePixelFormatARB(nullptr, attributes.data(), nullptr, 1, &format, &count));
    const int queries[2] = {WGL_MAX_PBUFFER_WIDTH_ARB, WGL_MAX_PBUFFER_HEIGHT_ARB};
    int largest[2] = {};
    ASSERT_TRUE(wglGetPixelFormatAttribivARB(nullptr, format, 0, 2, queries, largest));
    // The size went in as -1 and holds the real dimensions after creation.
    EXPECT_EQ(context->size.x, largest[0]);
    EXPECT_EQ(context->size.y, largest[1]);
    // Rules out that the comparison above passed with two useless sizes.
    EXPECT_GT(largest[0], 1);
}

// Creation borrows the shared context when the thread has none, and gives it back whatever the outcome.
TEST(GLContextPBuffer, CreationBorrowsTheSharedContextAndLeavesTheThreadAsItWas)
{
    auto anchor = TestContext::OnHiddenWindow();
    UI::Tessarin_Internal_GLCommonContextSingleton* service = UI::GetGLCommonContextSingleton();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(service->IsValid());
    struct Case {
        int width;
        bool created;
    };
    // A width of 2 to the power 30 is expected to be beyond any driver, which forces the failing
    // path.
    for (Case c : {Case{8, true}, Case{1 << 30, false}}) {
        SCOPED_TRACE(c.width);
        // The counters belong to the shared context and move with other tests too, so their growth
        // is compared and not their value.
        int64_t begins = service->begins;
        int64_t ends = service->ends;
        auto context = TestContext::OnPBuffer(c.width, 8);
        EXPECT_EQ(context->Imp().HasRenderingContext(), c.created);
        EXPECT_EQ(service->begins, begins + 1);
        EXPECT_EQ(service->ends, ends + 1);
        // Three independent views of the thread: the library's record, WGL itself and the WGL
        // extension record. Each has to be empty again after a failed creation as well.
        EXPECT_FALSE(UI::IsGLContextCurrent());
        EXPECT_EQ(Current(), nullptr);
        EXPECT_EQ(UI::GetThreadWGLEWContext(), nullptr);
        if (!c.created) {
            EXPECT_EQ(context->Imp().GetPBuffer(), nullptr) << "a failed creation leaves no pbuffer behind";
        }
    }

    // With a context current, creation uses it and leaves it current.
    BegunContext begun(*anchor);
    // The anchor is current now, so the shared context must not be begun at all.
    int64_t begins = service->begins;
    auto context = TestContext::OnPBuffer(8, 8);
    EXPECT_TRUE(context->Imp().HasRenderingContext());
    EXPECT_EQ(service->begins, begins);
    EXPECT_EQ(Current(), anchor->Imp().GetRenderingContext());
}

TEST(GLContextNesting, InnerBeginsAndEndsKeepTheContextCurrentUntilTheOutermostEnd)
{
    auto previous = TestContext::OnPBuffer(4, 4);
    auto context = TestContext::OnPBuffer(4, 4);
    ASSERT_TRUE(previous->Begin());
    ASSERT_TRUE(context->Begin());
    ASSERT_TRUE(context->Begin());
    // The depth counts the begins of this context alone; the begin of the other one is not in it.
    EXPECT_EQ(context->Imp().GetBeginDepth(), 2);
    EXPECT_EQ(Current(), context->Imp().GetRenderingContext());
    // The depth goes from 2 to 1, so the context stays current. The next End takes it to 0 and
    // brings back the context that was current before the first begin.
    EXPECT_TRUE(context->End());
    EXPECT_EQ(Current(), context->Imp().GetRenderingContext());
    // The record for the thread has to follow WGL: extension lookups go through it, and one left
    // on another context would answer for the wrong one.
    EXPECT_EQ(UI::ThreadToContextMapping::Peek(), context->Imp().GetGLEWContext());
    EXPECT_TRUE(context->End());
    EXPECT_EQ(Current(), previous->Imp().GetRenderingContext());
    EXPECT_EQ(UI::GetThreadWGLEWContext(), previous->Imp().GetWGLEWContext());
    EXPECT_TRUE(previous->End());
    EXPECT_FALSE(UI::IsGLContextCurrent());
    EXPECT_EQ(Current(), nullptr);
}

TEST(GLContextNesting, EndingTheInnerContextMakesTheOuterOneCurrentAgain)
{
    auto a = TestContext::OnPBuffer(4, 4);
    auto b = TestContext::OnPBuffer(4, 4);
    EXPECT_FALSE(UI::IsGLContextCurrent());
    ASSERT_TRUE(a->Begin());
    ASSERT_TRUE(b->Begin());
    EXPECT_EQ(Current(), b->Imp().GetRenderingContext());
    EXPECT_TRUE(b->End());
    EXPECT_EQ(Current(), a->Imp().GetRenderingContext());
    // The extension record has to switch back together with the rendering context.
    EXPECT_EQ(UI::GetThreadGLEWContext(), a->Imp().GetGLEWContext());
    EXPECT_TRUE(a->End());
    EXPECT_FALSE(UI::IsGLContextCurrent());
    EXPECT_EQ(Current(), nullptr);
}

// A begin of A while B is current draws into A, and B comes back at the matching end.
TEST(GLContextNesting, BeginningAContextAgainOverAnotherMakesItCurrent)
{
    auto a = TestContext::OnPBuffer(4, 4);
    auto b = TestContext::OnPBuffer(4, 4);
    ASSERT_TRUE(a->Begin());
    ASSERT_TRUE(b->Begin());
    // The order is now a, b, a. Ending the last begin must go back to b although a still has a
    // begin open, so the depth of a alone cannot decide what becomes current.
    ASSERT_TRUE(a->Begin());
    EXPECT_EQ(Current(), a->Imp().GetRenderingContext());
    EXPECT_EQ(UI::GetThreadWGLEWContext(), a->Imp().GetWGLEWContext());
    EXPECT_TRUE(a->End());
    EXPECT_EQ(Current(), b->Imp().GetRenderingContext());
    EXPECT_TRUE(b->End());
    EXPECT_EQ(Current(), a->Imp().GetRenderingContext());
    EXPECT_TRUE(a->End());
    EXPECT_EQ(Current(), nullptr);
    // True is the answer for a surplus end, and the depth must stay at 0 and not turn negative.
    EXPECT_TRUE(a->End()) << "an end without a begin changes nothing";
    EXPECT_EQ(a->Imp().GetBeginDepth(), 0);
}

TEST(GLContextThreads, AnotherThreadsBeginWaitsForTheEnd)
{
    auto context = TestContext::OnPBuffer(4, 4);
    ASSERT_TRUE(context->Begin());
    std::atomic<bool> aboutToBegin{false};
    std::atomic<bool> ended{false};
    bool sawEnd = false;
    bool current = false;
    std::thread other([&] {
        aboutToBegin = true;
        // On a failed begin both results stay false, so the failure shows in the checks after the
        // join.
        if (!context->Begin())
            return;
        sawEnd = ended.load();
        current = Current() == context->Imp().GetRenderingContext();
        context->End();
    });
    // Waits until the other thread is about to call Begin. The yields that follow give it a chance
    // to reach the lock; the expected result does not depend on it having got there.
    while (!aboutToBegin)
        std::this_thread::yield();
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    glFinish();
    // Has to be set before End. Once the lock is free the other thread may go on at once, and it
    // would read false if the order were turned round.
    ended = true;
    EXPECT_TRUE(context->End());
    // The plain bools are written by the other thread, so they may be read only after the join.
    other.join();
    EXPECT_TRUE(sawEnd);
    EXPECT_TRUE(current);
    EXPECT_EQ(Current(), nullptr);
}

// The context is bound on another thread behind the library's back, so making it current fails.
TEST(GLContextThreads, AFailedMakeCurrentAnswersFalseAndLeavesEverythingAsItWas)
{
    auto context = TestContext::OnPBuffer(4, 4);
    // 0 at the start, 1 once the holder has the context bound, 2 when it may let go.
    std::atomic<int> stage{0};
    std::thread holder([&] {
        // Calls WGL directly and so leaves the library's lock free. Begin therefore gets as far as
        // making the context current, which fails because a rendering context can be current on
        // one thread at a time.
        wglMakeCurrent(context->Imp().GetPBufferDC(), context->Imp().GetRenderingContext());
        stage = 1;
        while (stage != 2)
            std::this_thread::yield();
        // wglMakeCurrent acts on the calling thread, so the holder has to unbind the context
        // itself.
        wglMakeCurrent(nullptr, nullptr);
    });
    while (stage != 1)
        std::this_thread::yield();
    LumivaneTest::TraceRecorder traces;
    // EXPECT is needed while the holder runs: an ASSERT would return with the thread not joined,
    // and destroying such a std::thread ends the program.
    EXPECT_FALSE(context->Begin());
    EXPECT_EQ(context->Imp().GetBeginDepth(), 0);
    EXPECT_FALSE(UI::IsGLContextCurrent());
    EXPECT_EQ(UI::GetThreadWGLEWContext(), nullptr);
    EXPECT_EQ(traces.Count(), 1u);
    // The holder must be finished before the next check, or the context would still be bound there
    // and the begin would fail for that reason.
    stage = 2;
    holder.join();

    // The lock was given back: another thread can begin the context.
    EXPECT_TRUE(BeginsOnAnotherThread(*context));
}

TEST(GLContextLifetime, DeletionCountsOnlyRenderingContextsAndLetsGoOnlyItsOwn)
{
    auto other = TestContext::OnPBuffer(4, 4);
    // Taken after the first context exists, so the numbers below are changes against this one.
    int32_t live = UI::GetLiveContextCount();
    UI::GLContext never;
    // There was no rendering context, so there is nothing to take off the count.
    never.GetImp()->DeleteOpenGL();
    EXPECT_EQ(UI::GetLiveContextCount(), live);

    auto context = TestContext::OnPBuffer(4, 4);
    EXPECT_EQ(UI::GetLiveContextCount(), live + 1);
    ASSERT_TRUE(other->Begin());
    // Deletes a context that is not current while another one is; letting go of whatever the
    // thread has current would break the outer begin.
    context->Imp().DeleteOpenGL();
    EXPECT_FALSE(context->Imp().HasRenderingContext());
    EXPECT_EQ(context->Imp().GetPBuffer(), nullptr);
    EXPECT_EQ(UI::GetLiveContextCount(), live);
    EXPECT_EQ(Current(), other->Imp().GetRenderingContext()) << "the thread keeps the context it has current";
    EXPECT_TRUE(other->End());
    // A second deletion finds no rendering context and must not lower the count again.
    context->Imp().DeleteOpenGL();
    EXPECT_EQ(UI::GetLiveContextCount(), live);
}

TEST(GLContextLifetime, ADeletionUnderABeginAndAnEndOfAnotherThreadAreRefusedAndChangeNothing)
{
    auto context = TestContext::OnPBuffer(4, 4);
    ASSERT_TRUE(context->Begin());
    const HGLRC rendering = context->Imp().GetRenderingContext();
    {
        // Each recorder lives in a block of its own, so each count covers one refusal.
        LumivaneTest::TraceRecorder traces;
        EXPECT_FALSE(context->Imp().DeleteOpenGL());
        EXPECT_EQ(traces.Count(), 1u);
    }
    EXPECT_EQ(context->Imp().GetRenderingContext(), rendering);
    EXPECT_EQ(context->Imp().GetBeginDepth(), 1);
    EXPECT_EQ(Current(), rendering);

    // Starts as true, so the false checked below has to come from End.
    bool ended = true;
    {
        LumivaneTest::TraceRecorder traces;
        // Unlike a begin, an end on the wrong thread does not wait for the lock: it answers false
        // and the join returns.
        std::thread([&] { ended = context->End(); }).join();
        EXPECT_EQ(traces.Count(), 1u);
    }
    EXPECT_FALSE(ended) << "only the thread that began the context ends it";
    EXPECT_EQ(context->Imp().GetBeginDepth(), 1);
    EXPECT_EQ(Current(), rendering);

    // The one begin is ended here, and with it the lock: another thread begins, and the deletion goes through.
    EXPECT_TRUE(context->End());
    EXPECT_EQ(Current(), nullptr);
    // One End was enough to free the lock, so the refused end has neither used up the begin nor
    // added to it.
    EXPECT_TRUE(BeginsOnAnotherThread(*context));
    EXPECT_TRUE(context->End()) << "an end without a begin changes nothing";
    // The same call was refused at depth 1; at depth 0 it goes through.
    EXPECT_TRUE(context->Imp().DeleteOpenGL());
    EXPECT_FALSE(context->Imp().HasRenderingContext());
}

TEST(GLContextRecords, LookupsWithoutAContextTraceAndGiveNull)
{
    LumivaneTest::TraceRecorder traces;
    // Needs a thread without a current context, so no context is created in this test.
    EXPECT_EQ(UI::GetThreadGLEWContext(), nullptr);
    // Fatal, because the next line reads the first trace.
    ASSERT_EQ(traces.Count(), 1u);
    EXPECT_EQ(traces.Lines()[0], "ThreadToContextMapping::glewGetContext() : no OpenGL context is current for this "
                                 "thread " + std::to_string(static_cast<int>(Tools::GetCurrentThreadID())) + ".");
    EXPECT_EQ(UI::GetThreadWGLEWContext(), nullptr);
}

TEST(GLContextRecords, ABegunContextReportsWhatTheDriverOffers)
{
    auto context = TestContext::OnPBuffer(4, 4);
    BegunContext begun(*context);
    ASSERT_TRUE(begun.IsBegun());
    UI::GLEWContext* glew = UI::GetThreadGLEWContext();
    // Compared by address: the thread's record has to be the context's own object. The check is
    // fatal because the pointer is used below.
    ASSERT_EQ(glew, context->Imp().GetGLEWContext());
    EXPECT_TRUE(glew->version_1_2);
    EXPECT_TRUE(glew->version_1_3);
    EXPECT_TRUE(glew->version_2_0);
    EXPECT_TRUE(glew->shadingLanguage100);
    UI::WGLEWContext* wglew = UI::GetThreadWGLEWContext();
    ASSERT_EQ(wglew, context->Imp().GetWGLEWContext());
    EXPECT_TRUE(wglew->HasPixelFormat());
    EXPECT_TRUE(wglew->HasPBuffer());
}

TEST(GLContextBridge, ChecksNullObjectsAndMissingImplementations)
{
    LumivaneTest::TraceRecorder traces;
    EXPECT_EQ(UI::IGLContext::CheckedImplementation(nullptr), nullptr);
    // An IGLContext built on its own has no implementation behind it, which is a different error
    // from a null object.
    UI::IGLContext bare;
    EXPECT_EQ(UI::IGLContext::CheckedImplementation(&bare), nullptr);
    EXPECT_FALSE(bare.IsCreated());
    // The lines are joined so that the checks do not depend on how the messages are ordered or
    // split.
    std::string all;
    for (const std::string& line : traces.Lines())
        all += line;
    EXPECT_NE(all.find("[IGLContext"), std::string::npos) << all;
    EXPECT_NE(all.find("Invalid calling object"), std::string::npos) << all;
    EXPECT_NE(all.find("Invalid bridge pointer"), std::string::npos) << all;

    UI::GLContext context;
    // A GLContext has its implementation from construction on, but IsCreated stays false until
    // SetupOpenGL has succeeded.
    EXPECT_NE(context.GetImp(), nullptr);
    EXPECT_FALSE(context.IsCreated());
}
