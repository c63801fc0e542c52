#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace Tessarin::Tools {

// printf-style formatting into a string of any length. The answer is the length of the text; when the text
// could not be made the target keeps its value and the answer is -1.
int FormatStringV(std::string& target, const char* format, va_list arguments);
int FormatString(std::string& target, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string FormatToStringV(const char* format, va_list arguments);
std::string FormatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool Equals(const std::string& a, const std::string& b);
bool NotEquals(const std::string& a, const std::string& b);
bool EqualsIgnoreCase(const std::string& a, const std::string& b);
bool NotEqualsIgnoreCase(const std::string& a, const std::string& b);

// Case conversions touch the 7-bit range only.
std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);
std::string ToTitleCase(const std::string& text);

std::string TrimRight(const std::string& text, char c);
std::string TrimLeft(const std::string& text, char c);
std::string Trim(const std::string& text, char c);

// The value of a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(char c);

std::string Left(const std::string& text, int n);
std::string Right(const std::string& text, int n);
std::string PadLeft(const std::string& text, int width, char fill);
std::string PadRight(const std::string& text, int width, char fill);

// Every separator ends a token, empty ones included; a last empty token is dropped. Each token loses the
// leading run of leadingTrim and the trailing run of trailingTrim (0: no trimming).
void Split(const std::string& text, std::vector<std::string>& tokens, char separator, char leadingTrim = 0,
           char trailingTrim = 0);

}  // namespace Tessarin::Tools
