#pragma once

// The slice views as their tests use them: a view that writes down what it did, attached to the test workflow and a
// data source of its own with a small CT open, and the same view shown in a top-level window.
#include "MessagePump.h"
#include "Support/FrameLayers.h"
#include "Support/SampleBundle.h"
#include "Support/SourceTestWorkflow.h"

#include "ScreenBases/MainWorkflowBase.h"
#include "OrbelleSource/OrbelleSource.h"
#include "SliceWindow/SliceWindow.h"

#include "Platform/Testing.h"
#include "UI/Dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace LumivaneTest {

// The view writing down its redraw requests, the menus it showed and the layers of its last finished frame.
class RecordingSliceWindow : public SliceWindow {
public:
    using Layer = SliceWindow::SceneLayer;
    using Overlay = SliceWindow::OverlayLayer;

    explicit RecordingSliceWindow(int planeKind) : SliceWindow(planeKind) {}
    ~RecordingSliceWindow() override { LeaveGLThreads(); }

    void RequestRedraw(void* ignored) override
    {
        ++redraws;
        SliceWindow::RequestRedraw(ignored);
    }
    // -1 asks the window, 0 and 1 answer hidden and shown.
    bool IsVisible() override { return visibility < 0 ? SliceWindow::IsVisible() : visibility == 1; }
    void PopupMenu(Tessarin::UI::IMenu* menu, const Point& position) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_popups.emplace_back(menu, position);
    }
    void ResetContext(bool keepView) override
    {
        ++(keepView ? keptResets : droppedResets);
        SliceWindow::ResetContext(keepView);
    }
    void OnRender() override
    {
        m_layers.BeginFrame();
        SliceWindow::OnRender();
    }
    void OnRenderOverlay() override
    {
        SliceWindow::OnRenderOverlay();
        m_layers.EndFrame();
        ++frames;
    }
    std::vector<Layer> Scene() { return m_layers.LastScene(); }
    std::vector<Overlay> Overlays() { return m_layers.LastOverlays(); }
    std::vector<Tessarin::UI::IMenu*> TakePopups()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Tessarin::UI::IMenu*> menus;
        for (const auto& popup : m_popups)
            menus.push_back(popup.first);
        m_popups.clear();
        return menus;
    }
    Tessarin::Tools::Box3D<float> Region()
    {
        Tessarin::Tools::Box3D<float> region;
        GetRegion(region);
        return region;
    }

    std::atomic<int> redraws{0};
    std::atomic<int> frames{0};
    std::atomic<int> visibility{-1};
    std::atomic<int> keptResets{0};
    std::atomic<int> droppedResets{0};

protected:
    void DrawSceneLayer(Layer layer, OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow) override
    {
        m_layers.AddScene(layer);
        SliceWindow::DrawSceneLayer(layer, source, workflow);
    }
    void DrawOverlayLayer(Overlay layer, OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow) override
    {
        m_layers.AddOverlay(layer);
        SliceWindow::DrawOverlayLayer(layer, source, workflow);
    }

private:
    std::mutex m_mutex;
    FrameLayers<Layer, Overlay> m_layers;
    std::vector<std::pair<Tessarin::UI::IMenu*, Point>> m_popups;
};

// A slice view (axial unless a test asks for another plane) attached to the test workflow and a data source of its own, with a small CT open and the source's
// slicing behaviour attached as the main workflow attaches it; not yet in a window.
class SliceViewAttachedTest : public ::testing::Test {
protected:
    explicit SliceViewAttachedTest(int planeKind = 0) : view(planeKind) {}

    void SetUp() override
    {
        ASSERT_TRUE(application.opened);
        workflow.CreateSelectionSet(SelectionSet_MainWorkflowBase::ActiveConfiguration(), true, 0, true, true).IsTrue();
        source = std::make_unique<OrbelleSource>();
        if (attachBehaviors)
            source->AttachWindows(&workflow, &view, nullptr, nullptr, nullptr);
        view.SetSource(source.get());
        view.AttachWorkflow(&workflow, source.get());
        ASSERT_EQ(workflow.OpenSpecimen(*source, files.DicomSeries(3), true), 0);
        source->AttachAvatars();
    }
    void TearDown() override
    {
        view.SetSource(nullptr);
        Platform::Testing::RunUntilIdle();
    }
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
    MultiSlicingBehavior& Slicing() { return source->GetSlicingBehavior(); }

    // The source's slicing and landmark behaviours join the workflow and the view, as the main workflow has it.
    bool attachBehaviors = true;

    SampleBundleApplication application;
    SpecimenFiles files;
    SourceTestWorkflow workflow;
    std::unique_ptr<OrbelleSource> source;
    RecordingSliceWindow view;
};

// The same view in a headless top-level window.
class SliceViewShownTest : public SliceViewAttachedTest {
protected:
    explicit SliceViewShownTest(int planeKind = 0) : SliceViewAttachedTest(planeKind) {}

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    void SetUp() override
    {
        SliceViewAttachedTest::SetUp();
        // Room for the frame's title bar: the view is not clipped by its parent.
        ASSERT_TRUE(parent.ShowModeless(nullptr, "Slice", nullptr,
                                        Tessarin::UI::IWindow::Point(kWidth + 40, kHeight + 80),
                                        Tessarin::UI::IWindow::Point(20, 20)));
        ASSERT_TRUE(view.CreateWindowImp(&workflow, &parent, Tessarin::UI::IGLWindow::kClientEdge));
        view.SetPosition(Tessarin::UI::IWindow::Rectangle(0, 0, kWidth, kHeight));
        view.Show(true);
        view.FitToData();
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
    Tessarin::UI::Dialog parent;
};

}  // namespace LumivaneTest
