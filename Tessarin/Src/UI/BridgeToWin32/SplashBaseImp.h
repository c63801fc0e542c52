#pragma once

#include "Platform/Gdi.h"
#include "Tools/Image2DRgba.h"
#include "Tools/Timer.h"
#include "UI/BridgeToWin32/BaseImp.h"

#include <atomic>

namespace Tessarin::UI {

// The native state of a splash window: its hidden owner, the prepared image and the GDI objects each frame is
// composed in, and the fade timer. The timer ticks on the shared timer thread and only raises the opacity; each
// tick asks the window's own thread for the frame, so every window and GDI call of a frame runs there.
class SplashBaseImp : public BaseImp, public Tools::Timer {
public:
    static constexpr int kFadeStep = 3;
    static constexpr uint32_t kTickMilliseconds = 10;
    static constexpr COLORREF kKeyColor = 0xff00ff;

    SplashBaseImp();
    ~SplashBaseImp() override;

    // Raises the opacity by one step and asks the window for the frame.
    void OnTimer() override;
    // Composes the frame (the image, the children printed over it and made opaque) and puts it on the layered
    // window at the current opacity; the window's own thread runs it.
    void ShowFrame();

    int GetOpacity() const { return m_opacity.load(); }
    // The region of the pixels of a 24- or 32-bit bitmap that differ from the key (0x00RRGGBB), one rectangle
    // per run of such pixels in a row; null for another depth or when the bits cannot be read.
    static HRGN CreateRegionFromBitmap(HBITMAP bitmap, COLORREF key);
    // The registered message with which a tick asks for a frame.
    static UINT FrameMessage();

protected:
    // Frees the GDI objects and the hidden owner.
    void ReleaseResources();

    HWND m_hiddenOwner = nullptr;
    std::atomic<int> m_opacity{0};
    HBITMAP m_imageBitmap = nullptr;
    Tools::Image2DRgba m_image;
    HDC m_memoryDC = nullptr;
    HBITMAP m_layeredBitmap = nullptr;
    HBRUSH m_backgroundBrush = nullptr;
    Tools::Image2DRgba m_framePixels;
    Tools::Image2DRgba m_alphaPixels;
    // Set from a tick until its frame is shown, so that ticks a busy window has not served yet ask once.
    std::atomic<bool> m_framePending{false};
};

}  // namespace Tessarin::UI
