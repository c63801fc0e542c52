/*
 * Lets up to a set number of readers in at once, or one writer alone, by counting: a reader takes
 * one count of a semaphore, a writer its maximum count, and a mutex keeps two writers from
 * collecting counts at the same time. Semaphore and mutex are made on first use. Once a parent is
 * set, locks, unlocks and queries go to it instead. A lock call reports the counts it took through
 * the handle, and the matching unlock needs that handle, as it gives back just that number.
 */
#include "Tools/IReaderWriter.h"

#include "Tools/HeldLocks.h"
#include "Tools/LockDiagnostics.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/ThreadIdentity.h"

namespace Tessarin::Tools {

namespace {

// Null becomes an empty text because the result goes to a %s format, where a null pointer is
// undefined.
const char* Text(const char* who)
{
    return who != nullptr ? who : "";
}

// The holder texts handed to the parent and to the parts, which keep them only for lock diagnostics: without
// those they are left empty and cost nothing.
std::string ParentText(const char* who)
{
    if (!LockDiagnosticsOn())
        return std::string();
    return FormatToString("[%d] ParentLock: %s", static_cast<int>(GetCurrentThreadID()), Text(who));
}

std::string ReaderText(const char* who)
{
    if (!LockDiagnosticsOn())
        return std::string();
    return FormatToString("[%d] ReaderWriter::LockReader() --> %s", static_cast<int>(GetCurrentThreadID()), Text(who));
}

// Step 1 is the wait for the writer mutex, step 2 the collecting of the counts, so the text tells
// where a writer stands.
std::string WriterText(const char* step, const char* who)
{
    if (!LockDiagnosticsOn())
        return std::string();
    return FormatToString("ReaderWriter::LockWriter() %s --> %s", step, Text(who));
}

}  // namespace

IReaderWriter::IReaderWriter(int numberOfReaders)
    : m_numberOfReaders(static_cast<uint32_t>(numberOfReaders) > 1 ? static_cast<uint32_t>(numberOfReaders) : 1)
{
}

// The copy takes over the reader number alone and makes its own semaphore and mutex, so it is a
// separate lock.
IReaderWriter::IReaderWriter(const IReaderWriter& other) : m_numberOfReaders(other.m_numberOfReaders) {}

IReaderWriter::~IReaderWriter()
{
    delete m_semaphore.load();
    delete m_writerMutex.load();
}

// Keeps the target's number and parts as they are, so locks held on it stay valid.
IReaderWriter& IReaderWriter::operator=(const IReaderWriter&)
{
    return *this;
}

void IReaderWriter::CreateParts()
{
    if (m_semaphore.load() != nullptr && m_writerMutex.load() != nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_partsMutex);
    // Each part is tested again under the mutex, as another thread may have made it since the
    // first test.
    if (m_semaphore == nullptr)
        m_semaphore = CreateSemaphore(static_cast<int>(m_numberOfReaders));
    if (m_writerMutex == nullptr)
        m_writerMutex = CreateMutex();
}

void IReaderWriter::SetParent(IReaderWriter* parent)
{
    // The parent is not owned and must outlive its use here. Set it before locks are taken: a
    // later unlock goes to the parent, which never gave the counts.
    m_parent = parent;
    // The parent's number is raised but not lowered: a child with 8 turns 4 into 8, a child with 2
    // leaves 4.
    if (parent != nullptr && parent->GetNumberOfReaders() < m_numberOfReaders)
        parent->SetNumberOfReaders(m_numberOfReaders);
}

bool IReaderWriter::LockReader(const char* who, int* handle)
{
    if (m_parent != nullptr)
        return m_parent->LockReader(ParentText(who).c_str(), handle);
    CreateParts();
    if (m_semaphore == nullptr)
        return false;
    const std::string text = ReaderText(who);
    int taken = 0;
    const bool acquired = m_semaphore.load()->Acquire(1, text.c_str(), &taken, true).IsTrue();
    if (handle != nullptr)
        *handle = taken;
    // A nested read takes no count and holds nothing more.
    if (acquired && taken > 0)
        NoteLockTaken();
    return acquired;
}

void IReaderWriter::UnlockReader(int* handle)
{
    if (m_parent != nullptr) {
        m_parent->UnlockReader(handle);
        return;
    }
    if (m_semaphore == nullptr || handle == nullptr)
        return;
    // The handle is cleared first, so a second unlock with it gives back 0 counts and notes
    // nothing.
    int count = *handle;
    *handle = 0;
    m_semaphore.load()->Release(count);
    if (count > 0)
        NoteLockGivenBack();
}

bool IReaderWriter::IsReaderLocked()
{
    if (m_parent != nullptr)
        return m_parent->IsReaderLocked();
    // Asks about the calling thread alone, while IsWriterLocked answers for a writer on whichever
    // thread.
    return m_semaphore != nullptr && m_semaphore.load()->GetCountHeldByThisThread() > 0;
}

void IReaderWriter::SetNumberOfReaders(uint32_t numberOfReaders)
{
    if (m_parent != nullptr) {
        m_parent->SetNumberOfReaders(numberOfReaders);
        return;
    }
    if (numberOfReaders == m_numberOfReaders)
        return;
    CreateParts();
    if (m_writerMutex == nullptr)
        return;
    MutexLock lock(m_writerMutex.load(), "IReaderWriter::SetNumberOfReaders");
    m_numberOfReaders = numberOfReaders;
    delete m_semaphore.exchange(CreateSemaphore(static_cast<int>(numberOfReaders)));
}

uint32_t IReaderWriter::GetNumberOfReaders()
{
    if (m_parent != nullptr)
        return m_parent->GetNumberOfReaders();
    return m_numberOfReaders;
}

bool IReaderWriter::LockWriter(const char* who, int* handle)
{
    if (m_parent != nullptr)
        return m_parent->LockWriter(ParentText(who).c_str(), handle);
    if (handle != nullptr)
        *handle = 0;
    CreateParts();
    if (m_writerMutex == nullptr || m_semaphore == nullptr)
        return false;
    int held = m_semaphore.load()->GetCountHeldByThisThread();
    // A nested write takes no counts: its handle stays 0, and its unlock just lowers the writer
    // count. The count held is not proof enough, because with a maximum of 1 a single read already
    // holds everything.
    if (m_writerCount.load() != 0 && held >= m_semaphore.load()->GetMaximumCount()) {
        ++m_writerCount;
        return true;
    }
    const std::string first = WriterText("1", who);
    // Whoever holds the writer mutex is collecting every count, ours included: a reader that waited for it
    // would wait forever, so an upgrade that finds it taken fails instead.
    IMutex* writerMutex = m_writerMutex.load();
    bool entered = held > 0 ? writerMutex->TryLock(first.c_str()).IsTrue() : writerMutex->Lock(first.c_str()).IsTrue();
    if (!entered)
        return false;
    const std::string second = WriterText("2", who);
    bool acquired = m_semaphore.load()->Acquire(m_semaphore.load()->GetMaximumCount(), second.c_str(), handle, false).IsTrue();
    // The mutex guards the collecting only; from here the counts themselves keep others out.
    writerMutex->Unlock();
    if (acquired) {
        ++m_writerCount;
        if (handle != nullptr && *handle > 0)
            NoteLockTaken();
    }
    return acquired;
}

void IReaderWriter::UnlockWriter(int* handle)
{
    if (m_parent != nullptr) {
        m_parent->UnlockWriter(handle);
        return;
    }
    if (m_semaphore == nullptr || handle == nullptr)
        return;
    int count = *handle;
    *handle = 0;
    // Lowered before the counts go back, so the thread that gets them next does not find this
    // writer still counted.
    --m_writerCount;
    m_semaphore.load()->Release(count);
    if (count > 0)
        NoteLockGivenBack();
}

bool IReaderWriter::IsWriterLocked()
{
    if (m_parent != nullptr)
        return m_parent->IsWriterLocked();
    return m_writerCount.load() > 0;
}

}  // namespace Tessarin::Tools
