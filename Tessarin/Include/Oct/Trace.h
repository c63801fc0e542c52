#pragma once

// Progress of the OCT frame code goes to standard output, one line per event, each line led by the writing source
// file's name and line number, as the acquisition tools that read these logs expect.

#include <iostream>
#include <sstream>
#include <string_view>

namespace OctTrace {

// The file name without its folders, so that a trace reads the same whatever the build folder.
constexpr std::string_view BaseName(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The line is built first and written in one piece, so that lines of two threads do not interleave.
void Write(const std::string& line);

}  // namespace OctTrace

#define OCT_TRACE(items)                                                                       \
    do {                                                                                       \
        std::ostringstream octTraceLine;                                                       \
        octTraceLine << OctTrace::BaseName(__FILE__) << "(" << __LINE__ << "): " << items << '\n'; \
        OctTrace::Write(octTraceLine.str());                                                   \
    } while (false)
