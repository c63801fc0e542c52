#include "App/IWindow.h"

#include "App/Tessarin_Internal_MainThreadIDSingleton.h"
#include "Tools/ThreadIdentity.h"
#include "Workflow/AppWorkflow.h"

#include <new>

namespace Tessarin::App {

namespace {

// Process-wide: one application runs per process.
std::atomic<int> g_quitCountdown{0};
std::atomic<int> g_quitExitCode{0};

}  // namespace

IWindow* IWindow::GetApplicationWindow()
{
    if (OwnsBridge())
        return this;
    IWindow* owner = dynamic_cast<IWindow*>(GetBridge());
    return owner != nullptr ? owner : this;
}

IWindow* IWindow::GetWindowImplementation() const
{
    return OwnsBridge() ? dynamic_cast<IWindow*>(GetBridge()) : nullptr;
}

int IWindow::OnRun()
{
    IWindow* application = GetApplicationWindow();
    StartupOptions options;
    application->GetStartupOptions(options);
    Tessarin_Internal_MainThreadIDSingleton* mainThread = Tessarin_Internal_MainThreadIDSingleton::GetInstance();
    const bool onMainThread = mainThread != nullptr && mainThread->GetMainThreadID() == Tools::GetCurrentThreadID();
    // A quit asked for after an earlier run of this application ended belongs to this run.
    if (application->m_loopEnded.exchange(false) && application->IsQuitting())
        PostQuitMessage(g_quitExitCode.load());
    SetMessageLoopRunning(true);
    if (onMainThread)
        mainThread->OnMainLoopStarted();
    int exitCode = 0;
    for (bool done = false; !done;) {
        for (;;) {
            MSG message{};
            BOOL got = GetMessageA(&message, nullptr, 0, 0);
            if (got == 0) {
                exitCode = static_cast<int>(message.wParam);
                break;
            }
            if (application->IsQuitting()) {
                if (g_quitCountdown.load() <= 0) {
                    exitCode = g_quitExitCode.load();
                    break;
                }
                --g_quitCountdown;
            }
            if (got != -1) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (mainThread != nullptr)
                mainThread->ReleaseFrontWindowLock();
        }
        done = CanExit();
        // Before the quit state is cleared: a quit that finds it clear finds the loop ended too.
        if (done)
            application->m_loopEnded = true;
        application->m_quitting = false;
        // A quit message still queued behind the flood that ran the countdown out belongs to this quit: left there
        // it would end a resumed loop at once and ask again, or end the next run of a loop on this thread before
        // it starts.
        MSG leftover;
        while (PeekMessageA(&leftover, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    SetMessageLoopRunning(false);
    if (onMainThread)
        mainThread->OnMainLoopEnded();
    if (Workflow::IWorkflow* active = application->GetActiveWorkflow())
        active->SubmitCommand(Command_IWindow::OnExit());
    return exitCode;
}

void IWindow::GetStartupOptions(StartupOptions& options)
{
    options.InitializeCom = true;
}

bool IWindow::CanExit()
{
    return true;
}

void IWindow::SetMainWindow(UI::IWindow* window)
{
    if (IWindow* implementation = GetWindowImplementation())
        implementation->SetMainWindow(window);
}

UI::IWindow* IWindow::GetMainWindow()
{
    IWindow* implementation = GetWindowImplementation();
    return implementation != nullptr ? implementation->GetMainWindow() : nullptr;
}

void IWindow::OnHook1(void*) {}
void IWindow::OnHook2(void*) {}
void IWindow::OnHook3(void*) {}

Workflow::IWorkflow* IWindow::CreateMainWorkflow()
{
    return new (std::nothrow) Workflow::AppWorkflow();
}

Workflow::IWorkflow* IWindow::GetMainWorkflow()
{
    IWindow* implementation = GetWindowImplementation();
    return implementation != nullptr ? implementation->GetMainWorkflow() : nullptr;
}

void IWindow::SetActiveWorkflow(Workflow::IWorkflow* workflow)
{
    if (IWindow* implementation = GetWindowImplementation())
        implementation->SetActiveWorkflow(workflow);
}

Workflow::IWorkflow* IWindow::GetActiveWorkflow()
{
    IWindow* implementation = GetWindowImplementation();
    return implementation != nullptr ? implementation->GetActiveWorkflow() : nullptr;
}

void IWindow::SubmitCommand(const Type::CommandID& command)
{
    if (IWindow* implementation = GetWindowImplementation())
        implementation->SubmitCommand(command);
}

bool IWindow::IsCommandEnabled(const Type::CommandID& command)
{
    IWindow* implementation = GetWindowImplementation();
    return implementation != nullptr && implementation->IsCommandEnabled(command);
}

void IWindow::ApplySelectionRequests(const std::vector<Workflow::SelectionRequest>& requests)
{
    if (IWindow* implementation = GetWindowImplementation())
        implementation->ApplySelectionRequests(requests);
}

void IWindow::SubmitSelection(const Type::SelectionSet& set, int item)
{
    if (IWindow* implementation = GetWindowImplementation())
        implementation->SubmitSelection(set, item);
}

bool IWindow::IsSelectionListEnabled(const std::vector<Workflow::SelectionRequest>& requests, bool* value)
{
    IWindow* implementation = GetWindowImplementation();
    return implementation != nullptr && implementation->IsSelectionListEnabled(requests, value);
}

bool IWindow::IsSelectionEnabled(const Type::SelectionSet& set, int item, bool* value)
{
    IWindow* implementation = GetWindowImplementation();
    return implementation != nullptr && implementation->IsSelectionEnabled(set, item, value);
}

void IWindow::Quit(int exitCode)
{
    if (m_quitting.exchange(true))
        return;
    g_quitExitCode = exitCode;
    g_quitCountdown = kQuitCountdown;
    // Once the loop has ended for good (a load or a timer that finishes while the run winds down) nothing would
    // take the message: left in the thread's queue it would end the next application's loop on this thread at
    // once, with this code and before that run did anything.
    if (m_loopEnded.load())
        return;
    // The quit message goes to the main loop's queue also when another thread asks: posted to the asking
    // thread's own queue it would never reach the loop.
    const uint32_t mainThread = GetMainThreadID();
    if (mainThread != 0 && mainThread != Tools::GetCurrentThreadID())
        PostThreadMessageA(mainThread, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
    else
        PostQuitMessage(exitCode);
}

bool IWindow::IsQuitting()
{
    return m_quitting.load();
}

void Quit(int exitCode)
{
    if (auto* application = dynamic_cast<IWindow*>(IApp::GetApplication()))
        application->Quit(exitCode);
}

bool IsQuitting()
{
    auto* application = dynamic_cast<IWindow*>(IApp::GetApplication());
    return application != nullptr && application->IsQuitting();
}

UI::IWindow* GetMainWindow()
{
    auto* application = dynamic_cast<IWindow*>(IApp::GetApplication());
    return application != nullptr ? application->GetMainWindow() : nullptr;
}

}  // namespace Tessarin::App
