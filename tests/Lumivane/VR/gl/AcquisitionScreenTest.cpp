// The acquisition screen in a headless dialog: its layout, its device list and devices, its commands and tip; and
// the same screen shown by the main screen in its acquisition configuration.
#include "ScreenBases/MainWorkflowBase.h"
#include "Platform/Testing.h"
#include "Tools/StringUtilities.h"
#include "ToolsGL/TriangleMesh.h"
#include "UI/Dialog.h"
#include "GLUI/ScreenBases/LayoutMember.h"
#include "VR/AcquisitionWorkflow.h"
#include "VR/AcquisitionWorkflowInternal.h"
#include "VR/IScan.h"
#include "VR/ScanCapture.h"
#include "VR/Tessarin_Internal_IScanSingleton.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/SelectionContextState.h"

#include "MessagePump.h"
#include "RecordingControlFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

using namespace Tessarin;
using namespace Tessarin::VR;
using VR::AcquisitionWorkflow;
using VR::AcquisitionWorkflowInternal;
using Rect = UI::IWindow::Rectangle;

// Drives the acquisition screen through its host in a modeless dialog and checks what the screen,
// its controls and its devices report. Opening the dialog makes the host create an ExposedScreen,
// which takes its control factory before it builds its layout; tests then reach it through the
// host and send it selections and commands. AcquisitionDevices swaps the process-wide device maker
// and availability answer, so it is set up before a device can be chosen. It lives in the test
// body and is gone before TearDown destroys the dialog, so devices still held by the screen
// outlive its list of them.
TESSARIN_SELECTION_SET(AcquisitionHost, BlackBackground)
TESSARIN_SELECTION_SET(AcquisitionHost, RenderBounds)

namespace {

// A device that never reaches hardware and counts what the screen asked of it.
class CountingScan : public VR::IScan {
public:
    explicit CountingScan(Workflow::IWorkflow* owner) : IScan(owner) {}
    // The upper limit turns up again as the MaxDepthClip selection once a device is chosen, which
    // is how a test sees that the preview took this device.
    uint16_t GetMinDepth() override { return 300; }
    uint16_t GetMaxDepth() override { return 10000; }
    void InstallDriver() override { ++installs; }
    void UninstallDriver() override { ++uninstalls; }
    void Reconnect() override { ++reconnects; }
    // The counters are atomic so that a test can read them while the preview is drawing, whichever
    // thread the drawing runs on.
    void RenderLive() override { ++renders; }
    bool BuildMesh(Tools::TriangleMesh& mesh) override
    {
        // One right-angled triangle with legs of 10 at z 500, inside the depth range above. A
        // negative result from AddTriangle is reported as a failed build.
        const int a = mesh.AddVertex(Tools::Point3D<float>(0, 0, 500), false);
        const int b = mesh.AddVertex(Tools::Point3D<float>(10, 0, 500), false);
        const int c = mesh.AddVertex(Tools::Point3D<float>(0, 10, 500), false);
        return mesh.AddTriangle(Tools::Point3D<int>(a, b, c), 1) >= 0;
    }
    std::atomic<int> renders{0};
    std::atomic<int> installs{0};
    std::atomic<int> uninstalls{0};
    std::atomic<int> reconnects{0};
};

// Puts a maker of counting devices and an availability answer in place for one test.
class AcquisitionDevices {
public:
    // The availability answer is captured by value, but the maker captures this object, so the
    // object must stay alive for as long as its maker is installed; the destructor puts the
    // earlier one back.
    explicit AcquisitionDevices(bool available)
    {
        m_previousQuery = VR::Tessarin_Internal_IScanSingleton::SetAvailabilityQuery([available] { return available; });
        m_previousMaker = AcquisitionWorkflowInternal::SetDeviceMaker([this](int32_t key, Workflow::IWorkflow* owner) {
            // The caller receives the device and the screen later deletes it; the list only
            // observes. A pointer in it must not be used after the screen that asked for the
            // device has been rebuilt or destroyed.
            auto* made = new CountingScan(owner);
            made->SetDeviceIndex(key);
            made_.push_back(made);
            return made;
        });
    }
    ~AcquisitionDevices()
    {
        AcquisitionWorkflowInternal::SetDeviceMaker(m_previousMaker);
        VR::Tessarin_Internal_IScanSingleton::SetAvailabilityQuery(m_previousQuery);
    }
    // Holds the devices in the order they were made, including ones deleted since, so its size
    // tells how often the maker ran and not how many devices exist.
    std::vector<CountingScan*> made_;

private:
    VR::Tessarin_Internal_IScanSingleton::AvailabilityQuery m_previousQuery;
    AcquisitionWorkflowInternal::DeviceMaker m_previousMaker;
};

// The screen with its members in reach of the tests.
class ExposedScreen : public AcquisitionWorkflowInternal {
public:
    using AcquisitionWorkflowBase::m_butCapture;
    using AcquisitionWorkflowBase::m_butRefresh;
    using AcquisitionWorkflowBase::m_comboDevices;
    using AcquisitionWorkflowBase::m_glPreviewScan;
    using AcquisitionWorkflowBase::m_staticDevices;
    UI::LayoutControlFactory* factory = nullptr;
    // The factory has to be handed over before the base builds the layout, because that call is
    // what creates the controls.
    bool BuildLayout(UI::IWindow* parent) override
    {
        SetControlFactory(factory);
        return AcquisitionWorkflowInternal::BuildLayout(parent);
    }
};

// The host as the main screen has it, making exposed screens (each with the factory the test gives).
class ExposingHost : public AcquisitionWorkflow {
public:
    // Read when the screen is made, so a test sets it before it shows the dialog; a later change
    // reaches only a screen made after it. It stays null in tests that do not record creations.
    UI::LayoutControlFactory* factory = nullptr;
    // The area the host was last given.
    Tools::Box2D<int> placed;

    // Notes the rectangle before passing it on, so a test can compare what the outer screen handed
    // down with where the controls ended up.
    void OnSetRectangle(const Tools::Box2D<int>& rectangle) override
    {
        placed = rectangle;
        AcquisitionWorkflow::OnSetRectangle(rectangle);
    }

protected:
    // Runs for each screen the host makes, so the fresh screen after UpdateLayout is an exposed
    // one with the same factory too. The cast in the fixture's Screen() relies on this.
    Workflow::IWorkflow* MakeScreen() override
    {
        auto* screen = new ExposedScreen();
        screen->factory = factory;
        return screen;
    }
};

// The screen as another screen embeds it, in a dialog whose client area the test sets.
class AcquisitionScreen : public ::testing::Test {
protected:
    // Opens the dialog and checks that this already made the inner screen. The dialog's own size
    // hardly matters to the layout tests, since they set the host's rectangle themselves
    // afterwards.
    void Show()
    {
        ASSERT_TRUE(dialog.ShowModeless(&host, "Acquisition", nullptr, UI::IWindow::Point(520, 340),
                                        UI::IWindow::Point(10, 10)));
        ASSERT_NE(host.GetInternal(), nullptr);
    }
    // Destroys the window while the host and its screen still exist, then runs what is left in the
    // queue, so that nothing posted by them arrives after the fixture's members are gone.
    void TearDown() override
    {
        dialog.Destroy();
        Platform::Testing::RunUntilIdle();
    }
    // Asks the host again on each call, because rebuilding the layout replaces the screen. A
    // reference kept from before UpdateLayout would point at the old one.
    ExposedScreen& Screen() { return *static_cast<ExposedScreen*>(host.GetInternal()); }
    // Lays the screen out in an area of that size at the dialog's origin.
    void LayOut(int width, int height) { host.SetRectangle(Rect(0, 0, width, height)); }
    std::map<std::string, Rect> Places()
    {
        ExposedScreen& screen = Screen();
        return {{"static", screen.m_staticDevices.GetPosition()}, {"combo", screen.m_comboDevices.GetPosition()},
                {"refresh", screen.m_butRefresh.GetPosition()}, {"preview", screen.m_glPreviewScan.GetPosition()},
                {"capture", screen.m_butCapture.GetPosition()}};
    }
    // Reads the list through the same selection query that fills a list control: each pair is the
    // device key and its label, with -1 for no device.
    std::vector<std::pair<int, std::string>> DeviceItems()
    {
        Workflow::SelectionContextState state;
        std::vector<std::pair<int, std::string>> items;
        Screen().GetDeviceList().GetSelectionItems(state, SelectionSet_IScan::ScanDevice(), items);
        return items;
    }

    UI::Dialog dialog;
    ExposingHost host;
};

}  // namespace

TEST_F(AcquisitionScreen, TheLayoutPlacesItsFiveControlsInEveryDesign)
{
    AcquisitionDevices devices(false);
    Show();
    // Across the top: 8 margin, label 8 to 76, gap 4, combo 80 to 292, gap 4, button 296 to 364.
    // The preview is as wide as the area less both margins, 500 - 16 = 484, and Capture is centred
    // below it at (500 - 68) / 2 = 216.
    LayOut(500, 300);
    std::map<std::string, Rect> places = Places();
    EXPECT_EQ(places["static"], Rect(8, 8, 68, 20));
    // A combo box keeps the height of its own edit field.
    EXPECT_EQ(places["combo"].GetX(), 80);
    EXPECT_EQ(places["combo"].GetY(), 8);
    EXPECT_EQ(places["combo"].size.x, 212);
    EXPECT_EQ(places["refresh"], Rect(296, 8, 68, 20));
    EXPECT_EQ(places["preview"], Rect(8, 32, 484, 232)) << "x 8 to 492, y 32 to 264";
    EXPECT_EQ(places["capture"], Rect(216, 272, 68, 20)) << "x 216 to 284, y 272 to 292";

    // The combo box takes up extra width in the top row, growing from 212 to 456, while the label
    // and the button stay 68 wide.
    LayOut(800, 600);
    places = Places();
    EXPECT_EQ(places["combo"].size.x, 456);
    EXPECT_EQ(places["static"].size.x, 68);
    EXPECT_EQ(places["refresh"].size.x, 68);

    // The area is given again at the same size, so the change comes from the font scale alone:
    // rows grow from 20 to 60 high and the preview starts at 8 + 60 + 4 = 72.
    static_cast<Pivra::IWidgetBase&>(host).SetFontScale(1.0f);
    LayOut(800, 600);
    places = Places();
    EXPECT_EQ(places["static"].size.y, 60);
    EXPECT_EQ(places["refresh"].size.y, 60);
    EXPECT_EQ(places["capture"].size.y, 60);
    EXPECT_EQ(places["preview"].GetY(), 72);
}

TEST_F(AcquisitionScreen, TheConfigurationSetHasOneItemChooseDevice)
{
    AcquisitionDevices devices(false);
    Show();
    Workflow::SelectionContextState state;
    std::vector<std::pair<int, std::string>> items;
    ASSERT_TRUE(Screen().GetSelectionItems(state, SelectionSet_AcquisitionWorkflowBase::ActiveConfiguration(), items));
    EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{0, "ChooseDevice"}}));
    bool selected = false;
    const Type::SelectionSet set = SelectionSet_AcquisitionWorkflowBase::ActiveConfiguration();
    // The state is 2 for an item that cannot be chosen and 1 for one that can. Both neighbours of
    // the only item, -1 and 1, must be turned down, which checks the range at each end.
    EXPECT_EQ(Screen().GetSelectionStateHook(set, -1, &selected), 2);
    EXPECT_EQ(Screen().GetSelectionStateHook(set, 1, &selected), 2);
    EXPECT_EQ(Screen().GetSelectionStateHook(set, 0, &selected), 1);
    EXPECT_TRUE(selected) << "configuration 0 is shown";
}

TEST_F(AcquisitionScreen, AFailingCreationLeavesTheLaterControlsUnmade)
{
    AcquisitionDevices devices(false);
    LumivaneTest::RecordingControlFactory factory;
    // The failing call is itself recorded, so the member list ends with the control that could not
    // be made and shows that no creation was tried after it.
    factory.failAt = "m_butRefresh";
    factory.makeControls = true;
    // Has to come before the dialog is shown, since MakeScreen copies the pointer into the screen
    // at that moment.
    host.factory = &factory;
    // The dialog opens even though the inner layout stops at its second control, so the half-built
    // screen can be looked at.
    ASSERT_TRUE(dialog.ShowModeless(&host, "Acquisition", nullptr, UI::IWindow::Point(520, 340),
                                    UI::IWindow::Point(10, 10)));
    EXPECT_EQ(factory.Members(), (std::vector<std::string>{"m_butCapture", "m_butRefresh"}));
    EXPECT_EQ(factory.calls[0].label, "Capture");
    ExposedScreen& screen = Screen();
    EXPECT_TRUE(screen.m_butCapture.IsValid());
    EXPECT_FALSE(screen.m_comboDevices.IsValid());
    EXPECT_FALSE(screen.m_glPreviewScan.IsValid());
    EXPECT_FALSE(screen.m_staticDevices.IsValid());
    EXPECT_EQ(screen.GetActiveConfiguration(), 0) << "configuration 0 is still shown";
    // Building again meets the same failing member. This direct call shows the false result, which
    // the successful opening of the dialog does not pass on.
    EXPECT_FALSE(screen.BuildLayout(&dialog));
}

TEST_F(AcquisitionScreen, TheDeviceListComesFromTheRegistry)
{
    {
        // The screen is shown while no sensor is available, and the block ends this answer before
        // the next one is installed.
        AcquisitionDevices devices(false);
        Show();
        EXPECT_EQ(DeviceItems(), (std::vector<std::pair<int, std::string>>{{-1, "none"}}));
    }
    // The same screen now lists the sensor without being shown again, so availability is asked
    // when the list is read and not when the screen is built.
    AcquisitionDevices devices(true);
    EXPECT_EQ(DeviceItems(), (std::vector<std::pair<int, std::string>>{{-1, "none"}, {1, "Microsoft Kinect Sensor"}}));
    EXPECT_EQ(DeviceItems().size(), 2u) << "asked again, the registry is rebuilt, not added to";
}

TEST_F(AcquisitionScreen, ChoosingADeviceMakesItOnceShowsItAndTheDriverCommandsReturnToNone)
{
    AcquisitionDevices devices(true);
    Show();
    AcquisitionWorkflowInternal& screen = Screen();
    const Type::CommandID capture = Command_AcquisitionWorkflowInternal::CaptureScan();
    // As with selection items, 2 means the command is disabled and 1 that it can be given.
    EXPECT_EQ(screen.GetCommandState(capture), 2) << "no device";
    EXPECT_EQ(screen.GetCommandState(Command_AcquisitionWorkflowInternal::RefreshDevices()), 1);
    EXPECT_EQ(screen.GetCommandState(Command_AcquisitionWorkflowInternal::Reset3DView()), 1);

    // Choosing key 1 runs the maker at once, with the screen as owner, and makes the device
    // current before Select returns.
    ASSERT_TRUE(screen.Select(SelectionSet_IScan::ScanDevice(), 1, false).IsTrue());
    ASSERT_EQ(devices.made_.size(), 1u);
    CountingScan* device = devices.made_[0];
    EXPECT_EQ(screen.GetCurrentDevice(), device);
    EXPECT_EQ(device->GetOwner(), &screen);
    EXPECT_EQ(screen.GetCommandState(capture), 1) << "a current device, connected or not";
    EXPECT_EQ(screen.GetSelection(SelectionSet_IScan::MaxDepthClip()), 10000) << "the preview shows it";

    // Capture asks where to save the current device's mesh, under the run's next number.
    const ScanCapture::History history = ScanCapture::GetHistory();
    // Built from the current history and not from a fixed name, since an earlier save in the same
    // process may have moved the counter on. It is read before the command runs; with counter 3
    // and extension .obj it gives Scan03.obj.
    const std::string proposed = Tools::FormatToString("Scan%02d%s", history.counter, history.lastExtension.c_str());
    // Answers left by another test are dropped first, so the cancel is the one the file dialog
    // takes. An empty queue afterwards proves that the dialog was really asked.
    Platform::Testing::ClearAnswers();
    Platform::Testing::QueueCancelAnswer();
    screen.SubmitCommand(capture);
    EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u);
    // Looks for the proposal inside the name, so a path in front of it does not matter.
    EXPECT_NE(Platform::Testing::LastFileDialog().name.find(proposed), std::string::npos) << proposed;

    // The command reaches the current device first and then sets the selection back to -1, which
    // also disables Capture. The device object is kept, so the pointer held here stays usable.
    screen.SubmitCommand(Command_AcquisitionWorkflowInternal::InstallScanDeviceDrivers());
    EXPECT_EQ(device->installs.load(), 1);
    EXPECT_EQ(screen.GetSelection(SelectionSet_IScan::ScanDevice()), -1);
    EXPECT_EQ(screen.GetCurrentDevice(), nullptr);
    EXPECT_EQ(screen.GetCommandState(capture), 2);

    // The key already has a device, so choosing it again reconnects that one: the list of made
    // devices still has one entry and the reconnect count is 1.
    ASSERT_TRUE(screen.Select(SelectionSet_IScan::ScanDevice(), 1, false).IsTrue());
    EXPECT_EQ(devices.made_.size(), 1u) << "one device per key";
    EXPECT_EQ(device->reconnects.load(), 1);
    EXPECT_EQ(screen.GetCurrentDevice(), device);

    screen.SubmitCommand(Command_AcquisitionWorkflowInternal::UninstallScanDeviceDrivers());
    EXPECT_EQ(device->uninstalls.load(), 1);
    EXPECT_EQ(screen.GetSelection(SelectionSet_IScan::ScanDevice()), -1);
}

TEST_F(AcquisitionScreen, TheTipAndTheViewOptionsReachTheirControls)
{
    AcquisitionDevices devices(false);
    Show();
    ExposedScreen& screen = Screen();
    ASSERT_EQ(screen.GetTutorialTipCount(), 1);
    // Tip numbers run on through the process; the screen's tip is the last one before a probe added now.
    Workflow::IWorkflow::TutorialTip tip;
    // Adding and removing a probe gives an upper limit for the search. If the probe got 7, the
    // loop tries 6, 5 and so on until a number still has a tip, which it writes into the variable;
    // with none left it ends at -1 and the assertion stops the test.
    int id = screen.AddTutorialTip(tip);
    screen.RemoveTutorialTip(id);
    while (--id >= 0 && !screen.GetTutorialTip(id, tip)) {
    }
    ASSERT_GE(id, 0);
    EXPECT_EQ(tip.m_window, &screen.m_comboDevices);
    EXPECT_EQ(tip.m_idleSeconds, 1);
    EXPECT_EQ(tip.m_selectionInSet, SelectionSet_IScan::ScanDevice());
    // The item -1 is the "none" entry of the device list, so the tip is tied to the state in which
    // no device is chosen.
    EXPECT_EQ(tip.m_selectionInItems, std::set<int>{-1});
    EXPECT_EQ(tip.m_text, "Make sure your scanning device is powered on and connected to your computer.\r\nThen, "
                          "select your device from this list to capture scans.");

    // The options are given to the host, which passes them to the screen and so to the preview's
    // menu. They follow the menu's own Reset entry in the order given.
    host.ForwardToInternal(SelectionSet_AcquisitionHost::BlackBackground(), 1,
                           SelectionSet_AcquisitionHost::RenderBounds(), 2);
    UI::Menu& menu = screen.m_glPreviewScan.GetPopupMenu();
    std::vector<std::string> labels;
    for (int id : menu.GetItems(0)) {
        UI::IMenu::Item item;
        ASSERT_TRUE(menu.GetItem(id, item));
        labels.push_back(item.text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Reset 3D View", "Black Background", "Render Bounds"}));
}

// A device shown and drawn while the screen is rebuilt and then destroyed: the preview lets go of each device
// before it is deleted.
TEST_F(AcquisitionScreen, RebuildingAndDestroyingWhileLiveLeavesNoDeviceInUse)
{
    AcquisitionDevices devices(true);
    Show();
    ASSERT_TRUE(Screen().Select(SelectionSet_IScan::ScanDevice(), 1, false).IsTrue());
    CountingScan* first = devices.made_.at(0);
    // Invalidating on each round keeps asking for frames. Three renders show that the device is in
    // steady use when the layout is rebuilt under it.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        Screen().m_glPreviewScan.Invalidate();
        return first->renders.load() >= 3;
    }));
    // From here the first device is deleted, so only the second may be touched. The choice of key
    // 1 outlives the old screen, and that makes the new one ask for its own device.
    ASSERT_TRUE(host.UpdateLayout(&dialog)) << "a fresh screen; the old one's device went with it";
    ASSERT_EQ(devices.made_.size(), 2u) << "the device still chosen is made anew for the new screen";
    EXPECT_EQ(Screen().GetCurrentDevice(), devices.made_[1]);
    CountingScan* second = devices.made_.at(1);
    // The second device is still being drawn when the test ends, so TearDown then destroys the
    // screen during live use.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        Screen().m_glPreviewScan.Invalidate();
        return second->renders.load() >= 3;
    }));
}


namespace {

// The main screen with the host as its acquisition workflow.
class MainWithAcquisition : public MainWorkflowBase {
public:
    Workflow::IWorkflow* GetAcquisitionWorkflow() override { return acquisition; }
    // Set before the main screen is shown, and not owned here: the host belongs to the fixture and
    // outlives this screen.
    Workflow::IWorkflow* acquisition = nullptr;
};

// Configuration 13 of the main screen, laid out in an area larger than its small reference size (188 x 136): the
// acquisition screen gets the whole area and lays its controls out there as on its own, and none of the main
// screen's seventy controls is shown.
TEST_F(AcquisitionScreen, TheMainScreenGivesItsWholeAreaToTheAcquisitionScreen)
{
    AcquisitionDevices devices(false);
    MainWithAcquisition main;
    main.acquisition = &host;
    // Records the main screen's own controls only. The acquisition screen gets its factory from
    // the host, which is null here, so its five controls are not among the seventy.
    LumivaneTest::RecordingControlFactory controls;
    controls.makeControls = true;
    main.SetControlFactory(&controls);
    ASSERT_TRUE(
        dialog.ShowModeless(&main, "Main", nullptr, UI::IWindow::Point(520, 340), UI::IWindow::Point(10, 10)));
    ASSERT_NE(host.GetInternal(), nullptr);
    ASSERT_EQ(controls.calls.size(), 70u);

    main.Select(SelectionSet_MainWorkflowBase::ActiveConfiguration(), 13, false).IsTrue();
    ASSERT_EQ(main.GetActiveConfiguration(), 13);
    // The size equals the one in the layout test above, so the same positions are expected if
    // nothing of the area is held back.
    main.SetRectangle(Rect(0, 0, 500, 300));
    Platform::Testing::RunUntilIdle();

    EXPECT_EQ(host.placed, Tools::Box2D<int>(0, 0, 500, 300));
    for (const LumivaneTest::Creation& call : controls.calls) {
        auto* window = dynamic_cast<UI::IWindow*>(call.widget);
        // Stops at a widget that is not a window before the next line would use the null pointer.
        ASSERT_NE(window, nullptr) << call.member;
        EXPECT_FALSE(window->IsVisible()) << call.member;
    }
    const std::map<std::string, Rect> places = Places();
    EXPECT_EQ(places.at("static"), Rect(8, 8, 68, 20));
    EXPECT_EQ(places.at("combo").GetX(), 80);
    EXPECT_EQ(places.at("combo").size.x, 212);
    EXPECT_EQ(places.at("refresh"), Rect(296, 8, 68, 20));
    EXPECT_EQ(places.at("preview"), Rect(8, 32, 484, 232));
    EXPECT_EQ(places.at("capture"), Rect(216, 272, 68, 20));
    // The counterpart to the hidden controls: it rules out that everything is merely invisible.
    EXPECT_TRUE(Screen().m_glPreviewScan.IsVisible());

    // Done here and not left to TearDown, because the main screen and its factory are locals and
    // would be gone before TearDown destroys the dialog that shows them.
    dialog.Destroy();
    Platform::Testing::RunUntilIdle();
}

}  // namespace
