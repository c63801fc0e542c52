#include "GLWindowFixture.h"

#include "../../Workflow/TestWorkflow.h"
#include "App/IWindow.h"
#include "GL/ThreadToContextMapping.h"
#include "Pivra/BuiltInImages.h"
#include "Tools/Image2DRgba.h"
#include "UI/BridgeToWin32/MenuImp.h"
#include "GLUI/Overlays/PivraFontSize.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/SystemColor.h"
#include "GLUI/Overlays/Tessarin_Internal_PivraFontSizeSingleton.h"
#include "GLUI/Overlays/Tessarin_Internal_PivraResizeSingleton.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace UIGLTest;
using Tessarin::Tools::Image2DRgba;
using Tessarin::UI::PivraFontSize;
using Tessarin::UI::PivraResize;
using Capture = Platform::Testing::Image;

namespace {

constexpr float kOverlayStep = 1.0f / 18.0f;

// An overlay that counts its frames, so that a test can wait for them; its window goes before its counter.
template <typename Overlay>
class CountedOverlay : public Overlay {
public:
    ~CountedOverlay() override
    {
        this->LeaveGLThreads();
        this->Destroy();
    }
    void OnRender() override
    {
        Overlay::OnRender();
        ++frames;
    }
    std::atomic<int> frames{0};
};

// Records where and how the menus of right-button releases are asked for, then shows them. The pending menus are
// shown after a context's end on the window's thread (a mouse event's) or on a GL callback thread (a frame's),
// whichever comes first; from a callback thread the menu itself is shown on the window's thread, which waits for it.
class MenuRecordingFontSize : public CountedOverlay<PivraFontSize> {
public:
    struct Popup {
        Point position;
        bool contextCurrent;
    };
    void PopupMenu(Tessarin::UI::IMenu* menu, const Point& position) override
    {
        {
            std::lock_guard<std::mutex> lock(m_popupsMutex);
            m_popups.push_back({position, Tessarin::UI::IsGLContextCurrent()});
        }
        CountedOverlay<PivraFontSize>::PopupMenu(menu, position);
        ++shown;
    }
    std::vector<Popup> Popups()
    {
        std::lock_guard<std::mutex> lock(m_popupsMutex);
        return m_popups;
    }
    // The number of menus shown and closed.
    std::atomic<size_t> shown{0};

private:
    std::mutex m_popupsMutex;
    std::vector<Popup> m_popups;
};

// The running application with a window, whose active screen the test chooses; commands go to that screen.
class OverlayApplication : public Tessarin::App::IWindow {
public:
    OverlayApplication() { Tessarin::App::IApp::SetApplication(this); }
    ~OverlayApplication() override { Tessarin::App::IApp::SetApplication(nullptr); }
    Tessarin::Workflow::IWorkflow* GetActiveWorkflow() override { return active; }
    bool IsCommandEnabled(const Tessarin::Type::CommandID& command) override
    {
        return active != nullptr && active->GetCommandState(command) == 1;
    }
    void SubmitCommand(const Tessarin::Type::CommandID& command) override
    {
        if (active != nullptr)
            active->SubmitCommand(command);
    }
    Tessarin::Workflow::IWorkflow* active = nullptr;
};

// A shown root screen at the default font size.
class OverlayScreen : public LumivaneTest::TestWorkflow {
public:
    OverlayScreen() : TestWorkflow("screen")
    {
        SetRootWidgetFlag(true);
        Tessarin::UI::PivraLayout::SetFontScale(0.0f);
    }
};

struct OverlayRgb {
    int red, green, blue;
};

OverlayRgb OverlayPixel(const Capture& image, int x, int y)
{
    const COLORREF pixel = image.At(x, y);
    return {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
}

OverlayRgb ButtonFace()
{
    const auto face = Tessarin::UI::GetSystemColor(6);
    return {int(std::lround(face.red * 255)), int(std::lround(face.green * 255)), int(std::lround(face.blue * 255))};
}

bool OverlayNear(const OverlayRgb& a, const OverlayRgb& b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// The pixels of a rectangle of the capture, row by row.
std::vector<COLORREF> OverlayBlock(const Capture& image, int x, int y, int width, int height)
{
    std::vector<COLORREF> block;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            block.push_back(image.At(column, row));
    return block;
}

// The first brick of a renderer's picture.
Tessarin::GL::Texture2D* FirstBrick(Tessarin::Corlune::Insight2D& renderer)
{
    auto& bricks = renderer.GetSubTextures();
    return bricks.GetWidth() > 0 && bricks.GetHeight() > 0 ? bricks[0][0].texture.get() : nullptr;
}

class OverlayTest : public GLWindowTest {
protected:
    void TearDown() override
    {
        Platform::Testing::ClearAnswers();
        GLWindowTest::TearDown();
    }

    // Created as the generated layouts do, placed, shown and drawn once.
    template <typename Overlay>
    bool Place(Overlay& overlay, int x, int y, int width, int height, Tessarin::Workflow::IWorkflow* workflow = nullptr)
    {
        if (!overlay.Create(workflow, IWindow::FromHandle(m_host)))
            return false;
        overlay.SetPosition(Box2D<int>(x, y, width, height));
        overlay.Show(true);
        return WaitForFrames(overlay, 1);
    }

    // The next frame after what the caller did, settled and captured.
    template <typename Overlay>
    Capture Redrawn(Overlay& overlay)
    {
        const int frames = overlay.frames.load();
        overlay.Invalidate();
        EXPECT_TRUE(WaitForFrames(overlay, frames + 1));
        Settle();
        return Platform::Testing::CaptureWindow(overlay.GetHandle());
    }

    // Moves the pointer onto the client point and pumps until the window has taken the move, which a frame reads.
    static bool MoveMouse(IWindow& window, int x, int y)
    {
        Platform::Testing::InjectMouseMove(OnScreen(window, x, y));
        return LumivaneTest::PumpMessagesUntil([&] {
            IWindow::Point last;
            return window.GetLastMousePosition(last) && last == IWindow::Point(x, y);
        });
    }

    // Pumps until the overlay has shown and closed the count of menus, then carries out what was chosen there.
    bool WaitForMenus(MenuRecordingFontSize& overlay, size_t count)
    {
        const bool shown = LumivaneTest::PumpMessagesUntil([&] { return overlay.shown.load() >= count; });
        Settle();
        return shown;
    }

    static POINT OnScreen(IWindow& window, int x, int y)
    {
        POINT point{x, y};
        ClientToScreen(window.GetHandle(), &point);
        return point;
    }
};

}  // namespace

TEST_F(OverlayTest, TheGripSitsInTheBottomRightCornerAtItsOwnSizeClippedToTheClientArea)
{
    Image2DRgba grip;
    ASSERT_TRUE(Tessarin::Pivra::LoadResizeGripIcon(grip));
    ASSERT_EQ(grip.GetWidth(), 12);
    const OverlayRgb face = ButtonFace();
    const struct {
        int width, height;
    } sizes[] = {{16, 16}, {8, 10}, {20, 6}, {12, 12}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        CountedOverlay<PivraResize> overlay;
        ASSERT_TRUE(Place(overlay, 10, 10, size.width, size.height));
        const Capture image = Redrawn(overlay);
        ASSERT_EQ(image.width, size.width);
        ASSERT_EQ(image.height, size.height);
        int faceOutside = 0;
        int clearInside = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                // The grip covers the 12 x 12 pixels whose bottom-right corner is the client area's, whatever
                // lies left or above; its texel centres span the rectangle from corner to corner.
                const int gx = x - (size.width - 12);
                const int gy = y - (size.height - 12);
                const OverlayRgb actual = OverlayPixel(image, x, y);
                if (gx < 0 || gy < 0) {
                    faceOutside += 1;
                    EXPECT_TRUE(OverlayNear(actual, face, 0)) << "face at (" << x << ", " << y << ")";
                    continue;
                }
                const float u = (gx + 0.5f) * 11.0f / 12.0f;
                const float v = (gy + 0.5f) * 11.0f / 12.0f;
                const int u0 = int(u);
                const int v0 = int(v);
                const float fu = u - u0;
                const float fv = v - v0;
                float texel[4] = {};
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int tx, int ty) {
                        const auto& p = grip[std::min(ty, 11)][std::min(tx, 11)];
                        const unsigned char parts[4] = {p.red, p.green, p.blue, p.alpha};
                        return float(parts[c]);
                    };
                    texel[c] = (at(u0, v0) * (1 - fu) + at(u0 + 1, v0) * fu) * (1 - fv) +
                               (at(u0, v0 + 1) * (1 - fu) + at(u0 + 1, v0 + 1) * fu) * fv;
                }
                const float a = texel[3] / 255.0f;
                OverlayRgb expected = face;
                if (a >= 0.005f)
                    expected = {int(std::lround(texel[0] * a + face.red * (1 - a))),
                                int(std::lround(texel[1] * a + face.green * (1 - a))),
                                int(std::lround(texel[2] * a + face.blue * (1 - a)))};
                else
                    clearInside += 1;
                EXPECT_TRUE(OverlayNear(actual, expected, a < 0.005f ? 0 : 3))
                    << "(" << x << ", " << y << ") is " << actual.red << " " << actual.green << " " << actual.blue
                    << ", expected " << expected.red << " " << expected.green << " " << expected.blue;
            }
        EXPECT_EQ(faceOutside, size.width * size.height - std::min(size.width, 12) * std::min(size.height, 12));
        if (size.width == 16) {
            EXPECT_GT(clearInside, 0) << "clear texels of the grip leave the face";
        }
    }
}

TEST_F(OverlayTest, EveryGripOfTheProcessDrawsTheOneTextureDecodedOnce)
{
    CountedOverlay<PivraResize> first;
    ASSERT_TRUE(Place(first, 0, 0, 16, 16));
    auto* singleton = Tessarin::UI::Tessarin_Internal_PivraResizeSingleton::GetInstance();
    ASSERT_NE(singleton, nullptr);
    Tessarin::GL::Texture2D* brick = FirstBrick(singleton->GetRenderer());
    ASSERT_NE(brick, nullptr);
    const GLuint texture = brick->GetTextureName();
    EXPECT_NE(texture, 0u) << "uploaded at once by the first frame";
    const Capture firstImage = Redrawn(first);

    // A second screen's grip finds the same picture, already on the card.
    CountedOverlay<PivraResize> second;
    ASSERT_TRUE(Place(second, 100, 50, 16, 16));
    const Capture secondImage = Redrawn(second);
    EXPECT_EQ(Tessarin::UI::Tessarin_Internal_PivraResizeSingleton::GetInstance(), singleton);
    EXPECT_EQ(FirstBrick(singleton->GetRenderer()), brick);
    EXPECT_EQ(brick->GetTextureName(), texture);
    EXPECT_EQ(firstImage.rgba, secondImage.rgba);
}

TEST_F(OverlayTest, AClickGivesNoOverlayTheFocus)
{
    CountedOverlay<PivraResize> grip;
    CountedOverlay<PivraFontSize> fontSize;
    ASSERT_TRUE(Place(grip, 0, 0, 16, 16));
    ASSERT_TRUE(Place(fontSize, 40, 0, 80, 40));
    EXPECT_FALSE(grip.IsTabStop());
    EXPECT_FALSE(fontSize.IsTabStop());
    SetFocus(m_host);
    for (IWindow* overlay : {static_cast<IWindow*>(&grip), static_cast<IWindow*>(&fontSize)}) {
        Platform::Testing::InjectClick(OnScreen(*overlay, 8, 8));
        Platform::Testing::RunUntilIdle();
        EXPECT_NE(GetFocus(), overlay->GetHandle());
    }
}

TEST_F(OverlayTest, TheFontButtonsAreSquaresAtTheRightOrBottomSmallerFirst)
{
    const struct {
        int width, height;
        Box2D<int> smaller, larger;
    } cases[] = {
        {80, 40, {40, 0, 40, 40}, {0, 0, 40, 40}},
        {40, 100, {0, 60, 40, 40}, {0, 20, 40, 40}},
        {50, 50, {0, 0, 50, 50}, {-50, 0, 50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CountedOverlay<PivraFontSize> overlay;
        ASSERT_TRUE(Place(overlay, 0, 0, c.width, c.height));
        EXPECT_EQ(overlay.GetButton(0), c.smaller);
        EXPECT_EQ(overlay.GetButton(1), c.larger);
    }

    // The pictures: a wide window's right half and a tall window's bottom square are what a square window of that
    // size shows, which is the smaller-font button alone; the larger-font button differs from it.
    CountedOverlay<PivraFontSize> square;
    CountedOverlay<PivraFontSize> wide;
    CountedOverlay<PivraFontSize> tall;
    ASSERT_TRUE(Place(square, 0, 0, 40, 40));
    ASSERT_TRUE(Place(wide, 50, 0, 80, 40));
    ASSERT_TRUE(Place(tall, 140, 0, 40, 100));
    const Capture alone = Redrawn(square);
    const Capture side = Redrawn(wide);
    const Capture stacked = Redrawn(tall);
    const std::vector<COLORREF> smaller = OverlayBlock(alone, 0, 0, 40, 40);
    EXPECT_EQ(OverlayBlock(side, 40, 0, 40, 40), smaller);
    EXPECT_NE(OverlayBlock(side, 0, 0, 40, 40), smaller);
    EXPECT_EQ(OverlayBlock(stacked, 0, 60, 40, 40), smaller);
    EXPECT_NE(OverlayBlock(stacked, 0, 20, 40, 40), smaller);
    const OverlayRgb face = ButtonFace();
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_TRUE(OverlayNear(OverlayPixel(stacked, x, y), face, 0)) << "face above both at " << x << ", " << y;
    int drawn = 0;
    for (int x = 0; x < 40; ++x)
        drawn += OverlayNear(OverlayPixel(alone, x, 20), face, 4) ? 0 : 1;
    EXPECT_GT(drawn, 10) << "the button is drawn, not only the face";
}

TEST_F(OverlayTest, TheHoveredButtonIsDrawnAtFullAlphaTheOtherAtHalf)
{
    CountedOverlay<PivraFontSize> overlay;
    ASSERT_TRUE(Place(overlay, 20, 20, 80, 40));
    const Capture none = Redrawn(overlay);

    const int before = overlay.frames.load();
    ASSERT_TRUE(MoveMouse(overlay, 60, 20));
    ASSERT_TRUE(WaitForFrames(overlay, before + 1)) << "a move asks for a redraw";
    const Capture overSmaller = Redrawn(overlay);
    EXPECT_NE(OverlayBlock(overSmaller, 40, 0, 40, 40), OverlayBlock(none, 40, 0, 40, 40));
    EXPECT_EQ(OverlayBlock(overSmaller, 0, 0, 40, 40), OverlayBlock(none, 0, 0, 40, 40));

    ASSERT_TRUE(MoveMouse(overlay, 10, 20));
    const Capture overLarger = Redrawn(overlay);
    EXPECT_EQ(OverlayBlock(overLarger, 40, 0, 40, 40), OverlayBlock(none, 40, 0, 40, 40));
    EXPECT_NE(OverlayBlock(overLarger, 0, 0, 40, 40), OverlayBlock(none, 0, 0, 40, 40));

    // Full alpha makes the button's dark inner face darker than half alpha over the light button face does.
    auto darkest = [](const Capture& image, int x0) {
        int least = 3 * 255;
        for (int y = 0; y < 39; ++y)
            for (int x = x0; x < x0 + 40; ++x) {
                const OverlayRgb p = OverlayPixel(image, x, y);
                least = std::min(least, p.red + p.green + p.blue);
            }
        return least;
    };
    EXPECT_LT(darkest(overLarger, 0), darkest(none, 0));
    EXPECT_LT(darkest(overSmaller, 40), darkest(none, 40));
}

TEST_F(OverlayTest, ALeftClickStepsTheActiveScreensFontThroughTheApplication)
{
    OverlayApplication application;
    OverlayScreen active;
    application.active = &active;
    MenuRecordingFontSize overlay;

    // Before the first frame both buttons are empty: nothing is hit.
    ASSERT_TRUE(overlay.Create(nullptr, IWindow::FromHandle(m_host)));
    overlay.OnLeftButtonDown(IWindow::Point(0, 0), 0);
    EXPECT_FLOAT_EQ(active.GetFontScale(), 0.0f);
    overlay.SetPosition(Box2D<int>(0, 0, 80, 40));
    overlay.Show(true);
    ASSERT_TRUE(WaitForFrames(overlay, 1));

    const struct {
        int x, y;
        float scale;
    } clicks[] = {
        {60, 20, -1}, {40, 0, -2}, {40, 39, -3}, {79, 10, -3},
        // The larger-font button: from the left edge to the shared column, which is the smaller one's. Clicks
        // lie apart, so that none is a double click.
        {0, 0, -2}, {39, 39, -1}, {20, 20, 0}, {10, 30, 1}, {30, 8, 2},
    };
    for (const auto& click : clicks) {
        Platform::Testing::InjectClick(OnScreen(overlay, click.x, click.y));
        Platform::Testing::RunUntilIdle();
        EXPECT_NEAR(active.GetFontScale(), click.scale * kOverlayStep, 1e-6) << click.x << ", " << click.y;
    }
    EXPECT_EQ(overlay.GetInsetClientRect(), overlay.GetButton(1)) << "the larger one was pressed last";
    Platform::Testing::InjectClick(OnScreen(overlay, 50, 5));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(overlay.GetInsetClientRect(), overlay.GetButton(0));

    // Without an active screen, or without a running application, a click changes no scale.
    application.active = nullptr;
    Platform::Testing::InjectClick(OnScreen(overlay, 60, 20));
    Platform::Testing::RunUntilIdle();
    Tessarin::App::IApp::SetApplication(nullptr);
    application.active = &active;
    Platform::Testing::InjectClick(OnScreen(overlay, 60, 20));
    Platform::Testing::RunUntilIdle();
    EXPECT_NEAR(active.GetFontScale(), 1 * kOverlayStep, 1e-6);
    EXPECT_TRUE(overlay.Popups().empty()) << "left clicks open no menu";
    EXPECT_TRUE(overlay.AcceptsNavigationKey(6) && overlay.AcceptsNavigationKey(7) && overlay.AcceptsNavigationKey(8));
    EXPECT_TRUE(overlay.AcceptsNavigationKey(0));
}

TEST_F(OverlayTest, ARightReleaseOpensTheMenuOnceAtItsPointWithoutAContext)
{
    OverlayApplication application;
    OverlayScreen screen;
    application.active = &screen;
    MenuRecordingFontSize overlay;
    ASSERT_TRUE(Place(overlay, 0, 0, 80, 40, &screen));

    // The five entries in order.
    Tessarin::UI::Menu& menu = overlay.GetPopupMenu();
    std::vector<std::string> entries;
    for (int id : menu.GetItems(menu.GetRootID())) {
        Tessarin::UI::IMenu::Item item;
        ASSERT_TRUE(menu.GetItem(id, item));
        entries.push_back(item.separator ? "-" : item.command.GetName());
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"Command_PivraFontSize::DefaultSize",
                                                 "Command_PivraFontSize::IncreaseFontSize",
                                                 "Command_PivraFontSize::DecreaseFontSize", "-",
                                                 "Command_PivraFontSize::AboutPivra"}));

    // A release on the smaller-font button opens the menu and steps nothing; the menu is closed unchosen.
    Platform::Testing::QueueCancelAnswer();
    Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Right, true, OnScreen(overlay, 60, 20));
    Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Right, false, OnScreen(overlay, 60, 20));
    ASSERT_TRUE(WaitForMenus(overlay, 1));
    ASSERT_EQ(overlay.Popups().size(), 1u);
    EXPECT_EQ(overlay.Popups()[0].position, IWindow::Point(60, 20));
    EXPECT_FALSE(overlay.Popups()[0].contextCurrent);
    EXPECT_FLOAT_EQ(screen.GetFontScale(), 0.0f);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);

    // The native entries of the built menu; choosing one carries it out through the embedded workflow. Every
    // build numbers its four commands after the last build's.
    auto native = [&] { return dynamic_cast<Tessarin::UI::MenuImp*>(menu.GetBridge())->GetHandle(); };
    ASSERT_EQ(GetMenuItemCount(native()), 5);
    const UINT first = GetMenuItemID(native(), 0);
    const UINT increase = first + 4 + 1;
    const UINT about = first + 8 + 3;
    Platform::Testing::QueueMenuAnswer(increase);
    Platform::Testing::InjectClick(OnScreen(overlay, 5, 5), Platform::Testing::MouseButton::Right);
    ASSERT_TRUE(WaitForMenus(overlay, 2));
    ASSERT_EQ(overlay.Popups().size(), 2u) << "one menu per release";
    EXPECT_EQ(overlay.Popups()[1].position, IWindow::Point(5, 5));
    ASSERT_EQ(GetMenuItemID(native(), 1), increase);
    EXPECT_FLOAT_EQ(screen.GetFontScale(), kOverlayStep);

    // About: a message box with OK alone whose text names the library year.
    Platform::Testing::QueueMenuAnswer(about);
    Platform::Testing::QueueButtonAnswer(IDOK);
    Platform::Testing::InjectClick(OnScreen(overlay, 30, 30), Platform::Testing::MouseButton::Right);
    ASSERT_TRUE(WaitForMenus(overlay, 3));
    EXPECT_EQ(overlay.Popups().size(), 3u);
    ASSERT_EQ(GetMenuItemID(native(), 4), about);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    const Platform::Testing::MessageBoxRecord box = Platform::Testing::LastMessageBox();
    EXPECT_NE(box.text.find("2012"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("Pivra"), std::string::npos) << box.text;
    EXPECT_EQ(box.type & MB_TYPEMASK, UINT(MB_OK));

    // A callback thread's end of work finds nothing waiting.
    overlay.OnAfterGLContextEnd();
    EXPECT_EQ(overlay.Popups().size(), 3u);
}

TEST_F(OverlayTest, TheEmbeddedWorkflowCarriesOutTheFontCommandsWhereverTheyAreSubmitted)
{
    OverlayScreen screen;
    PivraFontSize overlay;
    // Made but never placed or shown, as the main screen's own control is.
    ASSERT_TRUE(overlay.Create(&screen, nullptr));
    ASSERT_EQ(screen.GetChildren().size(), 1u);
    EXPECT_EQ(screen.GetChildren()[0], &overlay.GetEmbeddedWorkflow());
    EXPECT_FALSE(overlay.IsVisible());

    using namespace Command_PivraFontSize;
    for (const auto& command : {DefaultSize(), IncreaseFontSize(), DecreaseFontSize(), AboutPivra(), MoreInfoPivra()})
        EXPECT_EQ(screen.GetCommandState(command), 1) << command.GetName();
    EXPECT_EQ(MoreInfoPivra().GetLabel(), "More Information");
    EXPECT_EQ(MoreInfoPivra().GetHelp(), "More Information");

    const struct {
        Tessarin::Type::CommandID command;
        float scale;
    } steps[] = {
        {DecreaseFontSize(), -1}, {DecreaseFontSize(), -2}, {DecreaseFontSize(), -3}, {DecreaseFontSize(), -3},
        {MoreInfoPivra(), -3},    {IncreaseFontSize(), -2}, {DefaultSize(), 0},       {IncreaseFontSize(), 1},
    };
    for (const auto& step : steps) {
        screen.SubmitCommand(step.command);
        EXPECT_NEAR(screen.GetFontScale(), step.scale * kOverlayStep, 1e-6) << step.command.GetName();
    }

    // Without a workflow nothing is embedded, and the window is still made.
    PivraFontSize alone;
    EXPECT_TRUE(alone.Create(nullptr, nullptr));
    EXPECT_TRUE(alone.IsValid());
    EXPECT_EQ(alone.GetEmbeddedWorkflow().GetParentWorkflow(), nullptr);
    screen.Remove(&overlay.GetEmbeddedWorkflow());
}

TEST_F(OverlayTest, AnOverlayMadeWithoutAWorkflowStillStepsTheActiveScreen)
{
    OverlayApplication application;
    OverlayScreen active;
    application.active = &active;
    CountedOverlay<PivraFontSize> overlay;
    ASSERT_TRUE(Place(overlay, 0, 0, 40, 80));
    EXPECT_EQ(overlay.GetEmbeddedWorkflow().GetParentWorkflow(), nullptr);
    Platform::Testing::InjectClick(OnScreen(overlay, 20, 60));
    Platform::Testing::RunUntilIdle();
    EXPECT_FLOAT_EQ(active.GetFontScale(), -kOverlayStep);
    Platform::Testing::InjectClick(OnScreen(overlay, 20, 10));
    Platform::Testing::InjectClick(OnScreen(overlay, 5, 30));
    Platform::Testing::RunUntilIdle();
    EXPECT_NEAR(active.GetFontScale(), kOverlayStep, 1e-6);
}

TEST_F(OverlayTest, TheFontPicturesAreSharedWithTheirReducedLevels)
{
    CountedOverlay<PivraFontSize> first;
    CountedOverlay<PivraFontSize> second;
    ASSERT_TRUE(Place(first, 0, 0, 80, 40));
    ASSERT_TRUE(Place(second, 0, 50, 80, 40));
    auto* pictures = Tessarin::UI::Tessarin_Internal_PivraFontSizeSingleton::GetInstance();
    ASSERT_NE(pictures, nullptr);
    EXPECT_EQ(pictures->GetLargerImage().GetWidth(), 60);
    EXPECT_EQ(pictures->GetSmallerImage().GetHeight(), 60);
    EXPECT_EQ(pictures->GetSmallerRenderer().GetBounds(), Box2D<float>(0, 0, 60, 60));
    ASSERT_NE(FirstBrick(pictures->GetSmallerRenderer()), nullptr);
    EXPECT_TRUE(FirstBrick(pictures->GetSmallerRenderer())->IsUploaded());
    ASSERT_NE(FirstBrick(pictures->GetLargerRenderer()), nullptr);
    EXPECT_TRUE(FirstBrick(pictures->GetLargerRenderer())->IsUploaded());
    EXPECT_EQ(pictures->GetLargerRenderer().GetBounds(), Box2D<float>(0, 0, 60, 60));
    EXPECT_GT(FirstBrick(pictures->GetLargerRenderer())->GetMipMap().GetNumberOfLevels(), 1);
    EXPECT_EQ(Redrawn(first).rgba, Redrawn(second).rgba);
}
