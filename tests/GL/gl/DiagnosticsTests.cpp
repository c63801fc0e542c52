/*
 * Checks the GL error reporting, the attribute and matrix guards, the state dump with its diff,
 * and the texture size limits. Tests on the fixture run between Begin and End of a 16x16
 * off-screen context of their own. The error tests supply codes, from a queue or by provoking the
 * driver, and compare the recorded trace lines with ErrorReport. Limit checks that depend on being
 * first in a process are plain functions run in a child, which returns 0 or the number of the
 * check that failed.
 */
#include "GLTestContext.h"

#include "GL/CheckOpenGLError.h"
#include "GL/GLStateDump.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "GL/Tessarin_Internal_TextureSizeSingleton.h"
#include "TraceRecorder.h"

#include <cstdlib>
#include <algorithm>
#include <deque>
#include <map>
#include <stdexcept>
#include <thread>

using namespace Tessarin;
using GLTest::BegunContext;
using GLTest::TestContext;

namespace {

// NextQueuedError takes no arguments, so a test passes it the codes through this global, oldest
// first.
std::deque<unsigned int> g_queuedErrors;

// Mimics glGetError: each call consumes one code, and an empty queue keeps answering GL_NO_ERROR,
// so a caller that reads until there is no error also comes to an end.
unsigned int NextQueuedError()
{
    if (g_queuedErrors.empty())
        return GL_NO_ERROR;
    unsigned int code = g_queuedErrors.front();
    g_queuedErrors.pop_front();
    return code;
}

// One reported error is three separate trace entries, each with its own newline: stars, message,
// stars.
std::vector<std::string> ErrorReport(const char* name)
{
    const std::string stars = std::string(75, '*') + "\n";
    return {stars, std::string("* GL::CheckOpenGLError(): OpenGL's glGetError() returned an error '") + name + "'\n",
            stars};
}

class GLDiagnostics : public testing::Test {
protected:
    void SetUp() override
    {
        context = TestContext::OnPBuffer(16, 16);
        ASSERT_TRUE(context->Begin());
    }
    void TearDown() override { context->End(); }

    std::unique_ptr<TestContext> context;
};

GLint Integer(GLenum name)
{
    // GL writes nothing for a name it rejects, so -1 then comes back instead of a believable
    // count.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// Runs the statement in a fresh copy of the test program, where no GL context has been begun yet; the child's
// exit code says which check failed (0: none).
#define EXPECT_IN_FRESH_PROCESS(statement)                                                                             \
    do {                                                                                                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                            \
        EXPECT_EXIT({ std::exit(statement()); }, testing::ExitedWithCode(0), "");                                   \
    } while (false)

}  // namespace

TEST_F(GLDiagnostics, QueuedErrorsAreReportedOnePerCall)
{
    LumivaneTest::TraceRecorder traces;
    // The same code twice shows that a repeat is neither merged nor dropped: the first call must
    // leave the second code queued.
    g_queuedErrors = {GL_INVALID_ENUM, GL_INVALID_ENUM};
    // The previous query is kept and put back at the end; otherwise later tests would read this
    // queue instead of the driver.
    GL::GLErrorQuery driver = GL::SetGLErrorQuery(NextQueuedError);
    EXPECT_FALSE(GL::CheckOpenGLError());
    EXPECT_EQ(traces.Lines(), ErrorReport("GL_INVALID_ENUM"));
    EXPECT_FALSE(GL::CheckOpenGLError());
    EXPECT_TRUE(GL::CheckOpenGLError());
    // Two failing calls at three lines each make 6; the third call finds nothing queued and adds
    // none.
    EXPECT_EQ(traces.Count(), 6u);
    GL::SetGLErrorQuery(driver);
}

TEST_F(GLDiagnostics, ReportsTheDriversErrorsByName)
{
    LumivaneTest::TraceRecorder traces;
    // Nothing may be pending here, or the report below could belong to an earlier call than the
    // glEnable.
    EXPECT_TRUE(GL::CheckOpenGLError());
    glEnable(0x7FFF);
    EXPECT_FALSE(GL::CheckOpenGLError());
    EXPECT_EQ(traces.Lines(), ErrorReport("GL_INVALID_ENUM"));
    EXPECT_TRUE(GL::CheckOpenGLError());

    // Drawing into an incomplete framebuffer gives 0x0506, which has no name here.
    traces.Clear();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
    // A GL error stays recorded until it is read, so the cleanup can come before the check.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    EXPECT_FALSE(GL::CheckOpenGLError());
    EXPECT_EQ(traces.Lines(), ErrorReport("<Unknown>"));

    struct Named {
        unsigned int code;
        const char* name;
    };
    for (Named n : {Named{0x0501, "GL_INVALID_VALUE"}, Named{0x0502, "GL_INVALID_OPERATION"},
                    Named{0x0503, "GL_STACK_OVERFLOW"}, Named{0x0504, "GL_STACK_UNDERFLOW"},
                    Named{0x0505, "GL_OUT_OF_MEMORY"}, Named{0x0506, "<Unknown>"}})
        EXPECT_STREQ(GL::GetOpenGLErrorName(n.code), n.name);
}

TEST_F(GLDiagnostics, GuardsRestoreOnEveryWayOutOfABlock)
{
    // The checks after each round compare with this start: an identity modelview matrix and
    // lighting off.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    enum Exit { Normal, EarlyReturn, Exception };
    for (Exit exit : {Normal, EarlyReturn, Exception}) {
        SCOPED_TRACE(exit);
        // A lambda gives the early return a scope of its own to leave, so the test goes on
        // afterwards. The guards are locals and are destroyed on all three paths, during unwinding
        // for the exception.
        auto block = [exit] {
            GL::PushAttribGuard attributes(GL_ENABLE_BIT);
            GL::PushMatrixGuard matrix;
            glEnable(GL_LIGHTING);
            glTranslatef(1, 2, 3);
            if (exit == EarlyReturn)
                return;
            if (exit == Exception)
                throw std::runtime_error("leaving");
            glRotatef(10, 0, 0, 1);
        };
        try {
            block();
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        GLfloat matrix[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
        // Matrices are column-major: element 12 is the x translation, 1 if the change had
        // survived. Element 0 would be cos 10°, about 0.985, after the rotation on the normal
        // path.
        EXPECT_EQ(matrix[12], 0.0f);
        EXPECT_EQ(matrix[0], 1.0f);
        // The modelview depth counts the current matrix, so 1 means nothing is left pushed; the
        // attribute depth counts only pushes, so there it is 0.
        EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), 1);
        EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), 0);
    }
    EXPECT_TRUE(GL::CheckOpenGLError());
}

TEST_F(GLDiagnostics, StateDumpHasEveryParameterAndDiffsFindTheChange)
{
    std::vector<GL::GLParameterRecord> before;
    GL::DumpGLState(before);
    EXPECT_TRUE(GL::CheckOpenGLError()) << "every parameter is one the driver knows";
    // These two counts vary by driver and each plane or light adds one record. The other 224 are
    // fixed: 200 + 7 + 1 + 13 + 3 by number of values. With 6 planes and 8 lights the dump has 238
    // records, 214 of them single values.
    size_t planes = static_cast<size_t>(Integer(GL_MAX_CLIP_PLANES));
    size_t lights = static_cast<size_t>(Integer(GL_MAX_LIGHTS));
    ASSERT_EQ(before.size(), 224 + planes + lights);
    std::map<size_t, int> byValueCount;
    for (const GL::GLParameterRecord& record : before) {
        ++byValueCount[record.values.size()];
        EXPECT_FALSE(record.description.empty()) << record.name;
    }
    EXPECT_EQ(byValueCount[1], static_cast<int>(200 + planes + lights));
    EXPECT_EQ(byValueCount[2], 7);
    EXPECT_EQ(byValueCount[3], 1);
    EXPECT_EQ(byValueCount[4], 13);
    EXPECT_EQ(byValueCount[16], 3);
    EXPECT_EQ(before[0].name, "GL_ACCUM_ALPHA_BITS");
    auto light = std::find_if(before.begin(), before.end(), [](const auto& r) { return r.name == "GL_LIGHT1"; });
    ASSERT_NE(light, before.end());
    EXPECT_EQ(light->enumerant, GL_LIGHT0 + 1);

    // Only this one state changes between the dumps, so each side of the diff must hold a single
    // record: the old value in first, the new one in second.
    glEnable(GL_BLEND);
    std::vector<GL::GLParameterRecord> after;
    GL::DumpGLState(after);
    std::vector<GL::GLParameterRecord> first, second;
    GL::DiffGLStates(before, after, first, second);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].name, "GL_BLEND");
    EXPECT_EQ(first[0].values, std::vector<float>{0.0f});
    EXPECT_EQ(second[0].values, std::vector<float>{1.0f});

    // Both vectors still hold the GL_BLEND records, so finding them empty also shows that the diff
    // clears its outputs.
    GL::DiffGLStates(after, after, first, second);
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    glDisable(GL_BLEND);
}

namespace {

// The order matters: guesses before any context exists, driver values after the first Begin, then
// planted values that a second Begin must leave alone.
int TextureLimitsComeFromTheFirstBegin()
{
    if (GL::GetMaxTextureSize1D() != 1024 || GL::GetMaxTextureSize2D() != 1024 || GL::GetMaxTextureSize3D() != 256)
        return 1;
    // The first set-up makes the shared GL window, whose creation begins its context.
    auto first = TestContext::OnHiddenWindow();
    auto second = TestContext::OnHiddenWindow();
    if (!first->Begin())
        return 3;
    GLint planar = 0, volume = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &planar);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &volume);
    first->End();
    // A driver whose real limits equal the guesses could not show that they were replaced, so that
    // counts as a failure too.
    if (GL::GetMaxTextureSize1D() != planar || GL::GetMaxTextureSize2D() != planar ||
        GL::GetMaxTextureSize3D() != volume || planar == 1024 || volume == 256)
        return 4;
    // The planted 1, 2, 3 are too small for a driver to report; a second reading would overwrite
    // them and be noticed.
    GL::GetTextureSizeSingleton()->SetMaxSizes(1, 2, 3);
    if (!second->Begin())
        return 5;
    second->End();
    if (GL::GetMaxTextureSize1D() != 1 || GL::GetMaxTextureSize3D() != 3)
        return 6;  // only the first begin of the process reads the driver
    return 0;
}

int WithoutOpenGL12TheVolumeLimitIsZero()
{
    // The adjustment is in place only while the context is created and is withdrawn before Begin,
    // so the cleared flag must already be in the context's record by then. The planar limit must
    // still come from the driver.
    UI::SetGLEWContextAdjustment([](UI::GLEWContext& record) { record.version_1_2 = false; });
    auto context = TestContext::OnPBuffer(4, 4);
    UI::SetGLEWContextAdjustment(nullptr);
    if (!context->Begin())
        return 1;
    GLint planar = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &planar);
    context->End();
    if (GL::GetMaxTextureSize3D() != 0)
        return 2;
    return GL::GetMaxTextureSize2D() == planar ? 0 : 3;
}

}  // namespace

TEST(GLTextureLimits, AreGuessesUntilTheFirstBeginReadsTheDriver)
{
    // Fixture tests begin contexts in this process, after which the guesses could no longer be
    // seen.
    EXPECT_IN_FRESH_PROCESS(TextureLimitsComeFromTheFirstBegin);
}

TEST(GLTextureLimits, ADriverWithoutOpenGL12HasNoVolumeTextures)
{
    EXPECT_IN_FRESH_PROCESS(WithoutOpenGL12TheVolumeLimitIsZero);
}

TEST(GLTextureLimits, AllThreadsShareOneSingleton)
{
    // Each thread writes its own slot and both are joined before the slots are read, so no lock is
    // needed.
    GL::Tessarin_Internal_TextureSizeSingleton* seen[2] = {};
    std::thread a([&] { seen[0] = GL::GetTextureSizeSingleton(); });
    std::thread b([&] { seen[1] = GL::GetTextureSizeSingleton(); });
    a.join();
    b.join();
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
}

#undef EXPECT_IN_FRESH_PROCESS
