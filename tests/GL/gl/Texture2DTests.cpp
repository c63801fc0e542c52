/*
 * Tests the two-dimensional texture from SetData, which pads an image to powers of two and builds
 * its levels, through upload, binding and drawing, to reading gradients and finding the shift
 * between two pictures. Uploads run either on the calling thread, when Bind is told not to wait
 * for the worker, or on the object worker, which some tests hold inside another object's upload to
 * look at the state in between. Bind takes a reader lock that Unbind gives back, so the two calls
 * must be paired with the same handle. Drawing is checked by pixels and by GL's feedback buffer,
 * and locking with threads parked at known points.
 */
#include "GLDrawingFixture.h"
#include "GLObjectTestKit.h"
#include "OldDriverContext.h"
#include "TraceRecorder.h"
#include "WaitUntil.h"

#include "GL/Tessarin_Internal_GLObjectsSingleton.h"
#include "GL/Texture2D.h"
#include "Tools/NullProgressManager.h"
#include "Tools/WriterLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>

using namespace Tessarin;
using GLObjectTest::CountingSurface;
using GLObjectTest::Gate;
using GLTest::GLDrawing;
using Rgba = Tools::ColorRgba<unsigned char>;

namespace {

Tools::ProgressManager* Quiet()
{
    return &Tools::NullProgressManager::GetInstance();
}

// The value comes from a plain function pointer, so callers can pass only lambdas without
// captures.
Tools::Array2DLarge<unsigned char> GreyImage(int width, int height, unsigned char (*value)(int x, int y))
{
    Tools::Array2DLarge<unsigned char> image;
    image.Allocate(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.GetRow(y).GetData()[x] = value(x, y);
    return image;
}

Tools::Array2D<Rgba> SolidImage(int width, int height, Rgba colour)
{
    Tools::Array2D<Rgba> image;
    image.Allocate(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image[y][x] = colour;
    return image;
}

// A texture that counts its uploads.
class CountingTexture : public GL::Texture2D {
public:
    CountingTexture() : Texture2D(8) {}
    // Transfers are stopped here and not left to the base class: once this destructor has ended,
    // the counter is gone and a virtual call would reach the base version of BeginUpload.
    ~CountingTexture() override { CancelTransfers(); }
    void BeginUpload() override
    {
        ++begins;
        Texture2D::BeginUpload();
    }
    // Atomic because an upload may begin on the worker thread while the test reads the count.
    std::atomic<int> begins{0};
};

class Texture2DTest : public GLDrawing {
protected:
    // Binds and unbinds once, which uploads at once on this thread.
    static void BindOnce(GL::Texture2D& texture, UI::IGL* window)
    {
        // The handle links the two calls: Bind fills it and Unbind needs it to undo the same
        // binding.
        int handle = 0;
        texture.Bind(window, &handle, 0, 0.5f, false);
        texture.Unbind(&handle);
    }

    CountingSurface window;
};

// Each vertex a feedback pass saw, with its texture coordinate (s, t).
struct TexturedVertex {
    float x, y, s, t;
};

// Runs the draw call in feedback mode, where GL writes the transformed vertices to a buffer and
// rasterises nothing. This shows the exact texture coordinates, which pixels of a plain colour
// could not.
std::vector<TexturedVertex> TexturedFeedback(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of values written, or -1 if the buffer was too
    // small; the loop then does not run and the caller gets an empty list.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<TexturedVertex> vertices;
    for (GLint i = 0; i < used;) {
        // A polygon is stored as a token, its vertex count and then the vertices, so a single quad
        // takes 2 + 4 * 11 = 46 values. Another kind of token has another layout and would throw
        // the index off, hence the check.
        const GLenum token = GLenum(buffer[size_t(i++)]);
        EXPECT_EQ(token, GLenum(GL_POLYGON_TOKEN));
        const int count = int(buffer[size_t(i++)]);
        // A vertex has 11 values in this format: x, y, z, then four for the colour, then s, t, r,
        // q. That puts s at offset 7 and t at offset 8.
        for (int k = 0; k < count; ++k, i += 11)
            vertices.push_back({buffer[size_t(i)], buffer[size_t(i + 1)], buffer[size_t(i + 7)], buffer[size_t(i + 8)]});
    }
    return vertices;
}

}  // namespace

TEST_F(Texture2DTest, SetDataStoresTheRegionAndPadsLevelZeroToPowersOfTwo)
{
    GL::Texture2D texture(8);
    EXPECT_FALSE(texture.HasData());
    // The sum reaches 498 and wraps at 256 in the cast; this test needs a filled image, not
    // particular values.
    const auto image = GreyImage(300, 200, [](int x, int y) { return (unsigned char)(x + y); });
    ASSERT_TRUE(texture.SetData(image, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, -1, Quiet()));
    EXPECT_TRUE(texture.HasData());
    EXPECT_EQ(texture.GetSubRegion(), Tools::Box2D<int>(0, 0, 300, 200));
    EXPECT_EQ(texture.GetDimensions(), Tools::Vector2D<int>(512, 256));

    // Refusals keep what the texture holds: a region outside the image, no levels, and pixel formats that do not
    // describe one byte per pixel (GL would read four bytes of each one-byte pixel).
    struct Case {
        const char* what;
        // Position and size, not two corners: the first case starts at x = 200 and is 200 wide, so
        // it ends at 400 in an image 300 wide.
        Tools::Box2D<int> region;
        GLenum format, type;
        int levels;
    } cases[] = {
        {"region outside", {200, 0, 200, 200}, GL_LUMINANCE, GL_UNSIGNED_BYTE, -1},
        {"no levels", {0, 0, 16, 16}, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0},
        {"RGBA from bytes", {0, 0, 16, 16}, GL_RGBA, GL_UNSIGNED_BYTE, -1},
        {"shorts from bytes", {0, 0, 16, 16}, GL_LUMINANCE, GL_SHORT, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The internal format asked for differs from the one held, so a refusal that had already
        // stored part of its arguments would be caught below.
        EXPECT_FALSE(texture.SetData(image, c.region, GL_RGBA, c.format, c.type, 1, c.levels, Quiet()));
        EXPECT_EQ(texture.GetInternalFormat(), GLenum(GL_LUMINANCE));
        EXPECT_EQ(texture.GetSubRegion(), Tools::Box2D<int>(0, 0, 300, 200));
        EXPECT_EQ(texture.GetDimensions(), Tools::Vector2D<int>(512, 256));
    }

    texture.FreeMemory();
    EXPECT_FALSE(texture.HasData());
    EXPECT_EQ(texture.GetDimensions(), Tools::Vector2D<int>(0, 0));
    // Four-byte pixels make GL_RGBA with GL_UNSIGNED_BYTE a valid description, the same pair that
    // was refused for the grey image. It also shows that a freed texture takes new data of another
    // kind.
    Tools::Array2DLarge<Rgba> colours;
    colours.Allocate(4, 4);
    EXPECT_TRUE(texture.SetData(colours, Tools::Box2D<int>(0, 0, 4, 4), GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 1, -1,
                                Quiet()));
    EXPECT_EQ(texture.GetDataFormat(), GLenum(GL_RGBA));
}

TEST_F(Texture2DTest, DrawsItsBoundsHalfATexelInsideTheDataAndOnlyOnceUploaded)
{
    GL::Texture2D texture(8);
    const auto image = SolidImage(5, 3, Rgba(255, 0, 0, 255));
    ASSERT_TRUE(texture.SetData(image, Tools::Box2D<int>(0, 0, 5, 3), GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 1, -1,
                                Quiet()));
    ASSERT_EQ(texture.GetDimensions(), Tools::Vector2D<int>(8, 4));
    // Position (8, 8) and size 40 x 24, so the rectangle ends at (48, 32). Pixel (20, 20) is
    // inside and (50, 20) just outside.
    texture.SetBounds(Tools::Box2D<float>(8, 8, 40, 24));

    texture.Render();
    EXPECT_EQ(PixelAt(20, 20), (std::array<GLubyte, 4>{0, 0, 0, 0})) << "not uploaded: nothing is drawn";

    int handle = 0;
    texture.Bind(&window, &handle, 0, 0.5f, false);
    ASSERT_TRUE(texture.IsUploaded());
    EXPECT_NE(texture.GetTextureName(), 0u);
    texture.Render();
    // Must run while the texture is still bound, since texture coordinates are taken from the same
    // drawing path as the visible quad.
    const std::vector<TexturedVertex> vertices = TexturedFeedback([&] { texture.RenderTextured(); });
    texture.Unbind(&handle);
    EXPECT_EQ(PixelAt(20, 20), (std::array<GLubyte, 4>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(50, 20), (std::array<GLubyte, 4>{0, 0, 0, 0}));

    // The quad may reach feedback as triangles: every corner keeps its coordinate.
    const float s0 = 1.0f / 16, s1 = 5.0f / 8 - 1.0f / 16, t0 = 1.0f / 8, t1 = 3.0f / 4 - 1.0f / 8;
    // Level 0 is 8 x 4, so half a texel is 1/16 in s and 1/8 in t. The 5 x 3 data ends at 5/8 and
    // 3/4, which makes the range 1/16 to 9/16 in s and 1/8 to 5/8 in t. Staying half a texel
    // inside keeps linear filtering from blending in the padding.
    const TexturedVertex expected[4] = {{8, 8, s0, t0}, {8, 32, s0, t1}, {48, 32, s1, t1}, {48, 8, s1, t0}};
    // Four vertices if the quad arrives whole, six if it was split into two triangles.
    ASSERT_GE(vertices.size(), 4u);
    for (const TexturedVertex& vertex : vertices) {
        // Corners are matched by position with a small tolerance, as the window coordinates have
        // gone through the matrices; the order of the vertices is left open.
        const TexturedVertex* corner = std::find_if(std::begin(expected), std::end(expected), [&](const auto& e) {
            return std::abs(e.x - vertex.x) < 1e-3f && std::abs(e.y - vertex.y) < 1e-3f;
        });
        ASSERT_NE(corner, std::end(expected)) << vertex.x << ", " << vertex.y;
        EXPECT_FLOAT_EQ(vertex.s, corner->s);
        EXPECT_FLOAT_EQ(vertex.t, corner->t);
    }
}

TEST_F(Texture2DTest, WithoutOpenGL12RenderDrawsAGreyRectangle)
{
    GL::Texture2D texture(8);
    ASSERT_TRUE(texture.SetData(SolidImage(4, 4, Rgba(255, 0, 0, 255)), Tools::Box2D<int>(0, 0, 4, 4), GL_RGBA,
                                GL_RGBA, GL_UNSIGNED_BYTE, 1, -1, Quiet()));
    texture.SetBounds(Tools::Box2D<float>(0, 0, 8, 8));
    GLTest::BegunContext begun(GLTest::OldDriverContext(12));
    ASSERT_TRUE(begun.IsBegun());
    // The other context has its own matrices and its own 16 x 16 buffer, so the projection set up
    // by the fixture does not apply here.
    PixelProjection(16, 16);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    texture.Render();
    const std::array<GLubyte, 4> grey = PixelAt(4, 4);
    // 64 of 255 is a quarter of full brightness; the tolerance of 1 allows for how a driver rounds
    // 63.75.
    EXPECT_NEAR(grey[0], 64, 1);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    EXPECT_EQ(PixelAt(12, 12)[0], 0);
}

TEST_F(Texture2DTest, UploadSendsEveryRowOfEveryLevel)
{
    GL::Texture2D texture(8);
    // Each texel gets a value of its own, from 0 to 144, so a row that is skipped, repeated or
    // shifted shows up.
    const auto image = GreyImage(4, 4, [](int x, int y) { return (unsigned char)(40 * y + 8 * x); });
    ASSERT_TRUE(texture.SetData(image, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, -1, Quiet()));
    int handle = 0;
    texture.Bind(&window, &handle, 0, 0.5f, false);
    GLint minification = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
    EXPECT_EQ(minification, GL_LINEAR_MIPMAP_LINEAR) << "a complete chain";
    // GL pads rows to four bytes by default. Level 1 has rows of two bytes, so with padding its
    // second row would start at byte 4, beyond the end of the four-byte array.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    unsigned char level0[16] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, level0);
    unsigned char level1[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, level1);
    texture.Unbind(&handle);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(level0[4 * y + x], 40 * y + 8 * x) << x << ", " << y;
    // The means of the 2 x 2 blocks.
    EXPECT_EQ(level1[0], (0 + 8 + 40 + 48) / 4);
    // The last block covers x and y from 2 to 3: 480 / 4 = 120. The first one gives 96 / 4 = 24.
    EXPECT_EQ(level1[3], (96 + 104 + 136 + 144) / 4);
    EXPECT_EQ(texture.GetVRAMFootprint(), 16u + 4u + 1u);

    // The format is part of what was uploaded, so a change makes the copy in GL useless, and the
    // next Bind has to send the levels again.
    texture.SetInternalFormat(GL_RGBA);
    EXPECT_FALSE(texture.IsUploaded()) << "a new format unloads at once";
    EXPECT_EQ(texture.GetTextureName(), 0u);
}

TEST_F(Texture2DTest, AFailedUploadIsNotCountedAndNotAskedForAgainUntilTheFormatChanges)
{
    CountingTexture texture;
    const auto image = GreyImage(4, 4, [](int, int) { return (unsigned char)7; });
    ASSERT_TRUE(texture.SetData(image, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, -1, Quiet()));
    texture.SetInternalFormat(0x1234);  // no internal format: glTexImage2D fails
    // Taken before the attempt, so that memory counted for the failed upload and not given back
    // would show as a difference.
    const int total = GL::GetTotalVRAMFootprint();
    BindOnce(texture, &window);
    EXPECT_EQ(texture.begins, 1);
    EXPECT_FALSE(texture.IsUploaded());
    EXPECT_EQ(texture.GetTextureName(), 0u);
    EXPECT_EQ(GL::GetTotalVRAMFootprint(), total);
    BindOnce(texture, &window);
    EXPECT_EQ(texture.begins, 1) << "the same data is not tried again";
    // Upload refuses as well and does not merely stay silent, so a caller can tell that nothing is
    // on its way.
    EXPECT_FALSE(texture.Upload(0.5f, false));

    // A new format lifts the block, although the data is still the same as in the failed attempt.
    texture.SetInternalFormat(GL_LUMINANCE);
    BindOnce(texture, &window);
    EXPECT_EQ(texture.begins, 2);
    EXPECT_TRUE(texture.IsUploaded());
    EXPECT_NE(texture.GetTextureName(), 0u);
}

TEST_F(Texture2DTest, BindDuringAPendingAsynchronousUploadBindsNoNameButHoldsTheLock)
{
    // SetData unloads in the shared context, so it comes before the worker is held there.
    GL::Texture2D texture(8);
    ASSERT_TRUE(texture.SetData(GreyImage(4, 4, [](int, int) { return (unsigned char)1; }), GL_LUMINANCE,
                                GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, -1, Quiet()));
    Gate inside, release;
    GLObjectTest::RecordingObject blocker("blocker");
    blocker.duringUpload = [&] {
        inside.Open();
        release.Wait();
    };
    blocker.MarkUsed(&window);
    // From here the worker sits in the blocker's upload until the gate opens, which keeps the
    // texture's own upload from starting.
    ASSERT_TRUE(blocker.RequestUpload(0, 0.5f, true, nullptr, false));
    inside.Wait();

    int handle = 0;
    // The last argument allows the upload to be asynchronous. Bind returns at once with nothing to
    // bind, yet it still enables the target and takes the reader lock, so Unbind is needed just as
    // after a full Bind.
    texture.Bind(&window, &handle, 0, 0.5f, true);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(texture.GetGLObjectLock().IsReaderLocked());
    EXPECT_FALSE(texture.IsUploaded());
    release.Open();
    texture.Unbind(&handle);
    EXPECT_FALSE(texture.GetGLObjectLock().IsReaderLocked());
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Waits for the queue to run empty; before that the upload may still be under way and the
    // checks below would depend on timing.
    GLObjectTest::WaitForObjectWorker();
    EXPECT_TRUE(texture.IsUploaded());
    EXPECT_NE(texture.GetTextureName(), 0u);
}

TEST_F(Texture2DTest, BindEnablesTheTargetOnItsTextureUnitAndUnbindDisablesItThere)
{
    GL::Texture2D onOne(8), onZero(8);
    for (GL::Texture2D* texture : {&onOne, &onZero})
        ASSERT_TRUE(texture->SetData(GreyImage(4, 4, [](int, int) { return (unsigned char)1; }), GL_LUMINANCE,
                                     GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, -1, Quiet()));
    // Leaves the unit it asked about active. The active unit and the bound texture therefore have
    // to be read before its first use, and the calls below rely on the unit it leaves behind.
    auto enabledOn = [](GLenum unit) {
        glActiveTexture(unit);
        return glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    };
    int one = 0, zero = 0;
    onOne.Bind(&window, &one, 1, 0.5f, false);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE1);
    EXPECT_EQ(GLuint(bound), onOne.GetTextureName());
    EXPECT_TRUE(enabledOn(GL_TEXTURE1));
    EXPECT_FALSE(enabledOn(GL_TEXTURE0)) << "unit 0 is left alone";

    onZero.Bind(&window, &zero, 0, 0.5f, false);
    // Unbind has to select its own unit first. Acting on the active one would switch off unit 0
    // and leave unit 1 enabled.
    onOne.Unbind(&one);  // unit 0 is active now
    EXPECT_FALSE(enabledOn(GL_TEXTURE1));
    EXPECT_TRUE(enabledOn(GL_TEXTURE0)) << "the other texture stays bound";
    onZero.Unbind(&zero);
    EXPECT_FALSE(enabledOn(GL_TEXTURE0));
}

TEST_F(Texture2DTest, AnAssignmentCopiesTheLevelsButKeepsItsOwnSubRegion)
{
    GL::Texture2D source(8), copy(8);
    ASSERT_TRUE(source.SetData(GreyImage(5, 3, [](int x, int) { return (unsigned char)x; }), GL_INTENSITY,
                               GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, -1, Quiet()));
    source.SetBounds(Tools::Box2D<float>(1, 2, 3, 4));
    ASSERT_TRUE(copy.SetData(GreyImage(2, 2, [](int, int) { return (unsigned char)0; }), GL_LUMINANCE, GL_LUMINANCE,
                             GL_UNSIGNED_BYTE, 1, -1, Quiet()));
    // The copy had a 2 x 2 region of its own. The assignment replaces levels, bounds and internal
    // format but not that region, so afterwards it no longer matches the size of the data.
    copy = source;
    EXPECT_EQ(copy.GetDimensions(), Tools::Vector2D<int>(8, 4));
    EXPECT_EQ(copy.GetBounds(), Tools::Box2D<float>(1, 2, 3, 4));
    EXPECT_EQ(copy.GetInternalFormat(), GLenum(GL_INTENSITY));
    EXPECT_EQ(copy.GetSubRegion(), Tools::Box2D<int>(0, 0, 2, 2));
    source.FreeMemory();
    EXPECT_TRUE(copy.HasData()) << "the levels are its own";
    // Read after the source was freed: texel 4 of row 0 was written as x = 4, so a shared buffer
    // would show here.
    EXPECT_EQ(copy.GetMipMap().GetLevelBuffer(0)->GetRow(0).GetData()[4], 4);
}

TEST_F(Texture2DTest, AttributesAreGradientsOfByteDataInsideTheSubRegion)
{
    GL::Texture2D texture(8);
    const auto image = GreyImage(5, 3, [](int x, int y) { return (unsigned char)(10 * x + 100 * y); });
    ASSERT_TRUE(texture.SetData(image, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0, 1, Quiet()));
    texture.SetBounds(Tools::Box2D<float>(0, 0, 7, 3));  // level 0 is 8 x 4: one world unit per texel
    GL::Texture2D::Attribute attribute;
    // Central differences over two texels: (30 - 10) / 2 = 10 in x and (200 - 0) / 2 = 100 in y.
    ASSERT_TRUE(texture.GetAttribute(2, 1, attribute, GL::Texture2D::kGradient));
    EXPECT_FLOAT_EQ(attribute.gradient.x, 10.0f);
    EXPECT_FLOAT_EQ(attribute.gradient.y, 100.0f);
    ASSERT_TRUE(texture.GetAttribute(0, 0, attribute, GL::Texture2D::kGradient));
    // At the corner the texel stands in for its missing neighbour and the divisor stays 2: (10 -
    // 0) / 2 = 5, and 100 / 2 = 50 in y.
    EXPECT_FLOAT_EQ(attribute.gradient.x, 5.0f) << "one-sided at the edge, halved";
    EXPECT_FLOAT_EQ(attribute.gradient.y, 50.0f);

    // The limit is the 5 x 3 region, not the padded 8 x 4 level: (5, 0) exists in memory but holds
    // padding.
    for (auto [i, j] : {std::pair{5, 0}, std::pair{0, 3}, std::pair{-1, 0}, std::pair{0, -1}})
        EXPECT_FALSE(texture.GetAttribute(i, j, attribute, GL::Texture2D::kGradient)) << i << ", " << j;
    EXPECT_TRUE(texture.GetAttributeAt(Tools::Vector2D<float>(2.0f, 1.0f), attribute, GL::Texture2D::kGradient));
    EXPECT_FLOAT_EQ(attribute.gradient.x, 10.0f);
    EXPECT_FALSE(texture.GetAttributeAt(Tools::Vector2D<float>(7.0f, 1.0f), attribute, 0)) << "upper edge";

    // Data of another type keeps the record as it was.
    GL::Texture2D packed(8);
    // The packed type also describes four bytes per pixel, so SetData takes it, but GetAttribute
    // computes gradients for plain bytes only.
    ASSERT_TRUE(packed.SetData(SolidImage(4, 4, Rgba(1, 2, 3, 4)), Tools::Box2D<int>(0, 0, 4, 4), GL_RGBA, GL_RGBA,
                               GL_UNSIGNED_INT_8_8_8_8, 1, -1, Quiet()));
    LumivaneTest::TraceRecorder traces;
    // Values no gradient above has, so an untouched record can be told from a computed one; the
    // call still returns true.
    attribute.gradient = Tools::Vector2D<float>(-1.0f, -1.0f);
    EXPECT_TRUE(packed.GetAttribute(1, 1, attribute, GL::Texture2D::kGradient));
    EXPECT_FLOAT_EQ(attribute.gradient.x, -1.0f);
    EXPECT_EQ(traces.Lines(), std::vector<std::string>{"Texture2D::GetAttribute() - Unknown data type\n\r"});

    texture.FreeMemory();
    // The sub-region survives FreeMemory, so (0, 0) still passes the range test; the missing data
    // has to be noticed separately.
    EXPECT_FALSE(texture.GetAttribute(0, 0, attribute, GL::Texture2D::kGradient)) << "no data, stale sub-region";
}

namespace {

// Draws a smooth pattern moved by (sx, sy): the texel at (x, y) shows what an unmoved picture has
// at (x - sx, y - sy). Two pictures with different shifts therefore match after an offset equal to
// the difference.
Tools::Array2D<Rgba> ShiftedPicture(int size, int sx, int sy)
{
    Tools::Array2D<Rgba> image;
    image.Allocate(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = x - sx, v = y - sy;
            // A broad bump, with a standard deviation of 30 pixels, on top of the waves breaks
            // their regularity, so that one offset fits better than the others.
            const double blob = std::exp(-((u - 120) * (u - 120) + (v - 140) * (v - 140)) / 1800.0);
            // The waves give 60 to 180 and the bump adds at most 70, so values stay between 60 and
            // 250 and the clamp does not flatten the pattern.
            const auto value = (unsigned char)std::clamp(120 + 60 * std::sin(u / 19.0) * std::cos(v / 23.0) + 70 * blob,
                                                         0.0, 255.0);
            image[y][x] = Rgba(value, (unsigned char)(255 - value), value, 255);
        }
    return image;
}

Tools::MipMap2D::OffsetParams SearchParams()
{
    Tools::MipMap2D::OffsetParams params;
    params.maxLevel = 5;
    params.minSize = 8;
    params.searchRadius = 3;
    return params;
}

bool SetPicture(GL::Texture2D& texture, int sx, int sy, Tools::ProgressManager* progress)
{
    return texture.SetData(ShiftedPicture(128, sx, sy), Tools::Box2D<int>(0, 0, 128, 128), GL_RGBA, GL_RGBA,
                           GL_UNSIGNED_BYTE, 3, -1, progress);
}

// Holds the writer lock of whatever SetData it is given to, from its first step until Release.
class ParkingProgress : public Tools::ProgressManager {
public:
    ParkingProgress() : ProgressManager(0, false, 100) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override
    {
        // The exchange lets exactly one call park, even if several threads report progress at
        // once; the later calls pass straight through.
        if (!m_parked.exchange(true)) {
            reached.Open();
            release.Wait();
        }
        return true;
    }
    // The parked thread opens the first gate and waits at the second; the test does the reverse,
    // so it knows that the lock is held before it goes on.
    Gate reached, release;

private:
    std::atomic<bool> m_parked{false};
};

}  // namespace

TEST_F(Texture2DTest, ComputeOffsetToBFindsTheShiftOfRgbaImagesAndRefusesOtherData)
{
    GL::Texture2D a(8), b(8);
    ASSERT_TRUE(SetPicture(a, 0, 0, Quiet()));
    ASSERT_TRUE(SetPicture(b, 7, -3, Quiet()));
    float x = 0, y = 0;
    ASSERT_TRUE(a.ComputeOffsetToB(b, x, y, Quiet(), SearchParams()));
    // The second picture was drawn with shift (7, -3) and the first with none, so the offset from
    // a to b has the same signs. One pixel of error is allowed.
    EXPECT_NEAR(x, 7.0f, 1.0f);
    EXPECT_NEAR(y, -3.0f, 1.0f);

    GL::Texture2D grey(8);
    ASSERT_TRUE(grey.SetData(GreyImage(64, 64, [](int x, int) { return (unsigned char)x; }), GL_LUMINANCE,
                             GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, -1, Quiet()));
    // Markers that no search result has set: a refused search must leave the caller's values
    // alone.
    x = 11, y = 12;
    EXPECT_FALSE(grey.ComputeOffsetToB(a, x, y, Quiet(), SearchParams()));
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(y, 12.0f);
}

// A search of the texture at the higher address on the lower one must not hold the higher lock while it waits
// for the lower: with a writer parked on the lower texture, a writer on the higher one gets through.
TEST_F(Texture2DTest, ComputeOffsetToBTakesTheLowerAddressedLockFirst)
{
    GL::Texture2D first(8), second(8);
    // The lock order follows the addresses of the two mipmaps, so these are compared, not the
    // addresses of the textures. Which variable is lower depends on the stack layout, and the
    // references make the rest independent of it.
    GL::Texture2D& lower = &first.GetMipMap() < &second.GetMipMap() ? first : second;
    GL::Texture2D& higher = &lower == &first ? second : first;
    ASSERT_TRUE(SetPicture(lower, 0, 0, Quiet()));
    ASSERT_TRUE(SetPicture(higher, 2, 1, Quiet()));

    ParkingProgress parking;
    // Holds the lower texture's writer lock from its first progress step until the gate opens.
    std::thread writer([&] { SetPicture(lower, 0, 0, &parking); });
    parking.reached.Wait();
    std::atomic<uint32_t> searchId{0};
    std::thread search([&] {
        float x = 0, y = 0;
        // Published before the search asks for a lock, so the main thread knows which thread to
        // watch; it is 0 until then.
        searchId = LumivaneTest::ThreadSystemId();
        // Called on the higher texture on purpose: locking the object itself first and its
        // argument second would take the locks in the wrong order.
        higher.ComputeOffsetToB(lower, x, y, Quiet(), SearchParams());
    });
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(searchId)) << "the search waits for the lower texture's lock";
    // If the search held the higher lock, this call would hang and not return false, so a break of
    // the lock order shows as a test that does not end.
    EXPECT_TRUE(SetPicture(higher, 0, 0, Quiet())) << "would wait for ever for the search's lock";
    // Has to come before the joins: the writer waits for this gate, and the search waits for the
    // writer's lock.
    parking.release.Open();
    writer.join();
    search.join();
}
