#include "Tools/PerformanceInstrument.h"

#include "Tools/PerformanceInstrumentSingleton.h"

namespace Tessarin::Tools {

PerformanceInstrument::PerformanceInstrument(std::string name) : m_name(std::move(name))
{
    m_timer.Start();
}

PerformanceInstrument::~PerformanceInstrument()
{
    m_timer.Stop();
    if (PerformanceInstrumentSingleton* statistics = GetPerformanceInstrumentSingleton())
        statistics->LogResults(m_name, m_timer.GetElapsedMilliseconds());
}

std::string PerformanceInstrument::GetResults()
{
    PerformanceInstrumentSingleton* statistics = GetPerformanceInstrumentSingleton();
    return statistics != nullptr ? statistics->GetResults() : std::string();
}

}  // namespace Tessarin::Tools
