#include "Tools/ReaderWriterGuard.h"

namespace Tessarin::Tools {

ReaderWriterGuard::ReaderWriterGuard(IReaderWriter* target, const char* who, bool writer) : m_writer(writer)
{
    Attach(target, who);
}

ReaderWriterGuard::~ReaderWriterGuard()
{
    Unlock();
}

void ReaderWriterGuard::Attach(IReaderWriter* target, const char* who)
{
    m_target = target;
    m_locked = false;
    // The name is handed to the lock and not kept: only lock diagnostics read it, and they copy it.
    Lock(who != nullptr ? who : "");
}

void ReaderWriterGuard::Lock(const char* who)
{
    if (m_target == nullptr)
        return;
    try {
        m_locked = m_writer ? m_target->LockWriter(who, &m_handle) : m_target->LockReader(who, &m_handle);
    } catch (...) {
    }
}

void ReaderWriterGuard::Unlock()
{
    if (m_locked && m_target != nullptr) {
        try {
            if (m_writer)
                m_target->UnlockWriter(&m_handle);
            else
                m_target->UnlockReader(&m_handle);
        } catch (...) {
            return;
        }
    }
    m_locked = false;
}

}  // namespace Tessarin::Tools
