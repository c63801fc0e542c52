#pragma once

#include "Tools/Mutex.h"

namespace Tessarin::Tools {

// Shared data that is its own lock: callers take a MutexLock on the object and then use it as a T.
template <typename T>
class ProtectWithMutex : public T, public Mutex {
public:
    ProtectWithMutex() = default;

    // Replaces the value only; the lock, held or not, is untouched.
    ProtectWithMutex& operator=(const T& value)
    {
        T::operator=(value);
        return *this;
    }
};

}  // namespace Tessarin::Tools
