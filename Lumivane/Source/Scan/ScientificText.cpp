#include "Scan/ScientificText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ScientificText {

namespace {

// The powers of ten that scale every finite float into seven digits before the point: 10^-33 to 10^51, each
// correctly rounded by the compiler.
constexpr int kLowestPowerOfTen = -33;
constexpr double kPowersOfTen[] = {
    1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19,
    1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,
    1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,
    1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,
    1e27,  1e28,  1e29,  1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,
    1e42,  1e43,  1e44,  1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51,
};
constexpr int kPowersOfTenCount = int(sizeof(kPowersOfTen) / sizeof(kPowersOfTen[0]));

// A float scaled by a power of ten in double is off its exact value by under 4e-8 (two roundings of at most
// half an ulp below 10^8); a scaled value that close to a rounding boundary is left to the exact conversion.
// From the top boundary on, seven digits round up into the next decade; below the bottom one the decimal
// exponent was taken one too high.
constexpr double kScaledMargin = 1e-6;
constexpr double kScaledTop = 9999999.5;
constexpr double kScaledBottom = 999999.5;

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

char* WriteDigitPair(char* out, uint32_t pair)
{
    std::memcpy(out, kDigitPairs + 2 * pair, 2);
    return out + 2;
}

// The value scaled so that seven digits stand before the point: d * 10^(6 - exponent), or false when the
// power lies outside the table.
bool ScaleToSevenDigits(double d, int exponent, double& scaled)
{
    const int index = 6 - exponent - kLowestPowerOfTen;
    if (index < 0 || index >= kPowersOfTenCount)
        return false;
    scaled = d * kPowersOfTen[index];
    return true;
}

// The seven digits and decimal exponent of a positive finite value, or false where the double arithmetic
// cannot decide the rounding (ties and near-ties of the last digit, values at the edge of a decade).
bool SevenDigits(double d, uint32_t& digits, int& exponent)
{
    const int binaryExponent = int((std::bit_cast<uint64_t>(d) >> 52) & 0x7FF) - 1023;
    // floor(binaryExponent * log10(2)): the decimal exponent or one below it.
    exponent = (binaryExponent * 78913) >> 18;
    double scaled = 0;
    if (!ScaleToSevenDigits(d, exponent, scaled))
        return false;
    if (scaled >= kScaledTop - kScaledMargin) {
        if (scaled < kScaledTop + kScaledMargin)
            return false;
        ++exponent;
        if (!ScaleToSevenDigits(d, exponent, scaled))
            return false;
    }
    if (scaled < kScaledBottom + kScaledMargin || scaled >= kScaledTop - kScaledMargin)
        return false;
    digits = uint32_t(scaled);
    const double fraction = scaled - double(digits);
    if (std::fabs(fraction - 0.5) < kScaledMargin)
        return false;
    if (fraction > 0.5)
        ++digits;
    return true;
}

char* WriteByCharconv(char* out, float value)
{
    return std::to_chars(out, out + kMaximumLength, double(value), std::chars_format::scientific, 6).ptr;
}

}  // namespace

char* Write(char* out, float value)
{
    if (!std::isfinite(value))
        return WriteByCharconv(out, value);
    char* p = out;
    if (std::signbit(value))
        *p++ = '-';
    const double d = std::fabs(double(value));
    if (d == 0.0) {
        std::memcpy(p, "0.000000e+00", 12);
        return p + 12;
    }
    uint32_t digits = 0;
    int exponent = 0;
    if (!SevenDigits(d, digits, exponent))
        return WriteByCharconv(out, value);
    const uint32_t lead = digits / 1000000, rest = digits % 1000000;
    *p++ = char('0' + lead);
    *p++ = '.';
    p = WriteDigitPair(p, rest / 10000);
    p = WriteDigitPair(p, rest / 100 % 100);
    p = WriteDigitPair(p, rest % 100);
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    return WriteDigitPair(p, uint32_t(exponent < 0 ? -exponent : exponent));
}

void Append(std::string& text, float value)
{
    char buffer[kMaximumLength];
    text.append(buffer, Write(buffer, value));
}

}  // namespace ScientificText
