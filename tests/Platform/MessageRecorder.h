/*
 * Keeps a log of window messages for the whole process and supplies the window class that fills
 * it. RecordingProcedure stores each message with the thread it ran on and then passes it to the
 * default handling. Tests create windows with RecordingClass(), run the queue and query the log by
 * message number or by window. A mutex guards the entries, since windows on several threads may
 * add to them.
 */
#pragma once

#include "Platform/User.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace PlatformTest {

struct Recorded {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD threadId;
};

// Records what reaches the windows of the recording class, from any thread.
class MessageRecorder {
public:
    static MessageRecorder& Instance()
    {
        // A function-local static is initialised once even when several threads arrive together.
        static MessageRecorder recorder;
        return recorder;
    }

    void Add(const Recorded& entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }
    // The recorded messages of the given numbers, in order.
    std::vector<Recorded> Of(std::initializer_list<UINT> messages) const
    {
        // The matches are copied under the lock, so the caller can read them while other threads
        // go on adding.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Recorded> found;
        for (const Recorded& entry : m_entries)
            if (std::find(messages.begin(), messages.end(), entry.message) != messages.end())
                found.push_back(entry);
        return found;
    }
    size_t Count(HWND window, UINT message) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [&](const Recorded& entry) {
            return entry.window == window && entry.message == message;
        }));
    }

private:
    // Mutable so that the const queries can lock it too.
    mutable std::mutex m_mutex;
    std::vector<Recorded> m_entries;
};

inline LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stored before the default handling, so messages which that handling sends in turn come later
    // in the log.
    MessageRecorder::Instance().Add({window, message, wParam, lParam, GetCurrentThreadId()});
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the recording class under the name once per test program (further calls find it registered).
inline const char* RecordingClass(UINT style = 0)
{
    static const char* plain = "PlatformTestRecording";
    static const char* doubleClicks = "PlatformTestRecordingDbl";
    // Two names, because a class keeps the style of its first registration: a window that needs
    // double clicks cannot share the plain class.
    const char* name = (style & CS_DBLCLKS) ? doubleClicks : plain;
    WNDCLASSA windowClass{};
    windowClass.style = style;
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
    return name;
}

}  // namespace PlatformTest
