#pragma once

#include <functional>
#include <string>

namespace Tessarin::Tools {

// The developer trace sink. It records nothing by default; a build or a test can route the texts somewhere.
// The texts are complete lines ending in "\r\n".
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

using TraceSink = std::function<void(const std::string& text)>;

// Replaces the sink (an empty function records nothing again) and returns the one it replaced.
TraceSink SetTraceSink(TraceSink sink);

}  // namespace Tessarin::Tools
