#pragma once

#include "UI/IFrame.h"
#include "UI/WindowImplementation.h"

namespace Tessarin::UI {

// The frame window of a multiple-document application: a top-level window of class "QuorvalenFrameWndClass"
// whose client area is an "MDICLIENT" window holding the document windows. The client installs the frame's menu.
class FrameImp : public WindowImplementation<IFrame> {
public:
    static constexpr const char* kClassName = "QuorvalenFrameWndClass";
    static constexpr const char* kClientTitle = "QuorvalenMDI";
    // WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN.
    static constexpr DWORD kStyle = 0x06CF0000;
    // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN.
    static constexpr DWORD kClientStyle = 0x56000000;
    static constexpr int kClientID = 3244;
    static constexpr UINT kFirstChildID = 1000;

    // Subclasses a frame's client window: each message goes to HookWndProc first and, when that leaves it, to the
    // client's own procedure.
    class MDIClientHook {
    public:
        // Answers 0: the message goes to the client's own procedure.
        virtual LRESULT HookWndProc(UINT message, WPARAM wParam, LPARAM lParam);
        // Installs the hook on the client and records it in the hook registry; always true.
        bool HookWindow(HWND client);
        static LRESULT StaticHookWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

        HWND window = nullptr;
        WNDPROC previousProcedure = nullptr;
    };

    explicit FrameImp(IFrame* owner);
    ~FrameImp() override;

    // Replaces a window it still has and makes the frame at the system's default place and size (the workflow,
    // position and size are not used), then its client; true when the frame exists, with or without client.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title, const Point& position,
                const Point& size) override;
    // Copies the menu standing behind the implementation into the frame's own menu, builds the native menu from
    // that copy and has the client install it. A menu argument that is no implementation of a portable menu
    // rebuilds the copy kept.
    void SetMenu(IMenu* menu) override;
    void SetMenu(Menu* menu) override;
    // Outside a multiple-document application the frame stays open (true); inside one it closes as the main
    // window when the application may end.
    bool OnClose() override;
    // Brings the frame to the top, then as every window.
    void OnActivate() override;
    // WM_ERASEBKGND and WM_MDIACTIVATE answer 1; the rest is the frame's default processing.
    LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Detaches the window state and destroys the native frame too.
    void Destroy() override;

    HWND GetClientWindow() const { return m_client; }
    MDIClientHook& GetClientHook() { return m_hook; }

    static bool RegisterWindowClass();
    // The registered message a document window posts to its frame when it is gone; lParam is its portable
    // window, which the multiple-document application then removes and deletes on the frame's thread.
    static UINT DocumentGoneMessage();

private:
    HWND m_client = nullptr;
    MDIClientHook m_hook;
};

}  // namespace Tessarin::UI
