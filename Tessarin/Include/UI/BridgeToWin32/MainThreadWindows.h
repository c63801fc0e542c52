#pragma once

#include "Platform/Types.h"

namespace Tessarin::Tools {
class IMutex;
}
namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::UI {

class BaseImp;

// What the window implementations ask of the application layer: window creation and destruction on the main
// thread, and the closing of the application's main window.
HWND CreateWindowExOnMainThread(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter,
                                Tools::IMutex* windowLock);
HWND CreateWindowOnMainThread(const char* className, const char* title, DWORD style, int x, int y, int width,
                              int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter,
                              Tools::IMutex* windowLock);
void DestroyWindowOnMainThread(HWND window);

// The workflow a window's key commands go to: its own, else the running window application's active workflow.
Workflow::IWorkflow* KeyCommandWorkflow(Workflow::IWorkflow* own);

enum class MainWindowClose { NotTheMainWindow, Quitting, Refused };
// When the implementation is the running window application's main window: asks the application whether it may
// exit and, when it may, quits it with 0.
MainWindowClose CloseApplicationMainWindow(BaseImp* implementation);

}  // namespace Tessarin::UI
