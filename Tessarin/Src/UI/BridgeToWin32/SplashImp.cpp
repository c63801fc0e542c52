/*
 * Builds the splash window and carries it from creation to destruction. Create clears what an
 * earlier window left, loads the picture that decides the size, makes a hidden owner and the
 * layered window, cuts the region and starts the fade. Frame messages posted by the timer then
 * reach DefWindowProc, which runs ShowFrame; static children get their colours from the portable
 * splash. OnDestroy stops the timer and takes the hidden owner down too.
 */
#include "UI/BridgeToWin32/SplashImp.h"

#include "App/IApp.h"
#include "UI/BridgeToWin32/MainThreadWindows.h"
#include "UI/PlatformFactory.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"
#include "Workflow/IWorkflow.h"

#include <new>

namespace Tessarin::UI {

ISplash* CreateSplashImp(ISplash* owner)
{
    return new (std::nothrow) SplashImp(owner);
}

SplashImp::SplashImp(ISplash* owner) : WindowImplementation<ISplash, SplashBaseImp>(owner) {}

SplashImp::~SplashImp()
{
    // A tick never waits for this thread, so stopping first cannot wait for a tick that waits for it.
    Stop();
    Destroy();
}

void SplashImp::Destroy()
{
    DestroyWithWindow();
}

bool SplashImp::RegisterWindowClass()
{
    static std::atomic<int> state{0};
    static const WNDCLASSA windowClass = MakeWindowClass(kClassName, COLOR_BTNFACE);
    return RegisterClassOnce(windowClass, state);
}

ISplash* SplashImp::GetOwnerSplash()
{
    return dynamic_cast<ISplash*>(GetOwnerWindow());
}

Tools::FilePath SplashImp::GetImagePath()
{
    ISplash* owner = GetOwnerSplash();
    return owner != nullptr ? owner->GetImagePath() : Tools::FilePath();
}

bool SplashImp::LoadImage(const Tools::FilePath& path)
{
    // The application's resources are tried first; without an application, or when they fail, the
    // path is loaded directly.
    if (App::IApp* application = App::IApp::GetApplication())
        if (application->GetResources().LoadThroughTempFile(Tools::FilePath(path.GetFullPath()), m_image))
            return true;
    return m_image.Load(path);
}

// Red and blue change places to suit the bitmap's byte order. Fully transparent pixels become the
// key colour with alpha 0, the exact value CreateRegionFromBitmap leaves out. It must run once per
// loaded image, since a second pass would swap the colours back.
void SplashImp::PrepareImage()
{
    for (int y = 0; y < m_image.GetHeight(); ++y) {
        Tools::Image2DRgba::Pixel* row = m_image.GetRow(y);
        for (int x = 0; x < m_image.GetWidth(); ++x) {
            Tools::Image2DRgba::Pixel& pixel = row[x];
            std::swap(pixel.red, pixel.blue);
            if (pixel.alpha == 0)
                pixel = Tools::Image2DRgba::Pixel(255, 0, 255, 0);
        }
    }
    m_imageBitmap = CreateBitmap(m_image.GetWidth(), m_image.GetHeight(), 1, 32, m_image.GetData());
}

bool SplashImp::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title,
                       const Point& position, const Point& size)
{
    const HWND parentHandle = HandleOf(parent);
    ReleaseWindowForReplacement();
    // The timer is stopped before the objects and the image its ticks look at are freed.
    Stop();
    ReleaseResources();
    m_image.FreeMemory();
    if (!RegisterWindowClass())
        return false;
    BaseImp::SetWorkflow(workflow);
    if (workflow != nullptr)
        workflow->CreateSelectionSet(SelectionSet_Splash::Opacity(), true, 0, true, true).IsTrue();

    Point windowSize = size;
    // Without a usable picture the requested size stays and m_imageBitmap remains null, so ticks
    // raise the opacity but post no frames.
    const bool loaded = LoadImage(GetImagePath()) && m_image.GetWidth() > 0 && m_image.GetHeight() > 0;
    if (loaded)
        windowSize = Point(m_image.GetWidth(), m_image.GetHeight());
    else
        m_image.FreeMemory();

    const HINSTANCE instance = GetModuleHandleA(nullptr);
    m_hiddenOwner = CreateWindowOnMainThread("STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr,
                                             nullptr);
    CreateWindowChecked(WS_EX_LAYERED | WS_EX_TOPMOST, kClassName, title.c_str(), 0, position.x, position.y,
                        windowSize.x, windowSize.y, m_hiddenOwner, nullptr, instance, static_cast<BaseImp*>(this),
                        nullptr);
    const HWND window = GetWindowHandle();
    if (window == nullptr)
        return false;
    if (position == Point(0, 0))
        CenterWindow(window, parentHandle);
    if (loaded && Tessarin_Internal_WindowImpHelperSingleton::FromHandle(GetDesktopWindow()) != nullptr)
        PrepareImage();
    // After a successful SetWindowRgn the system owns the region, so it is not deleted here.
    if (m_imageBitmap != nullptr)
        if (HRGN region = CreateRegionFromBitmap(m_imageBitmap, kKeyColor))
            SetWindowRgn(window, region, FALSE);
    m_opacity = 0;
    if (m_hiddenOwner != nullptr) {
        HDC windowDC = GetDC(window);
        m_memoryDC = CreateCompatibleDC(windowDC);
        // Made from the window's DC, because a bitmap compatible with a fresh memory DC would be
        // monochrome.
        m_layeredBitmap = CreateCompatibleBitmap(windowDC, windowSize.x, windowSize.y);
        ReleaseDC(window, windowDC);
        Show(true);
        Start(kTickMilliseconds, true);
    }
    return true;
}

void SplashImp::OnDestroy()
{
    if (m_hiddenOwner != nullptr) {
        Stop();
        // The member is cleared first: destroying an owner also destroys the windows it owns, and
        // a call that comes back here then finds null and skips this block.
        HWND owner = m_hiddenOwner;
        m_hiddenOwner = nullptr;
        DestroyWindowHandle(owner);
    }
    BaseImp::OnDestroy();
}

LRESULT SplashImp::DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The number of a registered message is known only at run time, so it is compared here and
    // cannot be a case label.
    if (message == FrameMessage()) {
        ShowFrame();
        return 0;
    }
    if (message == WM_CTLCOLORSTATIC)
        return ColorStatic(reinterpret_cast<HDC>(wParam));
    return BaseImp::DefWindowProc(window, message, wParam, lParam);
}

// Windows paints the control's background with the returned brush but does not take it over; it is
// kept for later calls and freed in ReleaseResources. A colour the owner does not supply leaves
// the DC's setting alone.
LRESULT SplashImp::ColorStatic(HDC dc)
{
    ISplash* owner = GetOwnerSplash();
    if (owner == nullptr)
        return reinterpret_cast<LRESULT>(m_backgroundBrush);
    uint8_t rgb[3] = {0, 0, 0};
    if (owner->GetTextColor(rgb))
        SetTextColor(dc, RGB(rgb[0], rgb[1], rgb[2]));
    if (owner->GetBackgroundColor(rgb)) {
        SetBkColor(dc, RGB(rgb[0], rgb[1], rgb[2]));
        if (m_backgroundBrush == nullptr)
            m_backgroundBrush = CreateSolidBrush(RGB(rgb[0], rgb[1], rgb[2]));
    }
    return reinterpret_cast<LRESULT>(m_backgroundBrush);
}

}  // namespace Tessarin::UI
