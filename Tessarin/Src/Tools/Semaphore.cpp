#include "Tools/Semaphore.h"

namespace Tessarin::Tools {

namespace {

constexpr int kHistoryLength = 20;

}  // namespace

Semaphore::Semaphore(int maximumCount) : m_history(kHistoryLength)
{
    SetBridge(CreateSemaphoreImp(this, maximumCount), true);
}

Semaphore::Semaphore(const Semaphore& other) : ISemaphore(other), m_history(kHistoryLength)
{
    SetBridge(CreateSemaphoreImp(this, const_cast<Semaphore&>(other).GetMaximumCount()), true);
}

void Semaphore::AddToHistory(const std::string& text)
{
    if (m_history.GetCount() > 0 && m_history.GetNewest(0) == text)
        return;
    m_history.Push(text);
}

}  // namespace Tessarin::Tools
