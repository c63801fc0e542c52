#pragma once

#include "UI/ISplash.h"
#include "UI/BridgeToWin32/SplashBaseImp.h"
#include "UI/WindowImplementation.h"

namespace Tessarin::UI {

// The splash window: a layered, topmost window of class "QuorvalenSplashWndClass", owned by a hidden window and
// cut to its image.
class SplashImp : public WindowImplementation<ISplash, SplashBaseImp> {
public:
    static constexpr const char* kClassName = "QuorvalenSplashWndClass";

    explicit SplashImp(ISplash* owner);
    ~SplashImp() override;

    // Loads the image (the bundle's entry of the path, else the file), makes the hidden owner and the window at
    // the image's size (the size asked for when the image does not load), centred over the parent for position
    // (0, 0), cuts it to the image, shows it and starts the fade; true when the window exists.
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title, const Point& position,
                const Point& size) override;
    // Stops the fade and removes the hidden owner, then as every window.
    void OnDestroy() override;
    Tools::FilePath GetImagePath() override;
    // The static children's colours (WM_CTLCOLORSTATIC) and the frames the ticks ask for; the rest as every
    // window.
    LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Detaches the window state and destroys the native window too.
    void Destroy() override;

    static bool RegisterWindowClass();

private:
    ISplash* GetOwnerSplash();
    bool LoadImage(const Tools::FilePath& path);
    // Swaps red and blue and keys the fully transparent pixels; the image bitmap from the result.
    void PrepareImage();
    LRESULT ColorStatic(HDC dc);
};

}  // namespace Tessarin::UI
