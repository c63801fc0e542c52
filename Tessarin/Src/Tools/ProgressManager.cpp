#include "Tools/ProgressManager.h"

#include "Tools/Clock.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "Tools/SubProgressManager.h"
#include "Tools/Templates.h"

#include <cstdarg>

namespace Tessarin::Tools {

namespace {

constexpr int kSampleCount = 5;
constexpr int kEstimateCount = 20;

std::vector<std::string> NonEmpty(const std::vector<std::string>& lines)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (!line.empty())
            kept.push_back(line);
    }
    return kept;
}

bool IsNullManager(const ProgressManager* manager)
{
    return manager == &NullProgressManager::GetInstance();
}

}  // namespace

ProgressManager::ProgressManager(int32_t depth, bool clearWhenFinished, int32_t range)
    : m_range(range), m_depth(depth), m_clearWhenFinished(clearWhenFinished), m_samples(kSampleCount),
      m_estimates(kEstimateCount)
{
}

ProgressManager::~ProgressManager()
{
    ReleaseChild();
}

void ProgressManager::ReleaseChild()
{
    ProgressManager* child = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_childMutex);
        std::swap(child, m_child);
    }
    if (!IsNullManager(child))
        delete child;
}

void ProgressManager::Reset(int32_t total)
{
    m_lastPosition = 0;
    m_lastRange = 0;
    m_stepCount = 0;
    m_total = total;
    m_samples.Clear();
    m_estimates.Clear();
    m_cancelled = false;
}

bool ProgressManager::SetStatusText(const char* format, ...)
{
    std::string text;
    va_list arguments;
    va_start(arguments, format);
    FormatStringV(text, format, arguments);
    va_end(arguments);
    return StartStep(text);
}

bool ProgressManager::Increment()
{
    return SetStatusText("%s", "");
}

void ProgressManager::DeliverLines(const std::vector<std::string>& lines)
{
    if (lines == m_statusLines)
        return;
    m_statusLines = lines;
    if (m_parent != nullptr)
        m_parent->OnSubText(lines);
    else
        OnStatusText(NonEmpty(lines));
}

bool ProgressManager::StartStep(const std::string& text)
{
    if (m_depth > 0) {
        m_statusText = text;
        DeliverLines({m_statusText});
    }
    // Starting a step ends the nested operation of the previous one.
    ReleaseChild();
    ++m_stepCount;
    int64_t k = Max(m_stepCount - 1, 0);
    int64_t position = m_total > 0 ? k * m_range / m_total : 0;
    if (m_stepCount - 1 >= m_total)
        position = m_range;
    position = Clamp<int64_t>(position, 0, m_range);
    if (position == m_lastPosition && m_range == m_lastRange)
        return !IsCancelled();
    m_lastPosition = static_cast<int32_t>(position);
    m_lastRange = m_range;
    m_samples.Push({GetClockMilliseconds(), m_lastPosition});
    return DeliverPosition(m_lastPosition);
}

bool ProgressManager::DeliverPosition(int32_t position)
{
    if (m_parent != nullptr)
        return m_parent->OnSubPosition(position, m_range);
    return SetPosition(position);
}

void ProgressManager::OnSubText(const std::vector<std::string>& lines)
{
    if (m_depth <= 0)
        return;
    std::vector<std::string> combined{m_statusText};
    combined.insert(combined.end(), lines.begin(), lines.end());
    DeliverLines(combined);
}

bool ProgressManager::OnSubPosition(int32_t position, int32_t childRange)
{
    int32_t sub = Clamp(position, 0, childRange);
    int32_t mapped = 0;
    if (m_total > 0 && childRange > 0) {
        int32_t k = Max(m_stepCount - 1, 0);
        int32_t fraction = (sub * m_range / childRange) / m_total;
        mapped = Min(k * m_range / m_total + fraction, m_range);
    }
    if (mapped == m_lastPosition && m_range == m_lastRange)
        return !IsCancelled();
    m_lastPosition = mapped;
    m_lastRange = m_range;
    return DeliverPosition(mapped);
}

void ProgressManager::Finish()
{
    if (m_parent == nullptr && m_clearWhenFinished)
        SetPosition(0);
}

bool ProgressManager::IsInProgress()
{
    return m_lastPosition > 0 && m_lastPosition < m_lastRange;
}

ProgressManager* ProgressManager::GetSubProgressManager()
{
    std::lock_guard<std::mutex> lock(m_childMutex);
    if (m_child != nullptr)
        return m_child;
    if (m_depth < -1) {
        m_child = &NullProgressManager::GetInstance();
        return m_child;
    }
    auto* child = new SubProgressManager(m_depth - 1);
    child->m_parent = this;
    m_child = child;
    return m_child;
}

ProgressManager* ProgressManager::GetThreadManager(int32_t depth, bool removeWhenFinished)
{
    if (m_parent != nullptr)
        return m_parent->GetThreadManager(depth, removeWhenFinished);
    return &NullProgressManager::GetInstance();
}

ProgressManager* ProgressManager::GetThreadManager(int32_t depth)
{
    if (m_parent != nullptr)
        return m_parent->GetThreadManager(depth);
    return &NullProgressManager::GetInstance();
}

// A cancel stays asked, whatever position the reports come back to, until ResetCancel clears it or Reset starts a
// new run.
void ProgressManager::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_childMutex);
        if (m_child != nullptr)
            m_child->Cancel();
    }
    m_cancelled = true;
}

void ProgressManager::ResetCancel()
{
    {
        std::lock_guard<std::mutex> lock(m_childMutex);
        if (m_child != nullptr)
            m_child->ResetCancel();
    }
    m_cancelled = false;
}

bool ProgressManager::IsCancelled()
{
    if (m_cancelled.load())
        return true;
    std::lock_guard<std::mutex> lock(m_childMutex);
    return m_child != nullptr && m_child->IsCancelled();
}

bool ProgressManager::GetTimePerUnit(uint32_t& value)
{
    {
        std::lock_guard<std::mutex> lock(m_childMutex);
        uint32_t childValue = 0;
        if (m_child != nullptr && !IsNullManager(m_child) && m_child->GetTimePerUnit(childValue) && childValue != 0) {
            value = m_total == 0 || m_range == 0
                        ? 0
                        : (childValue * static_cast<uint32_t>(m_child->m_range) / static_cast<uint32_t>(m_range)) *
                              static_cast<uint32_t>(m_total);
            return true;
        }
    }
    int count = m_samples.GetCount();
    if (count < 2)
        return false;
    std::pair<int32_t, int32_t> newest = m_samples.GetNewest(0);
    std::pair<int32_t, int32_t> oldest = m_samples.GetNewest(count - 1);
    uint32_t units = static_cast<uint32_t>(newest.second - oldest.second);
    if (units == 0)
        return false;
    value = static_cast<uint32_t>(newest.first - oldest.first) / units;
    return true;
}

bool ProgressManager::EstimateRemainingTime(uint32_t& milliseconds)
{
    uint32_t perUnit = 0;
    if (GetTimePerUnit(perUnit) && perUnit != 0) {
        int64_t left = static_cast<int64_t>(perUnit) * (m_lastRange - m_lastPosition);
        m_estimates.Push(static_cast<int32_t>(Clamp<int64_t>(left, 0, INT32_MAX)));
    }
    int count = m_estimates.GetCount();
    if (count == 0)
        return false;
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<uint32_t>(m_estimates.GetNewest(i));
    milliseconds = sum / static_cast<uint32_t>(count);
    return true;
}

}  // namespace Tessarin::Tools
