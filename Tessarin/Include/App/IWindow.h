#pragma once

#include "App/IApp.h"
#include "App/StartupOptions.h"
#include "Platform/User.h"
#include "Type/BaseID.h"
#include "Workflow/SelectionRequest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace Tessarin::Tools {
class IMutex;
}
namespace Tessarin::Workflow {
class IWorkflow;
}

// Submitted to the active workflow when the main loop has ended.
TESSARIN_COMMAND(IWindow, OnExit, "App::IApp::IWindow::OnExit", "App::IApp::IWindow::OnExit")

namespace Tessarin::App {

// The application of a program with windows. Its implementation runs the main loop (OnRun) on the main
// thread, the thread that built the implementation; windows, message boxes and popup menus asked for on other
// threads are carried over to the main thread by the static operations below.
class IWindow : public IApp {
public:
    // The loop dispatches this many more messages after Quit before it ends.
    static constexpr int kQuitCountdown = 25;

    IWindow() = default;
    explicit IWindow(IWindow* owner) : IApp(owner) {}

    // The message loop, run on the implementation object; the application is its owner.
    int OnRun() override;

    virtual void GetStartupOptions(StartupOptions& options);
    virtual bool CanExit();
    virtual void SetMainWindow(UI::IWindow* window);
    virtual UI::IWindow* GetMainWindow();
    // Hooks the framework never calls.
    virtual void OnHook1(void* data);
    virtual void OnHook2(void* data);
    virtual void OnHook3(void* data);
    // A new workflow that the asking implementation keeps and deletes: by default the standard frame workflow
    // (Workflow::AppWorkflow); null when the application has none.
    virtual Workflow::IWorkflow* CreateMainWorkflow();
    virtual Workflow::IWorkflow* GetMainWorkflow();
    virtual void SetActiveWorkflow(Workflow::IWorkflow* workflow);
    virtual Workflow::IWorkflow* GetActiveWorkflow();
    virtual void SubmitCommand(const Type::CommandID& command);
    virtual bool IsCommandEnabled(const Type::CommandID& command);
    virtual void ApplySelectionRequests(const std::vector<Workflow::SelectionRequest>& requests);
    virtual void SubmitSelection(const Type::SelectionSet& set, int item);
    virtual bool IsSelectionListEnabled(const std::vector<Workflow::SelectionRequest>& requests, bool* value);
    virtual bool IsSelectionEnabled(const Type::SelectionSet& set, int item, bool* value);
    // Starts the end of the run: the loop dispatches at most kQuitCountdown more messages and ends with the
    // code. Ignored while quitting; after the loop has ended it posts nothing.
    virtual void Quit(int exitCode);
    virtual bool IsQuitting();

    // ---- the main thread and the work carried over to it; any thread may call these ----
    // 0 until SetMainThread.
    static uint32_t GetMainThreadID();
    // Records the main thread and serves the carried-over work there from then on; 0 forgets it again.
    static void SetMainThread(uint32_t threadID);
    static void AttachThreadInputToMainThread(uint32_t threadID);
    // Counts a message loop (or an owner of one) of the calling thread up or down.
    static void SetMessageLoopRunning(bool running);
    static bool IsMessageLoopThread();
    // For a thread that waits for another one which may be waiting for it: serves the messages sent to the
    // calling thread and, on the main thread, the work other threads carried over to it. Called in a wait loop.
    static void ServeWaitingThreads();

    // On the main thread, on a thread with a message loop, or before the main thread is known these call the
    // system directly (the window lock is then ignored). Elsewhere they wait for the main thread; a window lock
    // given with a creation is taken by the main thread and released once the window is gone. When the work
    // cannot reach the main thread, or its loop has ended, they fail at once: null, 0.
    static HWND CreateWindowOnMainThread(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                                         int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter,
                                         Tools::IMutex* windowLock);
    static HWND CreateWindowExOnMainThread(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                                           int y, int width, int height, HWND parent, HMENU menu,
                                           HINSTANCE instance, LPVOID parameter, Tools::IMutex* windowLock);
    static void DestroyWindowOnMainThread(HWND window);
    static int MessageBoxOnMainThread(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    // A file dialog or folder browser: the prompt runs its modal loop on the main thread, where the platform can
    // show it, and the caller waits; false when it could not be run there.
    static bool RunModalDialogOnMainThread(const std::function<void()>& prompt);
    // Always carried over, from the main thread too, and never waited for.
    static void ModifyScrollBarsOnMainThread(HWND window, int contentX, int contentY, int visibleX, int visibleY);
    static void TrackPopupMenuOnMainThread(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                           const RECT* rectangle);

protected:
    // The application side of this object: the owner of an implementation, else the object itself.
    IWindow* GetApplicationWindow();
    IWindow* GetWindowImplementation() const;

private:
    std::atomic<bool> m_quitting{false};
    // The loop has ended and CanExit agreed; a new run clears it.
    std::atomic<bool> m_loopEnded{false};
};

}  // namespace Tessarin::App
