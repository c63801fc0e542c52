#pragma once

#include "../Core/DisplayBackend.h"

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Detail {

// Shows the top-level windows on an X server, one X window each, and turns what the server sends into the input
// of Platform/Testing.h. Xlib is used from the thread that installed the back end only: notifications from other
// threads are queued and carried out there, woken through an eventfd that is watched together with the X
// connection (both behind one epoll descriptor).
class X11Backend : public DisplayBackend {
public:
    static std::unique_ptr<X11Backend> Open(const char* displayName);
    ~X11Backend() override;

    // Gives the top-level windows that exist already an X window each (called once, after installation).
    void AdoptExistingWindows();

    SIZE ScreenSize() const override;
    RECT WorkArea() const override;
    int EventDescriptor() const override { return m_pollDescriptor; }
    void ProcessEvents() override;

    void WindowCreated(HWND topLevel) override;
    void WindowDestroyed(HWND topLevel) override;
    void WindowMoved(HWND topLevel, const RECT& screenRect) override;
    void WindowShown(HWND topLevel, bool visible) override;
    void WindowTextChanged(HWND topLevel) override;
    void CaptureChanged(HWND window) override;
    void WindowActivated(HWND topLevel) override;
    void Present(HWND topLevel, const RECT& windowRect) override;

    // The X window that shows a top-level window (0 for none); for tests and screenshots.
    Window XWindowOf(HWND topLevel) const;
    Display* Connection() const { return m_display; }

private:
    struct Shown {
        Window window = 0;
        GC gc = nullptr;
        Visual* visual = nullptr;
        int depth = 0;
        bool layered = false;
        bool overrideRedirect = false;
        RECT rect{};  // where X last placed it, in screen coordinates
        bool mapped = false;
    };

    X11Backend(Display* display, int pollDescriptor, int wakeDescriptor);
    // Runs the request at once on the owning thread, else queues it for that thread.
    void Run(std::function<void()> request);
    void RunQueued();
    void WakeIfEventsQueued();

    void Create(HWND topLevel);
    void Destroy(HWND topLevel);
    void Move(HWND topLevel, const RECT& screenRect);
    void Show(HWND topLevel, bool visible);
    void UpdateTitle(HWND topLevel);
    void Grab(HWND window);
    void Focus(HWND topLevel);
    void Put(HWND topLevel, const RECT& windowRect);
    void PutImage(const Shown& shown, const RECT& area, char* pixels, size_t byteCount);
    void PutPending();

    void Handle(const XEvent& event);
    void HandleConfigure(HWND topLevel, const XConfigureEvent& event);
    void HandleMotion(HWND topLevel, XMotionEvent motion);
    void HandleButton(HWND topLevel, const XButtonEvent& event, bool down);
    void HandleKey(XKeyEvent event, bool down);
    HWND WindowOf(Window window) const;
    POINT ScreenPoint(HWND topLevel, int x, int y) const;

    Display* m_display;
    int m_screen;
    int m_pollDescriptor;
    int m_wakeDescriptor;
    DWORD m_thread;
    Atom m_protocols, m_deleteWindow, m_netWmName, m_utf8;

    mutable std::mutex m_mutex;  // guards the queue and the pending presents
    std::vector<std::function<void()>> m_queue;
    std::map<HWND, RECT> m_pendingPresents;

    // Touched by the owning thread only.
    std::map<HWND, Shown> m_shown;
    HWND m_grabbed = nullptr;
    // The pixels of the last present, kept for the next: a fresh buffer of a whole window would be cleared and
    // faulted in on every present.
    std::vector<char> m_putPixels;
};

}  // namespace Platform::Detail
