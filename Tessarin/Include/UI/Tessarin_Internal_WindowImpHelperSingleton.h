#pragma once

#include "Platform/Types.h"
#include "Tools/Box2D.h"
#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithMutex.h"
#include "Tools/ProtectWithReaderWriter.h"

#include <atomic>
#include <cstdint>
#include <map>

namespace Tessarin::UI {

class BaseImp;
class IWindow;

TESSARIN_CLASS_ID(Tessarin_Internal_WindowImpHelperSingleton)

// The process-wide registry of the platform windows: native handle to implementation, temporary portable
// windows around foreign handles, the per-thread batches of deferred window moves and shows, and the times of
// the last keyboard and mouse input. Every entry point is static and may be called on any thread.
class Tessarin_Internal_WindowImpHelperSingleton
    : public Tools::Singleton<Tessarin_Internal_WindowImpHelperSingleton,
                              ClassID_Tessarin_Internal_WindowImpHelperSingleton, -600> {
public:
    // One window's recorded changes: the last rectangle asked for (in its parent's client coordinates) and the
    // last visibility.
    struct DeferredWindowState {
        bool moved = false;
        Tools::Box2D<int> rectangle = Tools::Box2D<int>(0, 0, 0, 0);
        bool visibilitySet = false;
        bool visible = false;
    };

    // A thread's open batch: its nesting and the recorded windows grouped by parent, both in ascending order of
    // handle value.
    struct DeferResizeInfo {
        int depth = 1;
        std::map<HWND, std::map<HWND, DeferredWindowState>> groups;
    };

    // Portable windows made for foreign handles; owned here and deleted without touching the native windows.
    class TemporaryObject : public Tools::ProtectWithMutex<std::map<HWND, IWindow*>> {
    public:
        TemporaryObject() = default;
        TemporaryObject(const TemporaryObject&) = delete;
        TemporaryObject& operator=(const TemporaryObject&) = delete;
        ~TemporaryObject();

        void Cleanup();
    };

    // The calls with which a batch is applied; tests put their own in to see them.
    struct DeferredPositioning {
        HDWP (*begin)(int count);
        HDWP (*defer)(HDWP batch, HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
        BOOL (*end)(HDWP batch);
        BOOL (*invalidate)(HWND window, const RECT* rect, BOOL erase);
    };

    Tessarin_Internal_WindowImpHelperSingleton();
    ~Tessarin_Internal_WindowImpHelperSingleton() override;
    Tessarin_Internal_WindowImpHelperSingleton(const Tessarin_Internal_WindowImpHelperSingleton&) = delete;
    Tessarin_Internal_WindowImpHelperSingleton& operator=(const Tessarin_Internal_WindowImpHelperSingleton&) =
        delete;

    void OnCreate() override;
    void OnDestroy() override;

    static Tessarin_Internal_WindowImpHelperSingleton* Instance();

    static BaseImp* FindBaseImp(HWND window);
    static void AddMapReference(HWND window, BaseImp* implementation);
    static void RemoveMapReference(HWND window, BaseImp* implementation);
    // The registered window of the handle, else a temporary window around it; null for a null handle.
    static IWindow* FromHandle(HWND window);
    static void CleanupTemporaries();

    static void PushOptimizeResizeForThread();
    static void PopOptimizeResizeForThread();
    static int GetOptimizeResizeDepthForThread();
    // Record a move or a show when the calling thread has an open batch, and answer whether they did.
    static bool IsOptimizingResizeForThread(HWND window, int x, int y, int width, int height);
    static bool IsOptimizingShowForThread(HWND window, bool show);

    static void RecordKeyboardInput();
    static void RecordMouseInput();
    static uint32_t GetTimeSinceLastInput(int32_t flags);
    static HWND GetLastMouseWindow();
    static void SetLastMouseWindow(HWND window);

    // Answers the calls in use before.
    static DeferredPositioning SetDeferredPositioning(const DeferredPositioning& calls);

private:
    static uint32_t Now();
    void Apply(const std::map<HWND, std::map<HWND, DeferredWindowState>>& groups);

    Tools::ProtectWithReaderWriter<std::map<HWND, BaseImp*>> m_handles;
    Tools::ProtectWithMutex<std::map<uint32_t, DeferResizeInfo>> m_deferrals;
    std::atomic<HWND> m_lastMouseWindow{nullptr};
    TemporaryObject m_temporaries;
    std::atomic<uint32_t> m_lastKeyboardInput{0};
    std::atomic<uint32_t> m_lastMouseInput{0};
};

}  // namespace Tessarin::UI
