#include "Support/SampleBundle.h"

#include "About/About.h"
#include "LumivaneBuildSettings.h"
#include "Platform/Gdi.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "UI/BridgeToWin32/DialogImp.h"
#include "UI/Dialog.h"

#include "X11Support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The About box with its controls in reach.
class ShownAbout : public About {
public:
    using About::m_butClose;
    using About::m_imgOrbelleLogo;
    using About::m_imgTessarin;
    using About::m_staticCopyright;
    using About::m_staticTitle;
    using About::m_staticVersion;
};

// How a label's text fits its box: measured with the label's font, as the label draws it (words wrapped at its
// width), and its ink in the picture.
struct LabelFit {
    std::string text;
    RECT box{};
    int oneLineWidth = 0;
    RECT wrapped{};
    bool inkOnTheEdge = false;
};

// What one showing looked like once its texts and pictures were there.
struct Showing {
    bool seen = false;
    bool gaveUp = false;
    RECT window{};
    int configurations = 0;
    int regions = 0;
    std::string version;
    Platform::Testing::Image image;
    RECT logo{};
    RECT strip{};
    RECT versionText{};
    std::vector<LabelFit> labels;
};

ShownAbout* g_shown = nullptr;
Showing* g_showing = nullptr;
int g_ticks = 0;

std::string TextOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

// The control's rectangle in the dialog's captured picture.
RECT PlaceIn(HWND dialog, HWND control)
{
    RECT outer{};
    RECT inner{};
    GetWindowRect(dialog, &outer);
    GetWindowRect(control, &inner);
    return RECT{inner.left - outer.left, inner.top - outer.top, inner.right - outer.left, inner.bottom - outer.top};
}

// Pixels of the rectangle, shrunk by a margin, whose colour is the picture's own: neither the button face behind
// the picture nor grey.
int ColouredPixels(const Platform::Testing::Image& image, const RECT& box, int margin)
{
    int coloured = 0;
    for (int y = box.top + margin; y < box.bottom - margin; ++y)
        for (int x = box.left + margin; x < box.right - margin; ++x) {
            const COLORREF pixel = image.At(x, y);
            const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
            if (std::max({r, g, b}) - std::min({r, g, b}) > 40)
                ++coloured;
        }
    return coloured;
}

bool Dark(COLORREF pixel)
{
    return GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 300;
}

// A text cut off by its box leaves ink on the box's last row or column.
bool InkOnTheEdge(const Platform::Testing::Image& image, const RECT& box)
{
    for (int x = box.left; x < box.right; ++x)
        if (Dark(image.At(x, box.bottom - 1)))
            return true;
    for (int y = box.top; y < box.bottom; ++y)
        if (Dark(image.At(box.right - 1, y)))
            return true;
    return false;
}

LabelFit FitOf(HWND dialog, HWND label, const Platform::Testing::Image& image)
{
    LabelFit fit;
    fit.text = TextOf(label);
    fit.box = PlaceIn(dialog, label);
    RECT client{};
    GetClientRect(label, &client);
    HDC dc = GetDC(label);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
    RECT line{0, 0, client.right, 0};
    DrawTextA(dc, fit.text.c_str(), -1, &line, DT_CALCRECT | DT_SINGLELINE);
    fit.oneLineWidth = line.right;
    fit.wrapped = RECT{0, 0, client.right, 0};
    DrawTextA(dc, fit.text.c_str(), -1, &fit.wrapped, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    ReleaseDC(label, dc);
    fit.inkOnTheEdge = InkOnTheEdge(image, fit.box);
    return fit;
}

int DarkPixels(const Platform::Testing::Image& image, const RECT& box)
{
    int dark = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            if (Dark(image.At(x, y)))
                ++dark;
        }
    return dark;
}

// Waits for the box to show both pictures and the bound version text, keeps what it showed, then presses Close.
void CALLBACK WatchAbout(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = FindWindowExA(nullptr, nullptr, Tessarin::UI::DialogImp::kClassName, About::GetTitle().c_str());
    if (dialog == nullptr || g_showing->seen)
        return;
    ShownAbout& about = *g_shown;
    if (++g_ticks > 600) {
        g_showing->gaveUp = true;
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        return;
    }
    const bool pictures = about.m_imgOrbelleLogo.GetDrawnCopies() > 0 && about.m_imgTessarin.GetDrawnCopies() > 0;
    if (!pictures || TextOf(about.m_staticVersion.GetHandle()) != About::GetVersionText())
        return;
    // The pictures count as drawn once their copies are made; the window's surface may show them a frame later,
    // so the capture is taken again at every tick until it shows what the test checks.
    Showing& showing = *g_showing;
    showing.image = Platform::Testing::CaptureWindow(dialog);
    showing.logo = PlaceIn(dialog, about.m_imgOrbelleLogo.GetHandle());
    showing.strip = PlaceIn(dialog, about.m_imgTessarin.GetHandle());
    showing.versionText = PlaceIn(dialog, about.m_staticVersion.GetHandle());
    if (ColouredPixels(showing.image, showing.logo, 4) <= 200 || ColouredPixels(showing.image, showing.strip, 2) <= 200 ||
        DarkPixels(showing.image, showing.versionText) <= 20)
        return;
    showing.seen = true;
    GetWindowRect(dialog, &showing.window);
    showing.configurations = about.GetNumberOfConfigurations();
    showing.regions = showing.configurations > 0 ? about.GetConfigurationAt(0)->GetNumberOfRegions() : 0;
    showing.version = TextOf(about.m_staticVersion.GetHandle());
    for (HWND label : {about.m_staticTitle.GetHandle(), about.m_staticVersion.GetHandle(),
                       about.m_staticCopyright.GetHandle()})
        showing.labels.push_back(FitOf(dialog, label, showing.image));
    SendMessageA(about.m_butClose.GetHandle(), BM_CLICK, 0, 0);
}

Showing Show(ShownAbout& about, Tessarin::UI::IWindow* owner)
{
    Showing showing;
    g_shown = &about;
    g_showing = &showing;
    g_ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, WatchAbout);
    about.ShowModal(owner);
    KillTimer(nullptr, timer);
    g_shown = nullptr;
    g_showing = nullptr;
    return showing;
}

}  // namespace

TEST(AboutDialog, ShowsItsTextsAndPicturesInAModalDialogThatCloseEndsAloneAndShowsAgain)
{
    LumivaneTest::SampleBundleApplication application;
    ASSERT_TRUE(application.opened);
    // The window the box is shown over, as the main window of the application would be.
    Tessarin::UI::Dialog owner;
    ASSERT_TRUE(owner.ShowModeless(nullptr, "Owner", nullptr, Tessarin::UI::IWindow::Point(640, 480),
                                   Tessarin::UI::IWindow::Point(40, 40)));
    ShownAbout about;

    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        const Showing shown = Show(about, &owner);
        ASSERT_TRUE(shown.seen || shown.gaveUp);
        EXPECT_FALSE(shown.gaveUp);
        EXPECT_EQ(shown.window.right - shown.window.left, 400);
        EXPECT_EQ(shown.window.bottom - shown.window.top, 300);
        EXPECT_EQ(shown.configurations, 1) << "a showing builds anew, on an empty layout";
        EXPECT_EQ(shown.regions, 7);
        EXPECT_EQ(shown.version, About::GetVersionText());
        EXPECT_GT(DarkPixels(shown.image, shown.versionText), 20) << "the version text is drawn";
        EXPECT_GT(ColouredPixels(shown.image, shown.logo, 4), 200) << "the product's icon is drawn";
        EXPECT_GT(ColouredPixels(shown.image, shown.strip, 2), 200) << "the library's logo strip is drawn";
        EXPECT_EQ(FindWindowExA(nullptr, nullptr, Tessarin::UI::DialogImp::kClassName, About::GetTitle().c_str()),
                  nullptr)
            << "Close ended the dialog";
        EXPECT_TRUE(IsWindow(owner.GetHandle())) << "and only the dialog";
    }
    owner.Destroy();
}

// The screens are laid out for a face of the common UI widths: in the face the text is drawn with, the product's
// name stands on one line in its box, and no label's text runs out of its box, by measure or in the picture.
TEST(AboutDialog, EveryLabelsTextFitsItsBox)
{
    LumivaneTest::SampleBundleApplication application;
    ASSERT_TRUE(application.opened);
    ShownAbout about;
    const Showing shown = Show(about, nullptr);
    ASSERT_TRUE(shown.seen);
    ASSERT_EQ(shown.labels.size(), 3u);
    const LabelFit& title = shown.labels[0];
    EXPECT_EQ(title.text, LumivaneBuild::kProductTitle);
    EXPECT_LE(title.oneLineWidth, title.box.right - title.box.left) << "the product's name stands on one line";
    for (const LabelFit& label : shown.labels) {
        SCOPED_TRACE(label.text);
        ASSERT_FALSE(label.text.empty());
        EXPECT_LE(label.wrapped.right, label.box.right - label.box.left) << "as wide as its box at most";
        EXPECT_LE(label.wrapped.bottom, label.box.bottom - label.box.top) << "every line in its box";
        EXPECT_FALSE(label.inkOnTheEdge) << "no glyph cut at the box's bottom or right edge";
    }
}

namespace {

// Presses Escape on the X server's keyboard once the box is on the screen with its Close button; gives up by
// closing the box.
class AboutOnTheServer : public PlatformDisplayTest::XServerFixture {
protected:
    static inline AboutOnTheServer* s_running = nullptr;
    ShownAbout* m_about = nullptr;
    bool m_pressed = false;
    bool m_gaveUp = false;
    int m_ticks = 0;

    static void CALLBACK PressEscape(HWND, UINT, UINT_PTR, DWORD)
    {
        AboutOnTheServer& test = *s_running;
        HWND dialog = FindWindowExA(nullptr, nullptr, Tessarin::UI::DialogImp::kClassName, About::GetTitle().c_str());
        if (dialog == nullptr)
            return;
        if (++test.m_ticks > 1200) {
            test.m_gaveUp = true;
            PostMessageA(dialog, WM_CLOSE, 0, 0);
            return;
        }
        const Window shown = test.FindByName(About::GetTitle());
        HWND close = test.m_about->m_butClose.GetHandle();
        if (test.m_pressed || shown == 0 || !test.IsMapped(shown) || close == nullptr || !IsWindowVisible(close))
            return;
        test.m_pressed = true;
        // Without a window manager the server gives the keys to the window under the pointer.
        RECT box{};
        GetWindowRect(dialog, &box);
        XTestFakeMotionEvent(test.m_x, DefaultScreen(test.m_x), box.left + 20, box.bottom - 20, CurrentTime);
        test.FakeKey(XK_Escape, true);
        test.FakeKey(XK_Escape, false);
    }
};

}  // namespace

// Escape ends the box as its Close button does: the dialog goes, and its window leaves the screen.
TEST_F(AboutOnTheServer, EscapeClosesTheBoxAsCloseDoes)
{
    LumivaneTest::SampleBundleApplication application;
    ASSERT_TRUE(application.opened);
    Tessarin::UI::Dialog owner;
    ASSERT_TRUE(owner.ShowModeless(nullptr, "Owner", nullptr, Tessarin::UI::IWindow::Point(640, 480),
                                   Tessarin::UI::IWindow::Point(40, 40)));
    ShownAbout about;
    m_about = &about;
    s_running = this;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, PressEscape);
    about.ShowModal(&owner);
    KillTimer(nullptr, timer);
    s_running = nullptr;
    EXPECT_TRUE(m_pressed) << "the box was seen on the screen";
    EXPECT_FALSE(m_gaveUp) << "Escape left the box open";
    EXPECT_EQ(FindWindowExA(nullptr, nullptr, Tessarin::UI::DialogImp::kClassName, About::GetTitle().c_str()), nullptr);
    EXPECT_TRUE(PlatformDisplayTest::PumpUntil([&] { return FindByName(About::GetTitle()) == 0; }))
        << "the box's window stays on the screen";
    EXPECT_TRUE(IsWindow(owner.GetHandle())) << "and only the box goes";
    owner.Destroy();
}
