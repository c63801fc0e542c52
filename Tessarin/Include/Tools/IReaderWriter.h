#pragma once

#include "Tools/IMutex.h"
#include "Tools/ISemaphore.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Tessarin::Tools {

// Many readers or one writer, on a semaphore with one count per reader slot and a writer mutex. A reader takes
// one count, a writer all of them; the handle records what one lock call took. With a parent attached, every
// operation goes to the parent and this lock's own parts stay unused.
class IReaderWriter {
public:
    explicit IReaderWriter(int numberOfReaders);
    // A lock of its own with the other's number of readers; no lock state is taken over.
    IReaderWriter(const IReaderWriter& other);
    virtual ~IReaderWriter();

    virtual IReaderWriter& operator=(const IReaderWriter& other);
    virtual bool LockReader(const char* who, int* handle);
    virtual void UnlockReader(int* handle);
    // For the calling thread: true while it holds a read or a write lock.
    virtual bool IsReaderLocked();
    // Call only while nobody holds the lock.
    virtual void SetNumberOfReaders(uint32_t numberOfReaders);
    virtual uint32_t GetNumberOfReaders();
    virtual bool LockWriter(const char* who, int* handle);
    virtual void UnlockWriter(int* handle);
    // For the lock as a whole.
    virtual bool IsWriterLocked();
    virtual ISemaphore* CreateSemaphore(int maximumCount) = 0;
    virtual IMutex* CreateMutex() = 0;

    // Attaches a parent (or none); the parent gets at least this lock's number of readers. Takes no lock.
    void SetParent(IReaderWriter* parent);
    IReaderWriter* GetParent() const { return m_parent; }

private:
    void CreateParts();

    // Made on first use by the virtual factories; several threads may come first at once.
    std::mutex m_partsMutex;
    std::atomic<ISemaphore*> m_semaphore{nullptr};
    std::atomic<IMutex*> m_writerMutex{nullptr};
    std::atomic<int> m_writerCount{0};
    uint32_t m_numberOfReaders;
    IReaderWriter* m_parent = nullptr;
};

}  // namespace Tessarin::Tools
