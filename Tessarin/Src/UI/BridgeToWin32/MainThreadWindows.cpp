#include "MainThreadWindows.h"

#include "Platform/User.h"

namespace Tessarin::UI {

HWND CreateWindowExOnMainThread(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter,
                                Tools::IMutex*)
{
    return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance,
                           parameter);
}

HWND CreateWindowOnMainThread(const char* className, const char* title, DWORD style, int x, int y, int width,
                              int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter,
                              Tools::IMutex*)
{
    return CreateWindowExA(0, className, title, style, x, y, width, height, parent, menu, instance, parameter);
}

void DestroyWindowOnMainThread(HWND window)
{
    DestroyWindow(window);
}

Workflow::IWorkflow* KeyCommandWorkflow(Workflow::IWorkflow* own)
{
    return own;
}

MainWindowClose CloseApplicationMainWindow(BaseImp*)
{
    return MainWindowClose::NotTheMainWindow;
}

}  // namespace Tessarin::UI
