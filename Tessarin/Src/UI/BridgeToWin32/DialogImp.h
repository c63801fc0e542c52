#pragma once

#include "Tools/Mutex.h"
#include "UI/IDialog.h"
#include "UI/WindowImplementation.h"

namespace Tessarin::UI {

// The dialog window: a top-level window of class "QuorvalenDialogWndClass", owned by its parent when it has one,
// with its own nested message loop for the modal run.
class DialogImp : public WindowImplementation<IDialog> {
public:
    static constexpr const char* kClassName = "QuorvalenDialogWndClass";
    // WS_POPUP | WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN: an owned pop-up.
    static constexpr DWORD kOwnedStyle = 0xC2CC0000;
    // WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN.
    static constexpr DWORD kUnownedStyle = 0x02CF0000;

    explicit DialogImp(IDialog* owner);
    ~DialogImp() override;

    // Replaces a window it still has, records the workflow and makes the window, titled with the application's
    // name when the title is empty; position (0, 0) centres it over the parent (else the desktop).
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title, const Point& position,
                const Point& size) override;
    // Shows an existing window again and answers at once; otherwise runs the new window modally. On a thread
    // that owns the window (a message-loop thread, the main thread, or any thread before the main thread is
    // known) a nested loop runs until the window is gone; a quit message taken meanwhile is posted again
    // afterwards. Another thread waits on the dialog's lock, which the main thread holds for it until the window
    // is gone.
    Type::CommandID DoModal(Workflow::IWorkflow* workflow, const std::string& title, IWindow* parent,
                            const Point& position, const Point& size) override;
    // Brings the window to the top, then as every window.
    void OnActivate() override;
    // IDOK and IDCANCEL are Enter and Escape for the shown workflow, then the common command routing.
    bool OnCommand(int32_t notificationCode, WPARAM wParam, LPARAM lParam) override;

    // Detaches the window state as every window does, and destroys the native window too: a top-level window
    // left behind by its portable object would stay on the screen with nobody to close it.
    void Destroy() override;

    static bool RegisterWindowClass();

private:
    bool CreateDialogWindow(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title,
                            const Point& position, const Point& size, Tools::IMutex* windowLock);
    // The modal run itself, inside the calling thread's box scope.
    void RunModal(Workflow::IWorkflow* workflow, const std::string& title, IWindow* parent, const Point& position,
                  const Point& size);
    void WaitUntilGone(HWND window);

    Tools::Mutex m_modalLock;
};

}  // namespace Tessarin::UI
