/*
 * Checks the volume renderer Insight3D on small synthetic volumes, by numbers it reports and by
 * pixels read back from an offscreen frame. The fixture owns the renderer, an update counter and
 * two parameter records, one for slices and one for volume rendering, which point at the fixture's
 * window and avatar. ShowVolume loads data and fits the projection to it; SliceAt or RenderVolume
 * then draws. Tests that need a size only call PrepareSubTextures and upload no voxels. The last
 * test makes a context of its own, in which the shading language is reported as missing.
 */
#include "FixedSliceAvatar.h"
#include "InsightDrawing.h"
#include "TraceRecorder.h"

#include "Corlune/Volume/ColorTableTexture.h"
#include "Corlune/Volume/Insight3D.h"
#include "Corlune/Volume/Insight3DShaders.h"
#include "GL/GLEWContext.h"
#include "GL/Texture1D.h"
#include "Workflow/ContextListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Tessarin;
using Corlune::Insight3D;
using InsightTest::InsightDrawing;
using Tools::Box3D;
using Tools::Point3D;

namespace {

struct VolumeUpdates : Workflow::ContextListener {
    void OnUpdate(int, int, const Type::BaseID& id) override
    {
        if (id == Corlune::Datum_Insight3D::UpdateEvent())
            ++count;
    }
    int count = 0;
};

// 64^3 bytes whose value grows by 4 a slice along z: slice k holds 4k.
Tools::Array3DLarge<unsigned char> RampAlongZ(int size = 64)
{
    Tools::Array3DLarge<unsigned char> volume;
    EXPECT_TRUE(volume.Allocate(size, size, size));
    for (int z = 0; z < size; ++z)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                volume[z][y][x] = static_cast<unsigned char>(std::min(255, 4 * z));
    return volume;
}

Tools::Array3DLarge<unsigned char> Uniform(int size, unsigned char value)
{
    Tools::Array3DLarge<unsigned char> volume;
    EXPECT_TRUE(volume.Allocate(size, size, size));
    for (int z = 0; z < size; ++z)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                volume[z][y][x] = value;
    return volume;
}

class Insight3DDrawing : public InsightDrawing {
protected:
    void SetUp() override
    {
        InsightDrawing::SetUp();
        // The counter is attached before the test body runs, so it also counts the updates of
        // loading data. Tests therefore compare it with a value taken just before the call they
        // examine.
        renderer.AttachListener(Corlune::Datum_Insight3D::UpdateEvent(), &updates, false);
        slice.avatar = &avatar;
        slice.window = &window;
        volume.window = &window;
        // The records must carry a snapshot, which nothing here reads.
        slice.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&snapshotStandIn);
        volume.selectionSnapshot = slice.selectionSnapshot;
        // The ray goes down the z axis through 31.5, the middle of the 0 to 63 span of a volume of
        // 64 voxels.
        volume.viewRay = Tools::Ray3D<float>(Point3D<float>(31.5f, 31.5f, 1000.0f), Tools::Vector3D<float>(0, 0, -1));
    }
    void TearDown() override
    {
        // The counter is declared after the renderer and so is destroyed before it. Detaching here
        // keeps the renderer from holding a pointer to a listener that is gone.
        renderer.DetachListener(Corlune::Datum_Insight3D::UpdateEvent(), &updates);
        renderer.DestroyPrograms(&window);
        InsightDrawing::TearDown();
    }

    // The volume's voxel centres run from 0 to 63 on every axis, which fill the frame.
    void ShowVolume(const Tools::Array3DLarge<unsigned char>& data)
    {
        // A failed ASSERT leaves only this function, not the test that called it; the test is
        // still marked as failed.
        ASSERT_TRUE(renderer.SetData(data, nullptr, 0));
        // Taken from x alone, so the data must be a cube for the box and the projection to fit.
        // One unit is then one voxel step, and voxel k lies at coordinate k.
        const float last = static_cast<float>(data.GetSize().x - 1);
        renderer.SetBounds(Box3D<float>(0, 0, 0, last, last, last));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, last, 0, last, -2000, 2000);
        glMatrixMode(GL_MODELVIEW);
    }
    std::array<GLubyte, 4> SliceAt(float z)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        // Only the position changes; the axes stay as the avatar has them. On the ramp, z = 32
        // therefore shows the value 128.
        avatar.frame.origin = Point3D<float>(0, 0, z);
        renderer.Render(slice, false);
        return PixelAt(32, 32);
    }

    Insight3D renderer;
    VolumeUpdates updates;
    LumivaneTest::FixedSliceAvatar avatar;
    Insight3D::SliceRenderParams slice;
    Insight3D::VolumeRenderParams volume;
    int snapshotStandIn = 0;
};

}  // namespace

TEST_F(Insight3DDrawing, TheWindowIsClampedAndAnnouncedWhenTheArgumentsChange)
{
    struct Step {
        float width, level;
        bool announced;
        float storedWidth, storedLevel;
    };
    // The width is held within 1.5e-7 to 1 and the level within -1 to 1. The arguments are
    // compared with the stored, clamped values: repeating (0, 2) announces again because (1.5e-7,
    // 1) is stored, while passing exactly the stored pair is silent. A level of 0.000001 counts as
    // equal to 0, so it is neither announced nor stored.
    const Step steps[] = {
        {0.0f, 2.0f, true, 1.5e-7f, 1.0f},   {0.0f, 2.0f, true, 1.5e-7f, 1.0f},
        {1.5e-7f, 1.0f, false, 1.5e-7f, 1.0f}, {0.5f, 0.0f, true, 0.5f, 0.0f},
        {0.5f, 0.000001f, false, 0.5f, 0.0f}, {3.0f, -4.0f, true, 1.0f, -1.0f},
    };
    for (const Step& step : steps) {
        const int before = updates.count;
        renderer.SetWindowWidthLevel(step.width, step.level);
        EXPECT_EQ(updates.count - before, step.announced ? 1 : 0) << step.width << ", " << step.level;
        EXPECT_FLOAT_EQ(renderer.GetWindowWidth(), step.storedWidth);
        EXPECT_FLOAT_EQ(renderer.GetWindowLevel(), step.storedLevel);
    }
    const int before = updates.count;
    renderer.FreeMemory();
    EXPECT_EQ(renderer.GetWindowWidth(), 1.0f);
    EXPECT_EQ(renderer.GetWindowLevel(), 0.0f);
    EXPECT_EQ(updates.count, before) << "freeing announces nothing";
}

TEST_F(Insight3DDrawing, TheAverageDimensionIsKeptWithin100And500)
{
    struct Case {
        Point3D<int> size;
        int expected;
    };
    ShowVolume(Uniform(64, 0));
    renderer.SetBounds(Box3D<float>(0, 0, 0, 1, 1, 1));
    // 64 voxels an edge give an average of 64, which is raised to 100; a box edge of 1 divided by
    // 100 is 0.01.
    EXPECT_FLOAT_EQ(renderer.GetSampleDistance(&window), 0.01f);
    // The mean of 300, 300 and 302 is 300.67, and the fraction is cut off.
    const Case cases[] = {{{64, 64, 64}, 100}, {{1000, 1000, 1000}, 500}, {{300, 300, 302}, 300}};
    for (const Case& c : cases) {
        Insight3D sized;
        ASSERT_TRUE(sized.PrepareSubTextures(c.size, 8));
        EXPECT_EQ(sized.GetAverageDimension(), c.expected);
    }
}

TEST_F(Insight3DDrawing, SlicesFollowTheVoxelsAlongTheViewDownToHalfTheSampleDistance)
{
    struct Case {
        Point3D<int> voxels;
        Point3D<float> extent;
        Tools::Vector3D<float> view;
        float spacing;
        const char* what;
    };
    const float r2 = std::sqrt(0.5f);
    // The mean voxel count (300 + 300 + 30) / 3 = 210 gives a sample distance of 290 / 210 = 1.38.
    // Voxels are 299 / 299 = 1 wide and 290 / 29 = 10 deep, so the depth is cut to 1.38 while the
    // width of 1 is used as it is. In the last case a voxel is 9.99 / 999 = 0.01 wide, less than
    // half of 9 / 340, so that half is used. The view (2, 2, 0) isn't of unit length, and the
    // expected 1 holds only if its length doesn't count.
    const Case cases[] = {
        {{300, 300, 30}, {299, 299, 290}, {0, 0, -1}, 290.0f / 210, "voxels 10 deep: the sample distance"},
        {{300, 300, 30}, {299, 299, 290}, {-1, 0, 0}, 1.0f, "voxels 1 wide"},
        {{300, 300, 30}, {299, 299, 290}, {r2, 0, r2}, 290.0f / 210, "the voxel's radius along the view"},
        {{300, 300, 30}, {299, 299, 290}, {2, 2, 0}, 1.0f, "between two axes of unit voxels"},
        {{1000, 10, 10}, {9.99f, 9, 9}, {1, 0, 0}, 9.0f / 340 / 2, "thin voxels: half the sample distance"},
    };
    for (const Case& c : cases) {
        Insight3D sized;
        ASSERT_TRUE(sized.PrepareSubTextures(c.voxels, 8));
        sized.SetBounds(Box3D<float>(Point3D<float>(), c.extent));
        volume.viewRay = Tools::Ray3D<float>(Point3D<float>(), c.view);
        EXPECT_NEAR(sized.GetSliceSpacing(volume), c.spacing, 1e-4f) << c.what;
    }
}

TEST_F(Insight3DDrawing, DataFormsSetThePrecisionAndTheShaderTexts)
{
    std::string text = "untouched";
    // The numbers just outside 0 to 5 must be refused without touching the output text, which is
    // why it starts with a marker.
    for (int type : {6, -1}) {
        Type::Result result = renderer.GetShaderProgram(type, text);
        EXPECT_FALSE(result.IsTrue());
        EXPECT_EQ(result.GetLastCode(), -3);
        EXPECT_NE(result.GetDetails().find("Invalid shader type: " + std::to_string(type)), std::string::npos);
        EXPECT_EQ(text, "untouched");
    }
    for (int type : {0, 1, 2}) {
        ASSERT_TRUE(renderer.GetShaderProgram(type, text).IsTrue());
        EXPECT_EQ(text, Corlune::Insight3DVertexSource);
    }

    Tools::Array3DLarge<short> shorts;
    ASSERT_TRUE(shorts.Allocate(8, 8, 8));
    ASSERT_TRUE(renderer.SetData(shorts, nullptr, 0, true));
    EXPECT_TRUE(renderer.GetHighPrecision());
    EXPECT_EQ(renderer.GetInternalFormat(), GLenum(GL_LUMINANCE16));
    renderer.GetShaderProgram(3, text);
    EXPECT_EQ(text, Corlune::Insight3DSliceSource);

    Tools::Array3DLarge<Tools::ColorRgba<unsigned char>> colours;
    ASSERT_TRUE(colours.Allocate(8, 8, 8));
    // The texts follow the data set last: type 3 gave the single channel slice text before this
    // call and gives the RGBA one after it. Setting bytes further down switches back.
    ASSERT_TRUE(renderer.SetData(colours, nullptr, 0));
    renderer.GetShaderProgram(3, text);
    EXPECT_EQ(text, Corlune::Insight3DSliceSourceRgba);
    renderer.GetShaderProgram(5, text);
    EXPECT_EQ(text, Corlune::Insight3DGradientSourceRgba);
    Type::Result rgbaError = renderer.GetShaderProgram(7, text);
    EXPECT_NE(rgbaError.GetDetails().find("GetShaderProgram RGBA"), std::string::npos);

    ASSERT_TRUE(renderer.SetData(Uniform(8, 1), nullptr, 0));
    EXPECT_FALSE(renderer.GetHighPrecision());
    renderer.GetShaderProgram(3, text);
    EXPECT_EQ(text, Corlune::Insight3DSliceSource);
    // High precision is the default, and the byte data had turned it off.
    renderer.ResetDefaults();
    EXPECT_TRUE(renderer.GetHighPrecision());
}

TEST_F(Insight3DDrawing, ANewColourTableRisesToGreyHalfAtAlpha0425)
{
    int handle = 0;
    // Binding uploads the table and leaves it as the current 1D texture, which is what
    // glGetTexImage reads.
    renderer.GetColorTable().Bind(&window, &handle, 0, 1.0f, false);
    std::vector<float> texels(256 * 4);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_FLOAT, texels.data());
    renderer.GetColorTable().Unbind(&handle);
    // The adapter keeps 8 bits a channel.
    const float step = 1.0f / 255.0f;
    // Texel i holds the function at i / 256, and each texel takes four floats with alpha last.
    // Texel 128 thus samples 0.5, where grey is 0.5 and alpha 0.85 x 0.5 = 0.425.
    EXPECT_NEAR(texels[128 * 4], 0.5f, step);
    EXPECT_NEAR(texels[128 * 4 + 3], 0.425f, step);
    EXPECT_NEAR(texels[255 * 4], 255.0f / 256, step) << "the last texel samples 255/256";
    EXPECT_NEAR(texels[255 * 4 + 3], 0.85f * 255 / 256, step);
}

// The table every renderer starts from is sampled once in the process and copied: each copy uploads, at every
// level of its mip map, what a table sampled afresh from the default function uploads.
TEST_F(Insight3DDrawing, EveryNewColourTableIsTheDefaultFunctionSampledAtEveryLevel)
{
    GL::Texture1D sampled(8);
    ASSERT_TRUE(Corlune::SampleColorTable(sampled, Corlune::DefaultTransferFunction()));
    const auto levels = [this](GL::Texture1D& table) {
        int handle = 0;
        table.Bind(&window, &handle, 0, 1.0f, false);
        std::vector<std::vector<float>> texels;
        // Halving from 256 down to 1 gives nine levels, 0 to 8. Each buffer is filled with -1
        // first, a value no uploaded texel has, so a level that was never written can be told
        // apart.
        for (int level = 0, width = 256; width >= 1; ++level, width /= 2) {
            texels.emplace_back(size_t(width) * 4, -1.0f);
            glGetTexImage(GL_TEXTURE_1D, level, GL_RGBA, GL_FLOAT, texels.back().data());
        }
        table.Unbind(&handle);
        return texels;
    };
    const std::vector<std::vector<float>> expected = levels(sampled);
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_NE(expected[8][3], -1.0f) << "the coarsest level is uploaded";
    Insight3D second;
    // Exact equality is asked for, since both sides pass through the same upload and the same
    // readback.
    EXPECT_EQ(levels(renderer.GetColorTable()), expected);
    EXPECT_EQ(levels(second.GetColorTable()), expected);
}

TEST_F(Insight3DDrawing, SlicePolygonsOfThreeCornersAreFalse)
{
    ShowVolume(Uniform(8, 10));
    renderer.SetBounds(Box3D<float>(0, 0, 0, 1, 1, 1));
    const float r2 = std::sqrt(2.0f), r3 = std::sqrt(3.0f), r6 = std::sqrt(6.0f);
    // The third axis is the plane's normal, (1, 1, 1) scaled to unit length. Through (0.1, 0, 0)
    // the plane is x + y + z = 0.1, which cuts the unit cube in a triangle with a corner on each
    // of the three edges at the origin.
    avatar.frame = Tools::Frame3D<float>(Point3D<float>(0.1f, 0, 0), Point3D<float>(1 / r2, -1 / r2, 0),
                                         Point3D<float>(1 / r6, 1 / r6, -2 / r6), Point3D<float>(1 / r3, 1 / r3, 1 / r3));
    // The list starts with a point that belongs to no slice. It must be gone after the call, even
    // though the result is false.
    std::vector<Point3D<float>> points{{9, 9, 9}};
    Type::Result corner = renderer.GetSlicePlane(slice, points);
    EXPECT_FALSE(corner.IsTrue());
    EXPECT_EQ(corner.GetLastCode(), -1);
    // A triangle is reported as false with code -1, yet its corners are still handed out. A plane
    // that misses the box gives code -2 and an empty list.
    EXPECT_EQ(points.size(), 3u);

    avatar.frame = Tools::Frame3D<float>();
    avatar.frame.origin = Point3D<float>(0, 0, 0.5f);
    EXPECT_TRUE(renderer.GetSlicePlane(slice, points).IsTrue());
    EXPECT_EQ(points.size(), 4u);

    avatar.frame.origin = Point3D<float>(0, 0, 5.0f);
    Type::Result missed = renderer.GetSlicePlane(slice, points);
    EXPECT_FALSE(missed.IsTrue());
    EXPECT_EQ(missed.GetLastCode(), -2);
    EXPECT_NE(missed.GetDetails().find("Slice not found"), std::string::npos);
    EXPECT_TRUE(points.empty());
}

TEST_F(Insight3DDrawing, ASliceReadsTheColourTableAtTheWindowedSample)
{
    ShowVolume(RampAlongZ());
    for (int k : {8, 32, 56}) {
        const auto pixel = SliceAt(float(k));
        EXPECT_NEAR(pixel[0], 4 * k, 2) << k;
        EXPECT_EQ(pixel[0], pixel[2]);
        EXPECT_EQ(pixel[3], 255) << "the opacity multiplier";
    }
    // The window turns a sample s into (s - 0.25) / 0.5. Slice 16 holds 64 / 255 = 0.251 and comes
    // to about 0; slice 48 holds 192 / 255 = 0.753 and comes to just above 1.
    renderer.SetWindowWidthLevel(0.5f, -0.25f);
    EXPECT_LE(SliceAt(16)[0], 2) << "0.25 maps to 0";
    EXPECT_GE(SliceAt(48)[0], 253) << "0.75 maps to 1";

    // These name the uniforms the renderer sets from its own window. Slice 32 shows 128 again, as
    // with width 1 and level 0, only if they are applied last and override the 0.5 and -0.25 still
    // stored.
    slice.floatUniforms = {{"fWindowLevel", 0.0f}, {"fWindowWidth", 1.0f}};
    EXPECT_NEAR(SliceAt(32)[0], 128, 2) << "extra uniforms come after the fixed ones";
    slice.opacityMultiplier = 0.5f;
    EXPECT_NEAR(SliceAt(32)[3], 128, 1);
}

TEST_F(Insight3DDrawing, VolumeFragmentsBelowCubedAlpha0005AreDiscarded)
{
    ShowVolume(Uniform(16, 200));
    struct Case {
        float alpha;
        bool dynamic;
        bool drawn;
    };
    // 0.17 cubed is 0.00491 and 0.171 cubed is 0.0050002, on either side of the limit. Rounding to
    // 8 bits in the table doesn't disturb this: 43/255 cubed is 0.0048 and 44/255 cubed 0.0051.
    const Case cases[] = {{0.17f, false, false}, {0.171f, false, true}, {0.17f, true, false}, {0.171f, true, true}};
    for (const Case& c : cases) {
        Corlune::TransferFunction1D function;
        renderer.GetTransferFunction(function);
        function.SetColors(Corlune::TransferFunction1D::Colors(256, {1.0f, 1.0f, 1.0f}));
        // The opacity is the same at both ends, so the voxel value 200 plays no part in the
        // result.
        function.SetOpacityPoints({{0.0f, c.alpha}, {1.0f, c.alpha}});
        renderer.SetTransferFunction(function);
        volume.dynamicGradient = c.dynamic;
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.RenderVolume(volume, false);
        EXPECT_EQ(PixelAt(32, 32)[0] > 0, c.drawn) << c.alpha << (c.dynamic ? " dynamic" : " constant");
    }
}

TEST_F(Insight3DDrawing, FinerSlicesKeepTheOpacityPerLength)
{
    // A slice spacing of a quarter of the program's, with a volume of the same data and table.
    class FinerSlices : public Insight3D {
    public:
        float GetSliceSpacing(const GL::LargeTexture3D::VolumeRenderParams& params) override
        {
            return Insight3D::GetSliceSpacing(params) / 4;
        }
    };
    FinerSlices finer;
    const Tools::Array3DLarge<unsigned char> data = Uniform(16, 200);
    ShowVolume(data);
    ASSERT_TRUE(finer.SetData(data, nullptr, 0));
    finer.SetBounds(Box3D<float>(0, 0, 0, 15, 15, 15));
    Corlune::TransferFunction1D function;
    renderer.GetTransferFunction(function);
    function.SetColors(Corlune::TransferFunction1D::Colors(256, {1.0f, 1.0f, 1.0f}));
    // An opacity of 0.2 is 0.008 once cubed. At a quarter of the spacing a slice must have 1 -
    // 0.992^(1/4), about 0.002, for the same result. That lies below the discard limit of 0.005,
    // so the finer volume shows up only if the limit is applied before this correction.
    function.SetOpacityPoints({{0.0f, 0.2f}, {1.0f, 0.2f}});
    renderer.SetTransferFunction(function);
    finer.SetTransferFunction(function);
    // A float frame, in which a hundred faint layers add up without rounding.
    InsightTest::OffscreenFrame frame(16, GL_RGBA32F);
    ASSERT_TRUE(frame.complete);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // White over black: the red of a pixel is the opacity of the volume in front of it (half that where lit by
    // the ambient term alone, as the uniform volume's vanishing gradient leaves it).
    for (bool dynamic : {false, true}) {
        volume.dynamicGradient = dynamic;
        float reds[2] = {};
        for (int k = 0; k < 2; ++k) {
            glClear(GL_COLOR_BUFFER_BIT);
            (k == 0 ? static_cast<Insight3D&>(renderer) : finer).RenderVolume(volume, false);
            // The red channel of pixel (8, 8) in a frame 16 pixels wide with four floats a pixel.
            reds[k] = frame.Read()[(8 * 16 + 8) * 4];
        }
        // A hundred slices of 0.2 cubed let through about half.
        const float opacity = 1.0f - std::pow(1.0f - 0.008f, 100.0f);
        EXPECT_NEAR(reds[0], dynamic ? opacity / 2 : opacity, 0.02f) << dynamic;
        EXPECT_NEAR(reds[1], reds[0], 0.005f) << (dynamic ? "dynamic" : "constant");
    }
    // The fixture's TearDown destroys the programs of its own renderer only, so this local one has
    // to release its programs here.
    finer.DestroyPrograms(&window);
}

TEST_F(Insight3DDrawing, SlicesClippedToWhereFragmentsAreKeptDrawTheSame)
{
    // A bright ball in one corner of a dark volume, and the same with one bright voxel in the opposite corner,
    // which widens the part of the stack that must be drawn.
    Tools::Array3DLarge<unsigned char> ball = Uniform(64, 0);
    for (int z = 0; z < 64; ++z)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // The ball is centred at (16, 16, 32). Its value falls from 255 in the middle to 0
                // at a radius of 7, so it stays within x and y of 9 to 23.
                const float r = std::sqrt(float((x - 16) * (x - 16) + (y - 16) * (y - 16) + (z - 32) * (z - 32)));
                if (r < 7.0f)
                    ball[z][y][x] = static_cast<unsigned char>(255.0f * (1.0f - r / 7.0f));
            }
    Tools::Array3DLarge<unsigned char> widened = ball;
    // The indices are z, y, x: the voxel lies at (56, 56, 8), outside the 40 x 40 pixels compared
    // below. It enlarges the region to be drawn without showing in the comparison.
    widened[8][56][56] = 255;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<GLubyte> frames[2];
    for (int k = 0; k < 2; ++k) {
        ShowVolume(k == 0 ? ball : widened);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.RenderVolume(volume, false);
        frames[k].resize(size_t(InsightTest::kFrameSize) * InsightTest::kFrameSize * 4);
        glReadPixels(0, 0, InsightTest::kFrameSize, InsightTest::kFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, frames[k].data());
    }
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 4; ++c) {
                const size_t at = (size_t(y) * InsightTest::kFrameSize + x) * 4 + c;
                // Every byte must agree, because clipping may shorten a slice or leave it out but
                // must not move it. Slices placed relative to the clipped region would sample the
                // ball at other depths and change its pixels.
                ASSERT_EQ(frames[0][at], frames[1][at]) << x << ", " << y << " channel " << c;
                // Counted on the alpha channel alone, so a pixel adds one and not four. Two empty
                // frames would also be equal, and this count rules them out.
                drawn += c == 3 && frames[0][at] > 0 ? 1 : 0;
            }
    EXPECT_GT(drawn, 50) << "the ball shows";
}

TEST_F(Insight3DDrawing, TheDynamicPassSetsHalfAVoxelOfTheMeanBrickEdge)
{
    ASSERT_TRUE(renderer.PrepareSubTextures(Point3D<int>(300, 300, 300), 8));
    ASSERT_EQ(renderer.GetBrickEdges(), Point3D<int>(256, 256, 256));
    renderer.SetBounds(Box3D<float>(0, 0, 0, 1, 1, 1));
    renderer.RenderVolume(volume, false);
    GL::ShaderProgram& program = renderer.GetVolumeProgram().GetProgram();
    const GLuint name = program.GetID(&window);
    ASSERT_NE(name, 0u);
    float offset = 0.0f;
    glGetUniformfv(name, glGetUniformLocation(name, "fGradientOffset"), &offset);
    // Half a voxel in the coordinates of a brick with an edge of 256 is 0.5 / 256 = 0.001953125.
    // The 300 voxels of the volume would give 0.00167.
    EXPECT_FLOAT_EQ(offset, 0.001953125f);
    EXPECT_EQ(renderer.GetVolumeProgram().GetFragmentSource(), Corlune::Insight3DGradientSource)
        << "default records take the dynamic path";
}

TEST_F(Insight3DDrawing, EqualSourcesMarkNothingAndEveryTextCompilesAndLinks)
{
    renderer.BuildSliceProgram(&window);
    ASSERT_TRUE(renderer.GetSliceProgram().GetFragmentShader().IsCompiled(&window));
    renderer.SetSliceShaderSources(Corlune::Insight3DVertexSource, Corlune::Insight3DSliceSource);
    EXPECT_TRUE(renderer.GetSliceProgram().GetFragmentShader().IsCompiled(&window));
    EXPECT_TRUE(renderer.GetSliceProgram().GetVertexShader().IsCompiled(&window));

    // Recording starts before the six builds, so a message from any of them would be counted. As
    // none is expected, the first line recorded later belongs to the broken shader.
    LumivaneTest::TraceRecorder traces;
    for (const std::string* fragment :
         {&Corlune::Insight3DSliceSource, &Corlune::Insight3DSliceSourceRgba, &Corlune::Insight3DVolumeSource,
          &Corlune::Insight3DVolumeSourceRgba, &Corlune::Insight3DGradientSource,
          &Corlune::Insight3DGradientSourceRgba}) {
        renderer.SetVolumeShaderSources(Corlune::Insight3DVertexSource, *fragment);
        renderer.BuildVolumeProgram(&window);
        EXPECT_TRUE(renderer.GetVolumeProgram().GetFragmentShader().IsCompiled(&window)) << *fragment;
        // Starts at 0, so a query that writes nothing fails the check.
        GLint linked = 0;
        renderer.GetVolumeProgram().GetProgram().GetParameter(&window, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, 1) << *fragment;
    }
    EXPECT_EQ(traces.Count(), 0u);

    // The body names an undeclared identifier, so the text can't compile and the build has to
    // trace the compiler's message under its own heading.
    renderer.SetVolumeShaderSources(Corlune::Insight3DVertexSource, "#version 110\nvoid main() { nothing; }\n");
    renderer.BuildVolumeProgram(&window);
    const auto lines = traces.Lines();
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // line begins with the heading.
    EXPECT_EQ(lines.front().rfind("Insight3D::BuildVolumeProgram (fragment shader)---------------------:\r\n", 0),
              0u);
}

TEST_F(Insight3DDrawing, ACopyKeepsTheWindowAndTextsButNoBricks)
{
    ShowVolume(Uniform(8, 3));
    renderer.SetWindowWidthLevel(0.25f, 0.5f);
    // The RGBA text is not what grey data selects, so the copy can have it only from the original.
    renderer.SetSliceShaderSources(Corlune::Insight3DVertexSource, Corlune::Insight3DSliceSourceRgba);
    Insight3D copy(renderer);
    EXPECT_FALSE(copy.HasData());
    EXPECT_EQ(copy.GetWindowWidth(), 0.25f);
    EXPECT_EQ(copy.GetWindowLevel(), 0.5f);
    EXPECT_EQ(copy.GetSliceProgram().GetFragmentSource(), Corlune::Insight3DSliceSourceRgba);
}

TEST(Insight3DWithoutGLSL, TheMissingLanguageIsTracedOncePerProgramKind)
{
    // The context is made once, by a lambda run at the first pass. The adjustment must be in place
    // before SetupOpenGL to affect this context's GLEW record, and it is taken away again
    // afterwards so that contexts made later report their real abilities.
    static UI::GLContext* context = [] {
        UI::SetGLEWContextAdjustment([](UI::GLEWContext& record) { record.shadingLanguage100 = false; });
        auto* made = new UI::GLContext;
        UI::PixelFormatSettings settings;
        settings.kind = UI::PixelFormatSettings::PBuffer;
        HDC screen = GetDC(nullptr);
        Tools::Vector2D<int> size(16, 16);
        made->GetImp()->SetupOpenGL(nullptr, screen, nullptr, settings, size);
        ReleaseDC(nullptr, screen);
        UI::SetGLEWContextAdjustment(nullptr);
        return made;
    }();
    ASSERT_TRUE(context->GetImp()->BeginContext());
    InsightTest::InsightSurface window;
    LumivaneTest::TraceRecorder traces;
    Insight3D first, second;
    // Three rounds call both builds, six calls in all, and the first renderer comes twice. Only
    // two lines may result, so what has been reported is remembered across renderer objects and
    // separately for volume and slice programs.
    for (Insight3D* renderer : {&first, &second, &first}) {
        renderer->BuildVolumeProgram(&window);
        renderer->BuildSliceProgram(&window);
    }
    const std::string tail = " (GLEW_ARB_shading_language_100)---------------------:\r\nGLSL shading language minimum "
                             "version of 100 not supported\r\n\r\n";
    EXPECT_EQ(traces.Lines(), (std::vector<std::string>{"Insight3D::BuildVolumeProgram" + tail,
                                                        "Insight3D::BuildSliceProgram" + tail}));
    // The build stops before a program object is made, so the name stays 0.
    EXPECT_EQ(first.GetVolumeProgram().GetProgram().GetID(&window), 0u);
    context->GetImp()->EndContext();
}
