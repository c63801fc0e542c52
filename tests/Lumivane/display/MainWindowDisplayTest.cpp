// The main 3-D view in a top-level frame on the X server with a small CT loaded: the layers and overlays its
// frames draw, the pixels of its background, decorations, volume, logo and status line, and a menu queued by an
// event.
#include "Support/MainWindowFixtures.h"

#include "Identifiers/MainWorkflowIdentifiers.h"
#include "UI/BridgeToWin32/MenuImp.h"

#include <cmath>
#include <functional>
#include <string>

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Box3D;
using Layer = MainWindow::SceneLayer;
using Overlay = MainWindow::OverlayLayer;
using MainWindowShown = LumivaneTest::MainWindowShownTest;

TEST_F(MainWindowShown, TheSceneLayersFollowTheTabAndTheViewOptions)
{
    const struct {
        int tab;
        bool surface, volume;
        std::vector<Layer> layers;
    } cases[] = {
        {0, false, false, {Layer::Planes, Layer::Landmarks, Layer::Avatars}},
        {2, true, true, {Layer::Planes, Layer::Surfaces, Layer::Landmarks, Layer::Volume, Layer::Avatars}},
        {3, true, false, {Layer::Planes, Layer::SurfaceSlice, Layer::Surfaces, Layer::Landmarks, Layer::Avatars}},
        {6, true, true, {Layer::FusedPlanes, Layer::FusedVolume, Layer::Avatars}},
    };
    for (const auto& c : cases) {
        SelectTab(c.tab);
        SetOption(MainWindow::kOptionShowSurface, c.surface);
        SetOption(MainWindow::kOptionShowVolume, c.volume);
        Redraw();
        EXPECT_EQ(view.Scene(), c.layers) << "tab " << c.tab;
    }
    OrbelleSource::BusyScope busy(*source);
    Redraw();
    EXPECT_TRUE(view.Scene().empty()) << "busy";
}

// A frame that finds the source busy (a pick on another thread) draws an empty scene; with nobody asking for a
// picture after it, the view draws again by itself, and the first frame once the source is free shows the specimen.
TEST_F(MainWindowShown, AFrameThatFindsTheSourceBusyAsksForTheNextAndTheFirstFreeOneShowsTheSpecimen)
{
    uint64_t begun = 0;
    {
        OrbelleSource::BusyScope busy(*source);
        Redraw();
        const int seen = view.frames.load();
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return view.frames.load() >= seen + 3; }))
            << "a frame of the busy source asks for no other";
        begun = view.GetFramesBegun();
    }
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return view.HasShownSourceAfter(begun); }))
        << "the view stays empty once the source is free";
}

TEST_F(MainWindowShown, TheOverlaysAppearInTheVolumeLayoutsOnlyAndTheListInTwoTabs)
{
    const struct {
        int configuration, tab;
        std::vector<Overlay> overlays;
    } cases[] = {
        {0, 2, {Overlay::PrimitiveList, Overlay::Logo, Overlay::BottomLine, Overlay::Histogram}},
        {4, 3, {Overlay::PrimitiveList, Overlay::Logo, Overlay::BottomLine, Overlay::Histogram}},
        {0, 4, {Overlay::Logo, Overlay::BottomLine, Overlay::Histogram}},
        {1, 2, {}},
        {12, 3, {}},
    };
    for (const auto& c : cases) {
        Choose(SelectionSet_MainWorkflowBase::ActiveConfiguration(), c.configuration);
        SelectTab(c.tab);
        Redraw();
        EXPECT_EQ(view.Overlays(), c.overlays) << c.configuration << " " << c.tab;
    }
}

TEST_F(MainWindowShown, TheFrameShowsItsBackgroundTheTripodAtTheMinimumCornerAndTheVolumeInTheCentre)
{
    SetOption(MainWindow::kOptionShowVolume, true);
    Redraw();
    Platform::Testing::Image image = Capture();
    const int edge = Edge(image);
    // The client area inside the view's edge.
    const int width = view.GetClientRectangle().size.x, height = view.GetClientRectangle().size.y;
    const Box3D<float> region = view.Region();
    const auto [cornerX, cornerY] = view.Project(region.GetX(), region.GetY(), region.GetZ());
    // The tripod's arrows are a sixteenth of the longest edge: within a sixth of the view around the corner.
    const float reach = width / 6.0f;
    auto countNear = [&](const Platform::Testing::Image& picture, int r, int g, int b, bool nearCorner) {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF p = picture.At(edge + x, edge + y);
                const bool close = std::hypot(float(x) - cornerX, float(y) - cornerY) < reach;
                // The tripod shows through the frame box's translucent grey faces.
                if ((!nearCorner || close) && std::abs(GetRValue(p) - r) < 40 && std::abs(GetGValue(p) - g) < 40 &&
                    std::abs(GetBValue(p) - b) < 40)
                    ++n;
            }
        return n;
    };
    const struct {
        const char* what;
        int r, g, b;
    } tripod[] = {{"the X arrow", 237, 28, 36},
                  {"the Y arrow", 40, 144, 58},
                  {"the Z arrow", 0, 143, 212},
                  {"the origin marker", 255, 242, 0}};
    ASSERT_GT(cornerX, 0);
    ASSERT_LT(cornerY, height);
    for (const auto& colour : tripod) {
        EXPECT_GT(countNear(image, colour.r, colour.g, colour.b, true), 3) << colour.what;
        EXPECT_EQ(countNear(image, colour.r, colour.g, colour.b, false),
                  countNear(image, colour.r, colour.g, colour.b, true))
            << colour.what << " only near the corner";
    }
    EXPECT_EQ(image.At(edge + 2, edge + height / 2), RGB(255, 255, 255)) << "a white background";

    // The volume covers the centre: its pixels there differ from the same frame without it.
    const auto [centreX, centreY] = view.Project(region.GetCenter().x, region.GetCenter().y, region.GetCenter().z);
    ASSERT_NEAR(centreX, width / 2.0f, 2);
    ASSERT_NEAR(centreY, height / 2.0f, 2);
    SetOption(MainWindow::kOptionShowVolume, false);
    Redraw();
    const Platform::Testing::Image without = Capture();
    int covered = 0, sampled = 0;
    for (int y = height / 2 - 10; y <= height / 2 + 10; y += 2)
        for (int x = width / 2 - 10; x <= width / 2 + 10; x += 2) {
            const COLORREF with = image.At(edge + x, edge + y), plain = without.At(edge + x, edge + y);
            // The direction letter on the near face is drawn over the volume.
            if (GetRValue(plain) < 128 && GetGValue(plain) < 128 && GetBValue(plain) < 128)
                continue;
            const int difference = std::abs(GetRValue(with) - GetRValue(plain)) +
                                   std::abs(GetGValue(with) - GetGValue(plain)) +
                                   std::abs(GetBValue(with) - GetBValue(plain));
            covered += difference > 30 ? 1 : 0;
            ++sampled;
        }
    EXPECT_GT(sampled, 100);
    EXPECT_EQ(covered, sampled) << "the volume at the centre";

    SetOption(MainWindow::kOptionBlackBackground, true);
    Redraw();
    image = Capture();
    EXPECT_EQ(image.At(edge + 2, edge + height / 2), RGB(0, 0, 0)) << "a black background";

    SetOption(MainWindow::kOptionBlackBackground, false);
    SetOption(MainWindow::kOptionShowBoundingBox, false);
    Redraw();
    image = Capture();
    for (const auto& colour : tripod)
        EXPECT_EQ(countNear(image, colour.r, colour.g, colour.b, false), 0) << colour.what << " with the box off";
    // Nor the frame box, its edge lengths or its letters: below the overlays, drawn at the top-left corner while
    // this window's overlay areas are all zero, all is background.
    int drawn = 0;
    for (int y = height / 8; y < height; ++y)
        for (int x = 0; x < width; ++x)
            drawn += image.At(edge + x, edge + y) != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_EQ(drawn, 0) << "nothing of the box";
}

TEST_F(MainWindowShown, TheLogoAndTheStatusLineStandInTheirLayoutAreas)
{
    SetOption(MainWindow::kOptionShowBoundingBox, false);
    view.OnSetRectangle(Tessarin::UI::IWindow::Rectangle(0, 0, kWidth, kHeight));
    Redraw();
    const Platform::Testing::Image image = Capture();
    const int edge = Edge(image);
    // The dark pixels of the text and the logo on the white background, inside an area.
    auto darkIn = [&](const Box2D<float>& area) {
        int n = 0;
        for (int y = int(area.GetY()); y < int(area.GetY() + area.GetHeight()); ++y)
            for (int x = int(area.GetX()); x < int(area.GetX() + area.GetWidth()); ++x) {
                const COLORREF p = image.At(edge + x, edge + y);
                n += GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100 ? 1 : 0;
            }
        return n;
    };
    const Box2D<float> logo = view.GetLogoArea(), line = view.GetBottomLineArea();
    ASSERT_GT(logo.GetWidth(), 0);
    EXPECT_GT(darkIn(logo), 100) << "the logo";
    EXPECT_GT(darkIn(line), 50) << "the status line";
    EXPECT_EQ(darkIn(Box2D<float>(0, logo.GetY(), logo.GetX() - 1, logo.GetHeight())), 0) << "nothing beside the logo";
}

TEST_F(MainWindowShown, AMenuQueuedByAnEventIsShownOnceAfterItAndItsChoiceReachesTheWorkflow)
{
    view.nativePopups = true;
    view.queueOnLeftButtonUp = &view.GetViewMenu();
    Redraw();
    POINT centre{kWidth / 2, kHeight / 2};
    ASSERT_TRUE(ClientToScreen(view.GetHandle(), &centre));
    auto clickAndWait = [&](int popups) {
        Platform::Testing::ResetInput();
        Platform::Testing::InjectClick(centre);
        return LumivaneTest::PumpMessagesUntil([&] { return view.popupCount.load() >= popups; });
    };

    // The first release builds the native menu, which is closed unchosen.
    Platform::Testing::QueueCancelAnswer();
    ASSERT_TRUE(clickAndWait(1));
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    auto* native = dynamic_cast<Tessarin::UI::MenuImp*>(view.GetViewMenu().GetBridge());
    ASSERT_NE(native, nullptr);
    ASSERT_GE(GetMenuItemCount(native->GetHandle()), 1);
    EXPECT_TRUE(workflow.Commands().empty());

    // The second chooses "Reset 3D View", which is submitted to the view's workflow. Each build of the menu numbers
    // its commands after the last build's.
    std::function<UINT(HMENU)> numbered = [&](HMENU menu) {
        UINT n = 0;
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            n += GetSubMenu(menu, i) != nullptr ? numbered(GetSubMenu(menu, i)) : GetMenuItemID(menu, i) != 0 ? 1 : 0;
        return n;
    };
    Platform::Testing::QueueMenuAnswer(GetMenuItemID(native->GetHandle(), 0) + numbered(native->GetHandle()));
    ASSERT_TRUE(clickAndWait(2));
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return !workflow.Commands().empty(); }));
    EXPECT_EQ(workflow.Commands(), std::vector<std::string>{Command_MainWorkflow::Reset3DView().GetName()});
    const auto popups = view.Popups();
    ASSERT_EQ(popups.size(), 2u) << "once per event";
    EXPECT_EQ(popups[1].first, &view.GetViewMenu());
    EXPECT_EQ(popups[1].second, Tessarin::UI::IWindow::Point(kWidth / 2, kHeight / 2));

    // A release that queues nothing shows nothing: the answer stays unused.
    view.queueOnLeftButtonUp = nullptr;
    Platform::Testing::QueueCancelAnswer();
    const int releases = view.leftButtonUps.load();
    Platform::Testing::ResetInput();
    Platform::Testing::InjectClick(centre);
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return view.leftButtonUps.load() > releases; }));
    // The frames after the event come once the context of the event has been released.
    Redraw();
    EXPECT_EQ(view.popupCount.load(), 2);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 1u);
}
