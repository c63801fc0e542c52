/*
 * Decides once per process whether windows go to an X server or stay in memory, and holds the hook
 * for a lost display. The choice is made on the main thread; until then, and when no server can be
 * used, the kind is headless. The reason is stored at that moment and printed later, if at all.
 */
#include "Platform/Display.h"

#include "../Core/DisplayBackend.h"
#include "X11Backend.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Platform {

namespace {

std::atomic<DisplayKind> g_kind{DisplayKind::Headless};
std::atomic<LostDisplayHook> g_lostDisplayHook{nullptr};

bool IsMainThread()
{
    // On Linux the first thread's id equals the process id.
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

// Why there is no display, said once on standard error when the first window that could be shown is made: a
// program whose only windows are message-only ones (a console program's timer window) stays silent.
char g_headlessNotice[512] = {};

DisplayKind Choose()
{
    const char* headless = std::getenv("LUMIVANE_HEADLESS");
    // Only the exact value 1 forces headless mode; anything else goes on to the DISPLAY check.
    if (headless && std::strcmp(headless, "1") == 0) {
        std::snprintf(g_headlessNotice, sizeof g_headlessNotice,
                      "Lumivane: no display (LUMIVANE_HEADLESS=1); windows stay in memory\n");
        return DisplayKind::Headless;
    }
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::snprintf(g_headlessNotice, sizeof g_headlessNotice,
                      "Lumivane: no display ($DISPLAY is not set); windows stay in memory\n");
        return DisplayKind::Headless;
    }
    std::unique_ptr<Detail::X11Backend> backend = Detail::X11Backend::Open(name);
    if (!backend) {
        std::snprintf(g_headlessNotice, sizeof g_headlessNotice,
                      "Lumivane: no display (cannot open \"%s\"); windows stay in memory\n", name);
        return DisplayKind::Headless;
    }
    // The plain pointer is taken first because the move empties the owning one. Windows made
    // before the backend was installed are then given their X windows.
    Detail::X11Backend* installed = backend.get();
    Detail::SetDisplayBackend(std::move(backend));
    installed->AdoptExistingWindows();
    return DisplayKind::X11;
}

}  // namespace

DisplayKind StartDisplay()
{
    static std::once_flag once;
    // Tested outside the once flag, so a call from another thread does not use up the choice; it
    // just reads the present kind.
    if (IsMainThread())
        std::call_once(once, [] { g_kind = Choose(); });
    return g_kind;
}

DisplayKind CurrentDisplay() { return g_kind; }

void SetLostDisplayHook(LostDisplayHook hook)
{
    g_lostDisplayHook.store(hook);
}

namespace Detail {

void AnnounceHeadlessDisplay()
{
    static std::once_flag once;
    // These tests also come before the flag: a call made before the choice finds an empty notice
    // and leaves the one announcement for later.
    if (g_kind != DisplayKind::Headless || g_headlessNotice[0] == '\0' || !IsMainThread())
        return;
    std::call_once(once, [] { std::fputs(g_headlessNotice, stderr); });
}

void RunLostDisplayHook()
{
    // The exchange empties the slot, so a registered hook runs at most once even if two threads
    // arrive together.
    if (LostDisplayHook hook = g_lostDisplayHook.exchange(nullptr))
        hook();
}

}  // namespace Detail

}  // namespace Platform
