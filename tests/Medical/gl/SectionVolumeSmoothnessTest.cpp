// The lit volume rendering of a section is smooth: a ball of bone in air, in voxels of 0.75 x 0.75 x 1 mm seen
// obliquely (the sample specimen's grid), drawn as the program draws it and with four times the slices, which a
// ray caster's picture resembles. Slices farther apart than the voxels along the view beat against their grid, and
// a gradient that differentiates the trilinear interpolation lights up every voxel plane: both show as fine detail
// over the whole ball that the finer picture lacks.
#include "../../Corlune/gl/InsightDrawing.h"

#include "Corlune/Volume/ColorTableTexture.h"
#include "Medical/Dicom/DicomSection.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Tessarin;
using Medical::DicomSection;
using Tools::Box3D;
using Tools::Point3D;

namespace {

constexpr int kBallFrame = 320;
constexpr int kBallColumns = 128;
constexpr int kBallSlices = 96;
constexpr float kBallPixelSpacing = 0.75f;
constexpr float kBallRadius = 40.0f;

// The renderer of a section that lays its slices this many times closer than the program does.
class FinerSlicesInsight : public DicomSection::SectionInsight {
public:
    explicit FinerSlicesInsight(float factor) : m_factor(factor) {}
    float GetSliceSpacing(const GL::LargeTexture3D::VolumeRenderParams& params) override
    {
        return SectionInsight::GetSliceSpacing(params) / m_factor;
    }

private:
    float m_factor;
};

class SlicedSection : public DicomSection {
public:
    explicit SlicedSection(float factor) : m_factor(factor) {}

protected:
    std::unique_ptr<SectionInsight> CreateInsight() override { return std::make_unique<FinerSlicesInsight>(m_factor); }

private:
    float m_factor;
};

// Luminance rows of a drawn frame, bottom row first.
using Luminance = std::vector<float>;

// Bone of 1200 inside the ball, air of -1000 outside, blended over 0.8 mm either side of its surface.
void FillBall(DicomSection& section)
{
    const Point3D<float> size((kBallColumns - 1) * kBallPixelSpacing, (kBallColumns - 1) * kBallPixelSpacing,
                              float(kBallSlices - 1));
    ASSERT_TRUE(section.Allocate(Box3D<float>(Point3D<float>(), size), Point3D<int>(kBallColumns, kBallColumns, kBallSlices)));
    const Point3D<float> centre = size * 0.5f;
    for (int z = 0; z < kBallSlices; ++z)
        for (int y = 0; y < kBallColumns; ++y) {
            short* row = section.GetVoxels().GetSlice(z).GetRow(y);
            for (int x = 0; x < kBallColumns; ++x) {
                const Point3D<float> p(x * kBallPixelSpacing, y * kBallPixelSpacing, float(z));
                const float outside = ((p - centre).Length() - kBallRadius) / 0.8f;
                const float inside = std::clamp(0.5f - 0.5f * outside, 0.0f, 1.0f);
                row[x] = short(std::lround(-1000.0f + 2200.0f * inside));
            }
        }
    section.SetTransferFunction(Corlune::DefaultTransferFunction());
    ASSERT_TRUE(section.AllocateTexture(0, 0, nullptr));
}

// The ball drawn lit in perspective, seen from the front, a little from its side and above, with a headlight.
Luminance DrawBall(float sliceFactor, InsightTest::InsightSurface& window)
{
    SlicedSection section(sliceFactor);
    FillBall(section);
    InsightTest::OffscreenFrame frame(kBallFrame, GL_RGBA8);
    EXPECT_TRUE(frame.complete);
    Box3D<float> box;
    section.GetBoundingBox(box);
    const Point3D<float> centre = box.position + box.size * 0.5f;
    // The ball just fits the view angle; the box reaches beyond the frame.
    const double radius = box.size.Length() / 2;
    const double distance = 1.1 * kBallRadius / std::sin(15.0 * M_PI / 180.0);
    Point3D<float> toEye(0.22f, -1.0f, 0.3f);
    toEye.Normalize();
    const Point3D<float> eye = centre + toEye * float(distance);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, 1.0, distance - 1.01 * radius, distance + 1.01 * radius);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat headlight[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, headlight);
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 0, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DicomSection::VolumeRenderParams params;
    int standIn = 0;
    params.window = &window;
    params.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&standIn);
    params.companion = reinterpret_cast<Corlune::RenderingCompanion*>(&standIn);
    params.windowWidthLevel.Set(1900, 600);
    params.viewRay = Tools::Ray3D<float>(eye, centre - eye);
    EXPECT_TRUE(section.RenderVolume(params));
    glFinish();
    const std::vector<float> rgba = frame.Read();
    Luminance drawn(rgba.size() / 4);
    for (size_t i = 0; i < drawn.size(); ++i)
        drawn[i] = 255.0f * (rgba[4 * i] + rgba[4 * i + 1] + rgba[4 * i + 2]) / 3.0f;
    section.GetInsight()->DestroyPrograms(&window);
    glDisable(GL_BLEND);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    return drawn;
}

// The pixels well inside the ball's outline: drawn, and so are all within 4 pixels of them.
std::vector<bool> InsideOutline(const Luminance& frame)
{
    std::vector<bool> inside(frame.size());
    for (size_t i = 0; i < frame.size(); ++i)
        inside[i] = frame[i] > 8.0f;
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<bool> eroded(frame.size(), false);
        for (int y = 1; y + 1 < kBallFrame; ++y)
            for (int x = 1; x + 1 < kBallFrame; ++x) {
                const size_t at = size_t(y) * kBallFrame + size_t(x);
                eroded[at] = inside[at] && inside[at - 1] && inside[at + 1] && inside[at - kBallFrame] &&
                             inside[at + kBallFrame];
            }
        inside.swap(eroded);
    }
    return inside;
}

struct Detail {
    // The mean square of each pixel less the mean of the 5 x 5 pixels around it: the fine detail.
    double fine = 0;
    // The variance of those 5 x 5 means: the shading at large.
    double coarse = 0;
};

Detail DetailWithin(const Luminance& frame, const std::vector<bool>& inside)
{
    double fine = 0, sum = 0, squares = 0;
    size_t count = 0;
    for (int y = 2; y + 2 < kBallFrame; ++y)
        for (int x = 2; x + 2 < kBallFrame; ++x) {
            const size_t at = size_t(y) * kBallFrame + size_t(x);
            if (!inside[at])
                continue;
            double mean = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    mean += frame[size_t(y + dy) * kBallFrame + size_t(x + dx)];
            mean /= 25.0;
            fine += (frame[at] - mean) * (frame[at] - mean);
            sum += mean;
            squares += mean * mean;
            ++count;
        }
    Detail detail;
    if (count == 0)
        return detail;
    detail.fine = fine / double(count);
    detail.coarse = squares / double(count) - (sum / double(count)) * (sum / double(count));
    return detail;
}

class SectionVolumeSmoothness : public InsightTest::InsightDrawing {};

}  // namespace

TEST_F(SectionVolumeSmoothness, TheLitBallHasNoMoreFineDetailThanWithFourTimesTheSlices)
{
    const Luminance drawn = DrawBall(1.0f, window);
    const Luminance finer = DrawBall(4.0f, window);
    const std::vector<bool> inside = InsideOutline(finer);
    const size_t covered = size_t(std::count(inside.begin(), inside.end(), true));
    ASSERT_GT(covered, size_t(kBallFrame) * kBallFrame / 2) << "the ball fills the frame";
    const Detail ours = DetailWithin(drawn, inside);
    const Detail reference = DetailWithin(finer, inside);
    EXPECT_LE(ours.fine, 1.5 * reference.fine) << "the slices beat against the voxels";
    EXPECT_LE(reference.fine, 0.007 * reference.coarse) << "the light shows the voxel grid";
    double difference = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
        difference += inside[i] ? std::abs(drawn[i] - finer[i]) : 0.0;
    EXPECT_LE(difference / double(covered), 4.0) << "finer slices keep the ball's opacity and shading";
}
