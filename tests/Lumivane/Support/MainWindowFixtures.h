#pragma once

// The main 3-D view as its tests use it: a view that writes down what it did, attached to the test workflow and a
// data source of its own, and the same view shown in a top-level frame with a small CT loaded.
#include "MessagePump.h"
#include "Support/FrameLayers.h"
#include "Support/SampleBundle.h"
#include "Support/SourceTestWorkflow.h"

#include "ScreenBases/MainWorkflowBase.h"
#include "MainWindow/MainWindow.h"
#include "OrbelleSource/OrbelleSource.h"

#include "Platform/Testing.h"
#include "UI/Dialog.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace LumivaneTest {

inline bool SameBox(const Tessarin::Tools::Box3D<float>& a, const Tessarin::Tools::Box3D<float>& b)
{
    auto near = [](float x, float y) { return std::abs(x - y) < 1e-4f; };
    return near(a.GetX(), b.GetX()) && near(a.GetY(), b.GetY()) && near(a.GetZ(), b.GetZ()) &&
           near(a.GetWidth(), b.GetWidth()) && near(a.GetHeight(), b.GetHeight()) && near(a.GetDepth(), b.GetDepth());
}

// The view writing down its redraw requests, the menus it showed and the layers of its last finished frame.
class RecordingMainWindow : public MainWindow {
public:
    using Layer = MainWindow::SceneLayer;
    using Overlay = MainWindow::OverlayLayer;

    ~RecordingMainWindow() override { LeaveGLThreads(); }

    void RequestRedraw(void* ignored) override
    {
        ++redraws;
        MainWindow::RequestRedraw(ignored);
    }
    // -1 asks the window, 0 and 1 answer hidden and shown.
    bool IsVisible() override { return visibility < 0 ? MainWindow::IsVisible() : visibility == 1; }
    // Recorded, and shown for real when asked to.
    void PopupMenu(Tessarin::UI::IMenu* menu, const Point& position) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            popups.emplace_back(menu, position);
        }
        if (nativePopups)
            MainWindow::PopupMenu(menu, position);
        ++popupCount;
    }
    void OnLeftButtonUp(const Point& position, int32_t flags) override
    {
        MainWindow::OnLeftButtonUp(position, flags);
        if (queueOnLeftButtonUp != nullptr)
            QueueMenu(position, queueOnLeftButtonUp, "test");
        ++leftButtonUps;
    }
    void OnRender() override
    {
        m_layers.BeginFrame();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            glGetFloatv(GL_MODELVIEW_MATRIX, m_modelView.data());
            glGetFloatv(GL_PROJECTION_MATRIX, m_projection.data());
            glGetIntegerv(GL_VIEWPORT, m_viewport.data());
        }
        MainWindow::OnRender();
    }
    void OnRenderOverlay() override
    {
        MainWindow::OnRenderOverlay();
        m_layers.EndFrame();
        ++frames;
    }
    std::vector<Layer> Scene() { return m_layers.LastScene(); }
    std::vector<Overlay> Overlays() { return m_layers.LastOverlays(); }
    std::vector<std::pair<Tessarin::UI::IMenu*, Point>> Popups()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return popups;
    }
    Tessarin::Tools::Box3D<float> Region()
    {
        Tessarin::Tools::Box3D<float> region;
        GetRegion(region);
        return region;
    }
    // Where a point of the scene stood in the last frame, in client pixels from the top-left corner.
    std::pair<float, float> Project(float x, float y, float z)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const float in[4] = {x, y, z, 1};
        float eye[4] = {}, clip[4] = {};
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                eye[row] += m_modelView[size_t(k * 4 + row)] * in[k];
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                clip[row] += m_projection[size_t(k * 4 + row)] * eye[k];
        const float px = float(m_viewport[0]) + (clip[0] / clip[3] + 1) / 2 * float(m_viewport[2]);
        const float py = float(m_viewport[1]) + (clip[1] / clip[3] + 1) / 2 * float(m_viewport[3]);
        return {px, float(m_viewport[1] + m_viewport[3]) - py};
    }

    std::atomic<int> redraws{0};
    std::atomic<int> frames{0};
    std::atomic<int> visibility{-1};
    std::atomic<int> popupCount{0};
    std::atomic<int> leftButtonUps{0};
    std::atomic<bool> nativePopups{false};
    // A menu each left-button release queues, as a handler of the view queues its context menus.
    std::atomic<Tessarin::UI::Menu*> queueOnLeftButtonUp{nullptr};

protected:
    void DrawSceneLayer(Layer layer, OrbelleSource& source, Tessarin::Corlune::RenderingCompanion& companion) override
    {
        m_layers.AddScene(layer);
        MainWindow::DrawSceneLayer(layer, source, companion);
    }
    void DrawOverlayLayer(Overlay layer, OrbelleSource& source,
                          Tessarin::Corlune::RenderingCompanion& companion) override
    {
        m_layers.AddOverlay(layer);
        MainWindow::DrawOverlayLayer(layer, source, companion);
    }

private:
    std::mutex m_mutex;
    FrameLayers<Layer, Overlay> m_layers;
    std::vector<std::pair<Tessarin::UI::IMenu*, Point>> popups;
    std::array<float, 16> m_modelView{};
    std::array<float, 16> m_projection{};
    std::array<int, 4> m_viewport{};
};

// The test workflow enabling every command and writing down the commands that reach it.
class CommandRecordingWorkflow : public SourceTestWorkflow {
public:
    int GetCommandStateHook(const Tessarin::Type::CommandID&) override { return 1; }
    void OnCommand(const Tessarin::Type::CommandID& id) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.push_back(id.GetName());
    }
    std::vector<std::string> Commands()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_commands;
};

// The view attached to the test workflow and a data source of its own, not yet in a window.
template <typename View>
class MainWindowAttachedFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(application.opened);
        workflow.CreateSelectionSet(SelectionSet_MainWorkflowBase::ActiveConfiguration(), true, 0, true, true).IsTrue();
        source = std::make_unique<OrbelleSource>();
        view.SetSource(source.get());
        view.AttachWorkflow(&workflow, source.get());
    }
    void TearDown() override
    {
        view.SetSource(nullptr);
        Platform::Testing::RunUntilIdle();
    }
    Tessarin::Tools::Box3D<float> SelectedBounds()
    {
        Tessarin::Tools::Box3D<float> bounds(0, 0, 0, 0, 0, 0);
        EXPECT_TRUE(source->GetDataBounds(bounds, workflow));
        return bounds;
    }

    SampleBundleApplication application;
    SpecimenFiles files;
    CommandRecordingWorkflow workflow;
    std::unique_ptr<OrbelleSource> source;
    View view;
};
using MainWindowAttachedTest = MainWindowAttachedFixture<RecordingMainWindow>;

// The same view shown in a top-level frame with a small CT loaded and "Show bounding box" on.
class MainWindowShownTest : public MainWindowAttachedTest {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 360;

    void SetUp() override
    {
        Platform::Testing::ResetInput();
        MainWindowAttachedTest::SetUp();
        ASSERT_EQ(workflow.OpenSpecimen(*source, files.DicomSeries(3), true), 0);
        ASSERT_TRUE(workflow.Select(SelectionSet_ViewOptions::ViewOptions(), MainWindow::kOptionShowBoundingBox, false)
                        .IsTrue());
        // Room for the frame's caption and borders around the whole view.
        ASSERT_TRUE(parent.ShowModeless(nullptr, "Main", nullptr,
                                        Tessarin::UI::IWindow::Point(kWidth + 40, kHeight + 60),
                                        Tessarin::UI::IWindow::Point(20, 20)));
        ASSERT_TRUE(view.CreateWindowImp(&workflow, &parent, Tessarin::UI::IGLWindow::kClientEdge));
        view.SetPosition(Tessarin::UI::IWindow::Rectangle(0, 0, kWidth, kHeight));
        view.Show(true);
        view.FitToData();
    }
    void TearDown() override
    {
        MainWindowAttachedTest::TearDown();
        Platform::Testing::ClearAnswers();
        Platform::Testing::ResetInput();
    }
    // Waits until a frame begun after the call has been finished.
    void Redraw()
    {
        const int seen = view.frames.load();
        view.RequestRedraw(nullptr);
        ASSERT_TRUE(PumpMessagesUntil([&] {
            view.Invalidate();
            return view.frames.load() >= seen + 3;
        }));
    }
    Platform::Testing::Image Capture() { return Platform::Testing::CaptureWindow(view.GetHandle()); }
    // The width of the client edge around the client area in a captured picture.
    int Edge(const Platform::Testing::Image& image) { return (image.width - view.GetClientRectangle().size.x) / 2; }
    // The selection answers false for an item that is already selected.
    void Choose(const Tessarin::Type::SelectionSet& set, int item)
    {
        workflow.Select(set, item, false).IsTrue();
        ASSERT_EQ(workflow.GetSelection(set), item);
    }
    void SelectTab(int tab) { Choose(SelectionSet_MainWorkflow::Tab(), tab); }
    void SetOption(int option, bool on)
    {
        if (on)
            workflow.Select(SelectionSet_ViewOptions::ViewOptions(), option, false).IsTrue();
        else
            workflow.UnSelect(SelectionSet_ViewOptions::ViewOptions(), option).IsTrue();
        ASSERT_EQ(workflow.IsSelected(SelectionSet_ViewOptions::ViewOptions(), option).IsTrue(), on);
    }

    Tessarin::UI::Dialog parent;
};

}  // namespace LumivaneTest
