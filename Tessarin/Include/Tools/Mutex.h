#pragma once

#include "Tools/IMutex.h"

#include <string>
#include <vector>

namespace Tessarin::Tools {

// The library's mutex: owns its implementation and keeps one text per current hold, newest last.
class Mutex : public IMutex {
public:
    Mutex();
    // A new, unlocked mutex of its own; nothing is copied.
    Mutex(const Mutex& other);
    Mutex& operator=(const Mutex&) { return *this; }
    ~Mutex() override = default;

    void PushLockInfo(const std::string& text) override;
    void PopLockInfo() override;

    // Read by the holder only: the list is written while the mutex is held.
    const std::vector<std::string>& GetLockInfo() const { return m_lockInfo; }

private:
    std::vector<std::string> m_lockInfo;
};

}  // namespace Tessarin::Tools
