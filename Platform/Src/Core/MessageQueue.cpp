/*
 * Uses an eventfd as the wake signal of a thread's queue. Wake adds one to its counter, which
 * keeps the descriptor readable until DrainWake sets it back to zero, however many wakes came in
 * between.
 */
#include "MessageQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace Platform::Detail {

// Non-blocking, so that DrainWake returns at once when nobody has woken the queue.
MessageQueue::MessageQueue(DWORD threadId) : m_threadId(threadId), m_wakeHandle(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_wakeHandle < 0)
        throw std::bad_alloc();
}

MessageQueue::~MessageQueue()
{
    close(m_wakeHandle);
}

void MessageQueue::Wake() const
{
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(m_wakeHandle, &one, sizeof one);
}

void MessageQueue::DrainWake() const
{
    uint64_t count;
    [[maybe_unused]] ssize_t read = ::read(m_wakeHandle, &count, sizeof count);
}

}  // namespace Platform::Detail
