#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace Tessarin::Tools {

// The developer trace sink. It records nothing by default; a build or a test can route the texts somewhere.
// The texts are complete lines ending in "\r\n".
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

using TraceSink = std::function<void(const std::string& text)>;

// Replaces the sink (an empty function records nothing again) and returns the one it replaced.
TraceSink SetTraceSink(TraceSink sink);

// Traces "<name>: <milliseconds> ms" when it goes out of scope: the time of one step of a longer piece of work,
// for a developer (or a benchmark) to see where that work's time goes.
class TraceTime {
public:
    explicit TraceTime(const char* name) : m_name(name), m_start(std::chrono::steady_clock::now()) {}
    ~TraceTime()
    {
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - m_start;
        Trace("%s: %.2f ms\r\n", m_name, elapsed.count());
    }
    TraceTime(const TraceTime&) = delete;
    TraceTime& operator=(const TraceTime&) = delete;

private:
    const char* m_name;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace Tessarin::Tools
