#pragma once

#include "UI/IPalette.h"
#include "UI/WindowImplementation.h"

namespace Tessarin::UI {

// The floating tool palette: a tool window of class "QuorvalenPaletteWndClass" owned by its parent.
class PaletteImp : public WindowImplementation<IPalette> {
public:
    static constexpr const char* kClassName = "QuorvalenPaletteWndClass";
    // WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE.
    static constexpr DWORD kExtendedStyle = 0x180;
    // WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME.
    static constexpr DWORD kStyle = 0x86CC0000;

    explicit PaletteImp(IPalette* owner);
    ~PaletteImp() override;

    // Replaces a window it still has, records the workflow and makes the tool window (a failure is shown in a
    // message box); position (0, 0) centres it over the parent.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title, const Point& position,
                const Point& size) override;

    // Detaches the window state as every window does, and destroys the native window too: a top-level window
    // left behind by its portable object would stay on the screen with nobody to close it.
    void Destroy() override;

    static bool RegisterWindowClass();
};

}  // namespace Tessarin::UI
