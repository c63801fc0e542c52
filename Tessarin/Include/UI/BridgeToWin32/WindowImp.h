#pragma once

#include "UI/WindowImplementation.h"

namespace Tessarin::UI {

// The plain child window: the implementation of UI::Window. Its window class is "QuorvalenMainWndClass".
class WindowImp : public WindowImplementation<IWindow> {
public:
    static constexpr const char* kClassName = "QuorvalenMainWndClass";

    explicit WindowImp(IWindow* owner);
    ~WindowImp() override;

    // Closes a window it still has (a posted WM_CLOSE), then makes a new hidden child of the parent; the
    // workflow is not used.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const Point& position, const Point& size) override;

    // Registers the window class once per process; false when that failed for another reason than an existing
    // class of that name.
    static bool RegisterWindowClass();

    // Makes the toolbar window of the items as a child of the parent: its buttons take numbers from the counter
    // and the two tables (emptied first) record what they stand for; the workflow (may be null) gives their
    // texts. Standard commands show the standard images, the font-size commands their built-in icons, others
    // their own icons. Null when the window cannot be made.
    static HWND CreateToolbar(HWND parent, Workflow::IWorkflow* workflow, const ToolbarItems& items,
                              CommandNumbers& numbers, CommandTable& commands, SelectionTable& selections);
};

// The one window procedure of every window class of the library.
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Tessarin::UI
