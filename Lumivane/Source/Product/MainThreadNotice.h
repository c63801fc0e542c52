#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Notices in an OK box over the main window, asked for on any thread. The main thread shows its own at once.
// Another thread's notice is handed to a thread of this object, which waits for the box on the main thread, so
// that the asking thread goes on: a command runs inside the undo history's action, whose lock the main thread
// takes for every input event, and waiting for the box there could hold both threads for good.
class MainThreadNotice {
public:
    MainThreadNotice() = default;
    MainThreadNotice(const MainThreadNotice&) = delete;
    MainThreadNotice& operator=(const MainThreadNotice&) = delete;
    // Notices not yet shown are dropped; a box that is open is left to close, the main thread's waiting requests
    // served meanwhile.
    ~MainThreadNotice();

    void Show(const std::string& text);
    // How many notices have been asked for: each is shown once.
    int GetNumberOfNotices();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_texts;
    int m_notices = 0;
    bool m_stopping = false;
    bool m_ended = false;
    std::thread m_thread;
};
