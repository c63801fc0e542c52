#pragma once

#include "Tools/PerformanceTimer.h"

#include <string>

namespace Tessarin::Tools {

// A scoped stopwatch for developers: the time from construction to destruction is added to the process-wide
// statistics under the name, which are written to "performance.txt" in the program folder at exit.
class PerformanceInstrument {
public:
    explicit PerformanceInstrument(std::string name);
    ~PerformanceInstrument();
    PerformanceInstrument(const PerformanceInstrument&) = delete;
    PerformanceInstrument& operator=(const PerformanceInstrument&) = delete;

    // The statistics as a table; empty when nothing was measured.
    static std::string GetResults();

private:
    std::string m_name;
    PerformanceTimer m_timer;
};

}  // namespace Tessarin::Tools
