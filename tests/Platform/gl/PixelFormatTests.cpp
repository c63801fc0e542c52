/*
 * Checks how pixel formats are chosen, described and refused, without opening a window: the calls
 * get a null device context. A request descriptor goes through ChoosePixelFormat, and the index it
 * answers is described again and compared with what was asked. The same is done for the ARB
 * extension calls, which take attribute lists instead of a descriptor, and for looking up entry
 * points by name.
 */
#include "OffscreenGL.h"

using namespace GLTest;

namespace {

PIXELFORMATDESCRIPTOR Request(DWORD flags, BYTE color, BYTE alpha, BYTE depth, BYTE stencil,
                              BYTE type = PFD_TYPE_RGBA)
{
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof(request);
    request.nVersion = 1;
    request.dwFlags = flags;
    request.iPixelType = type;
    request.cColorBits = color;
    request.cRedBits = request.cGreenBits = request.cBlueBits = 8;
    request.cAlphaBits = alpha;
    request.cDepthBits = depth;
    request.cStencilBits = stencil;
    return request;
}

constexpr DWORD WindowFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;

}  // namespace

TEST(PixelFormats, ChoiceMeetsTheRequestWithoutWastingBits)
{
    struct Case {
        const char* what;
        PIXELFORMATDESCRIPTOR request;
        // The order differs from that of Request, which takes alpha, depth and then stencil:
        // Request(WindowFlags, 24, 0, 24, 8) is expected back as 24, 8, 0.
        int depth, stencil, alpha;
    };
    const Case cases[] = {
        {"the library's window defaults", Request(WindowFlags, 24, 8, 32, 0), 32, 0, 8},
        {"a 16-bit depth buffer", Request(WindowFlags, 24, 8, 16, 0), 16, 0, 8},
        {"a stencil buffer", Request(WindowFlags, 24, 0, 24, 8), 24, 8, 0},
        {"no depth, no alpha", Request(WindowFlags, 24, 0, 0, 0), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int format = ChoosePixelFormat(nullptr, &c.request);
        ASSERT_GT(format, 0);
        PIXELFORMATDESCRIPTOR described{};
        int count = DescribePixelFormat(nullptr, format, sizeof(described), &described);
        // The call returns the highest format index, and indices start at 1, so a format that was
        // just chosen cannot lie above it.
        EXPECT_GE(count, format);
        EXPECT_EQ(described.nSize, 40);
        EXPECT_TRUE(described.dwFlags & PFD_SUPPORT_OPENGL);
        EXPECT_TRUE(described.dwFlags & PFD_DOUBLEBUFFER);
        EXPECT_EQ(described.iPixelType, PFD_TYPE_RGBA);
        EXPECT_EQ(described.cColorBits, 24);
        // Compared for equality, not as a minimum: answering the 16-bit request with a 32-bit
        // depth buffer would fail here.
        EXPECT_EQ(described.cDepthBits, c.depth);
        EXPECT_EQ(described.cStencilBits, c.stencil);
        EXPECT_EQ(described.cAlphaBits, c.alpha);
    }
}

TEST(PixelFormats, RequestsWeCannotServeAndBadIndicesAreRefused)
{
    PIXELFORMATDESCRIPTOR colorIndex = Request(WindowFlags, 8, 0, 16, 0, PFD_TYPE_COLORINDEX);
    EXPECT_EQ(ChoosePixelFormat(nullptr, &colorIndex), 0);
    PIXELFORMATDESCRIPTOR gdi = Request(WindowFlags | PFD_SUPPORT_GDI, 24, 8, 24, 0);
    EXPECT_EQ(ChoosePixelFormat(nullptr, &gdi), 0);
    EXPECT_EQ(ChoosePixelFormat(nullptr, nullptr), 0);

    // Without a descriptor to fill, the call just reports how many formats there are. Valid
    // indices run from 1 to count, so the checks below use 0 and count + 1, the first index past
    // either end.
    int count = DescribePixelFormat(nullptr, 0, 0, nullptr);
    ASSERT_GT(count, 0);
    PIXELFORMATDESCRIPTOR described{};
    EXPECT_EQ(DescribePixelFormat(nullptr, count + 1, sizeof(described), &described), 0);
    EXPECT_EQ(DescribePixelFormat(nullptr, 0, sizeof(described), &described), 0);
    EXPECT_EQ(SetPixelFormat(nullptr, count + 1, &described), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
}

TEST(PixelFormats, ExtensionQueriesAnswerThePbufferPath)
{
    std::string extensions = wglGetExtensionsStringARB(nullptr);
    for (const char* name : {"WGL_ARB_extensions_string", "WGL_ARB_pixel_format", "WGL_ARB_pbuffer"})
        EXPECT_NE(extensions.find(name), std::string::npos) << name;

    std::vector<int> attributes = PbufferAttributes();
    int formats[4] = {};
    UINT count = 0;
    ASSERT_TRUE(wglChoosePixelFormatARB(nullptr, attributes.data(), nullptr, 4, formats, &count));
    ASSERT_GE(count, 1u);
    // The answers come back in the order of this list, so values[3] is the depth and values[4] the
    // alpha.
    const int asked[] = {WGL_DRAW_TO_PBUFFER_ARB, WGL_MAX_PBUFFER_WIDTH_ARB, WGL_MAX_PBUFFER_HEIGHT_ARB,
                         WGL_DEPTH_BITS_ARB,      WGL_ALPHA_BITS_ARB,        WGL_DOUBLE_BUFFER_ARB};
    int values[6] = {};
    ASSERT_TRUE(wglGetPixelFormatAttribivARB(nullptr, formats[0], 0, 6, asked, values));
    EXPECT_EQ(values[0], 1);
    EXPECT_GE(values[1], 256);
    EXPECT_GE(values[2], 256);
    EXPECT_EQ(values[3], 24) << "the best match wastes no depth bits";
    EXPECT_EQ(values[4], 8);

    // Every match meets the minimums.
    for (UINT i = 0; i < count; ++i) {
        int depth = 0;
        const int depthAttribute = WGL_DEPTH_BITS_ARB;
        ASSERT_TRUE(wglGetPixelFormatAttribivARB(nullptr, formats[i], 0, 1, &depthAttribute, &depth));
        EXPECT_GE(depth, 24);
    }

    // Attributes are pairs of name and value, ended by 0. A known attribute that no format meets
    // still gives a successful call, with a count of 0, whereas an unknown name makes the call
    // itself fail.
    const int stereo[] = {WGL_STEREO_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1, 0};
    ASSERT_TRUE(wglChoosePixelFormatARB(nullptr, stereo, nullptr, 4, formats, &count));
    EXPECT_EQ(count, 0u);
    const int unknown[] = {0x7777, 1, 0};
    EXPECT_FALSE(wglChoosePixelFormatARB(nullptr, unknown, nullptr, 4, formats, &count));
    const int unknownQuery = 0x7777;
    EXPECT_FALSE(wglGetPixelFormatAttribivARB(nullptr, formats[0], 0, 1, &unknownQuery, values));
}

TEST(PixelFormats, EntryPointsAreFoundByName)
{
    // The lookup must give the address of the function that the tests call directly. Both sides
    // are cast to void* because the lookup returns a generic function pointer type, which does not
    // compare with the function's own.
    EXPECT_EQ(reinterpret_cast<void*>(wglGetProcAddress("wglCreatePbufferARB")),
              reinterpret_cast<void*>(&wglCreatePbufferARB));
    EXPECT_NE(wglGetProcAddress("glTexImage3D"), nullptr);
    EXPECT_EQ(wglGetProcAddress("wglNoSuchCallARB"), nullptr);
    EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);
}
