/*
 * Implements a recursive mutex that also records who holds it. Lock and TryLock take the native
 * mutex first and then pass through RecordHold; Unlock checks that record, undoes one hold and
 * releases the native mutex last. The record is therefore changed only by the thread that holds
 * the native mutex, while other threads may read its atomic fields.
 */
#include "MutexImp.h"

#include "Tools/LockDiagnostics.h"
#include "Tools/StringUtilities.h"
#include "Tools/ThreadIdentity.h"

#include <cctype>
#include <charconv>

namespace Tessarin::Tools {

IMutex* CreateMutexImp(IMutex* owner)
{
    return new MutexImp(owner);
}

namespace {

// "[%d]\t0x%X %s" with the thread ID, the mutex's number and the holder's name, without a printf pass: every
// lock of the library makes one.
std::string LockInfoText(uint32_t thread, unsigned number, const char* who)
{
    char buffer[32];
    std::string text = "[";
    text.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), static_cast<int>(thread)).ptr);
    text += "]\t0x";
    // to_chars gives lowercase digits and no terminator, hence the loop up to its end: thread 17,
    // number 43 and "Draw" give "[17]", a tab and "0x2B Draw".
    char* end = std::to_chars(buffer, buffer + sizeof(buffer), number, 16).ptr;
    for (char* c = buffer; c < end; ++c)
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    text += ' ';
    text += who != nullptr ? who : "";
    return text;
}

}  // namespace

void MutexImp::RecordHold(const char* who)
{
    uint32_t me = GetCurrentThreadID();
    m_locked = true;
    // The running number stands for the handle value: it is unique in the process.
    if (LockDiagnosticsOn()) {
        PushLockInfo(LockInfoText(me, static_cast<unsigned>(GetRunningNumber()), who));
        ++m_holdTexts;
    }
    // The ID is set before the count rises. It is not cleared on release, so in the other order a
    // former holder calling Unlock could see a positive count with its own old ID.
    if (m_holdCount.load() == 0)
        m_lockingThread = me;
    ++m_holdCount;
}

Type::Result MutexImp::Lock(const char* who)
{
    m_native.lock();
    RecordHold(who);
    return Type::True();
}

Type::Result MutexImp::TryLock(const char* who)
{
    if (!m_native.try_lock())
        return Type::False();
    RecordHold(who);
    return Type::True();
}

Type::Result MutexImp::Unlock()
{
    if (m_holdCount.load() <= 0) {
        Type::Warning warning;
        warning.Set("Tools::MutexImp", "Unlock", "Mutex is currently unlocked", -2);
        return warning;
    }
    uint32_t me = GetCurrentThreadID();
    uint32_t holder = m_lockingThread.load();
    if (holder != me) {
        Type::FatalError failure;
        failure.Set("Tools::MutexImp", "Unlock",
                    FormatToString("Only the locking thread can unlock the mutex. Locking thread ID [0x%X] Unlocking "
                                   "thread ID [0x%X]",
                                   holder, me),
                    -4);
        return failure;
    }
    if (--m_holdCount == 0)
        m_locked = false;
    // Goes by the texts pushed, not by the current diagnostics setting, so switching diagnostics
    // off during a hold leaves no text behind.
    if (m_holdTexts > 0) {
        --m_holdTexts;
        PopLockInfo();
    }
    m_native.unlock();
    return Type::True();
}

}  // namespace Tessarin::Tools
