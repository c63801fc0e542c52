#pragma once

#include "Tools/CircularHistory.h"
#include "Tools/ISemaphore.h"

#include <string>

namespace Tessarin::Tools {

// A semaphore that owns its implementation and remembers the texts of its recent holders.
class Semaphore : public ISemaphore {
public:
    explicit Semaphore(int maximumCount);
    // A new semaphore with the other's maximum; no count and no history is taken over.
    Semaphore(const Semaphore& other);
    Semaphore& operator=(const Semaphore&) { return *this; }
    ~Semaphore() override = default;

    // A text equal to the newest entry is not entered again.
    void AddToHistory(const std::string& text) override;

    CircularHistory<std::string>& GetHistory() { return m_history; }

private:
    CircularHistory<std::string> m_history;
};

}  // namespace Tessarin::Tools
