#include "Oct/Frames.h"
#include "Oct/Trace.h"

Frames::ReadySignaller::ReadySignaller(bool enabled) : m_enabled(enabled)
{
    if (!enabled)
        return;
    OCT_TRACE("ReadySignaller: Creating events for signalling.");
    m_firstFrameEvent = std::make_shared<AutoResetEvent>();
    m_lastFrameEvent = std::make_shared<AutoResetEvent>();
    m_frameEvent = std::make_shared<AutoResetEvent>();
}

Frames::ReadySignaller::~ReadySignaller()
{
    Thread::Stop();
    Join();
    m_firstFrameEvent.reset();
    m_lastFrameEvent.reset();
    m_frameEvent.reset();
}

void Frames::ReadySignaller::Start()
{
    if (!m_enabled) {
        OCT_TRACE("ReadySignaller: disabled, nothing to do.");
        return;
    }
    OCT_TRACE("ReadySignaller starting...");
    Thread::Start();
    OCT_TRACE("ReadySignaller started.");
}

void Frames::ReadySignaller::Stop()
{
    OCT_TRACE("ReadySignaller stopping...");
    Thread::Stop();
    OCT_TRACE("ReadySignaller stopped.");
}

void Frames::ReadySignaller::Worker()
{
    OCT_TRACE("ReadySignaller::Worker: begin");
    while (m_ring && !IsStopRequested()) {
        Frame* frame = m_ring->GetNextFrameForRead();
        if (frame == nullptr)
            continue;
        if (frame->GetNumber() == 0 && m_firstFrameEvent)
            m_firstFrameEvent->Set();
        if (frame->IsLastFrame()) {
            OCT_TRACE("ReadySignaller::Worker: setting last frame event.");
            if (m_lastFrameEvent)
                m_lastFrameEvent->Set();
        }
        if (m_frameEvent)
            m_frameEvent->Set();
    }
    OCT_TRACE("ReadySignaller::Worker: end.");
}
