#pragma once

#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithMutex.h"

#include <cstdint>
#include <map>
#include <string>

namespace Tessarin::Tools {

TESSARIN_CLASS_ID(PerformanceInstrumentSingleton)

// The statistics of every PerformanceInstrument of the process, by name. All times are milliseconds.
class PerformanceInstrumentSingleton
    : public Tools::Singleton<PerformanceInstrumentSingleton, ClassID_PerformanceInstrumentSingleton, 0> {
public:
    struct Stat {
        double minimum = 0;
        double maximum = 0;
        double total = 0;
        uint64_t count = 0;
        std::string name;
    };

    PerformanceInstrumentSingleton() = default;
    ~PerformanceInstrumentSingleton() override;

    // Writes the table to "performance.txt" in the program folder when anything was measured.
    void OnDestroy() override;

    void LogResults(const std::string& name, double milliseconds);
    // The table, largest total first; empty when nothing was measured.
    std::string GetResults();

private:
    ProtectWithMutex<std::map<std::string, Stat>> m_stats;
};

// The process's instance, created on first use; null only when it could not be made.
PerformanceInstrumentSingleton* GetPerformanceInstrumentSingleton();

}  // namespace Tessarin::Tools
