/*
 * Checks VolumeSampler, which reads values between the voxels of a volume laid over a box in world
 * space. The fixture's volume is linear in each index, so interpolated values and gradients can be
 * worked out by hand. The last constructor argument is the value returned for points outside. The
 * sampler is given a pointer to the volume, which the tests keep alive alongside it.
 */
#include "Tools/Array3D.h"
#include "Tools/Array3DLarge.h"
#include "Tools/VolumeSampler.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarin::Tools;

namespace {

// A 2 x 2 x 2 volume whose voxel (i, j, k) holds 1 + i + 2j + 4k, over the world box (0, 0, 0, 10, 10, 10).
class Sampler : public testing::Test {
protected:
    // Runs before each test on a fresh fixture, so no test sees changes made by another.
    void SetUp() override
    {
        m_volume.Allocate(2, 2, 2);
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    m_volume.GetSlice(k).GetRow(j)[i] = short(1 + i + 2 * j + 4 * k);
    }

    Array3DLarge<short> m_volume;
    const Box3D<float> m_bounds{0, 0, 0, 10, 10, 10};
};

}  // namespace

TEST_F(Sampler, CellCentreGivesTheMeanAndItsDistance)
{
    const VolumeSampler<Array3DLarge<short>> sampler(&m_volume, m_bounds, -1);
    // Two voxels span one interval, so the spacing is 10 / (2 - 1): the voxels lie on the corners
    // of the box.
    EXPECT_TRUE(sampler.GetSpacing() == Point3D<float>(10, 10, 10));
    float distance = 0;
    // The mean of 1 to 8 is 4.5. The distance is the one to the nearest voxel, here a corner 5
    // away along each axis.
    EXPECT_FLOAT_EQ(sampler.Sample({5, 5, 5}, &distance), 4.5f);
    EXPECT_NEAR(distance, std::sqrt(75.0f), 1e-5f);
    EXPECT_FLOAT_EQ(sampler.Sample({0, 0, 0}, &distance), 1);
    EXPECT_EQ(distance, 0);
}

TEST_F(Sampler, MaximumFacesAreOutside)
{
    const VolumeSampler<Array3DLarge<short>> sampler(&m_volume, m_bounds, -1);
    float value = 99;
    // The box is half open: points on a maximum face are outside, while those on a minimum face
    // are inside.
    EXPECT_EQ(sampler.Sample({10, 5, 5}), -1);
    EXPECT_FALSE(sampler.SampleInside({10, 5, 5}, value));
    // A failed call leaves the caller's value untouched.
    EXPECT_EQ(value, 99);
    // On the face x = 0 only the voxels with i = 0 contribute.
    EXPECT_FLOAT_EQ(sampler.Sample({0, 5, 5}), (1 + 3 + 5 + 7) / 4.0f);
    EXPECT_EQ(sampler.Sample({std::nanf(""), 5, 5}), -1);
}

TEST_F(Sampler, InterpolateReachesTheLastVoxelExactly)
{
    const VolumeSampler<Array3DLarge<short>> sampler(&m_volume, m_bounds, -1);
    float value = 0;
    // Takes voxel coordinates, not world ones, and here the upper limit belongs to the range,
    // unlike in Sample.
    EXPECT_TRUE(sampler.Interpolate({1, 0, 0}, value));
    EXPECT_EQ(value, 2);
    value = 99;
    EXPECT_FALSE(sampler.Interpolate({1.0001f, 0, 0}, value));
    EXPECT_FALSE(sampler.Interpolate({-0.0001f, 0, 0}, value));
    EXPECT_FALSE(sampler.Interpolate({std::nanf(""), 0, 0}, value));
    EXPECT_EQ(value, 99);
}

TEST_F(Sampler, OneSliceVolumeOnlyInterpolatesOnItsPlane)
{
    Array3D<float> flat;
    flat.Allocate(2, 2, 1);
    flat.Fill(3);
    const VolumeSampler<Array3D<float>> sampler(&flat, m_bounds, -1);
    // A single slice has no interval to divide by, so the spacing falls back to 1. Only the plane
    // z = 0 yields values, although the box reaches up to 10.
    EXPECT_EQ(sampler.GetSpacing().z, 1);
    EXPECT_EQ(sampler.Sample({5, 5, 0}), 3);
    EXPECT_EQ(sampler.Sample({5, 5, 4}), -1);
}

TEST_F(Sampler, GetVoxelClampsItsIndices)
{
    Array3DLarge<short> cube;
    cube.Allocate(4, 4, 4);
    cube.Fill(0);
    cube.GetSlice(3).GetRow(0)[0] = 42;
    const VolumeSampler<Array3DLarge<short>> sampler(&cube, m_bounds, -1);
    // Clamped to voxel (0, 0, 3), the one set above.
    EXPECT_EQ(sampler.GetVoxel(-5, 0, 99), 42);
}

TEST_F(Sampler, AMissingOrEmptyVolumeReadsAsOutside)
{
    Array3DLarge<short> empty;
    const VolumeSampler<Array3DLarge<short>> sampler(&empty, m_bounds, -1);
    EXPECT_EQ(sampler.Sample({5, 5, 5}), -1);
    // With no voxels there is nothing to clamp to, so the outside value is returned; a null volume
    // behaves the same.
    EXPECT_EQ(sampler.GetVoxel(0, 0, 0), -1);
    const VolumeSampler<Array3D<float>> none(nullptr, m_bounds, -2);
    EXPECT_EQ(none.Sample({0, 0, 0}), -2);
    EXPECT_EQ(none.GetVoxel(3, 3, 3), -2);
}

TEST_F(Sampler, GradientByCentralDifferences)
{
    const VolumeSampler<Array3DLarge<short>> sampler(&m_volume, m_bounds, 0);
    Point3D<float> g;
    ASSERT_TRUE(sampler.ComputeGradient({5, 5, 5}, {1, 1, 1}, g));
    // The value rises by 1, 2 and 4 per voxel along x, y and z. With a spacing of 10 this gives
    // 0.1, 0.2 and 0.4 per world unit.
    EXPECT_NEAR(g.x, 0.1f, 1e-6f);
    EXPECT_NEAR(g.y, 0.2f, 1e-6f);
    EXPECT_NEAR(g.z, 0.4f, 1e-6f);
    // Within a step of the maximum x face the forward probe lands on it and reads the outside value 0.
    ASSERT_TRUE(sampler.ComputeGradient({9.5f, 5, 5}, {1, 1, 1}, g));
    // The value at 8.5 is 1 + 0.85 + 1 + 2 = 4.85, so the gradient drops to -2.425. Near the
    // maximum faces it reflects the outside value and not the data.
    EXPECT_FLOAT_EQ(g.x, (0 - sampler.Sample({8.5f, 5, 5})) / 2);
    // Only a point that is itself outside makes the call fail.
    EXPECT_FALSE(sampler.ComputeGradient({10, 5, 5}, {1, 1, 1}, g));
}
