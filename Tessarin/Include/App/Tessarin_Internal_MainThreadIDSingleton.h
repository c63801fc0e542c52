#pragma once

#include "Platform/User.h"
#include "Tools/SingletonAccess.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Tessarin::Tools {
class IMutex;
}

namespace Tessarin {

// One piece of window work carried over to the main thread. All kinds but the scroll-bar request live on the
// caller's stack while it waits; the main thread marks them done under the singleton's mutex and touches them
// no more after that, so the caller may return at once.
struct MainThreadRequest {
    explicit MainThreadRequest(uint32_t caller) : callerThreadID(caller) {}
    virtual ~MainThreadRequest() = default;

    uint32_t callerThreadID;
    bool done = false;
    bool failed = false;
};

struct ThreadedCreateWindowRequest : MainThreadRequest {
    using MainThreadRequest::MainThreadRequest;
    LPCSTR className = nullptr;
    LPCSTR windowName = nullptr;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    LPVOID parameter = nullptr;
    Tools::IMutex* windowLock = nullptr;
    DWORD exStyle = 0;
};

struct ThreadedDestroyWindowRequest : MainThreadRequest {
    using MainThreadRequest::MainThreadRequest;
    HWND window = nullptr;
};

struct ThreadedMessageBoxRequest : MainThreadRequest {
    using MainThreadRequest::MainThreadRequest;
    HWND owner = nullptr;
    LPCSTR text = nullptr;
    LPCSTR caption = nullptr;
    UINT type = 0;
};

struct ThreadedScrollBarsRequest : MainThreadRequest {
    using MainThreadRequest::MainThreadRequest;
    HWND window = nullptr;
    int contentX = 0;
    int contentY = 0;
    int visibleX = 0;
    int visibleY = 0;
};

struct ThreadedTrackPopupMenuRequest : MainThreadRequest {
    using MainThreadRequest::MainThreadRequest;
    HMENU menu = nullptr;
    UINT flags = 0;
    int x = 0;
    int y = 0;
    int reserved = 0;
    HWND owner = nullptr;
    const RECT* rectangle = nullptr;
};

// A file dialog or folder browser: the prompt runs on the main thread, its answers go where the caller's
// function puts them.
struct ThreadedModalDialogRequest : MainThreadRequest {
    using MainThreadRequest::MainThreadRequest;
    std::function<void()> prompt;
};

TESSARIN_CLASS_ID(Tessarin_Internal_MainThreadIDSingleton)

// The main thread and the state of the work carried over to it. One mutex guards all of it; no system call is
// made while it is held.
class Tessarin_Internal_MainThreadIDSingleton
    : public Tools::Singleton<Tessarin_Internal_MainThreadIDSingleton, ClassID_Tessarin_Internal_MainThreadIDSingleton,
                              -800> {
public:
    enum Kind { CreateWindowKind, CreateWindowExKind, DestroyWindowKind, MessageBoxKind, ScrollBarsKind,
                TrackPopupMenuKind, ModalDialogKind, NumberOfKinds };

    Tessarin_Internal_MainThreadIDSingleton() = default;
    ~Tessarin_Internal_MainThreadIDSingleton() override;

    // Registers the messages, one a kind.
    void OnCreate() override;
    // Removes the hook and fails whatever still waits.
    void OnDestroy() override;

    static Tessarin_Internal_MainThreadIDSingleton* GetInstance();
    // The WH_GETMESSAGE hook of the main thread: carries out the requests its messages point at.
    static LRESULT GetMsgProc(int code, WPARAM wParam, LPARAM lParam);

    uint32_t GetMainThreadID();
    void SetMainThread(uint32_t threadID);
    void AttachThreadInputToMainThread(uint32_t threadID);
    void SetMessageLoopRunning(uint32_t threadID, bool running);
    bool IsMessageLoopThread(uint32_t threadID);
    UINT GetMessageID(Kind kind) const { return m_messages[kind]; }

    // Whether a call of this thread goes straight to the system.
    bool IsDirectCall(uint32_t threadID);
    // Posts the request to the main thread and waits until it was carried out or failed; false when it failed.
    bool PostAndWait(MainThreadRequest& request, Kind kind);
    // Takes ownership of the heap request; frees it when it cannot be posted.
    void PostScrollBars(ThreadedScrollBarsRequest* request);
    // On the main thread: carries out at once the requests other threads wait for (every kind but the scroll
    // bars, which nobody waits for), whatever stands before their messages in the queue; those messages find
    // nothing to do later. Nothing on any other thread. For a main thread that itself waits for such a thread.
    void ServeWaitingRequests();
    // The same on the instance while it lives; never makes one.
    static void ServeWaitingRequestsOfExisting();
    HWND TakeCreatedWindow(uint32_t threadID);
    int TakeMessageBoxAnswer(uint32_t threadID);

    // The main loop of the main thread has ended: whatever waits fails, and so does all later work, until a loop
    // runs again.
    void OnMainLoopEnded();
    void OnMainLoopStarted();
    // The windows created for other threads with a lock: releases the front lock once its window is gone.
    void ReleaseFrontWindowLock();
    size_t GetNumberOfQueuedWindowLocks();
    size_t GetNumberOfPendingRequests();

private:
    struct Pending {
        Kind kind;
        MainThreadRequest* request;
    };

    bool Serve(const MSG& message);
    void Carry(Kind kind, MainThreadRequest* request);
    void ApplyScrollBars(const ThreadedScrollBarsRequest& request);
    // Under the mutex: takes the request out of the pending set when it is there with that kind.
    bool TakePendingLocked(MainThreadRequest* request, Kind kind);
    // Under the mutex: fails every pending request and hands back the scroll-bar requests to free.
    std::vector<ThreadedScrollBarsRequest*> FailAllPendingLocked();
    void Finish(MainThreadRequest* request);

    std::mutex m_mutex;
    std::condition_variable m_done;
    uint32_t m_mainThreadID = 0;
    std::vector<uint32_t> m_waitingThreads;
    std::map<uint32_t, HWND> m_createdWindows;
    std::map<uint32_t, int> m_messageBoxAnswers;
    std::map<uint32_t, int> m_messageLoopCounts;
    std::map<MainThreadRequest*, Kind> m_pending;
    std::deque<std::pair<HWND, Tools::IMutex*>> m_windowLockQueue;
    bool m_accepting = false;
    HHOOK m_hook = nullptr;
    UINT m_messages[NumberOfKinds] = {};
};

}  // namespace Tessarin
