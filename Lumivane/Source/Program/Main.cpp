#include "Product/OrbelleDialogApp.h"

#include "App/IApp.h"
#include "Platform/User.h"
#include "Tools/HeapArenas.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace {

// Set once the run has ended: from then on the application and the windows go.
std::atomic<bool> g_runEnded{false};

// A SIGTERM (a logout, a service manager, kill) ends the program as closing its windows does, so that what its end
// cleans up (its temporary folder, its settings) is cleaned up then too: its windows are asked to close and its
// run to end, which it does once they have. A signal that comes while the program is still starting, before it
// has windows or a run to end, would be lost, so the asking is repeated each second until the program has ended.
// The signal is blocked here, before any other thread starts and inherits the mask, and taken by a thread of its
// own, from which messages may be posted and the run ended as from any thread.
void CloseWindowsOnTerminate()
{
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &terminate, nullptr) != 0)
        return;
    std::thread([terminate] {
        int signal = 0;
        if (sigwait(&terminate, &signal) != 0)
            return;
        const timespec second{1, 0};
        while (!g_runEnded.load()) {
            PostMessageA(HWND_BROADCAST, WM_CLOSE, 0, 0);
            Tessarin::App::Quit(0);
            sigtimedwait(&terminate, nullptr, &second);
        }
    }).detach();
}

}  // namespace

// The product's entry: the application object on the stack, the run's answer the exit code.
int main(int argc, char** argv)
{
    Tessarin::Tools::LimitHeapArenas();
    CloseWindowsOnTerminate();
    int exitCode = -1;
    {
        OrbelleDialogApp application;
        application.SetArgumentMemory(argc, argv);
        exitCode = application.Run(Tessarin::App::MakeArgumentList(argc, argv));
        g_runEnded = true;
    }
    return exitCode;
}
