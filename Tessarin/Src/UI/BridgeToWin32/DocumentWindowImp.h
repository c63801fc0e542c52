#pragma once

#include "Tools/FilePath.h"
#include "UI/IDocumentWindow.h"
#include "UI/WindowImplementation.h"

#include <atomic>

namespace Tessarin::UI {

// A document window: a child of class "QuorvalenDocumentWndClass" in the client area of a frame, with a window
// procedure of its own. Its activation makes its document's workflow the application's active one.
class DocumentWindowImp : public WindowImplementation<IDocumentWindow> {
public:
    static constexpr const char* kClassName = "QuorvalenDocumentWndClass";
    // WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW and the low bit.
    static constexpr DWORD kStyle = 0x46CF0001;

    explicit DocumentWindowImp(IDocumentWindow* owner);
    ~DocumentWindowImp() override;

    using IDocumentWindow::GetWorkflow;

    // Replaces a window it still has, records the workflow and makes the window in the frame's client; false,
    // making nothing, when the parent is no frame implementation.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title, const Point& position,
                const Point& size) override;
    void SetDocumentPath(const Tools::FilePath& path) override;
    Tools::FilePath GetDocumentPath() override { return m_path; }
    // A document is activated by its client, which deactivates the one active before.
    void Activate() override;
    // In a multiple-document application the document's workflow becomes the active one; then the window comes
    // to the top, and the common handling.
    void OnActivate() override;
    // In a multiple-document application the active workflow is applied again (which puts its menu on the
    // frame); then the common handling.
    void OnDeactivate() override;
    // When the portable window agrees, the client destroys the window; the application then deletes the
    // document.
    bool OnClose() override;
    // The document window's default processing.
    LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Detaches the window state and destroys the native window too; a window destroyed this way reports
    // nothing to the application, which is deleting the document itself.
    void Destroy() override;

    static bool RegisterWindowClass();
    static LRESULT DocumentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    Tools::FilePath m_path;
    std::atomic<bool> m_destroying{false};
};

}  // namespace Tessarin::UI
