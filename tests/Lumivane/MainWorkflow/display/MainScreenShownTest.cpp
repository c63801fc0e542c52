// The main screen on the X server as the application shows it: its host's dialog at 1280 x 800, the sample CT
// series opened as Open Specimen opens it, and the picture of the screen checked once the worker is idle. The
// picture is kept beside the test's output as MainScreenShown.png.
#include "../../Support/CtSeriesDatabase.h"
#include "MainWorkflowHost.h"
#include "MessagePump.h"

#include "App/IWindow.h"
#include "Platform/Testing.h"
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
#include "Landmark/Patch.h"
#include "Landmark/SinglePoint.h"
#include "../../Support/SourceTestWorkflow.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// list has the focus: a single point and a patch placed with Shift-clicks in the 3-D view, then lengths, angles, a
// plane and a rename; every step restores what was there, the angles their measured values. The landmarks stand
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
    // What undo must bring back: the primitives with their measured texts, and the first landmark's name.
    auto state = [&] {
        Tessarin::Tools::ReaderLock lock(manager, "test");
        std::vector<std::string> texts;
        std::vector<int32_t> ids;
        for (const Tessarin::Type::ClassID& kind :
             {ClassID_SinglePoint(), ClassID_Patch(), Tessarin::Corlune::ClassID_LengthPrimitive(),
              Tessarin::Corlune::ClassID_AnglePrimitive(), Tessarin::Corlune::ClassID_PlanePrimitive()}) {
            manager->GetPrimitiveIDsOfClass(ids, kind);
            for (int32_t id : ids)
                texts.push_back(kind.GetName() + " " + manager->GetPrimitive(id)->GetAnnotationString());
        }
        std::string name;
        source.GetNameLandmark(name, a, main);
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
    const std::vector<std::function<void()>> edits = {
        [&] {
            main.Select(SelectionSet_MainWorkflow::Tab(), 3, true).IsTrue();
            main.Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 1, true).IsTrue();
            shiftClick(0, 0);
        },
        [&] {
            main.Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 3, true).IsTrue();
            shiftClick(20, 15);
        },
        [&] { slots({a, b}); main.SubmitCommand(Command_MainWorkflow::AddLength()); },
        [&] { slots({a, b, c}); main.SubmitCommand(Command_MainWorkflow::AddAngle()); },
        [&] { slots({a, b, c, d}); main.SubmitCommand(Command_MainWorkflow::AddPlane()); },
        [&] { slots({a, b, c, d}); main.SubmitCommand(Command_MainWorkflow::AddAngle()); },
        [&] { source.SetNameLandmark(a, "Nasion", main); },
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

}  // namespace
