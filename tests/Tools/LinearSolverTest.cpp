#include "Tools/Matrix.h"
#include "Tools/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

using namespace Tessarin::Math;

namespace {

// Rows given row by row, as they are written on paper.
template <typename T>
Matrix<T> Rows(int rows, int columns, std::initializer_list<T> values)
{
    Matrix<T> m(rows, columns);
    auto it = values.begin();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            m.GetElement(i, j) = *it++;
    return m;
}

}  // namespace

TEST(Solve, SquareSystemsWithAndWithoutRowExchange)
{
    Matrix<double> x;
    EXPECT_DOUBLE_EQ(Solve(Rows<double>(2, 2, {2, 1, 1, 3}), Rows<double>(2, 1, {3, 5}), x), 5);
    EXPECT_DOUBLE_EQ(x.GetValue(0, 0), 0.8);
    EXPECT_DOUBLE_EQ(x.GetValue(1, 0), 1.4);

    Matrix<float> xf;
    EXPECT_FLOAT_EQ(Solve(Rows<float>(2, 2, {0, 1, 1, 0}), Rows<float>(2, 1, {2, 3}), xf), -1);
    EXPECT_FLOAT_EQ(xf.GetValue(0, 0), 3);
    EXPECT_FLOAT_EQ(xf.GetValue(1, 0), 2);
}

TEST(Solve, OverDeterminedSystemIsSolvedInTheLeastSquaresSense)
{
    const Matrix<double> a = Rows<double>(3, 2, {1, 0, 0, 1, 1, 1});
    const Matrix<double> b = Rows<double>(3, 1, {1, 2, 3.3});
    Matrix<double> x;
    EXPECT_NEAR(Solve(a, b, x), 3, 1e-12);
    EXPECT_EQ(x.GetNumberOfRows(), 2);
    EXPECT_NEAR(x.GetValue(0, 0), 1.1, 1e-12);
    EXPECT_NEAR(x.GetValue(1, 0), 2.1, 1e-12);
    EXPECT_EQ(a.GetNumberOfRows(), 3);  // the inputs are left alone
}

TEST(Solve, SingularSystemsShowInTheDeterminant)
{
    Matrix<double> x;
    EXPECT_EQ(Solve(Rows<double>(2, 2, {1, 2, 2, 4}), Rows<double>(2, 1, {1, 1}), x), 0);
    EXPECT_FALSE(std::isfinite(x.GetValue(1, 0)));
    EXPECT_TRUE(std::isnan(Solve(Rows<double>(3, 3, {0, 1, 0, 0, 1, 0, 0, 0, 1}), Rows<double>(3, 1, {1, 1, 1}), x)));

    // A candidate within the tolerance of zero never becomes the pivot, even over an exact 0: the zero pivot
    // then spoils the later column.
    Matrix<float> xf;
    EXPECT_TRUE(std::isnan(Solve(Rows<float>(2, 2, {0, 1, 1e-6f, 1}), Rows<float>(2, 1, {1, 1}), xf)));
    EXPECT_FLOAT_EQ(Solve(Rows<float>(2, 2, {0, 1, 1e-4f, 1}), Rows<float>(2, 1, {1, 1}), xf), -1e-4f);

    // A right-hand side shorter than the system cannot be solved.
    EXPECT_TRUE(std::isnan(Solve(Rows<double>(2, 2, {1, 0, 0, 1}), Rows<double>(1, 1, {1}), x)));
    EXPECT_TRUE(std::isnan(x.GetValue(1, 0)));
    // More rows than columns with a right-hand side of another length is no least-squares system either.
    EXPECT_TRUE(std::isnan(Solve(Rows<double>(4, 1, {1, 2, 3, 4}), Rows<double>(5, 1, {1, 1, 1, 1, 1}), x)));
    EXPECT_EQ(x.GetNumberOfRows(), 4);
}

TEST(Invert, InvertsColumnByColumn)
{
    Matrix<double> identity(3, 3, nullptr);
    ASSERT_TRUE(identity.Invert());
    EXPECT_EQ(identity.GetValue(1, 1), 1);
    EXPECT_EQ(identity.GetValue(0, 1), 0);

    Matrix<double> diagonal = Rows<double>(3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 8});
    ASSERT_TRUE(diagonal.Invert());
    EXPECT_DOUBLE_EQ(diagonal.GetValue(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(diagonal.GetValue(1, 1), 0.25);
    EXPECT_DOUBLE_EQ(diagonal.GetValue(2, 2), 0.125);

    Identity4x4<float> rotation;
    rotation.RotateAboutAxis({1, 2, 3}, 0.7f);
    rotation.Translate({4, 5, 6});
    Matrix4x4<float> inverse = rotation;
    ASSERT_TRUE(inverse.Invert());
    const Matrix4x4<float> product = rotation * inverse;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.GetValue(i, j), i == j ? 1.0f : 0.0f, 1e-5f);
}

TEST(Invert, RefusesSingularAndNonSquareMatricesAndLeavesThem)
{
    for (const Matrix<double>& m : {Rows<double>(2, 2, {1, 2, 2, 4}), Rows<double>(3, 3, {0, 1, 0, 0, 1, 0, 0, 0, 1}),
                                    Rows<double>(2, 3, {1, 0, 0, 0, 1, 0}), Matrix<double>(2, 2)}) {
        Matrix<double> copy = m;
        EXPECT_FALSE(copy.Invert());
        ASSERT_EQ(copy.GetNumberOfRows(), m.GetNumberOfRows());
        ASSERT_EQ(copy.GetNumberOfColumns(), m.GetNumberOfColumns());
        for (int i = 0; i < m.GetNumberOfRows(); ++i)
            for (int j = 0; j < m.GetNumberOfColumns(); ++j)
                EXPECT_EQ(copy.GetValue(i, j), m.GetValue(i, j));
    }
}
