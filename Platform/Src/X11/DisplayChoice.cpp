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

bool IsMainThread()
{
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

DisplayKind Choose()
{
    const char* headless = std::getenv("LUMIVANE_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0) {
        std::fprintf(stderr, "Lumivane: no display (LUMIVANE_HEADLESS=1); windows stay in memory\n");
        return DisplayKind::Headless;
    }
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::fprintf(stderr, "Lumivane: no display ($DISPLAY is not set); windows stay in memory\n");
        return DisplayKind::Headless;
    }
    std::unique_ptr<Detail::X11Backend> backend = Detail::X11Backend::Open(name);
    if (!backend) {
        std::fprintf(stderr, "Lumivane: no display (cannot open \"%s\"); windows stay in memory\n", name);
        return DisplayKind::Headless;
    }
    Detail::X11Backend* installed = backend.get();
    Detail::SetDisplayBackend(std::move(backend));
    installed->AdoptExistingWindows();
    return DisplayKind::X11;
}

}  // namespace

DisplayKind StartDisplay()
{
    static std::once_flag once;
    if (IsMainThread())
        std::call_once(once, [] { g_kind = Choose(); });
    return g_kind;
}

DisplayKind CurrentDisplay() { return g_kind; }

}  // namespace Platform
