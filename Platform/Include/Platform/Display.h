#pragma once

// Where windows are shown. The choice is made once per process, when the main thread first creates a top-level
// window (or calls StartDisplay itself): the X server named by $DISPLAY when it opens, else none. With
// LUMIVANE_HEADLESS=1 no display is tried. Without a display everything behaves the same, windows simply stay in
// memory; the program says so once on standard error, when it first makes a window that is not message-only.

namespace Platform {

enum class DisplayKind { Headless, X11 };

// Chooses the display on the first call from the main thread and answers the choice; later calls, and calls from
// other threads, only answer it (Headless before the choice).
DisplayKind StartDisplay();
DisplayKind CurrentDisplay();

// A lost display ends the process at once, without the exit's teardown. What must not be left behind even then
// (the process's private temporary folder) is given back by this hook, called once, just before the end; it may
// run on any thread while others go on, so it takes no lock and calls nothing but the system.
using LostDisplayHook = void (*)();
void SetLostDisplayHook(LostDisplayHook hook);

}  // namespace Platform
