#pragma once

#include <mutex>
#include <utility>

namespace Tessarin::Corlune {

// A value a primitive derives from its landmarks. The manager's deferred update recomputes it on the timer thread
// while drawing threads, which hold only the manager's reader lock as well, read and re-derive it: every access
// is a copy taken or stored under the value's own mutex.
template <typename T>
class DerivedValue {
public:
    DerivedValue() = default;
    explicit DerivedValue(T value) : m_value(std::move(value)) {}
    DerivedValue(const DerivedValue& other) : m_value(other.Get()) {}
    DerivedValue& operator=(const DerivedValue& other)
    {
        if (this != &other)
            Set(other.Get());
        return *this;
    }

    T Get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_value;
    }
    void Set(T value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value = std::move(value);
    }
    // Stores the value unless it equals the one held; answers whether it changed.
    bool Exchange(T value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_value == value)
            return false;
        m_value = std::move(value);
        return true;
    }

    // Changes the value in place under the lock; the change must not call back into the primitive.
    template <typename Change>
    void Update(Change change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change(m_value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

}  // namespace Tessarin::Corlune
