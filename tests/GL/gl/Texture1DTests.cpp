/*
 * Checks a one-dimensional texture from the data it is given, through its upload, to its release.
 * SetData builds the mipmap levels in memory, binding uploads them, and the tests then ask GL for
 * the filter and the level widths and compare the memory counts. Further tests read gradients from
 * the data in memory, without any upload. Failure cases cover a driver without OpenGL 1.1 and an
 * internal format that GL rejects, after which a new SetData is needed before the texture is
 * uploaded again.
 */
#include "GLDrawingFixture.h"
#include "GLObjectTestKit.h"
#include "OldDriverContext.h"
#include "TraceRecorder.h"

#include "GL/ObjectWorkerThread.h"
#include "GL/Tessarin_Internal_GLObjectsSingleton.h"
#include "GL/Texture1D.h"
#include "Tools/NullProgressManager.h"

#include <gtest/gtest.h>

using namespace Tessarin;
using GLObjectTest::CountingSurface;
using GLObjectTest::Gate;
using GLTest::GLDrawing;

namespace {

Tools::ProgressManager* Silent()
{
    return &Tools::NullProgressManager::GetInstance();
}

Tools::Array1D<Tools::ColorRgba<float>> ColourTable(int size)
{
    Tools::Array1D<Tools::ColorRgba<float>> table;
    table.Allocate(size);
    // Red rises from 0 in steps of 1 / size and stays below 1: with 256 entries the last is 255 /
    // 256.
    for (int i = 0; i < size; ++i)
        table[i] = Tools::ColorRgba<float>(float(i) / float(size), 0.5f, 0.25f, 1.0f);
    return table;
}

Tools::Array1D<unsigned char> Bytes(std::initializer_list<unsigned char> values)
{
    Tools::Array1D<unsigned char> bytes;
    bytes.Allocate(int(values.size()));
    int i = 0;
    for (unsigned char value : values)
        bytes[i++] = value;
    return bytes;
}

class Texture1DTest : public GLDrawing {
protected:
    // Binds the texture (uploading it at once) and asks GL what it holds.
    struct Uploaded {
        GLint minification = 0;
        // GL reports width 0 for a level that was not defined, so -1 marks a query that never
        // answered.
        GLint levelOneWidth = -1;
    };
    // The queries stand between Bind and Unbind because they ask about whichever texture is bound
    // to the target.
    Uploaded Upload(GL::Texture1D& texture)
    {
        int handle = 0;
        texture.Bind(&window, &handle, 0, 0.5f, false);
        Uploaded answer;
        glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, &answer.minification);
        glGetTexLevelParameteriv(GL_TEXTURE_1D, 1, GL_TEXTURE_WIDTH, &answer.levelOneWidth);
        texture.Unbind(&handle);
        return answer;
    }

    CountingSurface window;
};

}  // namespace

TEST_F(Texture1DTest, AColourTableUploadsItsWholeChainAndCountsItsLevelsBytes)
{
    // The total covers the whole program, so the test compares differences from this starting
    // value, not absolute numbers.
    const int before = GL::GetTotalVRAMFootprint();
    GL::Texture1D table(8);
    ASSERT_TRUE(table.SetData(ColourTable(256), GL_RGBA, GL_RGBA, GL_FLOAT, 1, -1, Silent()));
    EXPECT_EQ(table.GetSubRange(), Tools::Box1D<int>(0, 256));
    EXPECT_EQ(table.GetTextureSize(), 256);
    const Uploaded uploaded = Upload(table);
    EXPECT_EQ(uploaded.minification, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(uploaded.levelOneWidth, 128);
    ASSERT_TRUE(table.IsUploaded());
    // 256 + 128 + ... + 1 = 511 entries of 16 bytes.
    EXPECT_EQ(table.GetVRAMFootprint(), 8176u);
    EXPECT_EQ(GL::GetTotalVRAMFootprint(), before + 8176);
    table.Unload(false);
    EXPECT_EQ(table.GetVRAMFootprint(), 0u);
    EXPECT_EQ(GL::GetTotalVRAMFootprint(), before);
}

TEST_F(Texture1DTest, AnIncompleteChainUploadsLevelZeroAloneWithLinearFiltering)
{
    GL::Texture1D table(8);
    // Three levels hold 256, 128 and 64 entries; a chain down to one entry would need nine. GL
    // cannot sample an incomplete chain with a mipmap filter, hence plain linear filtering.
    ASSERT_TRUE(table.SetData(ColourTable(256), GL_RGBA, GL_RGBA, GL_FLOAT, 1, 3, Silent()));
    const Uploaded uploaded = Upload(table);
    EXPECT_EQ(uploaded.minification, GL_LINEAR);
    EXPECT_EQ(uploaded.levelOneWidth, 0);
    EXPECT_EQ(table.GetVRAMFootprint(), 4096u + 2048u + 1024u) << "the estimate counts the levels held";
}

TEST_F(Texture1DTest, UploadOfAnUploadedTextureQueuesNothing)
{
    GL::Texture1D table(8);
    ASSERT_TRUE(table.SetData(ColourTable(16), GL_RGBA, GL_RGBA, GL_FLOAT, 1, -1, Silent()));
    Upload(table);
    ASSERT_TRUE(table.IsUploaded());

    Gate inside, release;
    GLObjectTest::RecordingObject blocker("blocker");
    // Parks the worker inside another object's upload. A request queued for the table would stay
    // pending, and so visible, until the gate opens.
    blocker.duringUpload = [&] {
        inside.Open();
        release.Wait();
    };
    blocker.MarkUsed(&window);
    ASSERT_TRUE(blocker.RequestUpload(0, 0.5f, true, nullptr, false));
    // Without this wait the worker might not have started yet, and the check below would not be
    // tied to a held queue.
    inside.Wait();
    EXPECT_TRUE(table.Upload(0.5f, true));
    UI::Tessarin_Internal_GLCommonContextSingleton* service = UI::GetGLCommonContextSingleton();
    EXPECT_FALSE(service->GetObjectWorker().IsPending(&table, UI::ObjectWork::Upload));
    release.Open();
    // The worker still uses the gates and the blocker, which are locals, so it has to finish
    // before they go out of scope.
    GLObjectTest::WaitForObjectWorker();
}

TEST_F(Texture1DTest, GradientsAreCentralDifferencesOneSidedAtTheEnds)
{
    GL::Texture1D bytes(8);
    ASSERT_TRUE(bytes.SetData(Bytes({10, 30, 70, 150}), GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0, 1, Silent()));
    bytes.SetBounds(Tools::Box1D<float>(0.0f, 6.0f));  // three spacings of 2
    struct Case {
        // The factor 0.25 is 1 / (2 * 2), two spacings of 2. Entry 1 gives (70 - 10) / 4 = 15. At
        // the ends the missing neighbour is replaced by the entry itself while the divisor stays,
        // so entry 0 gives 20 / 4 = 5, half the one-sided slope.
        int i;
        float gradient;
    } cases[] = {{0, 0.25f * (30 - 10)}, {1, 0.25f * (70 - 10)}, {3, 0.25f * (150 - 70)}};
    for (const Case& c : cases) {
        GL::Texture1D::Attribute attribute;
        ASSERT_TRUE(bytes.GetAttribute(c.i, attribute, GL::Texture1D::kGradient)) << c.i;
        EXPECT_FLOAT_EQ(attribute.gradient, c.gradient) << c.i;
    }
    GL::Texture1D::Attribute attribute;
    EXPECT_FALSE(bytes.GetAttribute(4, attribute, GL::Texture1D::kGradient));
    EXPECT_FALSE(bytes.GetAttribute(-1, attribute, GL::Texture1D::kGradient));
    // The range is half open: position 0 belongs to entry 0, whose gradient is 5, and position 6
    // belongs to none.
    ASSERT_TRUE(bytes.GetAttributeAt(0.0f, attribute, GL::Texture1D::kGradient)) << "lower bound inside";
    EXPECT_FLOAT_EQ(attribute.gradient, 5.0f);
    EXPECT_FALSE(bytes.GetAttributeAt(6.0f, attribute, GL::Texture1D::kGradient)) << "upper bound outside";
    bytes.SetBounds(Tools::Box1D<float>(1.0f, 0.0f));
    EXPECT_FALSE(bytes.GetAttributeAt(1.0f, attribute, GL::Texture1D::kGradient)) << "an empty range holds nothing";

    LumivaneTest::TraceRecorder traces;
    GL::Texture1D table(8);
    ASSERT_TRUE(table.SetData(ColourTable(4), GL_RGBA, GL_RGBA, GL_FLOAT, 1, -1, Silent()));
    // A marker value. Float data has no gradient here, yet the call returns true, so a caller sees
    // an untouched record and a trace line instead of a failure.
    attribute.gradient = 9.0f;
    EXPECT_TRUE(table.GetAttribute(1, attribute, GL::Texture1D::kGradient));
    EXPECT_FLOAT_EQ(attribute.gradient, 9.0f);
    EXPECT_EQ(traces.Lines(), std::vector<std::string>{"Texture1D::GetAttribute() - Unknown data type\n\r"});
}

TEST_F(Texture1DTest, FreeMemoryLeavesNoDataAndUnloads)
{
    GL::Texture1D table(8);
    ASSERT_TRUE(table.SetData(ColourTable(8), GL_RGBA, GL_RGBA, GL_FLOAT, 1, -1, Silent()));
    // Bounds unlike the default, so their reset is visible after FreeMemory.
    table.SetBounds(Tools::Box1D<float>(2.0f, 3.0f));
    Upload(table);
    ASSERT_TRUE(table.IsUploaded());
    table.FreeMemory();
    EXPECT_FALSE(table.HasData());
    EXPECT_EQ(table.GetTextureSize(), 0);
    EXPECT_FALSE(table.IsUploaded());
    EXPECT_EQ(table.GetTextureName(), 0u);
    EXPECT_EQ(table.GetInternalFormat(), GLenum(GL_LUMINANCE));
    EXPECT_EQ(table.GetBounds(), Tools::Box1D<float>());
    // A non-empty sub-range is therefore no sign of data; HasData is the call to ask.
    EXPECT_EQ(table.GetSubRange(), Tools::Box1D<int>(0, 8)) << "the sub-range stays";
}

TEST_F(Texture1DTest, WithoutOpenGL11NothingIsUploaded)
{
    GL::Texture1D table(8);
    ASSERT_TRUE(table.SetData(ColourTable(8), GL_RGBA, GL_RGBA, GL_FLOAT, 1, -1, Silent()));
    // Done while the fixture's context is still current; from the next line on, the old driver's
    // context takes its place until the end of the test.
    table.MarkUsed(&window);
    GLTest::BegunContext begun(GLTest::OldDriverContext(11));
    ASSERT_TRUE(begun.IsBegun());
    LumivaneTest::TraceRecorder traces;
    EXPECT_FALSE(table.Upload(0.5f, false));
    EXPECT_FALSE(table.IsUploaded());
    EXPECT_EQ(traces.Lines(),
              std::vector<std::string>{"Texture1D::Upload: OpenGL version of 1.1 or higher required for using Texture1D\r\n"});
}

TEST_F(Texture1DTest, AFailedUploadDeletesItsNameAndWaitsForNewData)
{
    GL::Texture1D table(8);
    ASSERT_TRUE(table.SetData(ColourTable(8), GL_RGBA, GL_RGBA, GL_FLOAT, 1, -1, Silent()));
    // GL refuses this value as an internal format, so the upload fails while the data in memory
    // stays intact.
    table.SetInternalFormat(0x1234);
    Upload(table);
    EXPECT_FALSE(table.IsUploaded());
    EXPECT_EQ(table.GetTextureName(), 0u);
    EXPECT_EQ(table.GetVRAMFootprint(), 0u);
    EXPECT_FALSE(table.Upload(0.5f, false)) << "not asked for again";

    // SetData also brings a usable internal format, so both the cause of the failure and the
    // memory of it are gone.
    ASSERT_TRUE(table.SetData(ColourTable(8), GL_RGBA, GL_RGBA, GL_FLOAT, 1, -1, Silent()));
    Upload(table);
    EXPECT_TRUE(table.IsUploaded());
}
