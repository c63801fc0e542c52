/*
 * Runs MDI child windows: their creation in a frame's client, their activation, their closing and
 * the news of their end. Create enters each window in the document registry, and
 * DocumentWindowProc uses that entry to find the object behind a message. OnClose and Destroy both
 * have the client destroy the window, but Destroy raises m_destroying first. At WM_DESTROY that
 * flag decides whether the frame is posted a message to remove the document, or whether nothing is
 * reported.
 */
#include "UI/BridgeToWin32/DocumentWindowImp.h"

#include "App/IMultipleDocuments.h"
#include "Platform/Gdi.h"
#include "Platform/Mdi.h"
#include "UI/BridgeToWin32/FrameImp.h"
#include "UI/PlatformFactory.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"
#include "UI/BridgeToWin32/WindowImp.h"

#include <new>

namespace Tessarin::UI {

namespace {

using DocumentRegistry = Tessarin_Internal_WindowImpHelperSingleton;

// Null both without an application and with one that does not handle multiple documents, so
// callers need a single test.
App::IMultipleDocuments* DocumentApplication()
{
    return dynamic_cast<App::IMultipleDocuments*>(App::IApp::GetApplication());
}

// The frame that holds a document window: the parent of its client.
HWND FrameOfDocument(HWND document)
{
    HWND client = ::GetParent(document);
    return client != nullptr ? ::GetParent(client) : nullptr;
}

}  // namespace

IDocumentWindow* CreateDocumentWindowImp(IDocumentWindow* owner)
{
    return new (std::nothrow) DocumentWindowImp(owner);
}

DocumentWindowImp::DocumentWindowImp(IDocumentWindow* owner) : WindowImplementation<IDocumentWindow>(owner) {}

DocumentWindowImp::~DocumentWindowImp()
{
    Destroy();
}

void DocumentWindowImp::Destroy()
{
    // Must be set before the window is destroyed below, because DocumentWindowProc reads it while
    // handling WM_DESTROY.
    m_destroying = true;
    // Read before BaseImp::Destroy detaches the window state; the native window still has to be
    // destroyed afterwards.
    const HWND window = GetWindowHandle();
    BaseImp::Destroy();
    if (window == nullptr || !IsWindow(window))
        return;
    // The client destroys its documents itself, so that it forgets them too.
    if (HWND client = ::GetParent(window))
        SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    else
        DestroyWindowHandle(window);
}

bool DocumentWindowImp::RegisterWindowClass()
{
    static std::atomic<int> state{0};
    static const WNDCLASSA windowClass = [] {
        WNDCLASSA made = MakeWindowClass(kClassName, COLOR_BTNFACE);
        // The class needs its own procedure so that messages for windows not yet in the registry
        // reach DefMDIChildProcA.
        made.lpfnWndProc = &DocumentWindowImp::DocumentWindowProc;
        made.lpszMenuName = nullptr;
        return made;
    }();
    return RegisterClassOnce(windowClass, state);
}

// The position and size are ignored, and Windows chooses both. The parent must itself be a
// FrameImp that has a client. When a later step fails, the former window is already released and
// the new workflow already recorded.
bool DocumentWindowImp::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title,
                               const Point&, const Point&)
{
    ReleaseWindowForReplacement();
    BaseImp::SetWorkflow(workflow);
    if (!RegisterWindowClass())
        return false;
    auto* frame = dynamic_cast<FrameImp*>(parent);
    if (frame == nullptr || frame->GetClientWindow() == nullptr)
        return false;
    // Lowers the flag that an earlier Destroy may have raised; otherwise the end of the new window
    // would go unreported.
    m_destroying = false;
    HWND window = CreateMDIWindowA(kClassName, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, frame->GetClientWindow(), GetModuleHandleA(nullptr), 0);
    if (window == nullptr)
        return false;
    SetWindowHandle(window);
    DocumentRegistry::AddMapReference(window, this);
    // Called by hand because the window's creation messages arrived before the registry entry
    // existed, so DocumentWindowProc gave them to the default procedure.
    BaseImp::OnCreate();
    return true;
}

void DocumentWindowImp::SetDocumentPath(const Tools::FilePath& path)
{
    // The path is kept even without a window, but a window made later shows the title passed to
    // Create. Only the file name goes into the caption.
    m_path = path;
    if (HWND window = GetWindowHandle())
        SetWindowTextA(window, path.GetName().empty() ? "(unknown)" : path.GetName().c_str());
}

void DocumentWindowImp::Activate()
{
    const HWND window = GetWindowHandle();
    HWND client = window != nullptr ? ::GetParent(window) : nullptr;
    // A hidden window, or one without a client, takes the common activation instead of the
    // client's.
    if (client == nullptr || !IsWindowVisible(window)) {
        BaseImp::Activate();
        return;
    }
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

void DocumentWindowImp::OnActivate()
{
    if (App::IMultipleDocuments* application = DocumentApplication()) {
        auto* owner = dynamic_cast<IDocumentWindow*>(GetOwnerWindow());
        // An owner that is no document window clears the active workflow instead of leaving the
        // previous one in force.
        application->SetActiveWorkflow(owner != nullptr ? owner->GetWorkflow() : nullptr);
    }
    if (HWND window = GetWindowHandle())
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BaseImp::OnActivate();
}

void DocumentWindowImp::OnDeactivate()
{
    if (App::IMultipleDocuments* application = DocumentApplication())
        application->SetActiveWorkflow(application->GetActiveWorkflow());
    BaseImp::OnDeactivate();
}

bool DocumentWindowImp::OnClose()
{
    IWindow* owner = GetOwnerWindow();
    if (owner != nullptr && !owner->OnClose())
        return false;
    // m_destroying is left alone here, so the WM_DESTROY that follows is reported and the frame
    // gets the document removed.
    const HWND window = GetWindowHandle();
    if (HWND client = window != nullptr ? ::GetParent(window) : nullptr)
        SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    return true;
}

LRESULT DocumentWindowImp::DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // MDI children need this in place of DefWindowProcA: it works with the client on activation,
    // maximising and the system menu.
    return DefMDIChildProcA(window, message, wParam, lParam);
}

LRESULT DocumentWindowImp::DocumentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* implementation = dynamic_cast<DocumentWindowImp*>(DocumentRegistry::FindBaseImp(window));
    if (implementation == nullptr)
        return DefMDIChildProcA(window, message, wParam, lParam);
    if (message != WM_DESTROY)
        return WindowProc(window, message, wParam, lParam);
    // The frame is asked now, while the window still has its parent.
    const HWND frame = FrameOfDocument(window);
    auto* owner = dynamic_cast<IDocumentWindow*>(implementation->GetOwnerWindow());
    // Worked out before WindowProc handles WM_DESTROY, so that nothing after that call has to
    // touch the implementation. A null owner leaves the frame nothing to remove, so it is not
    // reported.
    const bool report = !implementation->m_destroying.load() && owner != nullptr && DocumentApplication() != nullptr;
    const LRESULT result = WindowProc(window, message, wParam, lParam);
    // The document is deleted later, from the frame's queue: its window procedure is still running here.
    if (report && frame != nullptr)
        PostMessageA(frame, FrameImp::DocumentGoneMessage(), 0, reinterpret_cast<LPARAM>(owner));
    return result;
}

}  // namespace Tessarin::UI
