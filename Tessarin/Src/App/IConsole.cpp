#include "App/IConsole.h"

#include <atomic>

namespace Tessarin::App {

namespace {

// Process-wide: set while a console dispatch runs.
std::atomic<bool> g_dispatching{false};

}  // namespace

int IConsole::OnRun()
{
    if (g_dispatching.exchange(true))
        return -1;
    auto* partner = dynamic_cast<IConsole*>(GetBridge());
    const int answer = partner != nullptr ? partner->OnRun() : -1;
    g_dispatching = false;
    return answer;
}

bool IConsole::OnOpenDocument(const Tools::FilePath&)
{
    return true;
}

}  // namespace Tessarin::App
