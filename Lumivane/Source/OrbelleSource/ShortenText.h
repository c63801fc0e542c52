#pragma once

#include <string>

// A label cut to fit a narrow list: a text of fewer characters than the maximum stays whole; a longer one keeps
// its first maximum - 3 characters, less the blanks at their end, followed by "...". Characters are counted as
// UTF-8 code points, so that a name is never cut inside one.
std::string ShortenText(const std::string& text, int maximum);
