// The main screen on the X server as the application shows it: its host's dialog at 1280 x 800, the sample CT
// series opened as Open Specimen opens it, and the picture of the screen checked once the worker is idle. The
// picture is kept beside the test's output as MainScreenShown.png.
#include "../../Support/CtSeriesDatabase.h"
#include "MainWorkflowHost.h"
#include "MessagePump.h"

#include "App/IWindow.h"
#include "Platform/Controls.h"
#include "Platform/Testing.h"
#include "Tools/NullProgressManager.h"
#include "TempFolder.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/MutexLock.h"
#include "Tools/ThreadIdentity.h"
#include "UI/Dialog.h"
#include "Tools/ReaderLock.h"
#include "Tools/WriterLock.h"
#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/Curve.h"
#include "Landmark/Patch.h"
#include "Landmark/SinglePoint.h"
#include "../../Support/SourceTestWorkflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <functional>
#include <vector>
#include <memory>
#include <queue>
#include <string>

namespace {

namespace LM = SelectionSet_OrbelleLandmarkManager;

class ShownMain : public MainWorkflow {
public:
    using MainWorkflowBase::m_listLandmarks;
    using MainWorkflowBase::m_main;
    using MainWorkflowBase::m_sliceXY;
    using MainWorkflowBase::m_sliceXZ;
    using MainWorkflowBase::m_sliceZY;
    using MainWorkflowBase::m_staticStatus;
    using MainWorkflowBase::m_tabScans;
};

class ShownHost : public LumivaneTest::WithPatientBrowser<LumivaneTest::TestWorkflow> {
public:
    ShownHost() { Embed(&main, 0).IsTrue(); }
    bool BuildLayout(Tessarin::UI::IWindow* window) override { return main.UpdateLayout(window); }

    ShownMain main;
};

// A view's place in the picture of the whole dialog window.
RECT PlaceIn(HWND dialog, Tessarin::UI::IWindow& view)
{
    RECT outer{}, inner{};
    GetWindowRect(dialog, &outer);
    GetWindowRect(view.GetHandle(), &inner);
    return RECT{inner.left - outer.left, inner.top - outer.top, inner.right - outer.left, inner.bottom - outer.top};
}

struct Count {
    long pixels = 0;
    long clear = 0;
    long differing = 0;
    long coloured = 0;

    // A frame was drawn (its background shows) and the specimen covers a quarter of the view at least.
    bool Filled() const { return clear > 0 && differing * 4 >= pixels; }
};

// The pixels of the place that differ from the clear colour, and those of them that are not grey.
Count CountIn(const Platform::Testing::Image& image, const RECT& place, COLORREF clear)
{
    Count count;
    for (int y = std::max(0L, long(place.top)); y < std::min(long(image.height), long(place.bottom)); ++y)
        for (int x = std::max(0L, long(place.left)); x < std::min(long(image.width), long(place.right)); ++x) {
            const COLORREF pixel = image.At(x, y);
            ++count.pixels;
            if (pixel == clear) {
                ++count.clear;
                continue;
            }
            ++count.differing;
            if (GetRValue(pixel) != GetGValue(pixel) || GetGValue(pixel) != GetBValue(pixel))
                ++count.coloured;
        }
    return count;
}

std::string TextOf(HWND window)
{
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

class MainScreenShown : public LumivaneTest::MainWorkflowSettings {
protected:
    void SetUp() override
    {
        MainWorkflowSettings::SetUp();
        Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    }
    void TearDown() override
    {
        m_window.Destroy();
        Platform::Testing::RunUntilIdle();
        host.reset();
        Tessarin::App::IWindow::SetMainThread(0);
        MainWorkflowSettings::TearDown();
    }

    void OpenCtSeries();

    Tessarin::UI::Dialog m_window;
    std::unique_ptr<ShownHost> host;
    LumivaneTest::TempFolder m_root;
    std::unique_ptr<LumivaneTest::CtSeriesDatabase> m_database;
};

// The CT series opened as Open Specimen opens it, on the screen of the test's host, once the worker is idle.
void MainScreenShown::OpenCtSeries()
{
    LumivaneTest::WriteCtSeries(m_root.File("ct"), "DOE^JOHN", "7");
    m_database = std::make_unique<LumivaneTest::CtSeriesDatabase>(m_root.Text());
    ASSERT_TRUE(m_database->Scanned());
    host = std::make_unique<ShownHost>();
    ShownMain& main = host->main;
    ASSERT_TRUE(m_window.ShowModeless(host.get(), "Quorvalen Quillomere", nullptr,
                                      Tessarin::UI::IWindow::Point(1280, 800), Tessarin::UI::IWindow::Point(0, 0)));
    main.SetLocalDatabase(&m_database->database);
    host->Choose(m_database->PatientItem("DOE"), 0, 0);
    main.SubmitCommand(Command_Workflow::OpenPatient());
    auto idle = [&] {
        auto& queue = main.GetWorker().GetWorkQueue();
        Tessarin::Tools::MutexLock lock(&queue, "test");
        return main.GetSource().GetNumberOfScans() == 1 && !main.GetSource().IsBusy() &&
               static_cast<std::queue<MainWorkflow::Work>&>(queue).empty();
    };
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil(idle));
}

TEST_F(MainScreenShown, TheSampleSpecimenFillsTheThreeDViewAndTheSliceViewsInGrey)
{
    ASSERT_NO_FATAL_FAILURE(OpenCtSeries());
    ShownMain& main = host->main;
    // The "Volume" tab, which the specimen browser's host shows once a specimen is open.
    main.Select(SelectionSet_MainWorkflow::Tab(), 2, true).IsTrue();

    const HWND dialog = m_window.GetHandle();
    const bool black = main.IsSelected(SelectionSet_ViewOptions::ViewOptions(), MainWindow::kOptionBlackBackground).IsTrue();
    const COLORREF clear = black ? RGB(0, 0, 0) : RGB(255, 255, 255);
    Tessarin::UI::IWindow* slices[] = {&main.m_sliceXY, &main.m_sliceXZ, &main.m_sliceZY};
    Platform::Testing::Image image;
    // The frames follow the load on the views' own threads: the picture is taken again until every view shows it.
    auto drawn = [&] {
        main.m_main.Invalidate();
        for (Tessarin::UI::IWindow* slice : slices)
            slice->Invalidate();
        image = Platform::Testing::CaptureWindow(dialog);
        if (!CountIn(image, PlaceIn(dialog, main.m_main), clear).Filled())
            return false;
        for (Tessarin::UI::IWindow* slice : slices)
            if (!CountIn(image, PlaceIn(dialog, *slice), clear).Filled())
                return false;
        return true;
    };
    const bool shown = LumivaneTest::PumpMessagesUntil(drawn);
    const std::string kept = (std::filesystem::current_path() / "MainScreenShown.png").string();
    EXPECT_TRUE(Platform::Testing::WritePng(image, kept));
    RecordProperty("screenshot", kept);
    ASSERT_TRUE(shown) << "see " << kept;

    for (Tessarin::UI::IWindow* slice : slices)
        EXPECT_EQ(CountIn(image, PlaceIn(dialog, *slice), clear).coloured, 0) << "a slice of a CT is grey";

    std::vector<Tessarin::UI::Tab::TabEntry> tabs;
    main.m_tabScans.GetTabs(tabs);
    EXPECT_EQ(tabs.size(), 1u);
    std::string status;
    main.GetProgressLink().Get(main, Datum_ProgressLink::StatusText(), status);
    EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return TextOf(main.m_staticStatus.GetHandle()) == status; }))
        << TextOf(main.m_staticStatus.GetHandle()) << " / " << status;
}

// Each edit is one undo step, taken back with Control+Z and made again with Control+Y pressed while the landmark
// list has the focus: a single point, a curve and a patch placed with Shift-clicks in the 3-D view, then lengths,
// angles, a plane and a rename; every step restores what was there, the angles their measured values, the curve
// its points. The landmarks stand
// where the hand-worked angles are: 90 degrees at b between a and c, and 45 degrees between a-b and c-d.
TEST_F(MainScreenShown, ControlZAndControlYInTheLandmarkListUndoAndRedoEachEditExactly)
{
    ASSERT_NO_FATAL_FAILURE(OpenCtSeries());
    ShownMain& main = host->main;
    OrbelleSource& source = main.GetSource();
    main.Select(SelectionSet_MainWorkflow::Tab(), 4, true).IsTrue();
    OrbelleLandmarkManager* manager = source.GetLandmarkManager(main);
    ASSERT_NE(manager, nullptr);
    int32_t a = -1, b = -1, c = -1, d = -1;
    {
        Tessarin::Tools::WriterLock lock(manager, "test");
        a = LumivaneTest::AddLandmarkAt(*manager, 10, 0, 0);
        b = LumivaneTest::AddLandmarkAt(*manager, 0, 0, 0);
        c = LumivaneTest::AddLandmarkAt(*manager, 0, 0, 5);
        d = LumivaneTest::AddLandmarkAt(*manager, 10, 0, 15);
    }
    auto slots = [&](const std::vector<int32_t>& marks) {
        const Tessarin::Type::SelectionSet sets[] = {LM::LandmarkRed(), LM::LandmarkWhite(), LM::LandmarkBlue(),
                                                     LM::LandmarkGreen()};
        for (size_t i = 0; i < marks.size(); ++i)
            main.Select(sets[i], marks[i], true).IsTrue();
    };
    // What undo must bring back: the primitives with their measured texts, the points of every curve, how many
    // landmarks there are, and the first landmark's name.
    auto state = [&] {
        Tessarin::Tools::ReaderLock lock(manager, "test");
        std::vector<std::string> texts;
        std::vector<int32_t> ids;
        for (const Tessarin::Type::ClassID& kind :
             {ClassID_SinglePoint(), ClassID_Curve(), ClassID_Patch(), Tessarin::Corlune::ClassID_LengthPrimitive(),
              Tessarin::Corlune::ClassID_AnglePrimitive(), Tessarin::Corlune::ClassID_PlanePrimitive()}) {
            manager->GetPrimitiveIDsOfClass(ids, kind);
            for (int32_t id : ids) {
                Tessarin::Corlune::LandmarkPrimitive* primitive = manager->GetPrimitive(id);
                texts.push_back(kind.GetName() + " " + primitive->GetAnnotationString());
                if (auto* curve = dynamic_cast<Curve*>(primitive))
                    texts.back() += " of " + std::to_string(curve->GetNumberOfMarks()) + " points";
            }
        }
        std::vector<Tessarin::Corlune::Landmark*> all;
        manager->GetLandmarks(all, 0);
        texts.push_back(std::to_string(all.size()) + " landmarks");
        std::string name;
        source.GetLandmarkEditing().GetNameLandmark(name, a, main);
        texts.push_back(name);
        return texts;
    };
    // Edits are measured by the manager's deferred update: a state is taken once it holds still.
    auto settled = [&] {
        std::vector<std::string> seen = state();
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            const std::vector<std::string> now = state();
            const bool same = now == seen;
            seen = now;
            return same && std::none_of(now.begin(), now.end(), [](const std::string& text) {
                return text.find("Angle") != std::string::npos && text.find("deg") == std::string::npos;
            });
        }));
        return seen;
    };
    // A Shift-click on the ball in the 3-D view, held until the view has placed its landmark.
    auto landmarks = [&] {
        Tessarin::Tools::ReaderLock lock(manager, "test");
        std::vector<Tessarin::Corlune::Landmark*> all;
        manager->GetLandmarks(all, 0);
        return all.size();
    };
    auto shiftClick = [&](int dx, int dy) {
        RECT client{};
        GetClientRect(main.m_main.GetHandle(), &client);
        POINT point{client.right / 2 + dx, client.bottom / 2 + dy};
        ClientToScreen(main.m_main.GetHandle(), &point);
        const size_t before = landmarks();
        Platform::Testing::InjectKey(VK_SHIFT, true);
        Platform::Testing::InjectMouseMove(point);
        Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, true, point);
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return landmarks() > before; })) << "no landmark placed";
        Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, false, point);
        Platform::Testing::InjectKey(VK_SHIFT, false);
        Platform::Testing::RunUntilIdle();
    };
    // Clicks at the points with Shift held from the first press to the last release, as a curve is drawn.
    auto heldShiftClicks = [&](const std::vector<POINT>& offsets) {
        RECT client{};
        GetClientRect(main.m_main.GetHandle(), &client);
        Platform::Testing::InjectKey(VK_SHIFT, true);
        for (const POINT& offset : offsets) {
            POINT point{client.right / 2 + offset.x, client.bottom / 2 + offset.y};
            ClientToScreen(main.m_main.GetHandle(), &point);
            const size_t before = landmarks();
            Platform::Testing::InjectMouseMove(point);
            Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, true, point);
            EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return landmarks() > before; }))
                << "no curve point at " << offset.x << ", " << offset.y;
            Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, false, point);
            Platform::Testing::RunUntilIdle();
        }
        Platform::Testing::InjectKey(VK_SHIFT, false);
        Platform::Testing::RunUntilIdle();
    };
    const std::vector<std::function<void()>> edits = {
        [&] {
            main.Select(SelectionSet_MainWorkflow::Tab(), 3, true).IsTrue();
            main.Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 1, true).IsTrue();
            shiftClick(0, 0);
        },
        [&] {
            main.Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2, true).IsTrue();
            heldShiftClicks({{-20, -15}, {0, -25}, {20, -15}});
        },
        [&] {
            main.Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 3, true).IsTrue();
            shiftClick(20, 15);
        },
        [&] { slots({a, b}); main.SubmitCommand(Command_MainWorkflow::AddLength()); },
        [&] { slots({a, b, c}); main.SubmitCommand(Command_MainWorkflow::AddAngle()); },
        [&] { slots({a, b, c, d}); main.SubmitCommand(Command_MainWorkflow::AddPlane()); },
        [&] { slots({a, b, c, d}); main.SubmitCommand(Command_MainWorkflow::AddAngle()); },
        [&] { source.GetLandmarkEditing().SetNameLandmark(a, "Nasion", main); },
    };
    std::vector<std::vector<std::string>> states = {settled()};
    for (const auto& edit : edits) {
        edit();
        states.push_back(settled());
        ASSERT_NE(states.back(), states[states.size() - 2]);
    }
    const std::vector<std::string>& last = states.back();
    EXPECT_NE(std::find(last.begin(), last.end(), "ClassID_AnglePrimitive  90.0 deg"), last.end());
    EXPECT_NE(std::find(last.begin(), last.end(), "ClassID_AnglePrimitive  45.0 deg"), last.end());
    EXPECT_EQ(last.back(), "Nasion");

    main.Select(SelectionSet_MainWorkflow::Tab(), 4, true).IsTrue();
    const HWND list = main.m_listLandmarks.GetHandle();
    auto press = [&](int letter, const std::vector<std::string>& expected) {
        SetFocus(list);
        Platform::Testing::RunUntilIdle();
        ASSERT_EQ(GetFocus(), list);
        Platform::Testing::InjectKey(VK_CONTROL, true);
        Platform::Testing::InjectKeyPress(letter);
        Platform::Testing::InjectKey(VK_CONTROL, false);
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return state() == expected; }))
            << (letter == 'Z' ? "undo" : "redo") << " to step " << testing::PrintToString(expected) << " but "
            << testing::PrintToString(state());
    };
    for (size_t i = edits.size(); i > 0; --i)
        ASSERT_NO_FATAL_FAILURE(press('Z', states[i - 1]));
    for (size_t i = 1; i <= edits.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(press('Y', states[i]));
}


// Points for a length are picked as a user who reads the screen picks them: Ctrl+click on their numbered boxes in
// the 3-D view's corner, then Ctrl+click on their rows in the Landmarks list, with the tool that places single
// points still chosen. Each pair makes a length whose value is the distance between the two points as the landmark
// table exports them; the picks show in the rows as in the views. Asked for with nothing picked, Add Length says
// how to pick, in a box the user closes with Enter.
TEST_F(MainScreenShown, CtrlClicksOnTheBoxesAndOnTheListRowsPickThePointsOfALength)
{
    ASSERT_NO_FATAL_FAILURE(OpenCtSeries());
    ShownMain& main = host->main;
    OrbelleSource& source = main.GetSource();
    OrbelleLandmarkManager* manager = source.GetLandmarkManager(main);
    ASSERT_NE(manager, nullptr);
    main.Select(SelectionSet_MainWorkflow::Tab(), 3, true).IsTrue();
    ASSERT_TRUE(main.IsSelected(SelectionSet_MainWorkflow::LandmarkEditMode(), 1).IsTrue()) << "the default tool";
    const HWND view = main.m_main.GetHandle();
    // The surface is clicked once the view shows it and the load's last step on the worker is done, as a person
    // waits for the specimen to open.
    const bool black = main.IsSelected(SelectionSet_ViewOptions::ViewOptions(), MainWindow::kOptionBlackBackground).IsTrue();
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        main.m_main.Invalidate();
        if (main.GetWorker().IsBusy())
            return false;
        const Platform::Testing::Image image = Platform::Testing::CaptureWindow(m_window.GetHandle());
        return CountIn(image, PlaceIn(m_window.GetHandle(), main.m_main), black ? RGB(0, 0, 0) : RGB(255, 255, 255))
            .Filled();
    }));
    RECT client{};
    GetClientRect(view, &client);
    auto landmarks = [&] {
        Tessarin::Tools::ReaderLock lock(manager, "test");
        std::vector<Tessarin::Corlune::Landmark*> all;
        manager->GetLandmarks(all, 0);
        return all.size();
    };
    auto points = [&] {
        Tessarin::Tools::ReaderLock lock(manager, "test");
        std::vector<int32_t> ids;
        manager->GetPrimitiveIDsOfClass(ids, ClassID_SinglePoint());
        std::vector<int32_t> marks;
        for (int32_t id : ids)
            marks.push_back(dynamic_cast<SinglePoint*>(manager->GetPrimitive(id))->GetLandmarkIdentifier());
        return marks;
    };
    for (const POINT offset : {POINT{-30, 0}, POINT{30, 0}, POINT{0, -30}, POINT{0, 30}}) {
        POINT point{client.right / 2 + offset.x, client.bottom / 2 + offset.y};
        ClientToScreen(view, &point);
        const size_t before = landmarks();
        Platform::Testing::InjectKey(VK_SHIFT, true);
        Platform::Testing::InjectMouseMove(point);
        Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, true, point);
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return landmarks() > before; }))
            << "no landmark placed at " << offset.x << ", " << offset.y;
        Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, false, point);
        Platform::Testing::InjectKey(VK_SHIFT, false);
        Platform::Testing::RunUntilIdle();
    }
    const std::vector<int32_t> placed = points();
    ASSERT_EQ(placed.size(), 4u);
    auto picks = [&] {
        return std::vector<int32_t>{main.GetSelection(LM::LandmarkRed()), main.GetSelection(LM::LandmarkWhite()),
                                    main.GetSelection(LM::LandmarkBlue()), main.GetSelection(LM::LandmarkGreen())};
    };
    // A click on a box is taken once the mouse rests on it, as a person's hand does: the box then shows its
    // landmark hovered. The list takes the click at once.
    auto ctrlClick = [&](HWND window, POINT point, const std::vector<int32_t>& expected, int32_t resting = -1) {
        ClientToScreen(window, &point);
        Platform::Testing::InjectMouseMove(point);
        // The hand settles: a small move within the box, until the box answers.
        int moves = 0;
        if (resting != -1) {
            EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
                main.m_main.Invalidate();
                if (main.GetHoverSelection(SelectionSet_LandmarkManager::Landmark()) == resting)
                    return true;
                Platform::Testing::InjectMouseMove(POINT{point.x + (++moves % 2), point.y});
                Platform::Testing::RunFor(150);
                return false;
            })) << "the box of landmark " << resting << " is not under the mouse";
        }
        Platform::Testing::RunUntilIdle();
        Platform::Testing::InjectKey(VK_CONTROL, true);
        Platform::Testing::InjectClick(point);
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            main.m_main.Invalidate();
            return picks() == expected;
        })) << "picks " << testing::PrintToString(picks()) << ", expected " << testing::PrintToString(expected);
        Platform::Testing::InjectKey(VK_CONTROL, false);
        Platform::Testing::RunUntilIdle();
    };
    // The boxes of the single points run down the view's left edge, one and a half sides apart.
    const float side = 0.03f * float(std::min(client.right, client.bottom));
    auto box = [&](int index) {
        return POINT{LONG(5 + side / 2), LONG(5 + 1.5f * side * float(index) + side / 2)};
    };
    // The rows of the Landmarks list show what is picked, in the picks' colours.
    auto rowText = [&](int row) {
        const HWND list = main.m_listLandmarks.GetHandle();
        std::string text(size_t(SendMessageA(list, LB_GETTEXTLEN, WPARAM(row), 0)) + 1, '\0');
        text.resize(size_t(SendMessageA(list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text.data()))));
        return text;
    };
    auto lengths = [&] {
        Tessarin::Tools::ReaderLock lock(manager, "test");
        std::vector<int32_t> ids;
        manager->GetPrimitiveIDsOfClass(ids, Tessarin::Corlune::ClassID_LengthPrimitive());
        std::vector<std::string> texts;
        for (int32_t id : ids)
            texts.push_back(manager->GetPrimitive(id)->GetAnnotationString());
        return texts;
    };
    auto addLength = [&](size_t count) {
        main.SubmitCommand(Command_MainWorkflow::AddLength());
        EXPECT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            const auto texts = lengths();
            return texts.size() == count && texts.back().find_first_of("0123456789") != std::string::npos;
        })) << testing::PrintToString(lengths());
        EXPECT_EQ(picks(), std::vector<int32_t>(4, -1)) << "the picks are used up";
    };

    ctrlClick(view, box(0), {placed[0], -1, -1, -1}, placed[0]);
    ctrlClick(view, box(1), {placed[0], placed[1], -1, -1}, placed[1]);
    ctrlClick(view, box(1), {placed[0], placed[1], -1, -1}, placed[1]);
    main.Select(SelectionSet_MainWorkflow::Tab(), 4, true).IsTrue();
    main.Select(LM::PrimitiveClass(), 1, true).IsTrue();
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        return rowText(0).find("[red]") != std::string::npos && rowText(1).find("[white]") != std::string::npos &&
               rowText(2).find('[') == std::string::npos;
    })) << rowText(0) << " / " << rowText(1) << " / " << rowText(2);
    addLength(1);

    const HWND list = main.m_listLandmarks.GetHandle();
    auto row = [&](int index) {
        RECT place{};
        SendMessageA(list, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&place));
        return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    };
    main.Select(LM::PrimitiveClass(), 1, true).IsTrue();
    Platform::Testing::RunUntilIdle();
    ctrlClick(list, row(2), {placed[2], -1, -1, -1});
    ctrlClick(list, row(3), {placed[2], placed[3], -1, -1});
    addLength(2);

    // With nothing picked the command explains, and the box goes with the Enter key.
    static std::atomic<bool> answered;
    answered = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        const HWND box = GetActiveWindow();
        if (answered || Platform::Testing::LastMessageBox().text.find("Hold Ctrl") == std::string::npos ||
            box == nullptr || !IsWindowVisible(box))
            return;
        answered = true;
        Platform::Testing::InjectKeyPress(VK_RETURN);
    });
    main.SubmitCommand(Command_MainWorkflow::AddLength());
    KillTimer(nullptr, timer);
    EXPECT_TRUE(answered.load()) << "no box";
    EXPECT_NE(Platform::Testing::LastMessageBox().text.find("numbered boxes"), std::string::npos);
    EXPECT_EQ(lengths().size(), 2u);

    // The values equal the distances of the exported points, to the shown digits.
    LumivaneTest::TempFolder folder;
    {
        Tessarin::Tools::ReaderLock scans(source.GetScansLock(), "test");
        Scan* scan = source.GetScan(main);
        ASSERT_NE(scan, nullptr);
        ASSERT_TRUE(scan->ExportLandmarks(main, Tessarin::Tools::FilePath(folder.File("points.csv")),
                                          Scan::kLandmarkCsv, &Tessarin::Tools::NullProgressManager::GetInstance()));
    }
    std::ifstream file(folder.File("points.csv"));
    std::vector<std::array<double, 3>> exported;
    for (std::string line; std::getline(file, line);) {
        std::vector<std::string> cells;
        std::stringstream cellsOf(line);
        for (std::string cell; std::getline(cellsOf, cell, ',');)
            cells.push_back(cell);
        if (cells.size() == 9 && cells[0] != "#")
            exported.push_back({std::stod(cells[3]), std::stod(cells[4]), std::stod(cells[5])});
    }
    ASSERT_EQ(exported.size(), 4u);
    const std::vector<std::string> shown = lengths();
    for (size_t pair = 0; pair < 2; ++pair) {
        const auto& a = exported[2 * pair];
        const auto& b = exported[2 * pair + 1];
        const double distance = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                          (a[2] - b[2]) * (a[2] - b[2]));
        const std::string& text = shown[pair];
        const size_t digits = text.find_first_of("0123456789");
        ASSERT_NE(digits, std::string::npos) << text;
        const size_t point = text.find('.', digits);
        const size_t decimals = point == std::string::npos ? 0 : text.find_first_not_of("0123456789", point + 1) - point - 1;
        EXPECT_NEAR(std::stod(text.substr(digits)), distance, 0.5 * std::pow(10.0, -double(decimals)) + 1e-9)
            << text << " against " << distance;
    }
}

}  // namespace
