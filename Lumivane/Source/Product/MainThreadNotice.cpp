/*
 * Queues texts from other threads and shows them one after another in a message box, while the
 * main thread shows its own directly. Show, Run and the destructor share the queue and flags under
 * one mutex, and one condition variable signals each change. The serving thread starts with the
 * first queued text, so a program that needs none never creates it.
 */
#include "Product/MainThreadNotice.h"

#include "App/IWindow.h"
#include "App/Tessarin_Internal_MainThreadIDSingleton.h"
#include "Tools/ThreadIdentity.h"
#include "UI/CommonDialogs.h"

#include <chrono>

namespace {

bool IsOnMainThread()
{
    auto* main = Tessarin::Tessarin_Internal_MainThreadIDSingleton::GetInstance();
    // With no singleton to ask, the caller counts as the main thread and shows its box directly.
    return main == nullptr || main->IsDirectCall(Tessarin::Tools::GetCurrentThreadID());
}

}  // namespace

MainThreadNotice::~MainThreadNotice()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_texts.clear();
    }
    m_changed.notify_all();
    if (!m_thread.joinable())
        return;
    // Served at least once: this is a wait for a thread that may wait for the main thread, whichever ends first.
    std::unique_lock<std::mutex> lock(m_mutex);
    do {
        lock.unlock();
        Tessarin::App::IWindow::ServeWaitingThreads();
        // Waits at most 2 ms, then serves requests again with the mutex released, until Run
        // reports its end.
        lock.lock();
    } while (!m_changed.wait_for(lock, std::chrono::milliseconds(2), [this] { return m_ended; }));
    lock.unlock();
    m_thread.join();
}

void MainThreadNotice::Show(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        ++m_notices;
    }
    if (IsOnMainThread()) {
        Tessarin::UI::ShowMessageBox(text, nullptr, Tessarin::UI::kButtonOk);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.push_back(text);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    m_changed.notify_all();
}

int MainThreadNotice::GetNumberOfNotices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notices;
}

void MainThreadNotice::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_texts.empty(); });
        if (m_stopping)
            break;
        const std::string text = std::move(m_texts.front());
        m_texts.pop_front();
        // Unlocked while the box is open, so Show can queue more and the destructor can set its
        // flag.
        lock.unlock();
        Tessarin::UI::ShowMessageBox(text, nullptr, Tessarin::UI::kButtonOk);
        lock.lock();
    }
    m_ended = true;
    m_changed.notify_all();
}
