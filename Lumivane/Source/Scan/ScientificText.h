#pragma once

#include <string>

// A single-precision value as printf's "%e" writes it in the "C" locale: six digits after the point, rounded to
// nearest with ties to even on the exact binary value, and an exponent of at least two digits ("inf", "-nan"
// and "-0.000000e+00" included). The same bytes in every locale, and a small fraction of printf's cost, for
// tables of hundreds of thousands of numbers.
namespace ScientificText {

// The longest text: a sign, seven digits, the point, "e", the exponent's sign and two digits.
constexpr size_t kMaximumLength = 13;

// Writes the text at out, which has room for kMaximumLength characters, and answers the end of it.
char* Write(char* out, float value);

// The text appended to a string.
void Append(std::string& text, float value);

}  // namespace ScientificText
