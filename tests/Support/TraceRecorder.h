/*
 * Captures trace text in a list while the object lives, then puts the earlier sink back. The sink
 * and the readers share one mutex, so lines may come from other threads.
 */
#pragma once

#include "Tools/Trace.h"

#include <mutex>
#include <string>
#include <vector>

namespace LumivaneTest {

// Routes the library's trace sink into a list for the life of the object.
class TraceRecorder {
public:
    TraceRecorder()
    {
        // The sink holds this object's address, which is why the object cannot be copied. Nested
        // recorders must end in reverse order, or an older sink is put back too early.
        m_previous = Tessarin::Tools::SetTraceSink([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(text);
        });
    }
    ~TraceRecorder() { Tessarin::Tools::SetTraceSink(m_previous); }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines.size();
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    Tessarin::Tools::TraceSink m_previous;
};

}  // namespace LumivaneTest
