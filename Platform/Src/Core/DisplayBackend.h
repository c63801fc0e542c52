#pragma once

#include "Platform/User.h"

#include <memory>

namespace Platform::Detail {

// What a display back end (X11) adds to the in-memory window system: presentation and real input. Without one the
// layer runs headless. The back end belongs to the thread that installed it (the main thread): its descriptor is
// watched, and ProcessEvents called, only while that thread waits for messages. Real input is fed in through the
// injection functions of Platform/Testing.h, so it takes the same path as test input.
//
// The notifications are called without the manager's lock held, on the thread that changed the window.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    virtual SIZE ScreenSize() const = 0;
    virtual RECT WorkArea() const = 0;
    // A descriptor to wait on together with the queue's wake handle, or -1.
    virtual int EventDescriptor() const = 0;
    // Reads what the display has sent and turns it into input; called on the owning thread.
    virtual void ProcessEvents() = 0;

    virtual void WindowCreated(HWND topLevel) = 0;
    virtual void WindowDestroyed(HWND topLevel) = 0;
    virtual void WindowMoved(HWND topLevel, const RECT& screenRect) = 0;
    virtual void WindowShown(HWND topLevel, bool visible) = 0;
    virtual void WindowTextChanged(HWND topLevel) = 0;
    virtual void CaptureChanged(HWND window) = 0;
    // The window system made the top-level window the active one (a box that ends gives it back to its owner).
    virtual void WindowActivated(HWND topLevel) = 0;
    // Part of a top-level window's surface has been painted and can be put on screen.
    virtual void Present(HWND topLevel, const RECT& windowRect) = 0;
};

// Installs the back end for the calling thread (null goes back to headless).
void SetDisplayBackend(std::unique_ptr<DisplayBackend> backend);
DisplayBackend* GetDisplayBackend();
DWORD DisplayBackendThread();
// Says once why there is no display, when the main thread makes a window that could be shown without one.
void AnnounceHeadlessDisplay();
// Calls the hook a lost display runs before the process ends (Platform::SetLostDisplayHook), once.
void RunLostDisplayHook();

}  // namespace Platform::Detail
