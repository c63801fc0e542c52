/*
 * Exercises the wgl context and pbuffer functions together with the OpenGL driver behind them,
 * without any window. The tests draw into an OffscreenContext and judge the result by reading
 * pixels back, so a context counts as working only if its drawing arrives. A context has to be
 * made current before any gl call, and each test that does so lets it go again, since being
 * current is a state of the thread that would carry over into the next test. The last two tests
 * cover refusals: dead or invented handles and impossible pbuffer sizes.
 */
#include "OffscreenGL.h"

#include <thread>

using namespace GLTest;

namespace {

// Makes a 2 by 2 texture of one colour and leaves it bound. The filters matter: the default
// minifying filter expects mipmaps, and without them the texture would be incomplete and not be
// applied.
GLuint MakeSolidTexture(GLubyte red, GLubyte green, GLubyte blue)
{
    const GLubyte texel[4 * 4] = {red, green, blue, 255, red, green, blue, 255,
                                  red, green, blue, 255, red, green, blue, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return texture;
}

// Covers the whole viewport, provided the matrices are still the identity. The texture is
// multiplied by the current colour, so its own colour comes out only while that is the initial
// white.
void DrawTexturedSquare(GLuint texture)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

TEST(GLContexts, PbufferRendersAndReadsBack)
{
    OffscreenContext offscreen(256, 256);
    ASSERT_NE(offscreen.pbuffer, nullptr);
    ASSERT_NE(offscreen.context, nullptr);
    ASSERT_TRUE(offscreen.MakeCurrent());
    EXPECT_EQ(wglGetCurrentContext(), offscreen.context);
    EXPECT_EQ(wglGetCurrentDC(), offscreen.dc);
    EXPECT_EQ(GetPixelFormat(offscreen.dc), PbufferFormat());

    int width = 0, height = 0;
    EXPECT_TRUE(wglQueryPbufferARB(offscreen.pbuffer, WGL_PBUFFER_WIDTH_ARB, &width));
    EXPECT_TRUE(wglQueryPbufferARB(offscreen.pbuffer, WGL_PBUFFER_HEIGHT_ARB, &height));
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    // A context's viewport takes the size of the drawable when it is first made current, so
    // nothing has to set it here.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 256);
    EXPECT_EQ(viewport[3], 256);

    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0, 1, 0);
    glRectf(0, 0, 1, 1);  // the upper right quarter
    glFinish();
    // Pixels count from the lower left corner, and the rectangle covers 128 to 255 in both
    // directions: 10, 10 keeps the clear colour and 250, 250 gets the green. The extra parentheses
    // keep the macro from splitting the braces at their commas.
    EXPECT_EQ(PixelAt(10, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(250, 250), (Rgba{0, 255, 0, 255}));
    std::vector<GLubyte> all(256 * 256 * 4);
    glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
    // OpenGL holds an error until it is asked for, so this covers the calls above as well as the
    // read.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(SwapBuffers(offscreen.dc));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
}

TEST(GLContexts, TwoContextsShareTextures)
{
    OffscreenContext first(8, 8), second(8, 8);
    // Done before either context has objects of its own, as sharing is meant to be set up on a
    // fresh context.
    EXPECT_TRUE(wglShareLists(first.context, second.context));
    ASSERT_TRUE(first.MakeCurrent());
    GLuint texture = MakeSolidTexture(0, 0, 255);
    // Completes the upload before another context uses the texture.
    glFinish();

    ASSERT_TRUE(second.MakeCurrent());
    EXPECT_TRUE(glIsTexture(texture));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawTexturedSquare(texture);
    EXPECT_EQ(PixelAt(4, 4), (Rgba{0, 0, 255, 255}));
    glDeleteTextures(1, &texture);
    wglMakeCurrent(nullptr, nullptr);
}

TEST(GLContexts, DriverOffersWhatTheRenderersNeed)
{
    OffscreenContext offscreen(16, 16);
    ASSERT_TRUE(offscreen.MakeCurrent());
    EXPECT_TRUE(Platform::IsGlewReady());
    const Platform::GLCapabilities* capabilities = Platform::GetCurrentGLCapabilities();
    ASSERT_NE(capabilities, nullptr);
    EXPECT_TRUE(capabilities->version_1_2 && capabilities->version_1_3 && capabilities->version_1_5);
    EXPECT_TRUE(capabilities->version_2_0);
    EXPECT_TRUE(capabilities->shadingLanguage100);
    EXPECT_TRUE(capabilities->HasExtension("GL_ARB_multitexture"));
    // An invented name must be denied, or the check above would also pass for a lookup that agrees
    // to everything.
    EXPECT_FALSE(capabilities->HasExtension("GL_NO_such_extension"));

    // A 3-D texture goes up and comes back unchanged.
    const int size = 4;
    // The 64 voxels get the values 0, 3, 6 up to 189. None repeats or overflows a byte, so rows or
    // layers in the wrong order would show.
    std::vector<GLubyte> voxels(size * size * size);
    for (size_t i = 0; i < voxels.size(); ++i)
        voxels[i] = static_cast<GLubyte>(i * 3);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    // Packs the rows without padding whatever their length; rows of 4 bytes would also fit the
    // default alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_LUMINANCE8, size, size, size, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 voxels.data());
    std::vector<GLubyte> back(voxels.size());
    glGetTexImage(GL_TEXTURE_3D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, voxels);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &texture);

    // The renderers' shaders are written for GLSL 1.10.
    const char* source = "#version 110\nuniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n";
    // There is no vertex shader: the fixed pipeline still places the rectangle, and only the
    // colour comes from the program.
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    EXPECT_EQ(compiled, GL_TRUE);
    GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    // glUniform4f writes to the program in use, so this has to come before the tint is set.
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "tint"), 1, 1, 0, 1);
    glRectf(-1, -1, 1, 1);
    EXPECT_EQ(PixelAt(8, 8), (Rgba{255, 255, 0, 255}));
    // A program in use would only be marked for deletion, so it is let go first.
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(shader);
    wglMakeCurrent(nullptr, nullptr);
}

TEST(GLContexts, AContextIsCurrentOnOneThreadAtATime)
{
    OffscreenContext offscreen(8, 8), other(8, 8);
    ASSERT_TRUE(offscreen.MakeCurrent());
    // Starts as true so that the check fails unless the thread really was refused.
    bool madeCurrentElsewhere = true;
    DWORD error = 0;
    std::thread([&] {
        madeCurrentElsewhere = wglMakeCurrent(offscreen.dc, offscreen.context) == TRUE;
        // The last error belongs to the thread that made the call, so it has to be fetched in here
        // and not after the join.
        error = GetLastError();
    }).join();
    EXPECT_FALSE(madeCurrentElsewhere);
    EXPECT_EQ(error, 170u);
    EXPECT_EQ(wglGetCurrentContext(), offscreen.context);

    // A worker renders with its own context, and a thread that ends leaves its context free for others.
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    // Stays all zero if the worker cannot make its context current, and the comparison below then
    // fails.
    Rgba seen{};
    std::thread([&] {
        if (!other.MakeCurrent())
            return;
        glClearColor(0, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        seen = PixelAt(1, 1);
    }).join();
    EXPECT_EQ(seen, (Rgba{0, 255, 255, 255}));
    // The worker ended without letting its context go, so this succeeds only if the end of the
    // thread did that. The pixel it drew must still be in the pbuffer.
    ASSERT_TRUE(other.MakeCurrent());
    EXPECT_EQ(PixelAt(1, 1), (Rgba{0, 255, 255, 255}));
    wglMakeCurrent(nullptr, nullptr);
}

TEST(GLContexts, DeadAndMadeUpHandlesAreRefused)
{
    OffscreenContext offscreen(8, 8);
    // A second context on the same device context, so that deleting it leaves offscreen.context
    // usable for the checks that follow.
    HGLRC context = wglCreateContext(offscreen.dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(offscreen.dc, context));
    EXPECT_TRUE(wglDeleteContext(context)) << "the current context is let go first";
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_FALSE(wglMakeCurrent(offscreen.dc, context));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(wglShareLists(offscreen.context, context));

    // A number that no call here returned. It is passed as a device context and, by cast, as a
    // pbuffer, to see each function refuse it.
    HDC madeUp = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(wglCreateContext(madeUp), nullptr);
    EXPECT_FALSE(wglMakeCurrent(madeUp, offscreen.context));
    EXPECT_FALSE(SwapBuffers(madeUp));
    EXPECT_EQ(wglGetPbufferDCARB(reinterpret_cast<HPBUFFERARB>(madeUp)), nullptr);
    // Here the pbuffer is real and only the device context is not its own.
    EXPECT_EQ(wglReleasePbufferDCARB(offscreen.pbuffer, madeUp), 0);
    EXPECT_FALSE(wglDestroyPbufferARB(reinterpret_cast<HPBUFFERARB>(madeUp)));
}

TEST(GLContexts, PbufferSizesAreChecked)
{
    int format = PbufferFormat();
    const int maxima[] = {WGL_MAX_PBUFFER_WIDTH_ARB, WGL_MAX_PBUFFER_HEIGHT_ARB};
    int maximum[2] = {};
    // The limits come from the driver, so the sizes below are built from them and not from fixed
    // numbers.
    ASSERT_TRUE(wglGetPixelFormatAttribivARB(nullptr, format, 0, 2, maxima, maximum));

    // One past the limit, then a zero width, a negative height and pixel format 0; formats are
    // numbered from 1.
    EXPECT_EQ(wglCreatePbufferARB(nullptr, format, maximum[0] + 1, 16, nullptr), nullptr);
    EXPECT_EQ(wglCreatePbufferARB(nullptr, format, 0, 16, nullptr), nullptr);
    EXPECT_EQ(wglCreatePbufferARB(nullptr, format, 16, -1, nullptr), nullptr);
    EXPECT_EQ(wglCreatePbufferARB(nullptr, 0, 16, 16, nullptr), nullptr);

    // Names and values in turn, ended by 0. With this attribute a width of twice the limit is cut
    // down to the limit, where the same kind of request was refused above.
    const int largest[] = {WGL_PBUFFER_LARGEST_ARB, 1, 0};
    HPBUFFERARB clamped = wglCreatePbufferARB(nullptr, format, maximum[0] * 2, 8, largest);
    ASSERT_NE(clamped, nullptr);
    int width = 0;
    EXPECT_TRUE(wglQueryPbufferARB(clamped, WGL_PBUFFER_WIDTH_ARB, &width));
    EXPECT_EQ(width, maximum[0]);
    EXPECT_TRUE(wglDestroyPbufferARB(clamped));
    // Once destroyed, the handle must no longer be accepted.
    EXPECT_FALSE(wglQueryPbufferARB(clamped, WGL_PBUFFER_WIDTH_ARB, &width));
}
