// The "%e" text of single-precision values, against the C library's printf over tables of values where a fast
// conversion goes wrong: the edges of the range, every decade's boundary, exact ties and near-ties of the
// rounding, runs of consecutive floats and random bit patterns.
#include "Scan/ScientificText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string PrintfScientific(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%e", double(value));
    return text;
}

// Checks every value and reports at most a few mismatches, with the value's bits.
void ExpectPrintfText(const std::vector<float>& values)
{
    int failures = 0;
    for (const float value : values) {
        char text[ScientificText::kMaximumLength];
        const std::string ours(text, ScientificText::Write(text, value));
        if (ours == PrintfScientific(value))
            continue;
        ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<uint32_t>(value) << ": " << ours << " instead of "
                      << PrintfScientific(value);
        if (++failures == 10)
            return;
    }
}

// The value and the floats just beside it, on both signs.
void AddWithNeighbours(std::vector<float>& values, float value, int neighbours)
{
    float below = value, above = value;
    for (int i = 0; i < neighbours; ++i) {
        below = std::nextafter(below, -std::numeric_limits<float>::infinity());
        above = std::nextafter(above, std::numeric_limits<float>::infinity());
        values.insert(values.end(), {below, above, -below, -above});
    }
    values.insert(values.end(), {value, -value});
}

}  // namespace

TEST(ScientificText, WritesTheEdgesOfTheRangeAsPrintfDoes)
{
    using Limits = std::numeric_limits<float>;
    std::vector<float> values{0.0f, -0.0f, Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN(),
                              -Limits::quiet_NaN()};
    for (const float edge : {Limits::denorm_min(), Limits::min(), Limits::max(), 1.0f})
        AddWithNeighbours(values, edge, 50);
    // Every power of two, subnormal ones included.
    for (int e = -149; e <= 127; ++e)
        AddWithNeighbours(values, std::ldexp(1.0f, e), 2);
    ExpectPrintfText(values);
}

TEST(ScientificText, RoundsAtEveryDecadeAndOnTiesAsPrintfDoes)
{
    std::vector<float> values;
    // The float nearest each power of ten and its neighbours: where the exponent is decided, and where seven
    // nines round up into the next decade.
    for (int e = -45; e <= 38; ++e)
        for (const char* digits : {"1e", "9.9999995e", "9.9999996e", "1.0000005e"}) {
            const float value = std::strtof((digits + std::to_string(e)).c_str(), nullptr);
            if (std::isfinite(value) && value != 0.0f)
                AddWithNeighbours(values, value, 20);
        }
    // Exact ties on the eighth digit go to the even neighbour: halves between 10^6 and 2^23, where floats are
    // halves apart, and the integers ending in 5 between 10^7 and 2^24.
    for (float v = 1000000.5f; v < 1001000.0f; v += 1.0f)
        values.push_back(v);
    for (float v = 8388000.5f; v < 8388607.0f; v += 1.0f)
        values.push_back(v);
    for (float v = 10000005.0f; v < 10100000.0f; v += 10.0f)
        values.push_back(v);
    // Ties of larger and smaller magnitude: the same digits scaled by powers of two stay exact ties.
    for (int e = -60; e <= 60; e += 3)
        for (const float tie : {1234567.5f, 1000000.5f, 8388607.5f})
            values.push_back(std::ldexp(tie, e));
    ExpectPrintfText(values);
}

TEST(ScientificText, WritesRunsOfConsecutiveFloatsAndRandomBitsAsPrintfDoes)
{
    std::vector<float> values;
    // Runs of consecutive floats from places across the range, subnormal, small, ordinary and huge.
    for (const float start : {1e-44f, 1.1754e-38f, 3.0e-12f, 0.001f, 0.1f, 1.0f, 12.5f, 999.9f, 65536.0f, 1.0e7f,
                              4.2e19f, 3.3e38f}) {
        uint32_t bits = std::bit_cast<uint32_t>(start);
        for (int i = 0; i < 20000; ++i, ++bits)
            if (std::isfinite(std::bit_cast<float>(bits)))
                values.push_back(std::bit_cast<float>(bits));
    }
    std::mt19937 random(20261218);
    for (int i = 0; i < 300000; ++i)
        values.push_back(std::bit_cast<float>(uint32_t(random())));
    ExpectPrintfText(values);
}

TEST(ScientificText, AppendsToAText)
{
    std::string text = "x=";
    ScientificText::Append(text, -3.0e-1f);
    ScientificText::Append(text, 1.25f);
    EXPECT_EQ(text, "x=-3.000000e-011.250000e+00");
}
