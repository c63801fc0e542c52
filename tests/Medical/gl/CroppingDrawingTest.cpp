/*
 * Drives CroppingBehavior in an offscreen OpenGL context and checks its clip planes, the crop
 * lines of the slice views and the face outline of the 3D view. The fixture attaches the behaviour
 * and a slicing avatar to one selection context. Tests then change crop bounds, hover and focus
 * through that context and draw between the BeginRendering and EndRendering calls of SetUp and
 * TearDown. Most checks read the lines a recording painter collected, in groups of five per crop
 * line; the clip plane and pixel tests ask OpenGL instead.
 */
#include "FrameAvatar.h"
#include "OffscreenGL.h"
#include "PixelView.h"
#include "RecordingPainter.h"

#include "Medical/Viewing/CroppingBehavior.h"
#include "GLUI/IGL/IGLWindow.h"
#include "Workflow/SelectionContext.h"

#include <array>
#include <cmath>
#include <set>

using namespace Tessarin;
using Medical::CroppingBehavior;
using Tools::Box3D;
using Tools::Point3D;
using CropColor = Tools::ColorRgba<float>;

namespace {

namespace Crop = ::SelectionSet_CroppingBehavior;

using MedicalGLTest::ExpectNear;
using MedicalGLTest::FrameAvatar;
using MedicalGLTest::RecordingPainter;

// Opens the protected per-plane rendering parameters to the tests, which read them to see whether
// a draw call stored anything for its view.
class ShownCropping : public CroppingBehavior {
public:
    float DetailLevel(int plane) const { return m_renderingParams[size_t(plane)].detailLevel; }
};

class CropView : public UI::IGLWindow {
public:
    void GetRegion(Box3D<float>& box) override { box = region; }
    // The last three numbers are sizes, not an upper corner: a box of (1, 0, 0, 1, 1, 1) spans x
    // from 1 to 2.
    Box3D<float> region{0, 0, 0, 200, 200, 200};
};

// An 800 x 600 pbuffer with one unit a pixel looking down -Z, a region of 200 units a side over 201 voxels (one
// index a unit) cropped to X 50..150, Y 40..160, Z 20..180, and the slicing avatar at (100, 100, 100).
class CroppingDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        // The context has to be current before the view is loaded, since OpenGL calls act on the
        // calling thread's current context.
        ASSERT_TRUE(offscreen.MakeCurrent());
        MedicalGLTest::LoadPixelView();
        ASSERT_TRUE(context.AttachBehavior(&crop).IsTrue());
        avatar.frame.origin = Point3D<float>(100, 100, 100);
        ASSERT_TRUE(context.AttachBehavior(&avatar).IsTrue());
        window.SetWorkflow(&context);
        crop.SetVolumeDimensions(201, 201, 201);
        // Voxel indices in the order of kFaces. They equal the region's coordinates only because
        // 201 voxels span 200 units; kBounds repeats them for DrawnFaces and must change with
        // them.
        const int bounds[6] = {50, 150, 40, 160, 20, 180};
        for (int f = 0; f < 6; ++f)
            context.Select(kFaces[f], bounds[f], true).IsTrue();
        crop.SetFramePainter(&painter);
        // A broken pattern differs from the solid 0xFFFF, so the tests can tell the crop lines and
        // guides from the handles.
        style.stipplePattern = 0x0F0F;
        // Detail level 2.
        window.GetRenderingCompanion().BeginRendering(&window, nullptr, 1.0f, 1.0f, Box3D<float>(), 1.0f, 2.0f,
                                                      false);
    }
    void TearDown() override
    {
        window.GetRenderingCompanion().EndRendering(&window);
        wglMakeCurrent(nullptr, nullptr);
    }
    // The faces of the crop lines drawn, one per five lines (the line, two handles, two guides).
    std::vector<int> DrawnFaces()
    {
        std::vector<int> faces;
        // Asking for i + 4 to exist skips an incomplete last group and copes with an empty list
        // without underflow.
        for (size_t i = 0; i + 4 < painter.lines.size(); i += 5) {
            const Point3D<float>& a = painter.lines[i].a;
            const Point3D<float>& b = painter.lines[i].b;
            for (int f = 0; f < 6; ++f) {
                const float at = float(kBounds[f]);
                // f / 2 selects the axis, and a line belongs to a face when both ends lie at its
                // bound. A line from (50, 40) to (150, 40) fails face 0, as its second x is 150,
                // and matches face 2. This works for slice views only: an edge of the 3D outline
                // lies on two faces, and the first match would hide the other.
                const float pa = f / 2 == 0 ? a.x : f / 2 == 1 ? a.y : a.z;
                const float pb = f / 2 == 0 ? b.x : f / 2 == 1 ? b.y : b.z;
                if (std::abs(pa - at) < 1e-3f && std::abs(pb - at) < 1e-3f) {
                    faces.push_back(f);
                    break;
                }
            }
        }
        return faces;
    }

    static constexpr int kBounds[6] = {50, 150, 40, 160, 20, 180};
    // The position in this array is the face number used throughout: even for a minimum, odd for a
    // maximum, two per axis. The crop line selection carries the same number.
    const Type::SelectionSet kFaces[6] = {Crop::CropXMin(), Crop::CropXMax(), Crop::CropYMin(),
                                          Crop::CropYMax(), Crop::CropZMin(), Crop::CropZMax()};
    GLTest::OffscreenContext offscreen{800, 600};
    Workflow::SelectionContext context;
    ShownCropping crop;
    FrameAvatar avatar;
    CropView window;
    RecordingPainter painter;
    Medical::ISlicingAvatarBehavior::FrameStyle style;
};

}  // namespace

TEST_F(CroppingDrawing, ClipPlanesKeepExactlyTheCropBox)
{
    // Reads back the six equations and also expects each plane to be enabled. OpenGL returns them
    // in eye coordinates, so they compare directly with region coordinates only under an identity
    // modelview matrix.
    auto planes = [] {
        std::array<std::array<double, 4>, 6> equations{};
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(glIsEnabled(GLenum(GL_CLIP_PLANE0 + i))) << i;
            glGetClipPlane(GLenum(GL_CLIP_PLANE0 + i), equations[size_t(i)].data());
        }
        return equations;
    };
    // With 11 voxels along a unit edge, index i lies at i / 10, so bounds 0 and 10 keep the whole
    // cube.
    window.region = Box3D<float>(0, 0, 0, 1, 1, 1);
    crop.SetVolumeDimensions(11, 11, 11);
    for (int f = 0; f < 6; ++f)
        context.Select(kFaces[f], f % 2 == 0 ? 0 : 10, true).IsTrue();
    crop.EnableClipPlanes(&window);
    using Equation = std::array<double, 4>;
    // A plane keeps the points where ax + by + cz + d >= 0. A minimum therefore has d = -min and a
    // maximum, with its normal reversed, d = max.
    const std::array<Equation, 6> unitCube = {Equation{1, 0, 0, 0},  Equation{-1, 0, 0, 1}, Equation{0, 1, 0, 0},
                                              Equation{0, -1, 0, 1}, Equation{0, 0, 1, 0},  Equation{0, 0, -1, 1}};
    EXPECT_EQ(planes(), unitCube);

    // X 2..8 of the region moved to x = 1.
    window.region = Box3D<float>(1, 0, 0, 1, 1, 1);
    context.Select(Crop::CropXMin(), 2, true).IsTrue();
    context.Select(Crop::CropXMax(), 8, true).IsTrue();
    crop.EnableClipPlanes(&window);
    const std::array<Equation, 6> equations = planes();
    // Index 2 lies at 1 + 2 / 10 = 1.2 and index 8 at 1 + 8 / 10 = 1.8. The Z planes stay as they
    // were.
    EXPECT_NEAR(equations[0][3], -1.2, 1e-6);
    EXPECT_NEAR(equations[1][3], 1.8, 1e-6);
    EXPECT_EQ(equations[5], unitCube[5]);
    // Planes left enabled here would make the last check fail even if the next call enabled none.
    for (int i = 0; i < 6; ++i)
        glDisable(GLenum(GL_CLIP_PLANE0 + i));

    // An axis of one voxel has no box and enables nothing.
    crop.SetVolumeDimensions(11, 1, 11);
    crop.EnableClipPlanes(&window);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(glIsEnabled(GLenum(GL_CLIP_PLANE0 + i))) << i;
}

TEST_F(CroppingDrawing, ASliceThroughTheBoxDrawsItsFourCropLinesWithHandlesAndGuides)
{
    // Face 2 is the Y minimum, so one of the four lines must take the highlight colour while the
    // other three keep the normal one.
    context.SelectHover(Crop::CropLine(), 2).IsTrue();
    crop.DrawInSliceView(&window, 0, style);
    ASSERT_EQ(painter.lines.size(), 20u);
    const std::vector<int> faces = DrawnFaces();
    EXPECT_EQ(std::set<int>(faces.begin(), faces.end()), (std::set<int>{0, 1, 2, 3}));
    // Guides reach the mean edge x 0.2 beyond the region: M = 280, handles s0 = 14 long, s1 = 2.1 from the line.
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(faces[k]);
        // Within a group, 0 is the crop line, 1 and 2 are the handles beyond its ends a and b, and
        // 3 and 4 are the guides beyond the same ends.
        const auto* line = &painter.lines[5 * k];
        const CropColor color = faces[k] == 2 ? style.highlightColor : style.normalColor;
        EXPECT_EQ(line[0].line, color);
        EXPECT_EQ(line[0].outline, style.outlineColor);
        EXPECT_EQ(line[0].stipple, 0x0F0F);
        EXPECT_EQ(line[0].outlineWidth, 3.0f);
        EXPECT_EQ(line[0].lineWidth, 1.0f);
        // Points from b to a, so p + u and q - u both lead outwards whichever way round the line
        // was drawn.
        Point3D<float> u = line[0].a - line[0].b;
        u.Normalize();
        const Point3D<float>& p = line[0].a;
        const Point3D<float>& q = line[0].b;
        for (int h = 1; h <= 2; ++h) {
            EXPECT_EQ(line[h].stipple, 0xFFFF);
            EXPECT_EQ(line[h].line, color);
            EXPECT_EQ(line[h].outline, color);
        }
        // A handle starts 2.1 from the line's end and is 14 long, so its far end is at 2.1 + 14 =
        // 16.1.
        ExpectNear(line[1].a, p + u * 16.1f);
        ExpectNear(line[1].b, p + u * 2.1f);
        ExpectNear(line[2].a, q - u * 2.1f);
        ExpectNear(line[2].b, q - u * 16.1f);
        CropColor guide = faces[k] == 2 ? style.highlightColor : CropColor(0.5f, 0.5f, 0.5f, 1.0f);
        guide.alpha *= 0.5f;
        CropColor outline = style.outlineColor;
        outline.alpha *= 0.5f;
        for (int g = 3; g <= 4; ++g) {
            EXPECT_EQ(line[g].line, guide);
            EXPECT_EQ(line[g].outline, outline);
            EXPECT_EQ(line[g].stipple, 0x0F0F);
        }
        ExpectNear(line[3].a, p + u * 280.0f);
        ExpectNear(line[4].b, q - u * 280.0f);
    }
    // Only view 0 has been drawn so far, so view 1 still has its initial level of 1.
    EXPECT_FLOAT_EQ(crop.DetailLevel(0), 2.0f);
    EXPECT_FLOAT_EQ(crop.DetailLevel(1), 1.0f);

    // The XZ view's slice y = 100 crosses the X and Z faces.
    painter.Clear();
    crop.DrawInSliceView(&window, 1, style);
    const std::vector<int> xz = DrawnFaces();
    EXPECT_EQ(std::set<int>(xz.begin(), xz.end()), (std::set<int>{0, 1, 4, 5}));
}

TEST_F(CroppingDrawing, ASliceMissingTheBoxDrawsNothingButKeepsTheViewsParameters)
{
    // View 2 cuts across X, and 170 is outside the crop range 50..150.
    avatar.frame.origin.x = 170;
    crop.DrawInSliceView(&window, 2, style);
    EXPECT_TRUE(painter.lines.empty());
    EXPECT_FLOAT_EQ(crop.DetailLevel(2), 2.0f);
    // Without a box (one voxel along Z) not even the parameters are kept.
    crop.SetVolumeDimensions(201, 201, 1);
    avatar.frame.origin.x = 100;
    // View 0 has not been drawn in this test, so its level of 1 shows that nothing was stored;
    // view 2 already holds 2.
    crop.DrawInSliceView(&window, 0, style);
    EXPECT_TRUE(painter.lines.empty());
    EXPECT_FLOAT_EQ(crop.DetailLevel(0), 1.0f);
}

TEST_F(CroppingDrawing, TheThreeDViewOutlinesTheHoveredFaceWhileItHasFocus)
{
    crop.DrawIn3DView(&window, style);
    context.SelectHover(Crop::CropLine(), 4).IsTrue();
    crop.DrawIn3DView(&window, style);
    EXPECT_TRUE(painter.lines.empty());
    // Hover has to be cleared first, so that the next draw sees focus alone. Neither selection is
    // enough without the other.
    context.UnSelectAllHover(Crop::CropLine()).IsTrue();
    context.SelectFocus(Crop::CropLine(), 4).IsTrue();
    crop.DrawIn3DView(&window, style);
    EXPECT_TRUE(painter.lines.empty());

    context.SelectHover(Crop::CropLine(), 4).IsTrue();
    crop.DrawIn3DView(&window, style);
    ASSERT_EQ(painter.lines.size(), 20u);
    // The face z = 20: two edges along X, then two along Y; guides end on the region grown by 40.
    const Point3D<float> ends[4][2] = {{{50, 40, 20}, {150, 40, 20}},
                                       {{50, 160, 20}, {150, 160, 20}},
                                       {{50, 40, 20}, {50, 160, 20}},
                                       {{150, 40, 20}, {150, 160, 20}}};
    const Point3D<float> guideEnds[4][2] = {{{-40, 40, 20}, {240, 40, 20}},
                                            {{-40, 160, 20}, {240, 160, 20}},
                                            {{50, -40, 20}, {50, 240, 20}},
                                            {{150, -40, 20}, {150, 240, 20}}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto* line = &painter.lines[5 * size_t(k)];
        ExpectNear(line[0].a, ends[k][0]);
        ExpectNear(line[0].b, ends[k][1]);
        // Widths are the reverse of the slice view's: 1 for the line's outline and 3 for the
        // handle's. The hovered face also keeps the normal colour here.
        EXPECT_EQ(line[0].outlineWidth, 1.0f);
        EXPECT_EQ(line[0].line, style.normalColor);
        EXPECT_EQ(line[1].stipple, 0xFFFF);
        EXPECT_EQ(line[1].outlineWidth, 3.0f);
        EXPECT_EQ(line[3].line, CropColor(0.5f, 0.5f, 0.5f, 0.5f));
        // Guide 3 leaves from end b and guide 4 from end a, the opposite of the slice view. They
        // stop at -40 and 240 rather than running a fixed 280 from the line.
        ExpectNear(line[3].b, guideEnds[k][1]);
        ExpectNear(line[4].b, guideEnds[k][0]);
    }

    // A face across X lists its edges along Z first.
    painter.Clear();
    // Focus still holds face 4, so it is the hovered number that chooses the face to outline.
    context.SelectHover(Crop::CropLine(), 1).IsTrue();
    crop.DrawIn3DView(&window, style);
    ASSERT_EQ(painter.lines.size(), 20u);
    ExpectNear(painter.lines[0].a, Point3D<float>(150, 40, 20));
    ExpectNear(painter.lines[0].b, Point3D<float>(150, 40, 180));
}

TEST_F(CroppingDrawing, CropLinesReachThePixelsOfTheSliceView)
{
    // Without a painter the lines go to OpenGL, where the pixels can be read.
    crop.SetFramePainter(nullptr);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    style.normalColor = CropColor(1, 0, 0, 1);
    // A transparent outline and a solid stipple leave the red line as the only thing to sample,
    // with no gap at the chosen pixels.
    style.outlineColor = CropColor(0, 0, 0, 0);
    style.stipplePattern = 0xFFFF;
    glEnable(GL_DEPTH_TEST);
    crop.DrawInSliceView(&window, 0, style);
    glFinish();
    auto red = [](int x, int y) {
        unsigned char pixel[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return int(pixel[0]);
    };
    // One unit is one pixel, so (50, 100) is on the X minimum line, (100, 160) on the Y maximum
    // line and (100, 100) in the empty middle of the box.
    EXPECT_GT(red(50, 100), 200);
    EXPECT_GT(red(100, 160), 200);
    EXPECT_EQ(red(100, 100), 0);
    // The drawing switched the depth test off within its own attribute scope.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_DEPTH_TEST);
}
