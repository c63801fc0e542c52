#include "Tools/PerformanceInstrumentSingleton.h"

#include "Tools/ApplicationInformation.h"
#include "Tools/Clock.h"
#include "Tools/File.h"
#include "Tools/MutexLock.h"
#include "Tools/SingletonAccess.h"
#include "Tools/StringUtilities.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace Tessarin::Tools {

namespace {

constexpr int kNumberWidth = 8;
constexpr int kMinimumNameWidth = 3;
constexpr const char* kLineEnd = "\r\n";

SingletonCleanup<PerformanceInstrumentSingleton> g_instrumentCleanup;

std::string Cell(const std::string& text, size_t width)
{
    return PadRight(text, static_cast<int>(width), ' ');
}

std::string Time(double milliseconds)
{
    return Cell(FormatToString("%1.2f", milliseconds), kNumberWidth);
}

std::string Row(const std::string& number, const std::string& name, const std::string& total,
                const std::string& average, const std::string& count, const std::string& minimum,
                const std::string& maximum)
{
    return "    " + number + " " + name + " " + total + " " + average + " " + count + " " + minimum + " " + maximum +
           kLineEnd;
}

std::string FormatTable(std::vector<PerformanceInstrumentSingleton::Stat> stats)
{
    std::stable_sort(stats.begin(), stats.end(),
                     [](const auto& a, const auto& b) { return a.total > b.total; });
    size_t nameWidth = kMinimumNameWidth;
    for (const auto& stat : stats)
        nameWidth = std::max(nameWidth, stat.name.size());

    const std::string equals = std::string(78, '=') + kLineEnd;
    std::string text = equals + equals;
    text += FormatToString("    Date: %s Time: %s", GetDateText().c_str(), GetTimeText().c_str()) + kLineEnd;
    text += std::string("    Tessarin::Tools::PerformanceInstrument Results") + kLineEnd;
    text += std::string(78, '-') + kLineEnd;
    text += Row("Num", Cell("Name", nameWidth), Cell("Total", kNumberWidth), Cell("Average", kNumberWidth),
                Cell("Count", kNumberWidth), Cell("Min", kNumberWidth), Cell("Max", kNumberWidth));
    int number = 1;
    for (const auto& stat : stats) {
        text += Row(FormatToString("%3d", number++), Cell(stat.name, nameWidth), Time(stat.total),
                    Time(stat.total / static_cast<double>(stat.count)),
                    Cell(FormatToString("%llu", static_cast<unsigned long long>(stat.count)), kNumberWidth),
                    Time(stat.minimum), Time(stat.maximum));
    }
    return text + equals + equals;
}

}  // namespace

PerformanceInstrumentSingleton::~PerformanceInstrumentSingleton()
{
    Forget(this);
}

void PerformanceInstrumentSingleton::OnDestroy()
{
    std::string results = GetResults();
    if (results.empty())
        return;
    File file;
    if (file.OpenForWrite(FilePath(GetApplicationInformation().GetExecutableFolder(), "performance.txt")))
        file.WriteLine(results, "Performance results", nullptr, true);
}

void PerformanceInstrumentSingleton::LogResults(const std::string& name, double milliseconds)
{
    MutexLock lock(&m_stats, "LogResults");
    auto [entry, added] = m_stats.try_emplace(name, Stat{milliseconds, milliseconds, milliseconds, 1, name});
    if (added)
        return;
    Stat& stat = entry->second;
    stat.minimum = std::min(stat.minimum, milliseconds);
    stat.maximum = std::max(stat.maximum, milliseconds);
    stat.total += milliseconds;
    ++stat.count;
}

std::string PerformanceInstrumentSingleton::GetResults()
{
    MutexLock lock(&m_stats, "GetResults");
    if (m_stats.empty())
        return {};
    std::vector<Stat> stats;
    stats.reserve(m_stats.size());
    for (const auto& [name, stat] : m_stats)
        stats.push_back(stat);
    return FormatTable(std::move(stats));
}

PerformanceInstrumentSingleton* GetPerformanceInstrumentSingleton()
{
    return PerformanceInstrumentSingleton::Obtain();
}

}  // namespace Tessarin::Tools
