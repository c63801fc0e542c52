#include "ThreadImp.h"

#include "Tools/ActiveThreadSingleton.h"
#include "Tools/Clock.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/ThreadIdentity.h"

#include <pthread.h>

#include <new>
#include <system_error>
#include <vector>

namespace Tessarin::Tools {

namespace {

// Stands for the Win32 thread handle: a number no other thread of the process ever gets.
std::atomic<uint64_t> g_nextHandle{1};

void SetThreadNameForDebugger(const std::string& name)
{
    pthread_setname_np(pthread_self(), GetSystemThreadName(name).c_str());
}

// The run mutex marks a running thread for its whole run; it guards no data, and only a stop waits for it, for the
// thread's end. It is held outside the guards that count the locks a thread holds across a wait for the main
// thread: that count is about what the main thread may need to answer.
class ThreadRunMark {
public:
    ThreadRunMark(IMutex& run, const char* who) : m_run(run), m_held(run.Lock(who).IsTrue()) {}
    ThreadRunMark(const ThreadRunMark&) = delete;
    ThreadRunMark& operator=(const ThreadRunMark&) = delete;
    ~ThreadRunMark()
    {
        if (m_held)
            m_run.Unlock();
    }

private:
    IMutex& m_run;
    bool m_held;
};

}  // namespace

IThread* CreateThreadImp(IThread* owner)
{
    return new (std::nothrow) ThreadImp(owner);
}

ThreadImp::ThreadImp(IThread* owner) : IThread(owner), m_startUp(false)
{
    m_startUp.Set();
}

ThreadImp::~ThreadImp()
{
    Stop();
    // A thread that destroys its own object cannot wait for itself.
    if (m_thread.joinable())
        m_thread.detach();
}

IThread* ThreadImp::Owner(int line) const
{
    return Type::GetCheckedBridgeOf<IThread>(this, "IThread", __FILE__, line);
}

void ThreadImp::SetName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_nameMutex);
    m_name = name;
}

std::string ThreadImp::GetName()
{
    std::lock_guard<std::mutex> lock(m_nameMutex);
    return m_name;
}

bool ThreadImp::IsRunning()
{
    return m_runMutex.IsHeld();
}

void ThreadImp::OnBeginThread()
{
    if (IThread* owner = Owner(__LINE__))
        owner->OnBeginThread();
}

void ThreadImp::OnRun(void* data)
{
    if (IThread* owner = Owner(__LINE__))
        owner->OnRun(data);
}

void ThreadImp::OnEndThread()
{
    if (IThread* owner = Owner(__LINE__))
        owner->OnEndThread();
}

void ThreadImp::JoinEndedThread()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

Type::Result ThreadImp::Start(void* data)
{
    m_stopRequested = false;
    MutexLock startStop(&m_startStopMutex, "ThreadImp::Start()1");
    m_data = data;
    IThread* owner = Owner(__LINE__);
    if (owner != nullptr && owner->IsRunning())
        return Type::True();
    JoinEndedThread();
    Tessarin_Internal_ActiveThreadSingleton* registry = GetActiveThreadSingleton();
    m_startUp.Reset();
    bool started = false;
    {
        MutexLock lock(registry, "ThreadImp::Start()2");
        m_stopRequested = false;
        try {
            m_thread = std::thread(&ThreadImp::StaticWorkerThreadProc, this);
            started = true;
        } catch (const std::system_error& error) {
            errno = error.code().value();
        }
        if (started) {
            m_handle = g_nextHandle++;
            if (registry != nullptr)
                registry->handles[m_handle.load()] = this;
        }
    }
    if (!started) {
        TraceLastError();
        m_startUp.Set();
        Type::FatalError failure;
        failure.Set("ThreadImp", "Start", "Could not create thread", -4);
        return failure;
    }
    m_startUp.Wait();
    return Type::True();
}

void ThreadImp::StaticWorkerThreadProc(ThreadImp* imp)
{
    if (imp == nullptr)
        return;
    std::string name = imp->GetName();
    uint32_t id = GetCurrentThreadID();
    imp->m_threadID = id;
    SetThreadNameForDebugger(name);
    {
        const ThreadRunMark run(imp->m_runMutex, "ThreadImp::StaticWorkerThreadProc()");
        // Entered before the start-up event is set, so the thread is known by name as soon as Start returns.
        if (HasActiveThreadSingleton()) {
            Tessarin_Internal_ActiveThreadSingleton* registry = GetActiveThreadSingleton();
            MutexLock lock(registry, "ThreadImp::StaticWorkerThreadProc()2");
            registry->endedNames.erase(id);
            registry->runningNames[id] = name;
        }
        imp->m_startUp.Set();
        imp->RunHooks();
    }
    // The run is over (IsRunning answers false) before the thread leaves the list of running threads, so whoever
    // waits for that list to empty finds every thread stopped.
    if (HasActiveThreadSingleton()) {
        Tessarin_Internal_ActiveThreadSingleton* registry = GetActiveThreadSingleton();
        MutexLock lock(registry, "ThreadImp::StaticWorkerThreadProc()4");
        registry->runningNames.erase(id);
        registry->endedNames[id] = name;
        registry->handles.erase(imp->m_handle.load());
    }
    imp->m_handle = 0;
    imp->m_threadID = 0;
}

void ThreadImp::RunHooks()
{
    try {
        OnBeginThread();
        OnRun(m_data.load());
        OnEndThread();
    } catch (const std::bad_alloc&) {
        ShowLowMemoryNotice();
    } catch (...) {
    }
}

void ThreadImp::Stop()
{
    m_stopRequested = true;
    MutexLock startStop(&m_startStopMutex, "ThreadImp::Stop()1");
    {
        // On the thread itself this succeeds at once: the run mutex is its own.
        MutexLock run(&m_runMutex, "ThreadImp::Stop()2");
    }
    JoinEndedThread();
}

void ThreadImp::RequestStopThroughOwner()
{
    m_stopRequested = true;
    if (IThread* owner = Owner(__LINE__))
        owner->RequestStop();
}

void ThreadImp::Kill()
{
    if (HasActiveThreadSingleton()) {
        Tessarin_Internal_ActiveThreadSingleton* registry = GetActiveThreadSingleton();
        MutexLock lock(registry, "ThreadImp::Kill()");
        registry->handles.erase(m_handle.load());
    }
    RequestStopThroughOwner();
    Stop();
}

std::string IdentifyThread(uint32_t threadID)
{
    if (threadID == 0)
        threadID = GetCurrentThreadID();
    if (!HasActiveThreadSingleton())
        return FormatToString("0x%X: (unknown)", threadID);
    Tessarin_Internal_ActiveThreadSingleton* registry = GetActiveThreadSingleton();
    MutexLock lock(registry, "ThreadImp::IdentifyThread()");
    auto running = registry->runningNames.find(threadID);
    if (running != registry->runningNames.end())
        return FormatToString("0x%X: %s", threadID, running->second.c_str());
    auto ended = registry->endedNames.find(threadID);
    if (ended != registry->endedNames.end())
        return FormatToString("0x%X: %s (terminated)", threadID, ended->second.c_str());
    return FormatToString("0x%X: (unknown)", threadID);
}

void KillAllThreads()
{
    if (!HasActiveThreadSingleton())
        return;
    Tessarin_Internal_ActiveThreadSingleton* registry = GetActiveThreadSingleton();
    std::vector<uint32_t> stopping;
    {
        // A live entry's object cannot go away meanwhile: its destructor first waits for the run, whose end
        // needs this lock.
        MutexLock lock(registry, "ThreadImp::KillAllThreads()");
        for (const auto& [handle, imp] : registry->handles) {
            stopping.push_back(imp->GetThreadID());
            imp->RequestStopThroughOwner();
        }
        registry->handles.clear();
    }
    for (uint32_t id : stopping) {
        for (;;) {
            {
                MutexLock lock(registry, "ThreadImp::KillAllThreads()2");
                if (registry->runningNames.count(id) == 0)
                    break;
            }
            SleepMilliseconds(1);
        }
    }
}

}  // namespace Tessarin::Tools
