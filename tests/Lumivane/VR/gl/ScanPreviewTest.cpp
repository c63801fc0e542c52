// The scan preview in a headless window: what its passes draw and say for each state, and its mouse handling.
#include "Platform/Testing.h"
#include "Tools/StringUtilities.h"
#include "UI/IMenu.h"
#include "GLUI/IGL/PickRecord2D.h"
#include "UI/PickResults.h"
#include "UI/Dialog.h"
#include "UI/MouseEvent.h"
#include "VR/IScan.h"
#include "VR/ScanDevices.h"
#include "VR/ScanPreview.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/IWorkflow.h"

#include "../KinectFixtures.h"
#include "MessagePump.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace Tessarin;
using namespace Tessarin::VR;
using VR::ScanPreview;
using Vector2i = Tools::Vector2D<int>;

// Puts a scan preview into a real child window and checks what it draws, says and asks of its
// device. A scripted device logs its calls, a small workflow holds the selections that carry clip,
// capture mode and view options, and a recording preview keeps the overlay texts and menu
// positions. Frames come only while messages are pumped, so a test changes a state, waits on the
// frame counter and then reads copies taken under a lock. The workflow is attached before the view
// options are set, and the scanner is taken away before its device goes.
TESSARIN_SELECTION_SET(PreviewScreen, BlackBackground)
TESSARIN_SELECTION_SET(PreviewScreen, RenderBounds)

namespace {

// A device that says what the preview asked of it, in order.
class ScriptedScan : public VR::IScan {
public:
    ScriptedScan() : IScan(nullptr) {}
    // Atomic because a test flips it while frames are asking for it.
    std::atomic<bool> connecting{false};
    void Fail() { SetConnectionFailed(true); }

    bool IsConnecting() override { return connecting.load(); }
    uint16_t GetMinDepth() override { return 300; }
    uint16_t GetMaxDepth() override { return 10000; }
    // Recording and drawing write to one log, so a test can check their order and not just their
    // counts.
    void RecordFrame() override { Note("record"); }
    void RenderLive() override { Note("render"); }
    // Both ends are read under one lock, so a caller does not get the old minimum with a new
    // maximum.
    void GetDepthClip(uint16_t& minimum, uint16_t& maximum) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        minimum = m_clip.first;
        maximum = m_clip.second;
    }
    void SetDepthClip(uint16_t minimum, uint16_t maximum) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clip = {minimum, maximum};
    }
    std::pair<uint16_t, uint16_t> Clip()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_clip;
    }
    // Returns a copy, so a test can walk through it while further frames add to the log.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    void Note(const char* call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.emplace_back(call);
    }
    std::mutex m_mutex;
    std::pair<uint16_t, uint16_t> m_clip{300, 10000};
    std::vector<std::string> m_calls;
};

// The acquisition screen's selections as the preview needs them.
class PreviewScreen : public Workflow::IWorkflow {
public:
    PreviewScreen()
    {
        // The preview reads and writes clip and capture mode through these sets, so they must
        // exist on the workflow before it is attached.
        VR::IScan::CreateSelectionSets(*this, Type::SelectionSet());
        CreateSelectionSet(SelectionSet_PreviewScreen::BlackBackground(), true, -1, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_PreviewScreen::RenderBounds(), true, -1, true, true).IsTrue();
    }
    // The fixture creates the preview window itself, so there is nothing to lay out.
    bool BuildLayout(UI::IWindow*) override { return true; }
};

// The preview writing down each overlay text, the frames it finished and the menus it opened.
class RecordingPreview : public ScanPreview {
public:
    // Must happen in this destructor: once it ends, the mutex and lists are destroyed and the
    // overrides no longer apply, so a frame still running would use members that are gone.
    ~RecordingPreview() override { LeaveGLThreads(); }
    // Gathers one frame's texts and publishes them as a whole. The lock is let go during the base
    // call, since that call comes back through DrawOverlayText, which takes the same non-recursive
    // mutex and would deadlock.
    void OnRenderOverlay() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current.clear();
        }
        ScanPreview::OnRenderOverlay();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last = m_current;
        // Counted under the lock after the texts are stored, so whoever sees the new count finds
        // the texts of that frame or a later one.
        ++frames;
    }
    // Notes the position and opens nothing, so no menu waits for a user while the test runs.
    void PopupMenu(UI::IMenu* menu, const Point& position) override
    {
        EXPECT_EQ(menu, &GetPopupMenu());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            popups.push_back(position);
        }
    }
    std::vector<std::string> LastTexts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }
    std::vector<Point> Popups()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return popups;
    }
    std::atomic<int> frames{0};

protected:
    // Called by the base during OnRenderOverlay; the text is noted and then drawn as usual, so
    // captured images stay complete.
    void DrawOverlayText(Corlune::TextureFont& font, const std::string& text, float x, float y,
                         const Corlune::FontFormat& format) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current.push_back(text);
        }
        ScanPreview::DrawOverlayText(font, text, x, y, format);
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_current;
    std::vector<std::string> m_last;
    std::vector<Point> popups;
};

// The preview is the last member and so the first destroyed, while the device, the workflow and
// the parent window it refers to still exist.
class ScanPreviewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.ShowModeless(nullptr, "Preview", nullptr, UI::IWindow::Point(420, 220),
                                        UI::IWindow::Point(20, 20)));
        ASSERT_TRUE(preview.CreateWindowImp(&screen, &parent, UI::IGLWindow::kClientEdge));
        // This is the outer size. The client edge takes its part of it, so tests ask for the
        // client rectangle and do not count on 400 by 200.
        preview.SetPosition(UI::IWindow::Rectangle(0, 0, 400, 200));
        preview.Show(true);
    }
    // Detaches the device and then runs the queue, so that no pending message or frame still uses
    // it when the members are destroyed.
    void TearDown() override
    {
        preview.SetScanner(nullptr);
        Platform::Testing::RunUntilIdle();
    }
    // Kept out of SetUp so that one test can look at a preview without a workflow.
    void Attach()
    {
        preview.AttachWorkflow(&screen);
        preview.SetViewOptions(SelectionSet_PreviewScreen::BlackBackground(), 1,
                               SelectionSet_PreviewScreen::RenderBounds(), 1);
    }
    // Waits until a frame begun after the call is on the screen. The frame under way at the call may still draw the
    // old state, and a frame is counted at its overlay, before it is shown: the third count means the second frame,
    // the first wholly after the call, has been shown.
    void Redraw()
    {
        const int seen = preview.frames.load();
        preview.RequestRedraw();
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
            // Each round asks for one more frame, so the count goes on rising even without a
            // device, when the preview's timer is not running.
            preview.Invalidate();
            return preview.frames.load() >= seen + 3;
        }));
    }
    COLORREF Pixel(int x, int y)
    {
        // The captured image includes the window's border, so client coordinates are shifted by
        // half the difference in width. With an image 400 wide and a client 396 wide the shift is
        // 2, used for the top as well.
        const Platform::Testing::Image image = Platform::Testing::CaptureWindow(preview.GetHandle());
        const int edge = (image.width - preview.GetClientRectangle().size.x) / 2;
        return image.At(edge + x, edge + y);
    }

    UI::Dialog parent;
    PreviewScreen screen;
    ScriptedScan device;
    RecordingPreview preview;
};

// Equal channels above 40 and below 215, which leaves out both the black and the white background.
bool IsGreyish(COLORREF pixel)
{
    return GetRValue(pixel) == GetGValue(pixel) && GetGValue(pixel) == GetBValue(pixel) && GetRValue(pixel) > 40 &&
           GetRValue(pixel) < 215;
}

int CountGreyPixels(const Platform::Testing::Image& image)
{
    int grey = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            grey += IsGreyish(image.At(x, y)) ? 1 : 0;
    return grey;
}

}  // namespace

TEST_F(ScanPreviewWindow, UnattachedNothingIsDrawnNorAskedOfTheDevice)
{
    preview.SetScanner(&device);
    const int seen = preview.frames.load();
    // Two more frames are counted although nothing is attached, so the empty lists mean that the
    // passes ran and did nothing, not that no frame came.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        preview.Invalidate();
        return preview.frames.load() >= seen + 2;
    }));
    EXPECT_TRUE(preview.LastTexts().empty());
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(ScanPreviewWindow, AttachedWithoutDeviceShowsTheBackgroundAUnitBoxAndTheStatusLine)
{
    Attach();
    Redraw();
    const std::vector<std::string> texts = preview.LastTexts();
    ASSERT_EQ(texts.size(), 1u);
    const UI::IWindow::Rectangle client = preview.GetClientRectangle();
    // Searching backwards from position 0 tests whether the text starts with the prefix. The
    // numbers are padded to four places, so a client of 396 by 196 gives "( 396,  196) VRAM: ".
    // What follows depends on the machine and is not compared.
    EXPECT_EQ(texts[0].rfind(Tools::FormatToString("(%4d, %4d) VRAM: ", client.size.x, client.size.y), 0), 0u)
        << texts[0];
    // A pixel near the right edge at half height shows plain background, clear of the wire box and
    // the overlay.
    EXPECT_EQ(Pixel(client.size.x - 3, client.size.y / 2), RGB(255, 255, 255));
    EXPECT_GT(CountGreyPixels(Platform::Testing::CaptureWindow(preview.GetHandle())), 50) << "the wire box";

    // Item 1 is the one given to SetViewOptions, so selecting it in the workflow is enough; the
    // preview picks it up with the next frames.
    screen.Select(SelectionSet_PreviewScreen::BlackBackground(), 1, false).IsTrue();
    Redraw();
    EXPECT_EQ(Pixel(client.size.x - 3, client.size.y / 2), RGB(0, 0, 0));
}

TEST_F(ScanPreviewWindow, ADeviceSetsTheSliderTheClipAndTheTimerAndTheOverlayFollowsItsState)
{
    Attach();
    preview.SetScanner(&device);
    // Setting the scanner takes the device's depth range for the slider and selects its ends as
    // the clip, before a frame is waited for.
    const VR::OverlayBoundsSlider slider = preview.GetSlider();
    EXPECT_EQ(slider.GetMinimum(), 300);
    EXPECT_EQ(slider.GetMaximum(), 10000);
    EXPECT_EQ(screen.GetSelection(SelectionSet_IScan::MinDepthClip()), 300);
    EXPECT_EQ(screen.GetSelection(SelectionSet_IScan::MaxDepthClip()), 10000);
    EXPECT_TRUE(preview.IsRunning()) << "the 30 ms timer";

    device.connecting = true;
    Redraw();
    std::vector<std::string> texts = preview.LastTexts();
    // The status line comes first and the notice second, so the size tells that exactly one notice
    // is shown.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("Connecting to device"), std::string::npos);

    // Connecting is ended first, so the next frames see a failed device and not one that is still
    // trying.
    device.connecting = false;
    device.Fail();
    Redraw();
    texts = preview.LastTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Device Connection Failed");

    preview.SetScanner(nullptr);
    EXPECT_FALSE(preview.IsRunning());
}

TEST_F(ScanPreviewWindow, CaptureModeTwoRecordsBeforeEachLiveRender)
{
    Attach();
    preview.SetScanner(&device);
    Redraw();
    // Outside mode 2 the preview only draws; a single recording would show up here.
    for (const std::string& call : device.Calls())
        EXPECT_EQ(call, "render");
    screen.Select(SelectionSet_IScan::CaptureMode(), 2, false).IsTrue();
    Redraw();
    const std::vector<std::string> calls = device.Calls();
    // Frames drawn before the mode took effect left renders without a recording, so the check
    // starts at the first recording and goes on in pairs from there.
    const auto firstRecord = std::find(calls.begin(), calls.end(), "record");
    ASSERT_NE(firstRecord, calls.end());
    for (auto call = firstRecord; call != calls.end(); call += 2) {
        ASSERT_EQ(*call, "record");
        ASSERT_NE(call + 1, calls.end());
        EXPECT_EQ(*(call + 1), "render");
        if (call + 2 == calls.end())
            break;
    }
}

TEST_F(ScanPreviewWindow, TheClipGoesToTheDeviceAndASideWithoutSelectionKeepsItsLimit)
{
    Attach();
    preview.SetScanner(&device);
    // Set after the scanner, because attaching the device selects 300 and 10000 as the clip.
    device.SetDepthClip(1000, 9000);
    // Without a selected minimum the device keeps its 1000, while the maximum moves from 9000 to
    // the selected 5000. Had the minimum stayed selected, it would have become 300.
    screen.UnSelectAll(SelectionSet_IScan::MinDepthClip()).IsTrue();
    screen.Select(SelectionSet_IScan::MaxDepthClip(), 5000, false).IsTrue();
    Redraw();
    EXPECT_EQ(device.Clip(), std::make_pair(uint16_t(1000), uint16_t(5000)));
}

TEST_F(ScanPreviewWindow, DraggingOnTheSliderHoversItAndSelectsTheClip)
{
    Attach();
    preview.SetScanner(&device);
    Redraw();
    // The slider lies at (30, 0.02 h + 6) and is w - 60 wide: its middle is halfway between the two handles.
    const Tools::Box2D<float> box = preview.GetSlider().GetRectangle();
    const UI::IWindow::Rectangle client = preview.GetClientRectangle();
    EXPECT_EQ(box.GetX(), 30.0f);
    EXPECT_EQ(box.size.x, float(client.size.x - 60));
    const Vector2i middle(int(box.GetX() + box.size.x / 2), int(box.GetY() + box.size.y / 2));
    // The handlers are called directly, so the result does not depend on the real mouse. Press and
    // move are at the same point, so the handle goes there without a drag distance.
    preview.OnLeftButtonDown(middle, UI::kLeftButtonFlag);
    preview.OnMouseMove(middle, UI::kLeftButtonFlag);
    EXPECT_TRUE(screen.IsHovering(SelectionSet_OverlayBoundsSlider::Slider(), 1).IsTrue());
    // The position along the slider is scaled to the range 10000 - 300 = 9700 and cut to a whole
    // number. With a client 396 wide the slider is 336 wide and the middle at 198: 168 / 336 x
    // 9700 + 300 = 5150.
    const int expected = int((float(middle.x) - box.GetX()) / box.size.x * 9700.0f) + 300;
    EXPECT_EQ(screen.GetSelection(SelectionSet_IScan::MinDepthClip()), 300);
    EXPECT_EQ(screen.GetSelection(SelectionSet_IScan::MaxDepthClip()), expected) << "a tie moves the high handle";

    UI::PickRecord2D record;
    record.position = middle;
    UI::PickResults picks;
    preview.Pick(record, picks);
    ASSERT_EQ(picks.GetHits().size(), 1u);
    EXPECT_EQ(picks.GetHits()[0].eventMask, 23);

    // A move without a button near the lower edge lies off the slider and ends the hover.
    preview.OnMouseMove(Vector2i(middle.x, client.size.y - 5), 0);
    EXPECT_FALSE(screen.IsHovering(SelectionSet_OverlayBoundsSlider::Slider(), 1).IsTrue());
}

// Without a platform window no frame runs, so the menu opens only when the test ends the frame's context.
TEST(ScanPreviewMenu, ViewOptionsFillTheMenuAndARightClickOpensItAfterTheContextUnlessItWasADrag)
{
    PreviewScreen screen;
    RecordingPreview preview;
    preview.AttachWorkflow(&screen);
    preview.SetViewOptions(SelectionSet_PreviewScreen::BlackBackground(), 1, SelectionSet_PreviewScreen::RenderBounds(),
                           1);
    std::vector<std::string> labels;
    for (int id : preview.GetPopupMenu().GetItems(0)) {
        UI::IMenu::Item item;
        ASSERT_TRUE(preview.GetPopupMenu().GetItem(id, item));
        labels.push_back(item.text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Reset 3D View", "Black Background", "Render Bounds"}));

    const Vector2i release(120, 80);
    // Three moves with the button down make a drag and open nothing; two or none still count as a
    // click. The release lies 20 pixels from the press in both directions and does not make a drag
    // by itself.
    const struct {
        int moves;
        size_t popups;
    } cases[] = {{3, 0}, {2, 1}, {0, 1}};
    // The number of menus opened so far in all cases: 0 after the first, 1 after the second, 2
    // after the third.
    size_t opened = 0;
    for (const auto& c : cases) {
        // Each press starts the count of moves anew, otherwise the three moves of the first case
        // would spoil the second.
        preview.OnRightButtonDown(Vector2i(100, 100), UI::kRightButtonFlag);
        for (int i = 0; i < c.moves; ++i)
            preview.OnMouseMove(Vector2i(100 + i, 100), UI::kRightButtonFlag);
        preview.OnRightButtonUp(release, 0);
        EXPECT_EQ(preview.Popups().size(), opened) << "nothing opens while the context may be current";
        // Stands for the end of a frame, the moment at which the preview opens a menu that a
        // release has asked for.
        preview.OnAfterGLContextEnd();
        opened += c.popups;
        ASSERT_EQ(preview.Popups().size(), opened) << c.moves << " moves";
        if (c.popups == 1) {
            EXPECT_EQ(preview.Popups().back(), release);
        }
    }
    // Ends the context once more without a new release: the request was used up the first time.
    preview.OnAfterGLContextEnd();
    EXPECT_EQ(preview.Popups().size(), opened) << "each release opens the menu once";
}

// A Kinect playing a test recording: the preview follows its smoothed bounds, draws its cloud in the background's
// place and shows the slider instead of any notice.
TEST_F(ScanPreviewWindow, AKinectOnARecordingIsDrawnAndFramedByItsBounds)
{
    LumivaneTest::TempFolder folder;
    ASSERT_TRUE(LumivaneTest::PatternRecording(640, 480, 640, 480, 3).Write(folder.File("preview.oni")));
    std::unique_ptr<VR::IScan> kinect;
    {
        // The recording is the sensor's source only inside this block, so the connection has to be
        // complete before it ends.
        LumivaneTest::KinectSource source(folder.File("preview.oni"));
        kinect.reset(VR::ConnectKinect(1, nullptr));
        // A null result means that this build has no Kinect support, so the test is skipped and
        // not failed.
        if (kinect == nullptr)
            GTEST_SKIP() << "built without the Kinect";
        ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return !kinect->IsConnecting(); }));
    }
    ASSERT_FALSE(kinect->IsConnectionFailed());
    Attach();
    preview.SetScanner(kinect.get());
    // Two waits give at least six counted frames, so the cloud has been drawn several times before
    // its bounds are compared.
    Redraw();
    Redraw();
    EXPECT_EQ(preview.LastTexts().size(), 1u) << "the status line and no notice";
    Tools::Box3D<float> region;
    preview.GetRegion(region);
    const Tools::Box3D<float> bounds = kinect->GetDataBounds();
    // Rules out that the region and the bounds agree only because both are empty.
    EXPECT_GT(bounds.size.z, 0.0f);
    EXPECT_EQ(region.size.x, bounds.size.x);
    EXPECT_EQ(region.size.z, bounds.size.z);
    const Platform::Testing::Image image = Platform::Testing::CaptureWindow(preview.GetHandle());
    int coloured = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const COLORREF pixel = image.At(x, y);
            // Counts pixels whose channels differ. White, black and grey, as in the background and
            // the wire box, add nothing.
            coloured += GetRValue(pixel) != GetGValue(pixel) || GetGValue(pixel) != GetBValue(pixel) ? 1 : 0;
        }
    EXPECT_GT(coloured, 1000) << "the pattern's colours";
    // The sensor is a local and is deleted before TearDown runs, so the preview has to let go of
    // it here.
    preview.SetScanner(nullptr);
}

// A real right click on the window reaches the handlers, and the menu opens at the click once the frame is done.
TEST_F(ScanPreviewWindow, ARealRightClickOpensTheMenuAtTheClick)
{
    Attach();
    Redraw();
    POINT point{150, 100};
    // The click is injected in screen coordinates, while the preview reports the menu position in
    // client coordinates, so the check below uses the values from before the conversion.
    ClientToScreen(preview.GetHandle(), &point);
    Platform::Testing::InjectClick(point, Platform::Testing::MouseButton::Right);
    // The menu waits for the end of a frame, so frames are asked for until it has opened. The list
    // compared afterwards has one entry, so the click opened it once.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        preview.Invalidate();
        return !preview.Popups().empty();
    }));
    EXPECT_EQ(preview.Popups(), (std::vector<UI::IWindow::Point>{UI::IWindow::Point(150, 100)}));
}
