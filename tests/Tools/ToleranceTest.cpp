/*
 * Pins down the tolerant comparisons for floating-point values, the exact ones for integers, and a
 * few scalar functions. Callers pass the tolerance as a scale, normally ToleranceScale for their
 * type; it puts the limit at 1e-5 for float and between 5e-9 and 2e-8 for double. Comparisons with
 * NaN come out false whichever way the question is asked.
 */
#include "Tools/MathFunctions.h"
#include "Tools/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Tessarin::Math;

TEST(Tolerance, FloatThresholdIsInclusiveAtTheSinglePrecisionValue)
{
    EXPECT_TRUE(IsZero(1e-6f, ToleranceScale<float>()));
    // Exactly on the limit still counts as zero, for both signs; 1.01e-5 is just past it.
    EXPECT_TRUE(IsZero(1e-5f, ToleranceScale<float>()));
    EXPECT_TRUE(IsZero(-1e-5f, ToleranceScale<float>()));
    EXPECT_FALSE(IsZero(1.01e-5f, ToleranceScale<float>()));
    EXPECT_TRUE(IsNonZero(1.01e-5f, ToleranceScale<float>()));
}

TEST(Tolerance, DoubleEqualityWithinOneHundredMillionth)
{
    EXPECT_TRUE(IsEqual(1.0, 1.0 + 5e-9, ToleranceScale<double>()));
    EXPECT_FALSE(IsEqual(1.0, 1.0 + 2e-8, ToleranceScale<double>()));
    EXPECT_TRUE(IsNotEqual(1.0, 1.0 + 2e-8, ToleranceScale<double>()));
}

// IsNonZero is not the negation of IsZero: both are false for NaN. Replacing one by the negated
// other changes what happens to NaN.
TEST(Tolerance, NaNIsNeitherZeroNorNonZero)
{
    const float nanF = std::numeric_limits<float>::quiet_NaN();
    const double nanD = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(IsZero(nanF, ToleranceScale<float>()));
    EXPECT_FALSE(IsNonZero(nanF, ToleranceScale<float>()));
    EXPECT_FALSE(IsZero(nanD, ToleranceScale<double>()));
    EXPECT_FALSE(IsNonZero(nanD, ToleranceScale<double>()));
    EXPECT_FALSE(IsEqual(nanD, nanD, ToleranceScale<double>()));
}

TEST(Tolerance, IntegersCompareExactlyWhateverTheScale)
{
    EXPECT_TRUE(IsEqual(3, 3, 1000000));
    // With a tolerance this large, 1 would pass for zero if the scale were used for integers.
    EXPECT_FALSE(IsZero(1, 1000000));
    EXPECT_TRUE(IsZero(0, 0));
}

TEST(Tolerance, UnitIntervalIsTightBelowZeroAndLooseAboveOne)
{
    struct Case {
        double x;
        bool inside;
    };
    // The two ends differ: -1e-10 is already outside, while 1 + 5e-9, a larger excess, is still
    // inside. NaN is outside.
    const Case cases[] = {{-1e-17, true}, {-1e-10, false}, {0.0, true}, {0.5, true},
                          {1.0 + 5e-9, true}, {1.0 + 2e-8, false}, {std::nan(""), false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsInUnitInterval(c.x), c.inside) << c.x;
}

TEST(Tolerance, FiniteRejectsInfinitiesAndNaN)
{
    EXPECT_TRUE(IsFinite(std::numeric_limits<float>::max()));
    EXPECT_TRUE(IsFinite(std::numeric_limits<double>::max()));
    EXPECT_FALSE(IsFinite(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(IsFinite(-std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsFinite(std::numeric_limits<double>::quiet_NaN()));
}

TEST(ScalarFunctions, BinomialAndBernstein)
{
    EXPECT_EQ(Binomial(5, 2), 10);
    EXPECT_EQ(Binomial(5, 0), 1);
    // Equals Binomial(6, 2) by symmetry: 6 * 5 / 2 = 15.
    EXPECT_EQ(Binomial(6, 4), 15);
    EXPECT_EQ(Binomial(20, 10), 184756);
    // Needs 0 to the power 0 to count as 1, as does the next line at the other end. The middle
    // case is 2 * 0.5 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(BernsteinPolynomial(3, 0, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(BernsteinPolynomial(3, 3, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(BernsteinPolynomial(2, 1, 0.5f), 0.5f);
    EXPECT_NEAR(Log10(1000.0f), 3.0f, 1e-6f);
}
