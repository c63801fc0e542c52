/*
 * Checks how a Texture3D takes in voxels, loads them into GL, reports its state and memory, and is
 * bound and drawn as a slice. A test fills a texture through SetData or SetSource, names a user
 * with MarkUsed or Bind, and asks for an upload, which runs within the call or on the object
 * worker. LevelLoadSpy swaps GLEW's function pointers in between, so tests can count loads and
 * fake a GL error. Results are read back as texels, bindings, pixels or trace lines. The spy's
 * state is static and GL bindings belong to the context, so tests must leave both as they found
 * them.
 */
#include "GLDrawingFixture.h"
#include "GLObjectTestKit.h"

#include "FixedSliceAvatar.h"
#include "GL/Texture3D.h"
#include "GL/TextureBytes.h"
#include "Tools/Image2DRgba.h"
#include "TraceRecorder.h"
#include "WaitUntil.h"
#include "GLUI/IGL/IGLPBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace Tessarin;
using GL::Texture3D;
using GLObjectTest::CountingSurface;
using Tools::Box3D;
using Tools::Frame3D;
using Tools::Point3D;

namespace {

// Slice parameters of the plane z = at through the avatar; the renderers never read the snapshot, only test it.
struct ZSlice {
    explicit ZSlice(float at)
    {
        avatar.frame.origin = Point3D<float>(0, 0, at);
        params.avatar = &avatar;
        // Points at an int, not at a snapshot. It only has to be non-null; reading through it as a
        // snapshot would be undefined.
        params.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&snapshotStandIn);
    }
    LumivaneTest::FixedSliceAvatar avatar;
    Texture3D::SliceRenderParams params;
    int snapshotStandIn = 0;
};

// Uses EXPECT rather than ASSERT because a fatal assertion returns without a value, which a
// function that returns a volume cannot do.
Tools::Array3DLarge<unsigned char> FilledBytes(int w, int h, int d, unsigned char value)
{
    Tools::Array3DLarge<unsigned char> volume;
    EXPECT_TRUE(volume.Allocate(w, h, d));
    volume.Fill(value);
    return volume;
}

// Gives the texture a cube of equal bytes. The volume is a temporary that is gone when this
// returns, so later uploads depend on what SetData has taken in by then.
bool FillBytes(Texture3D& texture, int side, int levels, unsigned char value = 200)
{
    return texture.SetData(FilledBytes(side, side, side, value), Box3D<int>(0, 0, 0, side, side, side), GL_LUMINANCE,
                           GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, levels, nullptr);
}

GLint BoundTexture3D()
{
    // GL leaves the variable alone when a query fails, and -1 cannot be confused with 0, which
    // means that no texture is bound. The answer is for the active texture unit only.
    GLint name = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_3D, &name);
    return name;
}

constexpr GLenum kScales[3] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE};
constexpr GLenum kBiases[3] = {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS};

// Counts the level allocations and slice loads of uploads and can make one slice load fail, by standing in for
// GLEW's entry points of the calling process.
class LevelLoadSpy {
public:
    // Resets the counters, then saves the real entry points before replacing them. Only one spy
    // may live at a time: a second would save Image and SubImage as the real functions, and they
    // would then call themselves without end.
    LevelLoadSpy()
    {
        s_images = s_slices = 0;
        s_failAtSlice = 0;
        s_lastName = 0;
        s_realImage = __glewTexImage3D;
        s_realSubImage = __glewTexSubImage3D;
        __glewTexImage3D = &Image;
        __glewTexSubImage3D = &SubImage;
    }
    ~LevelLoadSpy()
    {
        __glewTexImage3D = s_realImage;
        __glewTexSubImage3D = s_realSubImage;
    }
    LevelLoadSpy(const LevelLoadSpy&) = delete;
    LevelLoadSpy& operator=(const LevelLoadSpy&) = delete;

    // Static, because GL entry points are plain function pointers with no room for an object to
    // count in.
    static inline int s_images = 0;
    static inline int s_slices = 0;
    static inline int s_failAtSlice = 0;  // 1 for the first slice; 0 for none
    // The red, green and blue scales and biases while the first slice went.
    static inline float s_scalesWhileLoading[3] = {};
    static inline float s_biasesWhileLoading[3] = {};
    // The name bound during the latest level allocation. After a failed upload the texture reports
    // name 0, so this is the only way left to ask GL about the name it had used.
    static inline GLint s_lastName = 0;

private:
    static void GLAPIENTRY Image(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLsizei d,
                                 GLint border, GLenum format, GLenum type, const void* pixels)
    {
        ++s_images;
        s_lastName = BoundTexture3D();
        s_realImage(target, level, internalFormat, w, h, d, border, format, type, pixels);
    }
    static void GLAPIENTRY SubImage(GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei w, GLsizei h,
                                    GLsizei d, GLenum format, GLenum type, const void* pixels)
    {
        // The transfer state is sampled before the real call, at the first slice since the spy was
        // made, and so shows what GL applies while loading.
        if (++s_slices == 1)
            for (int c = 0; c < 3; ++c) {
                glGetFloatv(kScales[c], &s_scalesWhileLoading[c]);
                glGetFloatv(kBiases[c], &s_biasesWhileLoading[c]);
            }
        // The real load goes first and the error is raised after it, so the caller finds the error
        // when it checks GL after the slice. The count runs on across uploads, so s_failAtSlice is
        // a position since the spy was made; 0 never matches, as the count is at least 1 here.
        s_realSubImage(target, level, x, y, z, w, h, d, format, type, pixels);
        if (s_slices == s_failAtSlice)
            glEnable(GL_INVALID_ENUM);  // leaves GL_INVALID_ENUM pending, as a failed load would
    }

    static inline PFNGLTEXIMAGE3DPROC s_realImage = nullptr;
    static inline PFNGLTEXSUBIMAGE3DPROC s_realSubImage = nullptr;
};

void ExpectPixelTransferAtRest()
{
    // Both variables start at the opposite of what is expected, so a query that writes nothing
    // fails the test instead of passing it.
    for (int c = 0; c < 3; ++c) {
        GLfloat scale = 0;
        GLfloat bias = 1;
        glGetFloatv(kScales[c], &scale);
        glGetFloatv(kBiases[c], &bias);
        EXPECT_EQ(scale, 1.0f) << c;
        EXPECT_EQ(bias, 0.0f) << c;
    }
}

// The pbuffer fixture's context, with a live window as the textures' user.
class Texture3DUpload : public GLTest::GLDrawing {
protected:
    // Leaves no 3D texture bound on the active unit, whatever was bound before.
    GLint MinFilter(GLuint name)
    {
        GLint filter = 0;
        glBindTexture(GL_TEXTURE_3D, name);
        glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, &filter);
        glBindTexture(GL_TEXTURE_3D, 0);
        return filter;
    }
    // Takes OpenGL 1.2 away from the fixture's context for the rest of the test.
    void WithoutOpenGL12()
    {
        // Changes the flag in the context's own GLEW record, which outlasts this call; TearDown
        // puts the saved value back.
        UI::GLEWContext* record = SharedContext().Imp().GetGLEWContext();
        m_restore12 = record->version_1_2;
        record->version_1_2 = false;
    }
    void TearDown() override
    {
        SharedContext().Imp().GetGLEWContext()->version_1_2 = m_restore12;
        GLTest::GLDrawing::TearDown();
    }

    // As a member of the fixture it outlives the textures, which are locals of the test bodies and
    // name it as their user.
    CountingSurface window;

private:
    // TearDown writes this back after tests that never called WithoutOpenGL12 too, hence the
    // initial true.
    bool m_restore12 = true;
};

TEST_F(Texture3DUpload, SignedShortsArriveShiftedIntoTheUnsignedRangeWithThePixelTransferLeftAlone)
{
    // A row of four, so that level 0 is 4 x 2 x 2 with the row and the slice repeated.
    const short values[4] = {-32768, -1, 0, 32767};
    // Each short plus 32768: -32768 becomes 0, -1 becomes 32767, 0 becomes 32768 and 32767 becomes
    // 65535. The order of the values is kept and none is negative.
    const GLushort shifted[4] = {0, 32767, 32768, 65535};
    Tools::Array3DLarge<short> shorts;
    ASSERT_TRUE(shorts.Allocate(4, 1, 1));
    for (int x = 0; x < 4; ++x)
        shorts.GetSlice(0)[0][x] = values[x];
    Texture3D texture(8);
    ASSERT_TRUE(texture.SetData(shorts, Box3D<int>(0, 0, 0, 4, 1, 1), GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 0, 1,
                                nullptr));
    texture.MarkUsed(&window);
    LevelLoadSpy spy;
    ASSERT_TRUE(texture.Upload(0.5f, false));
    ASSERT_TRUE(texture.IsUploaded());
    // A scale of 1 and a bias of 0 during the load show that the shift was made in the data handed
    // to GL and not by the pixel transfer.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(LevelLoadSpy::s_scalesWhileLoading[c], 1.0f) << c;
        EXPECT_EQ(LevelLoadSpy::s_biasesWhileLoading[c], 0.0f) << c;
    }
    ExpectPixelTransferAtRest();

    GLushort texels[16] = {};
    glBindTexture(GL_TEXTURE_3D, texture.GetTextureName());
    glGetTexImage(GL_TEXTURE_3D, 0, GL_LUMINANCE, GL_UNSIGNED_SHORT, texels);
    glBindTexture(GL_TEXTURE_3D, 0);
    // The four voxels repeat over 2 rows and 2 slices, so texel i holds value i % 4; texel 6, for
    // instance, holds the third value, 32768.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(texels[i], shifted[i % 4]) << "texel " << i << " of the short " << values[i % 4];
    // 16 texels of 2 bytes each make the 32 bytes.
    EXPECT_EQ(texture.GetVRAMFootprint(), uint32_t(GL::EstimateTextureBytes(GL_SHORT, GL_LUMINANCE16, 32)));
    EXPECT_TRUE(texture.Unload(false));
    EXPECT_EQ(texture.GetVRAMFootprint(), 0u);
}

TEST_F(Texture3DUpload, EveryLevelIsLoadedSliceBySliceAndMipMappedOnlyWhenTheChainIsComplete)
{
    // What is asked for in levels and what must come of it; -1 asks for the whole chain.
    struct Case {
        int levels;
        int images;
        int slices;
        GLint filter;
    };
    // 4 x 4 x 4 has the levels 4, 2 and 1.
    const Case cases[] = {{-1, 3, 4 + 2 + 1, GL_LINEAR_MIPMAP_LINEAR}, {1, 1, 4, GL_LINEAR}, {2, 1, 4, GL_LINEAR}};
    // The whole chain loads 3 images and 7 slices. Asking for 2 of the 3 levels gives an
    // incomplete chain, so only level 0 is loaded, with its 4 slices, and the filter must not use
    // mipmaps: GL treats a texture with missing levels as incomplete under such a filter.
    for (const Case& c : cases) {
        Texture3D texture(8);
        ASSERT_TRUE(FillBytes(texture, 4, c.levels));
        texture.MarkUsed(&window);
        // Made anew in each round, so the counts start from 0 for each case.
        LevelLoadSpy spy;
        ASSERT_TRUE(texture.Upload(0.5f, false));
        EXPECT_EQ(LevelLoadSpy::s_images, c.images) << c.levels;
        EXPECT_EQ(LevelLoadSpy::s_slices, c.slices) << c.levels;
        EXPECT_EQ(MinFilter(texture.GetTextureName()), c.filter) << c.levels;
        EXPECT_EQ(texture.GetVRAMFootprint(),
                  uint32_t(GL::EstimateTextureBytes(GL_UNSIGNED_BYTE, GL_LUMINANCE,
                                                    uint32_t(texture.GetMipMap().GetMemorySize(-1)))));
        ASSERT_TRUE(texture.Upload(0.5f, false));
        EXPECT_EQ(LevelLoadSpy::s_images, c.images) << "uploading again while uploaded does nothing";
    }
}

TEST_F(Texture3DUpload, AFailedSliceStopsTheUploadWhichIsNotCountedNorTriedAgainUntilTheDataChanges)
{
    Tools::Array3DLarge<short> shorts;
    ASSERT_TRUE(shorts.Allocate(4, 4, 4));
    shorts.Fill(100);
    Texture3D texture(8);
    const Box3D<int> whole(0, 0, 0, 4, 4, 4);
    ASSERT_TRUE(texture.SetData(shorts, whole, GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 1, -1, nullptr));
    texture.MarkUsed(&window);
    LumivaneTest::TraceRecorder traces;
    LevelLoadSpy spy;
    // The first slice of level 0 fails, so a correct upload stops with one image and one slice out
    // of the 3 and 7 of the whole chain.
    LevelLoadSpy::s_failAtSlice = 1;
    // The return value tells only that the request was accepted. Whether the texels arrived has to
    // be asked of IsUploaded.
    EXPECT_TRUE(texture.Upload(0.5f, false)) << "the request was handed over";
    EXPECT_EQ(LevelLoadSpy::s_images, 1);
    EXPECT_EQ(LevelLoadSpy::s_slices, 1) << "no later slice and no later level";
    ExpectPixelTransferAtRest();
    EXPECT_FALSE(texture.IsUploaded());
    EXPECT_EQ(texture.GetVRAMFootprint(), 0u);
    EXPECT_EQ(texture.GetTextureName(), 0u);
    // Needed for the next check to mean anything, since glIsTexture is false for 0 in any case.
    ASSERT_NE(LevelLoadSpy::s_lastName, 0);
    EXPECT_FALSE(glIsTexture(GLuint(LevelLoadSpy::s_lastName))) << "the name went back to GL";
    bool traced = false;
    for (const std::string& line : traces.Lines())
        traced = traced || line.find("Texture3D::OnUploadThread") != std::string::npos;
    EXPECT_TRUE(traced);

    // A failed texture refuses further requests, so drawing it again and again does not repeat the
    // failing load. A new format or new data lifts the refusal, as the steps below show.
    EXPECT_FALSE(texture.Upload(0.5f, false));
    EXPECT_EQ(LevelLoadSpy::s_images, 1) << "not tried again";
    LevelLoadSpy::s_failAtSlice = 0;
    texture.SetInternalFormat(GL_LUMINANCE8);
    EXPECT_TRUE(texture.Upload(0.5f, false));
    EXPECT_TRUE(texture.IsUploaded()) << "a new format is tried";

    // The failed upload counted 1 slice and the good one 7, so the count stands at 8 and slice 9,
    // the first of the next upload, is made to fail.
    LevelLoadSpy::s_failAtSlice = LevelLoadSpy::s_slices + 1;
    ASSERT_TRUE(texture.SetData(shorts, whole, GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 1, -1, nullptr));
    texture.Upload(0.5f, false);
    EXPECT_FALSE(texture.IsUploaded());
    // The same data set again is enough to allow another try. The failing position needs no reset,
    // because the count has already passed it.
    ASSERT_TRUE(texture.SetData(shorts, whole, GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 1, -1, nullptr));
    EXPECT_TRUE(texture.Upload(0.5f, false));
    EXPECT_TRUE(texture.IsUploaded()) << "so are new data";
}

// The texels of level 0 of the bound-able texture, as GL holds them.
std::vector<float> Level0Texels(const Texture3D& texture)
{
    // GL gives luminance as a fraction from 0 to 1, so a texel left at -1 was never written. The
    // texture must be uploaded, and floats fit GL's default 4-byte row alignment at any width.
    const Point3D<int> size = texture.GetDimensions();
    std::vector<float> texels(size_t(size.x) * size_t(size.y) * size_t(size.z), -1.0f);
    glBindTexture(GL_TEXTURE_3D, texture.GetTextureName());
    glGetTexImage(GL_TEXTURE_3D, 0, GL_LUMINANCE, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_3D, 0);
    return texels;
}

TEST_F(Texture3DUpload, ABrickMadeFromItsVolumeUploadsWhatACopyWouldWithoutKeepingOne)
{
    // A region whose sides are no powers of two, so that the padding is made from the volume too.
    Tools::Array3DLarge<short> volume;
    // Every voxel gets a value of its own, from -2000 to 1460, so a wrong offset or stride shows
    // up in the texels. The region's first voxel, at (1, 1, 1), holds 1110 - 2000 = -890.
    ASSERT_TRUE(volume.Allocate(7, 5, 4));
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                volume.GetSlice(z)[y][x] = short(1000 * z + 100 * y + 10 * x - 2000);
    const Box3D<int> region(1, 1, 1, 5, 3, 3);
    Texture3D copied(8), made(8);
    // With the 0 before it, the level count of -1 yields a single level here, whereas FillBytes
    // passes 1 there and gets the whole chain.
    ASSERT_TRUE(copied.SetData(volume, region, GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 0, -1, nullptr));
    // Unlike the copied texture, this one goes back to the volume for its voxels, so the volume
    // must stay allocated and unchanged until KeepOwnLevels is called.
    ASSERT_TRUE(made.SetSource(volume, region, GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 0, -1));
    EXPECT_TRUE(made.HasData());
    EXPECT_EQ(made.GetDimensions(), copied.GetDimensions());
    EXPECT_EQ(made.GetSubRegion(), region);
    copied.MarkUsed(&window);
    made.MarkUsed(&window);
    {
        LevelLoadSpy spy;
        ASSERT_TRUE(copied.Upload(0.5f, false));
        ASSERT_TRUE(made.Upload(0.5f, false));
        // One level on each side, so the sum is twice the depth of level 0.
        EXPECT_EQ(LevelLoadSpy::s_slices, 2 * copied.GetDimensions().z) << "slice by slice on both sides";
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(LevelLoadSpy::s_scalesWhileLoading[c], 1.0f) << "the made brick goes as unsigned shorts too";
            EXPECT_EQ(LevelLoadSpy::s_biasesWhileLoading[c], 0.0f) << c;
        }
    }
    ASSERT_TRUE(made.IsUploaded());
    const std::vector<float> expected = Level0Texels(copied);
    EXPECT_EQ(Level0Texels(made), expected);
    EXPECT_EQ(made.GetVRAMFootprint(), copied.GetVRAMFootprint());
    ExpectPixelTransferAtRest();
    EXPECT_EQ(made.GetMipMap().GetNumberOfLevels(), 0) << "no copy is kept beside the adapter's";

    // Unloaded, as a lost or reset context leaves it, it is made again from the voxels.
    ASSERT_TRUE(made.Unload(false));
    ASSERT_TRUE(made.Upload(0.5f, false));
    EXPECT_EQ(Level0Texels(made), expected);

    // The levels it makes for a reader go after the call.
    int readLevels = 0;
    // The levels are made for the callback and dropped afterwards, so a reader must not hold on to
    // the reference. Only the count is carried out here.
    EXPECT_TRUE(made.WithLevels([&](const Texture3D::TextureMipMap3D& levels) {
        readLevels = levels.GetNumberOfLevels();
    }));
    EXPECT_EQ(readLevels, 1);
    EXPECT_EQ(made.GetMipMap().GetNumberOfLevels(), 0);

    // A copy of it keeps levels of its own.
    Texture3D copy(made);
    EXPECT_EQ(copy.GetMipMap().GetNumberOfLevels(), 1);
    EXPECT_FALSE(copy.HasSource());

    // Told to keep its own, it no longer needs the voxels.
    ASSERT_TRUE(made.KeepOwnLevels());
    // The order matters: the volume may be freed only after the texture has made its own levels.
    // The upload that follows then has nothing but those to work from.
    EXPECT_FALSE(made.HasSource());
    volume.FreeMemory();
    ASSERT_TRUE(made.Unload(false));
    ASSERT_TRUE(made.Upload(0.5f, false));
    EXPECT_EQ(Level0Texels(made), expected);
}

TEST_F(Texture3DUpload, ABrickQueuedFromAThreadWithoutAContextRecordsTheFootprintOfAnUploadAtOnce)
{
    Tools::Array3DLarge<short> volume;
    ASSERT_TRUE(volume.Allocate(7, 5, 4));
    volume.Fill(-1000);
    const Box3D<int> region(0, 0, 0, 7, 5, 4);
    Texture3D atOnce(8), queued(8);
    // Both textures get the same source and user, so only the way they are uploaded differs.
    for (Texture3D* texture : {&atOnce, &queued}) {
        ASSERT_TRUE(texture->SetSource(volume, region, GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 0, -1));
        texture->MarkUsed(&window);
    }
    ASSERT_TRUE(atOnce.Upload(0.5f, false));
    bool asked = false;
    // The join waits for the request, not for the upload. The worker has to be waited for
    // separately before the state is read.
    std::thread([&] { asked = queued.QueueUpload(0.5f); }).join();
    EXPECT_TRUE(asked);
    GLObjectTest::WaitForObjectWorker();
    ASSERT_TRUE(queued.IsUploaded());
    // Keeps the comparison below from passing with two zeros.
    EXPECT_GT(atOnce.GetVRAMFootprint(), 0u);
    EXPECT_EQ(queued.GetVRAMFootprint(), atOnce.GetVRAMFootprint()) << "the level its source makes is counted";
    EXPECT_EQ(Level0Texels(queued), Level0Texels(atOnce));
}

// Covers sources that SetSource refuses straight away and one that becomes unusable only after it
// was accepted.
TEST_F(Texture3DUpload, ABrickWhoseVolumeChangedSizeIsNotMadeNorTriedAgain)
{
    Tools::Array3DLarge<short> volume;
    ASSERT_TRUE(volume.Allocate(4, 4, 4));
    volume.Fill(7);
    Texture3D texture(8);
    // Refused as SetData would be: another pixel size, a region outside the volume.
    EXPECT_FALSE(texture.SetSource(volume, Box3D<int>(0, 0, 0, 4, 4, 4), GL_LUMINANCE, GL_LUMINANCE,
                                   GL_UNSIGNED_BYTE, 0, -1));
    // The region starts at x = 2 and is 4 wide, so it would end at 6 in a volume only 4 wide.
    EXPECT_FALSE(texture.SetSource(volume, Box3D<int>(2, 0, 0, 4, 4, 4), GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 0,
                                   -1));
    EXPECT_FALSE(texture.HasData());
    ASSERT_TRUE(texture.SetSource(volume, Box3D<int>(0, 0, 0, 4, 4, 4), GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 0,
                                  -1));
    // The region was valid when it was accepted, but now reaches past the 2 x 2 x 2 volume. The
    // size therefore has to be checked again when the levels are made.
    ASSERT_TRUE(volume.Allocate(2, 2, 2));
    texture.MarkUsed(&window);
    LumivaneTest::TraceRecorder traces;
    LevelLoadSpy spy;
    texture.Upload(0.5f, false);
    EXPECT_FALSE(texture.IsUploaded());
    EXPECT_EQ(LevelLoadSpy::s_slices, 0) << "nothing is read from the resized volume";
    EXPECT_FALSE(texture.Upload(0.5f, false));
    // The callback must not run at all when no levels can be made; a false result alone would not
    // show that.
    EXPECT_FALSE(texture.WithLevels([](const Texture3D::TextureMipMap3D&) { FAIL() << "no levels to read"; }));
    EXPECT_FALSE(texture.KeepOwnLevels());
}

TEST_F(Texture3DUpload, OnlyANewInternalFormatUnloads)
{
    Texture3D texture(8);
    ASSERT_TRUE(FillBytes(texture, 2, 1));
    texture.MarkUsed(&window);
    ASSERT_TRUE(texture.Upload(0.5f, false));
    // The format that FillBytes has already set, so the texels in GL remain valid and stay.
    texture.SetInternalFormat(GL_LUMINANCE);
    EXPECT_TRUE(texture.IsUploaded());
    texture.SetInternalFormat(GL_LUMINANCE8);
    EXPECT_FALSE(texture.IsUploaded());
    EXPECT_EQ(texture.GetInternalFormat(), GLenum(GL_LUMINANCE8));
}

TEST_F(Texture3DUpload, BindSelectsItsUnitAndUnbindClearsItThereAndGoesBackToUnitZero)
{
    Texture3D texture(8);
    ASSERT_TRUE(FillBytes(texture, 2, 1));
    int handle = 0;
    // The handle filled in here is what Unbind needs to end this same binding.
    texture.Bind(&window, &handle, 1, 0.5f, false);
    ASSERT_TRUE(texture.IsUploaded()) << "the first Bind uploads";
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_3D));
    EXPECT_EQ(BoundTexture3D(), GLint(texture.GetTextureName()));
    texture.Unbind(&handle);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_3D));
    // Enable state and binding belong to the active unit, so unit 1 has to be selected again to
    // see that Unbind cleared it.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_3D));
    EXPECT_EQ(BoundTexture3D(), 0);
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(Texture3DUpload, AnUnloadWaitsForUnbind)
{
    Texture3D texture(8);
    ASSERT_TRUE(FillBytes(texture, 2, 1));
    int handle = 0;
    texture.Bind(&window, &handle, 0, 0.5f, false);
    ASSERT_TRUE(texture.IsUploaded());
    std::atomic<bool> unloaded{false};
    // Stays 0 until the thread has stored its system id, which is what WaitUntilAsleep uses to
    // watch it.
    std::atomic<uint32_t> unloaderId{0};
    std::thread unloader([&] {
        unloaderId = LumivaneTest::ThreadSystemId();
        texture.Unload(false);
        unloaded = true;
    });
    // Once the thread sleeps it is waiting inside Unload. The flag checked next confirms that the
    // call has not returned.
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(unloaderId));
    EXPECT_FALSE(unloaded.load());
    EXPECT_TRUE(texture.IsUploaded());
    // Has to come before the join: the unloading thread waits for this call, and the join waits
    // for that thread.
    texture.Unbind(&handle);
    unloader.join();
    EXPECT_FALSE(texture.IsUploaded());
}

TEST_F(Texture3DUpload, WhileAnAsynchronousUploadIsPendingBindBindsNoName)
{
    // Filled first: setting data unloads in the shared context, which the held worker keeps.
    Texture3D texture(8);
    ASSERT_TRUE(FillBytes(texture, 2, 1));
    GLObjectTest::RecordingObject blocker("blocker");
    GLObjectTest::Gate inside;
    GLObjectTest::Gate release;
    // Keeps the worker inside another object's upload, so that the texture's request can only
    // queue behind it. The gates are captured by reference and must outlive that upload.
    blocker.duringUpload = [&] {
        inside.Open();
        release.Wait();
    };
    blocker.MarkUsed(&window);
    ASSERT_TRUE(blocker.RequestUpload(0, 0.5f, true, nullptr, false));
    // Without this wait the worker might not have reached the blocker yet, and the state checked
    // below would be a matter of timing.
    inside.Wait();

    int handle = 0;
    texture.Bind(&window, &handle, 0, 0.5f, true);
    EXPECT_FALSE(texture.IsUploaded());
    // Texturing is on with name 0, so drawing meanwhile neither waits for the upload nor uses a
    // half-loaded texture.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_3D));
    EXPECT_EQ(BoundTexture3D(), 0);
    texture.Unbind(&handle);
    // The worker has to be let go before it is waited for, or the wait would never end.
    release.Open();
    GLObjectTest::WaitForObjectWorker();
    EXPECT_TRUE(texture.IsUploaded());
}

TEST_F(Texture3DUpload, WithoutOpenGL12NothingIsUploadedAndTheSliceIsAGreyPolygon)
{
    Texture3D texture(8);
    ASSERT_TRUE(FillBytes(texture, 2, 1));
    // The box reaches from z = -1 to z = 1, so the plane z = 0 cuts it, and it covers pixel (32,
    // 32).
    texture.SetBounds(Box3D<float>(0, 0, -1, 64, 64, 2));
    texture.MarkUsed(&window);
    WithoutOpenGL12();
    LumivaneTest::TraceRecorder traces;
    EXPECT_FALSE(texture.Upload(0.5f, false));
    ASSERT_EQ(traces.Count(), 1u);
    EXPECT_EQ(traces.Lines()[0], "Texture3D::Upload: OpenGL version of 1.2 or higher required for using Texture3D\r\n");
    EXPECT_FALSE(texture.IsUploaded());

    ZSlice slice(0.0f);
    glColor3f(1, 1, 1);
    texture.RenderSliceOutline(slice.params);
    const std::array<GLubyte, 4> grey = PixelAt(32, 32);
    // 64 is neither the cleared 0 nor the 200 of the texels, so the pixel comes from a polygon
    // drawn without the texture.
    EXPECT_NEAR(grey[0], 64, 1);
    EXPECT_NEAR(grey[1], 64, 1);
    EXPECT_NEAR(grey[2], 64, 1);

    // Removes the grey polygon, which would otherwise still be at the pixel read below.
    glClear(GL_COLOR_BUFFER_BIT);
    Texture3D::VolumeRenderParams volume;
    volume.selectionSnapshot = slice.params.selectionSnapshot;
    // The ray runs down the z axis through the middle of the box, so the black pixel is not due to
    // a ray that misses.
    volume.viewRay = Tools::Ray3D<float>(Point3D<float>(32, 32, 10), Tools::Vector3D<float>(0, 0, -1));
    texture.RenderSlice(volume, 0.5f);
    EXPECT_EQ(PixelAt(32, 32)[0], 0) << "no volume without OpenGL 1.2";
}

TEST_F(Texture3DUpload, SliceOutlineDrawsOnlyAnUploadedTextureWithValidParameters)
{
    Texture3D texture(8);
    ASSERT_TRUE(FillBytes(texture, 2, 1));
    texture.SetBounds(Box3D<float>(0, 0, -1, 64, 64, 2));
    ZSlice slice(0.0f);
    glColor3f(1, 1, 1);
    texture.RenderSliceOutline(slice.params);
    EXPECT_EQ(PixelAt(32, 32)[0], 0) << "not uploaded yet";
    texture.MarkUsed(&window);
    ASSERT_TRUE(texture.Upload(0.5f, false));
    // Only the snapshot is taken away; the avatar pointer still leads to slice, so the missing
    // snapshot alone must stop the drawing.
    Texture3D::SliceRenderParams invalid = slice.params;
    invalid.selectionSnapshot = nullptr;
    texture.RenderSliceOutline(invalid);
    EXPECT_EQ(PixelAt(32, 32)[0], 0);

    int handle = 0;
    texture.Bind(&window, &handle, 0, 0.5f, false);
    texture.RenderSliceOutline(slice.params);
    texture.Unbind(&handle);
    EXPECT_NEAR(PixelAt(32, 32)[0], 200, 1) << "the texels modulate the white";
    // A second pixel near a corner shows that the slice fills the bounds and not just their
    // middle.
    EXPECT_NEAR(PixelAt(1, 62)[0], 200, 1);
}

// A pbuffer that draws one slice through its texture, bound asynchronously, into the whole frame.
class SlicePBuffer : public UI::GLPBuffer {
public:
    void ResetContext(bool) override {}
    void OnRender() override
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The view spans -1 to 1 in x and y, the same as the bounds the test gives the texture, so
        // the slice fills the frame.
        glOrtho(-1, 1, -1, 1, -2, 2);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glColor3f(1, 1, 1);
        int handle = 0;
        // The first rendering only queues the upload and draws with no texture bound; a rendering
        // after the worker is done shows the texels.
        texture->Bind(this, &handle, 0, 0.5f, true);
        texture->RenderSliceOutline(slice.params);
        texture->Unbind(&handle);
    }

    // Not owned, and used by OnRender without a check, so it must be set before the pbuffer is
    // created and stay valid as long as it can render.
    Texture3D* texture = nullptr;
    ZSlice slice{0.0f};
};

TEST(Texture3DDrawing, AVolumeUploadedByTheWorkerDrawsInAPBuffer)
{
    Texture3D texture(8);
    ASSERT_TRUE(FillBytes(texture, 2, -1, 150));
    texture.SetBounds(Box3D<float>(-1, -1, -1, 2, 2, 2));
    SlicePBuffer pbuffer;
    pbuffer.texture = &texture;
    Tools::Vector2D<int> size(8, 8);
    ASSERT_TRUE(pbuffer.Create(size));
    // Nothing in the test asks for an upload directly: creating the pbuffer renders it once, and
    // the Bind in OnRender makes the request that is waited for here.
    GLObjectTest::WaitForObjectWorker();
    ASSERT_TRUE(texture.IsUploaded());
    // The first frame was drawn before the texels were certain to be there, so the image has to
    // come from a new one.
    pbuffer.RequestRedraw();
    Tools::Image2DRgba image;
    pbuffer.ReadImage(image);
    ASSERT_EQ(image.GetWidth(), 8);
    EXPECT_NEAR(image[4][4].red, 150, 1);
    EXPECT_NEAR(image[0][7].green, 150, 1);
    // The pbuffer goes first, since its OnRender reaches the texture through a plain pointer.
    pbuffer.Destroy();
    texture.FreeMemory();
}

}  // namespace
