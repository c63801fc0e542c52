// The 3-D view's own input in a top-level window on the X server: the keys reaching the data source, curve entry with
// Shift and clicks on a mesh, the right-click menus, the histogram panel's clicks and hover redraws, and the
// capture of its picture into a file.
#include "Support/MainWindowFixtures.h"
#include "MessagePump.h"
#include "Support/MenuTexts.h"
#include "Support/SampleBundle.h"
#include "Support/SourceTestWorkflow.h"

#include "ScreenBases/MainWorkflowBase.h"
#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "MainWindow/MainWindow.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"
#include "Scan/ScanIdentifiers.h"
#include "MainWorkflow/ViewCapture.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Platform/Testing.h"
#include "Tools/Image2DRgba.h"
#include "Tools/NullProgressManager.h"
#include "UI/Dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// The view writing down its redraw requests, the menus it showed and the events it was given.
class InputRecordingView : public MainWindow {
public:
    ~InputRecordingView() override { LeaveGLThreads(); }

    void RequestRedraw(void* ignored) override
    {
        ++redraws;
        MainWindow::RequestRedraw(ignored);
    }
    void PopupMenu(Tessarin::UI::IMenu* menu, const Point&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_popups.push_back(menu);
    }
    void OnRightButtonUp(const Point& position, int32_t flags) override
    {
        if (beforeRightUp)
            beforeRightUp();
        MainWindow::OnRightButtonUp(position, flags);
        ++rightUps;
    }
    void OnKeyDown(int32_t key) override
    {
        MainWindow::OnKeyDown(key);
        ++keys;
    }
    void OnKeyUp(int32_t key) override
    {
        MainWindow::OnKeyUp(key);
        ++keys;
    }
    void OnLeftButtonDown(const Point& position, int32_t flags) override
    {
        MainWindow::OnLeftButtonDown(position, flags);
        ++leftDowns;
    }
    void OnRenderOverlay() override
    {
        MainWindow::OnRenderOverlay();
        ++frames;
    }
    std::vector<Tessarin::UI::IMenu*> Popups()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_popups;
    }

    std::atomic<int> redraws{0};
    std::atomic<int> rightUps{0};
    std::atomic<int> keys{0};
    std::atomic<int> leftDowns{0};
    std::atomic<int> frames{0};
    std::function<void()> beforeRightUp;

private:
    std::mutex m_mutex;
    std::vector<Tessarin::UI::IMenu*> m_popups;
};

class MainWindowInput : public LumivaneTest::MainWindowAttachedFixture<InputRecordingView> {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    void SetUp() override
    {
        Platform::Testing::ResetInput();
        Platform::Testing::ClearAnswers();
        MainWindowAttachedFixture::SetUp();
    }
    void TearDown() override
    {
        MainWindowAttachedFixture::TearDown();
        Platform::Testing::ResetInput();
        Platform::Testing::ClearAnswers();
    }
    // The view at the top left of a top-level window a little larger than it, fitted to the data, with the focus.
    void Show()
    {
        ASSERT_TRUE(parent.ShowModeless(nullptr, "Main", nullptr,
                                        Tessarin::UI::IWindow::Point(kWidth + 20, kHeight + 20),
                                        Tessarin::UI::IWindow::Point(20, 20)));
        ASSERT_TRUE(view.CreateWindowImp(&workflow, &parent, Tessarin::UI::IGLWindow::kClientEdge));
        view.SetPosition(Tessarin::UI::IWindow::Rectangle(0, 0, kWidth, kHeight));
        view.Show(true);
        view.FitToData();
        SetFocus(view.GetHandle());
        Platform::Testing::RunUntilIdle();
    }
    // Waits until a frame begun after the call has been finished.
    void Redraw()
    {
        const int seen = view.frames.load();
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            view.Invalidate();
            return view.frames.load() >= seen + 3;
        }));
    }
    POINT Screen(int x, int y)
    {
        POINT point{x, y};
        ClientToScreen(view.GetHandle(), &point);
        return point;
    }
    void Choose(const Tessarin::Type::SelectionSet& set, int item)
    {
        workflow.Select(set, item, false).IsTrue();
        ASSERT_EQ(workflow.GetSelection(set), item);
    }
    void Key(int key, bool down)
    {
        const int seen = view.keys.load();
        Platform::Testing::InjectKey(key, down);
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return view.keys.load() > seen; }));
    }
    // Presses, waits until the press has done what the condition looks for (by default: the view has taken it),
    // and releases, as a hand holds the button for a moment.
    void LeftClick(int x, int y, const std::function<bool()>& pressed = {})
    {
        const int seen = view.leftDowns.load();
        Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, true, Screen(x, y));
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil(
            [&] { return view.leftDowns.load() > seen && (!pressed || pressed()); }));
        Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, false, Screen(x, y));
        Platform::Testing::RunUntilIdle();
    }
    // A right click at the view's centre with the given moves in between, the button held.
    void RightClick(int moves)
    {
        const int seen = view.rightUps.load();
        const int x = kWidth / 2, y = kHeight / 2;
        Platform::Testing::InjectMouseMove(Screen(x, y));
        Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Right, true, Screen(x, y));
        for (int i = 1; i <= moves; ++i)
            Platform::Testing::InjectMouseMove(Screen(x + i, y));
        Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Right, false, Screen(x + moves, y));
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return view.rightUps.load() > seen; }));
        Platform::Testing::RunUntilIdle();
    }

    Tessarin::UI::Dialog parent;
};

}  // namespace

TEST_F(MainWindowInput, ShiftReachesTheSourceWithoutAScanAndOtherKeysOnlyItsKeyHandler)
{
    Show();
    Key(MainWindow::kShiftKey, true);
    EXPECT_TRUE(source->GetLandmarkEditing().IsShiftKeyDown());
    Key(MainWindow::kShiftKey, false);
    EXPECT_FALSE(source->GetLandmarkEditing().IsShiftKeyDown());

    // Space through the view clears the primitive selection, as the source's handler does.
    workflow.CreateSelectionSet(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), true, -1, true, true).IsTrue();
    Choose(SelectionSet_LandmarkManager::LandmarkPrimitive(), 4);
    Key('A', true);
    EXPECT_EQ(workflow.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), 4);
    EXPECT_FALSE(source->GetLandmarkEditing().IsShiftKeyDown());
    Key(OrbelleSource::kKeySpace, true);
    EXPECT_EQ(workflow.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), -1);

    // Without a source the keys do nothing.
    view.SetSource(nullptr);
    Key(MainWindow::kShiftKey, true);
    EXPECT_FALSE(source->GetLandmarkEditing().IsShiftKeyDown());
    Key(MainWindow::kShiftKey, false);
}

TEST_F(MainWindowInput, ShiftAndThreeClicksOnAMeshEnterACurveOfThreeMarks)
{
    ASSERT_EQ(workflow.OpenSpecimen(*source, files.MeshFile("flat.stl", 10, 10, 10)), 0);
    source->AttachWindows(&workflow, nullptr, nullptr, nullptr, &view);
    Choose(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    Choose(SelectionSet_MainWorkflow::Tab(), 3);
    // "Show Landmark Points": without it the view picks nothing.
    Choose(SelectionSet_ViewOptions::ViewOptions(), 105);
    Show();
    // The triangle fills the lower left half of the view: data +Z is up, +Y into the screen.
    OrbelleLandmarkManager* manager = source->GetLandmarkManager(workflow);
    ASSERT_NE(manager, nullptr);
    auto landmarks = [&] {
        std::vector<Tessarin::Corlune::Landmark*> all;
        manager->GetLandmarks(all, 0);
        return all.size();
    };
    Key(MainWindow::kShiftKey, true);
    for (const auto& [x, y] : {std::pair{150, 200}, std::pair{170, 190}, std::pair{130, 210}}) {
        // A press adds its landmark once its pick has been processed, after the GL context of the event.
        const size_t before = landmarks();
        Platform::Testing::InjectMouseMove(Screen(x, y));
        LeftClick(x, y, [&] { return landmarks() > before; });
        // A pick passes over the to-be-added landmark as the last frame's selections name it, so the next press
        // waits for a frame that knows it, as a hand is never quicker than the frames.
        Redraw();
    }
    Key(MainWindow::kShiftKey, false);

    std::vector<int32_t> curves;
    manager->GetPrimitiveIDsOfClass(curves, ClassID_Curve());
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(dynamic_cast<const Curve*>(manager->GetPrimitive(curves[0]))->GetMarks().size(), 3u);
    EXPECT_EQ(workflow.GetSelection(SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded()), -1);
}

TEST_F(MainWindowInput, ARightClickShowsTheMenuOfWhatIsUnderTheMouseOnTheVolumeAndSurfaceTabsUnlessItDragged)
{
    Show();
    enum Shown { None, ViewMenu, PrimitiveMenu };
    const struct {
        int tab, moves;
        bool overPrimitive;
        Shown shown;
    } cases[] = {
        {2, 2, false, ViewMenu}, {2, 3, false, None},    {3, 0, true, PrimitiveMenu},
        {4, 0, true, None},      {0, 0, false, None},    {3, 2, false, ViewMenu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab) + ", " + std::to_string(c.moves) + " moves");
        Choose(SelectionSet_MainWorkflow::Tab(), c.tab);
        view.beforeRightUp = [&] {
            if (c.overPrimitive)
                workflow.SelectHover(SelectionSet_LandmarkManager::LandmarkPrimitive(), 7).IsTrue();
            else
                workflow.UnSelectAll(SelectionSet_LandmarkManager::LandmarkPrimitive(), true, true).IsTrue();
        };
        const size_t before = view.Popups().size();
        RightClick(c.moves);
        // The trackball's own drag may add moves of its own after the third.
        EXPECT_GE(view.GetMoveCount(), c.moves);
        const auto popups = view.Popups();
        if (c.shown == None) {
            EXPECT_EQ(popups.size(), before);
            continue;
        }
        ASSERT_EQ(popups.size(), before + 1);
        EXPECT_EQ(popups.back(), c.shown == ViewMenu ? static_cast<Tessarin::UI::IMenu*>(&view.GetViewMenu())
                                                     : static_cast<Tessarin::UI::IMenu*>(&view.GetPrimitiveMenu()));
    }
    Tessarin::UI::Menu& menu = view.GetViewMenu();
    ASSERT_EQ(LumivaneTest::MenuTexts(menu, 0), (std::vector<std::string>{"Reset 3D View", "&Capture"}));
    EXPECT_EQ(LumivaneTest::MenuTexts(menu, menu.GetItems(0)[1]), std::vector<std::string>{"Capture Image (3D)"});
    EXPECT_EQ(LumivaneTest::MenuTexts(view.GetPrimitiveMenu(), 0),
              (std::vector<std::string>{"Rename Primitive", "Toggle missing data", "Delete Primitive"}));
}

// The clicks are given to the view with no frame drawn and no move before them, as after a tip held the pointer:
// each acts on what lies under its own point.
TEST_F(MainWindowInput, TheHistogramPanelTakesControlClicksRowClicksAndItsEdgesAsTheRulesSay)
{
    ASSERT_EQ(workflow.OpenSpecimen(*source, files.DicomSeries(3), true), 0);
    int32_t first = -1, second = -1;
    workflow.WithSelectedScan(*source, [&](Scan& scan) {
        std::vector<int32_t> ids;
        scan.GetSurfaceIDs(ids);
        first = ids.empty() ? -1 : ids.front();
        second = scan.ExtractIsoSurfaces(800, &workflow, Tessarin::Tools::NullProgressManager::GetInstance(), nullptr);
    });
    ASSERT_NE(second, -1);
    Choose(SelectionSet_Scan::SelectedSurface(), first);
    // "Show Surface": the panel lists the surfaces and offers new ones only with it.
    Choose(SelectionSet_ViewOptions::ViewOptions(), 103);
    view.OnSetRectangle(Tessarin::UI::IWindow::Rectangle(0, 0, 1100, 768));
    const Tessarin::Tools::Box2D<float> panel = view.GetHistogramArea();
    ASSERT_GT(panel.GetWidth(), 2);
    const int left = int(panel.GetX()), top = int(panel.GetY());
    const int right = int(panel.GetX() + panel.GetWidth()), bottom = int(panel.GetY() + panel.GetHeight());
    ASSERT_EQ(float(left), panel.GetX()) << "whole pixels, so that the edges can be hit";
    ASSERT_EQ(float(top), panel.GetY());
    // Where the rows lie, and a line of the panel well away from them.
    std::map<int32_t, int> rows;
    workflow.WithSelectedScan(*source, [&](Scan& scan) {
        for (const auto& marker : scan.LayOutHistogramPanel(workflow, nullptr, panel).markers)
            rows[marker.id] = int(std::lround(marker.y));
    });
    ASSERT_EQ(rows.size(), 2u);
    int free = top + 1;
    const auto nearRow = [&](int y) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return std::abs(row.second - y) < 8; });
    };
    while (free < bottom && nearRow(free))
        ++free;
    ASSERT_LT(free, bottom);

    const std::string extract = "Command_MainWorkflow::ExtractIsoSurface";
    const struct {
        int x, y, mask;
        bool submits;
        const char* what;
    } cases[] = {
        {left + 3, free, MainWindow::kMaskControl | 0x10, true, "Control inside"},
        {left + 3, free, 0x10, false, "without Control"},
        {left, free, MainWindow::kMaskControl, true, "on the minimum x edge"},
        {right, free, MainWindow::kMaskControl, false, "on the maximum x edge"},
        {left + 3, bottom, MainWindow::kMaskControl, false, "on the maximum y edge"},
        {left - 1, free, MainWindow::kMaskControl, false, "left of it"},
    };
    for (const auto& c : cases) {
        const size_t before = workflow.Commands().size();
        view.OnLeftButtonDown({c.x, c.y}, c.mask);
        const auto commands = workflow.Commands();
        EXPECT_EQ(commands.size(), before + (c.submits ? 1 : 0)) << c.what;
        if (c.submits && !commands.empty()) {
            EXPECT_EQ(commands.back(), extract) << c.what;
            // The extraction takes the value offered under the click's own point, whatever the panel's hover
            // value: no frame has drawn the panel with the pointer there.
            std::optional<float> offered;
            workflow.WithSelectedScan(*source, [&](Scan& scan) {
                const Tessarin::Tools::Vector2D<int> point(c.x, c.y);
                offered = scan.LayOutHistogramPanel(workflow, &point, panel).cueValue;
            });
            EXPECT_EQ(source->TakeIsoRequestValue(&workflow), offered) << c.what;
        }
    }

    // A surface's row: that surface is selected, with Control or without, and nothing submitted.
    const size_t before = workflow.Commands().size();
    view.OnLeftButtonDown({left + 3, rows[second]}, MainWindow::kMaskControl);
    EXPECT_EQ(workflow.GetSelection(SelectionSet_Scan::SelectedSurface()), second);
    EXPECT_EQ(workflow.Commands().size(), before);

    // A specimen of a surface only has no histogram to click.
    workflow.UnSelectAll(SelectionSet_Scan::SelectedSurface(), true, true).IsTrue();
    ASSERT_EQ(workflow.OpenSpecimen(*source, files.MeshFile("flat.stl", 10, 10, 10)), 1);
    view.OnLeftButtonDown({left + 3, free}, MainWindow::kMaskControl);
    EXPECT_EQ(workflow.Commands().size(), before);
}

TEST_F(MainWindowInput, MovesWithAButtonHeldAreCountedAndTheHistogramPanelRedrawsWhileHovered)
{
    view.OnSetRectangle(Tessarin::UI::IWindow::Rectangle(0, 0, 1100, 768));
    const Tessarin::Tools::Box2D<float> panel = view.GetHistogramArea();
    const Tessarin::UI::IWindow::Point inside(int(panel.GetX()) + 3, int(panel.GetY()) + 3), outside(5, 5);
    view.OnRightButtonDown(outside, 0x40);
    view.OnMouseMove(outside, 0x40);
    view.OnMouseMove(outside, 0);
    view.OnMouseMove(outside, 0x10);
    EXPECT_EQ(view.GetMoveCount(), 2);
    view.OnRightButtonDown(outside, 0x40);
    EXPECT_EQ(view.GetMoveCount(), 0);
    // Two held moves still make a click, the third a drag.
    workflow.Select(SelectionSet_MainWorkflow::Tab(), 2, false).IsTrue();
    for (const int moves : {2, 3}) {
        view.OnRightButtonDown(outside, 0x40);
        for (int i = 0; i < moves; ++i)
            view.OnMouseMove(outside, 0x40);
        const size_t popups = view.Popups().size();
        view.OnRightButtonUp(outside, 0);
        view.OnAfterGLContextEnd();
        EXPECT_EQ(view.Popups().size(), popups + (moves == 2 ? 1 : 0)) << moves;
    }

    int redraws = view.redraws.load();
    view.OnMouseMove(inside, 0);
    EXPECT_EQ(view.redraws.load(), redraws + 2) << "entering";
    view.OnMouseMove(inside, 0);
    EXPECT_EQ(view.redraws.load(), redraws + 3) << "every move over the panel";
    view.OnMouseMove(outside, 0);
    EXPECT_EQ(view.redraws.load(), redraws + 4) << "leaving";
    view.OnMouseMove(outside, 0);
    EXPECT_EQ(view.redraws.load(), redraws + 4) << "nothing outside";
}

TEST_F(MainWindowInput, TheCapturedPictureHasTheClientSizeTheBackgroundAndOpaquePixels)
{
    Show();
    for (const bool black : {false, true}) {
        SCOPED_TRACE(black ? "black" : "white");
        if (black)
            workflow.Select(SelectionSet_ViewOptions::ViewOptions(), MainWindow::kOptionBlackBackground, false).IsTrue();
        Redraw();
        const std::string file = files.folder.File(black ? "black.png" : "white.png");
        Platform::Testing::QueueFileAnswer({file});
        ViewCapture capture;
        ASSERT_TRUE(capture.Capture(view));
        Tessarin::Tools::Image2DRgba saved;
        ASSERT_TRUE(saved.Load(Tessarin::Tools::FilePath(file)));
        const Tessarin::UI::IWindow::Rectangle client = view.GetClientRectangle();
        ASSERT_EQ(saved.GetWidth(), client.size.x);
        ASSERT_EQ(saved.GetHeight(), client.size.y);
        const unsigned char background = black ? 0 : 255;
        int opaque = 0;
        for (int y = 0; y < saved.GetHeight(); ++y)
            for (int x = 0; x < saved.GetWidth(); ++x)
                opaque += saved.GetRow(y)[x].alpha == 255 ? 1 : 0;
        EXPECT_EQ(opaque, saved.GetWidth() * saved.GetHeight());
        const auto& corner = saved.GetRow(2)[2];
        EXPECT_EQ(std::vector<int>({corner.red, corner.green, corner.blue}),
                  std::vector<int>(3, background));
    }
}

TEST_F(MainWindowInput, AClickOnTheDrawnDeleteIconDeletesTheSelectedIsosurface)
{
    ASSERT_EQ(workflow.OpenSpecimen(*source, files.DicomSeries(3), true), 0);
    int32_t second = -1;
    workflow.WithSelectedScan(*source, [&](Scan& scan) {
        second = scan.ExtractIsoSurfaces(800, &workflow, Tessarin::Tools::NullProgressManager::GetInstance(), nullptr);
    });
    ASSERT_NE(second, -1);
    Choose(SelectionSet_Scan::SelectedSurface(), second);
    // "Show Surface": the panel lists the surfaces only with it.
    Choose(SelectionSet_ViewOptions::ViewOptions(), 103);
    Show();
    view.OnSetRectangle(Tessarin::UI::IWindow::Rectangle(0, 0, kWidth, kHeight));
    Tessarin::Tools::Box2D<float> icon;
    workflow.WithSelectedScan(*source, [&](Scan& scan) {
        const Scan::HistogramPanel panel = scan.LayOutHistogramPanel(workflow, nullptr, view.GetHistogramArea());
        ASSERT_TRUE(panel.hasDeleteIcon);
        icon = panel.deleteBox;
    });
    const int x = int(icon.GetX() + icon.GetWidth() / 2), y = int(icon.GetY() + icon.GetHeight() / 2);
    // The panel finds the mouse over its icon while it draws.
    Platform::Testing::InjectMouseMove(Screen(x, y));
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        view.Invalidate();
        return source->IsHoveringOverDeleteIsoSurface(&workflow);
    }));
    LeftClick(x, y);
    int surfaces = 0;
    workflow.WithSelectedScan(*source, [&](Scan& scan) { surfaces = scan.GetNumberOfSurfaces(); });
    EXPECT_EQ(surfaces, 1);
    EXPECT_TRUE(workflow.Commands().empty()) << "no extraction asked";
}
