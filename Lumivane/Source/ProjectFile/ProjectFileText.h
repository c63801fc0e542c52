#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Tools {
class IFile;
}

// The line forms of the project file and its numbers, which are written and read the same whatever locale the
// program runs in.
namespace ProjectFileText {

// "%f": six decimals.
std::string Real(double value);
// A landmark's coordinate: six decimals when they read back as the same float, else the fewest decimals up to twelve
// that do, else the shortest form that does. Rounded to six decimals, the semi-landmarks a primitive lays from its
// landmarks, and so every export, would change with each save and reopening.
std::string ExactReal(float value);
// What a text stored on one line may not hold: each CR and LF becomes a blank.
std::string OneLine(const std::string& text);
// A text stored as one word: each CR, LF, blank and tab becomes '_'.
std::string OneWord(const std::string& text);
// The leading number of a text as the C library reads it, white space before it skipped; 0 without one.
// Integers beyond 32 bits stop at the largest one.
int32_t Integer(const std::string& text);
double RealNumber(const std::string& text);
// Hexadecimal with or without "0x"; beyond 32 bits it stops at 0xffffffff.
uint32_t Hexadecimal(const std::string& text);
// Compares the 7-bit letters without regard to case.
bool SameNoCase(const std::string& a, const std::string& b);
// The text with every double quote removed from both of its ends.
std::string WithoutEndQuotes(const std::string& text);
// The text, then CR LF.
bool WriteLine(Tessarin::Tools::IFile& file, const std::string& text);
// A label word, its blank and the rest of the line as the value; false when no label is left.
bool ReadKeyLine(Tessarin::Tools::IFile& file, std::string& value);
// A key line whose value is a count, never below 0; false when no label is left. A count beyond the entries
// that follow needs no bound of its own: every entry takes bytes, and reading fails when they end.
bool ReadCount(Tessarin::Tools::IFile& file, int32_t& count);

}  // namespace ProjectFileText
