#include "Tools/Matrix.h"
#include "Tools/Matrix3x3.h"
#include "Tools/Matrix4x4.h"
#include "Tools/Vector.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace Tessarin::Math;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;

namespace {

constexpr float pi = std::numbers::pi_v<float>;

void ExpectNear(const Point3D<float>& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-6f);
    EXPECT_NEAR(p.y, y, 1e-6f);
    EXPECT_NEAR(p.z, z, 1e-6f);
}

}  // namespace

TEST(Matrix, OpenGLOrderIsColumnMajor)
{
    float values[16];
    for (int k = 0; k < 16; ++k)
        values[k] = float(k);
    const Matrix4x4<float> m(values);
    EXPECT_EQ(m.GetValue(0, 1), 4);
    EXPECT_EQ(m.GetValue(1, 0), 1);
    EXPECT_EQ(m.GetValue(3, 2), 11);
    double back[16];
    ASSERT_TRUE(m.GetOpenGLMatrix(back));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(back[k], k);
    EXPECT_FALSE(Matrix4x4<float>(Matrix<float>(3, 4)).GetOpenGLMatrix(back));
    const Matrix<double> r(2, 3, std::array<double, 6>{1, 2, 3, 4, 5, 6}.data());
    EXPECT_EQ(r.GetValue(1, 2), 6);
    EXPECT_EQ(r.GetValue(0, 1), 3);
}

TEST(Matrix, ProductTransposeAndIdentityFollowTheShapes)
{
    Matrix<float> a(2, 3);
    Matrix<float> b(3, 4);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            a.GetElement(i, j) = float(i + j);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            b.GetElement(i, j) = float(i * j);
    const Matrix<float> c = a * b;
    EXPECT_EQ(c.GetNumberOfRows(), 2);
    EXPECT_EQ(c.GetNumberOfColumns(), 4);
    EXPECT_EQ(c.GetValue(1, 3), 1 * 0 + 2 * 3 + 3 * 6);
    a *= b;
    EXPECT_EQ(a.GetNumberOfColumns(), 4);

    Matrix<double> t(2, 3);
    t.GetElement(0, 2) = 7;
    t.Transpose();
    EXPECT_EQ(t.GetNumberOfRows(), 3);
    EXPECT_EQ(t.GetValue(2, 0), 7);

    Matrix<double> wide(2, 3);
    wide.Fill(5);
    wide.SetIdentity();
    EXPECT_EQ(wide.GetValue(1, 1), 1);
    EXPECT_EQ(wide.GetValue(1, 2), 0);
    EXPECT_EQ(wide.GetValue(0, 1), 0);

    Matrix<double> swap(2, 2, nullptr);
    swap.SwapRows(0, 1);
    EXPECT_EQ(swap.GetValue(0, 1), 1);
    EXPECT_EQ(Vector<double>(3).GetNumberOfRows(), 3);
    EXPECT_TRUE(Matrix<double>(2, 2, nullptr) == Matrix<double>(2, 2, nullptr));
    EXPECT_TRUE(Matrix<double>(2, 2, nullptr) != swap);
    EXPECT_TRUE(Matrix<double>(2, 2) != Matrix<double>(2, 3));
    EXPECT_EQ(Matrix3x3<float>().GetNumberOfColumns(), 3);
}

TEST(Matrix4x4, TranslateAndProjectiveRow)
{
    Identity4x4<float> m;
    m.Translate({1, 2, 3});
    ExpectNear(m.TransformPoint({0, 0, 0}), 1, 2, 3);
    ExpectNear(m.TransformDirection({1, 0, 0}), 1, 0, 0);
    const Ray3D<float> ray = m.TransformRay(Ray3D<float>({0, 0, 0}, {0, 0, 2}));
    ExpectNear(ray.origin, 1, 2, 3);
    ExpectNear(ray.direction, 0, 0, 2);

    Identity4x4<float> half;
    half.GetElement(3, 3) = 2;
    ExpectNear(half.TransformPoint({2, 4, 6}), 1, 2, 3);
}

TEST(Matrix4x4, RotationsTurnByMinusTheAngleAndAboutAnAxisByPlus)
{
    Identity4x4<float> z;
    z.RotateZ(pi / 2);
    ExpectNear(z.TransformPoint({1, 0, 0}), 0, -1, 0);
    Identity4x4<float> x;
    x.RotateX(pi / 2);
    ExpectNear(x.TransformPoint({0, 1, 0}), 0, 0, -1);
    Identity4x4<float> y;
    y.RotateY(pi / 2);
    ExpectNear(y.TransformPoint({0, 0, 1}), -1, 0, 0);

    Identity4x4<float> axisZ;
    axisZ.RotateAboutAxis({0, 0, 1}, pi / 2);
    ExpectNear(axisZ.TransformPoint({1, 0, 0}), 0, 1, 0);
    Point3D<float> v(1, 0, 0);
    RotateAboutAxis({1, 1, 1}, 2 * pi / 3, v);
    ExpectNear(v, 0, 1, 0);
    Point3D<float> w(1, 0, 0);
    RotateAboutAxis({0, 0, 0}, pi / 2, w);
    ExpectNear(w, 0, 1, 0);

    Identity4x4<double> d;
    d.RotateByDirectionAngles({1, 2, 2});
    const Point3D<double> u = d.TransformPoint({1, 0, 0});
    EXPECT_NEAR(u.x, 1.0 / 3, 1e-12);
    EXPECT_NEAR(u.y, -2.0 / 3, 1e-12);
    EXPECT_NEAR(u.z, -2.0 / 3, 1e-12);
    const Line3D<double> line = d.TransformRay(Line3D<double>({0, 0, 0}, {3, 0, 0}));
    EXPECT_NEAR(line.direction.x, 1.0, 1e-12);
}
