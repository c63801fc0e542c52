/*
 * Gives the window implementations a narrow way to the running application. Creation and
 * destruction of windows pass straight to static functions of App::IWindow, while the key command
 * and close helpers need the application object itself. Those two look it up anew at each call and
 * have an answer ready for when there is none.
 */
#include "UI/BridgeToWin32/MainThreadWindows.h"

#include "App/IWindow.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/IWindow.h"

namespace Tessarin::UI {

namespace {

// Null stands both for no application and for one that is not a window application, so callers
// need a single test.
App::IWindow* RunningWindowApplication()
{
    return dynamic_cast<App::IWindow*>(App::IApp::GetApplication());
}

}  // namespace

HWND CreateWindowOnMainThread(const char* className, const char* title, DWORD style, int x, int y, int width,
                              int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter,
                              Tools::IMutex* windowLock)
{
    return App::IWindow::CreateWindowOnMainThread(className, title, style, x, y, width, height, parent, menu,
                                                  instance, parameter, windowLock);
}

HWND CreateWindowExOnMainThread(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter,
                                Tools::IMutex* windowLock)
{
    return App::IWindow::CreateWindowExOnMainThread(exStyle, className, title, style, x, y, width, height, parent,
                                                    menu, instance, parameter, windowLock);
}

void DestroyWindowOnMainThread(HWND window)
{
    App::IWindow::DestroyWindowOnMainThread(window);
}

// A window's own workflow wins; the application's active one is the fallback, and the result can
// still be null.
Workflow::IWorkflow* KeyCommandWorkflow(Workflow::IWorkflow* own)
{
    if (own != nullptr)
        return own;
    App::IWindow* application = RunningWindowApplication();
    return application != nullptr ? application->GetActiveWorkflow() : nullptr;
}

// Quit is reached only after CanExit agrees. The result lets the caller tell a refusal from a
// window whose closing does not concern the application.
MainWindowClose CloseApplicationMainWindow(BaseImp* implementation)
{
    App::IWindow* application = RunningWindowApplication();
    if (application == nullptr || implementation == nullptr)
        return MainWindowClose::NotTheMainWindow;
    IWindow* main = application->GetMainWindow();
    IWindow* window = implementation->AsWindow();
    // The main window may be known by its portable object or by this implementation.
    if (main == nullptr || window == nullptr || (main != window && main->GetBridge() != window))
        return MainWindowClose::NotTheMainWindow;
    if (!application->CanExit())
        return MainWindowClose::Refused;
    application->Quit(0);
    return MainWindowClose::Quitting;
}

}  // namespace Tessarin::UI
