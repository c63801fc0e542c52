#pragma once

#include "Tools/IReaderWriter.h"

namespace Tessarin::Tools {

// The common body of ReaderLock and WriterLock: locks at construction under the caller's name, unlocks at
// destruction only when the lock succeeded, and swallows exceptions of the lock object.
class ReaderWriterGuard {
public:
    ReaderWriterGuard(const ReaderWriterGuard&) = delete;
    ReaderWriterGuard& operator=(const ReaderWriterGuard&) = delete;
    ~ReaderWriterGuard();

    // Used on a guard that holds nothing: a lock already held is not released first.
    void Attach(IReaderWriter* target, const char* who);
    void Lock(const char* who);
    void Unlock();
    bool IsLocked() const { return m_locked; }
    int GetHandle() const { return m_handle; }

protected:
    ReaderWriterGuard(IReaderWriter* target, const char* who, bool writer);

private:
    IReaderWriter* m_target = nullptr;
    bool m_locked = false;
    int m_handle = 0;
    bool m_writer;
};

}  // namespace Tessarin::Tools
