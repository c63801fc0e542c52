#include "MessagePump.h"
#include "ScreenFixture.h"
#include "SplashBundle.h"

#include "Tellarion/ScreenBases/ImageStackBase.h"
#include "Tellarion/ScreenBases/TellarionWorkflowBase.h"
#include "Tools/Image2DRgba.h"

#include <filesystem>
#include <map>
#include <type_traits>

using namespace ScreenTest;
using Tessarin::Tellarion::ISharedObject;
using Tessarin::Type::SelectionSet;
using Tessarin::Workflow::IWorkflow;

namespace {

// A screen that notes where it was laid out and what was handed on to it, and can fail its layout.
template <typename Base>
class NotingScreen : public Base {
public:
    bool BuildLayout(IWindow* parent) override
    {
        laidOutIn.push_back(parent);
        return !failLayout && Base::BuildLayout(parent);
    }
    ISharedObject* GetSharedObject() override { return ownShared; }
    void PassSharedPair(ISharedObject*, ISharedObject*, ISharedObject*) override { ++pairs; }
    void PassSharedThird(ISharedObject*, ISharedObject*) override { ++thirds; }
    // One of the screen's own controls.
    HWND Sample()
    {
        if constexpr (std::is_same_v<Base, PatientWorkflowBase>)
            return this->m_butOpen.GetHandle();
        else if constexpr (std::is_same_v<Base, TransferWorkflowBase>)
            return this->m_butSendToRecipients.GetHandle();
        else
            return this->m_butSave.GetHandle();
    }

    std::vector<IWindow*> laidOutIn;
    bool failLayout = false;
    ISharedObject* ownShared = nullptr;
    int pairs = 0;
    int thirds = 0;
};

using NotingPatient = NotingScreen<PatientWorkflowBase>;
using NotingTransfer = NotingScreen<TransferWorkflowBase>;
using NotingApplication = NotingScreen<ImageStackBase>;

// The frame with its members open to the test; with supply set it hands over the test's screens.
class OpenFrame : public TellarionWorkflowBase {
public:
    PatientWorkflowBase* GetPatientWorkflow() override
    {
        asked.push_back("patient");
        return supply ? patient : TellarionWorkflowBase::GetPatientWorkflow();
    }
    IWorkflow* GetApplicationWorkflow() override
    {
        asked.push_back("application");
        return supply ? application : TellarionWorkflowBase::GetApplicationWorkflow();
    }
    TransferWorkflowBase* GetTransferWorkflow() override
    {
        asked.push_back("transfer");
        return supply ? transfer : TellarionWorkflowBase::GetTransferWorkflow();
    }
    Tessarin::Pivra::IWidget2D* Widget(const std::string& name)
    {
        const std::map<std::string, Tessarin::Pivra::IWidget2D*> widgets = {
            {"m_pPatientWorkflow", m_pPatientWorkflow},   {"m_tabTop", &m_tabTop},
            {"m_pApplicationWorkflow", m_pApplicationWorkflow}, {"m_pTransferWorkflow", m_pTransferWorkflow},
            {"m_butCloseTellarion", &m_butCloseTellarion}, {"m_tabTellarion", &m_tabTellarion},
            {"m_imgTellarionLogo", &m_imgTellarionLogo}};
        return widgets.at(name);
    }
    HWND Handle(const std::string& name) { return dynamic_cast<IWindow*>(Widget(name))->GetHandle(); }
    Tessarin::UI::Image& Logo() { return m_imgTellarionLogo; }
    std::vector<std::string> TabTexts(Tessarin::UI::Tab& tab)
    {
        std::vector<Tessarin::UI::Tab::TabEntry> tabs;
        tab.GetTabs(tabs);
        std::vector<std::string> texts;
        for (const auto& entry : tabs)
            texts.push_back(entry.text);
        return texts;
    }
    std::vector<std::string> TopTabs() { return TabTexts(m_tabTop); }
    std::vector<std::string> PanelTabs() { return TabTexts(m_tabTellarion); }

    std::vector<std::string> asked;
    bool supply = false;
    NotingPatient* patient = nullptr;
    NotingApplication* application = nullptr;
    NotingTransfer* transfer = nullptr;
};

// The workflow that embeds the frame names the tabs of both strips.
class TabNamingWorkflow : public IWorkflow {
public:
    bool BuildLayout(IWindow*) override { return true; }
    bool GetSelectionItems(Tessarin::Workflow::SelectionContextState& state, const SelectionSet& set,
                           std::vector<std::pair<int, std::string>>& items) override
    {
        if (set == SelectionSet_Workflow::ApplicationTabs())
            items = {{0, "Patient List"}, {1, "Application"}};
        else if (set == SelectionSet_Workflow::TellarionTabs())
            items = {{0, "Send"}, {1, "Sent"}, {2, "Inbox"}, {3, "Downloaded"}, {4, "Status"}};
        else
            return IWorkflow::GetSelectionItems(state, set, items);
        return true;
    }
};

struct FramePage {
    const char* name;
    Vector2D<float> size1;
    std::vector<Row> rows;
};

const std::vector<FramePage> kFramePages = {
    {"Patient",
     {800, 600},
     {{"m_pPatientWorkflow", "1", "9", "27", {{0, 24, 288, 236}, {0, 24, 800, 576}, {0, 64, 800, 536}}},
      {"m_tabTop", "0", "9", "27", {{0, 0, 288, 20}, {0, 0, 800, 20}, {0, 0, 800, 60}}}}},
    {"Application",
     {800, 600},
     {{"m_pApplicationWorkflow", "1", "9", "27", {{0, 24, 288, 236}, {0, 24, 800, 576}, {0, 64, 800, 536}}},
      {"m_tabTop", "0", "9", "27", {{0, 0, 288, 20}, {0, 0, 800, 20}, {0, 0, 800, 60}}}}},
    {"PatientWithTellarion",
     {1340, 892},
     {{"m_pPatientWorkflow", "1", "9", "27", {{0, 24, 132, 236}, {0, 24, 840, 868}, {0, 64, 840, 828}}},
      {"m_tabTop", "0", "9", "27", {{0, 0, 288, 20}, {0, 0, 1340, 20}, {0, 0, 1340, 60}}},
      {"m_pTransferWorkflow", "1", "9", "27", {{160, 68, 128, 192}, {868, 124, 472, 768}, {868, 204, 472, 688}}},
      {"m_butCloseTellarion", "2", "9", "9", {{136, 24, 20, 236}, {844, 24, 20, 868}, {844, 64, 20, 828}}},
      {"m_tabTellarion", "0", "9", "27", {{160, 48, 128, 20}, {868, 104, 472, 20}, {868, 144, 472, 60}}},
      {"m_imgTellarionLogo", "0", "9", "27", {{160, 24, 128, 20}, {868, 24, 472, 76}, {868, 64, 472, 76}}}}},
};

std::vector<HWND> ChildWindowsOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// The frame in a shown plain window of reference size 0, with the test's three screens at hand.
class SharingFrame : public UITest::WindowTest {
protected:
    void SetUp() override
    {
        UITest::WindowTest::SetUp();
        ASSERT_TRUE(MakeChild(m_parent, 0, 0, 288, 260));
        m_parent.Show(true);
    }
    void TearDown() override
    {
        m_parent.Destroy();
        UITest::WindowTest::TearDown();
    }
    void Supply(OpenFrame& frame)
    {
        frame.supply = true;
        frame.patient = &m_patient;
        frame.application = &m_application;
        frame.transfer = &m_transfer;
    }
    bool Build(OpenFrame& frame)
    {
        m_factory.makeControls = true;
        frame.SetControlFactory(&m_factory);
        return frame.UpdateLayout(&m_parent);
    }

    // The screens outlive the frame, as their owners' do.
    NotingPatient m_patient;
    NotingApplication m_application;
    NotingTransfer m_transfer;
    Tessarin::UI::Window m_parent;
    RecordingFactory m_factory;
};

}  // namespace

TEST_F(SharingFrame, ABareFrameBuildsItsThreeConfigurationsAroundItsOwnScreens)
{
    OpenFrame frame;
    ASSERT_TRUE(Build(frame)) << "no application workflow lowers nothing";
    EXPECT_EQ(frame.GetName(), "TellarionWorkflowBase");
    ASSERT_EQ(frame.GetNumberOfConfigurations(), 3);
    EXPECT_EQ(frame.GetActiveConfiguration(), 0);
    for (int i = 0; i < 3; ++i) {
        const FramePage& page = kFramePages[static_cast<size_t>(i)];
        SCOPED_TRACE(page.name);
        Configuration2D& configuration = *frame.GetConfigurationAt(i);
        EXPECT_EQ(configuration.GetName(), page.name);
        Vector2D<float> size0(0, 0);
        Vector2D<float> size1(0, 0);
        configuration.GetReferenceSizes(size0, size1);
        EXPECT_EQ(size0, Vector2D<float>(288, 260));
        EXPECT_EQ(size1, page.size1);
        ExpectRegions(configuration, page.rows, [&](const std::string& name) { return frame.Widget(name); });
    }
    EXPECT_EQ(frame.Widget("m_pApplicationWorkflow"), nullptr) << "its region stays empty";

    // Made once, owned by the frame, embedded and laid out in the same parent.
    PatientWorkflowBase* patient = frame.GetPatientWorkflow();
    TransferWorkflowBase* transfer = frame.GetTransferWorkflow();
    EXPECT_EQ(frame.GetPatientWorkflow(), patient);
    EXPECT_EQ(frame.GetTransferWorkflow(), transfer);
    EXPECT_EQ(frame.Widget("m_pPatientWorkflow"), patient);
    EXPECT_EQ(frame.GetChildren(), (std::vector<IWorkflow*>{patient, transfer}));
    EXPECT_EQ(patient->GetNumberOfConfigurations(), 6);
    EXPECT_EQ(transfer->GetNumberOfConfigurations(), 5);

    OpenFrame::Items items{{7, "stale"}};
    ASSERT_TRUE(frame.GetSelectionItems(frame, SelectionSet_TellarionWorkflowBase::ActiveConfiguration(), items));
    EXPECT_EQ(items, (OpenFrame::Items{{0, "Patient"}, {1, "Application"}, {2, "PatientWithTellarion"}}));

    // The four controls in byte order of their names; the tabs made although no one created their sets.
    ASSERT_EQ(m_factory.Members(), (std::vector<std::string>{"m_butCloseTellarion", "m_imgTellarionLogo",
                                                             "m_tabTellarion", "m_tabTop"}));
    EXPECT_EQ(m_factory.calls[0].kind, ControlKind::Button);
    EXPECT_EQ(m_factory.calls[0].label, ">>");
    EXPECT_EQ(m_factory.calls[1].kind, ControlKind::View);
    EXPECT_EQ(m_factory.calls[2].kind, ControlKind::Tab);
    EXPECT_EQ(m_factory.calls[2].tabSet, "SelectionSet_Workflow::TellarionTabs");
    EXPECT_EQ(m_factory.calls[3].tabSet, "SelectionSet_Workflow::ApplicationTabs");
    for (const char* member : {"m_butCloseTellarion", "m_imgTellarionLogo", "m_tabTellarion", "m_tabTop"})
        EXPECT_EQ(GetParent(frame.Handle(member)), m_parent.GetHandle()) << member;
    char text[8] = {};
    GetWindowTextA(frame.Handle("m_butCloseTellarion"), text, sizeof text);
    EXPECT_STREQ(text, ">>");
    EXPECT_EQ(frame.Logo().GetPath().GetFullPath(), "//Resources/Images/splash.png");
}

TEST_F(SharingFrame, ScreensAreFetchedThenEmbeddedThenLaidOutAndASecondPassRepeatsNothing)
{
    OpenFrame frame;
    Supply(frame);
    ASSERT_TRUE(Build(frame));
    EXPECT_EQ(frame.asked, (std::vector<std::string>{"application", "patient", "transfer"}));
    const std::vector<IWorkflow*> embedded{&m_application, &m_patient, &m_transfer};
    EXPECT_EQ(frame.GetChildren(), embedded);
    for (IWorkflow* screen : embedded)
        EXPECT_EQ(screen->GetParentWorkflow(), &frame);
    EXPECT_EQ(m_patient.laidOutIn, std::vector<IWindow*>{&m_parent});
    EXPECT_EQ(m_application.laidOutIn, std::vector<IWindow*>{&m_parent});
    EXPECT_EQ(m_transfer.laidOutIn, std::vector<IWindow*>{&m_parent});
    Platform::Testing::RunUntilIdle();
    const std::vector<HWND> windows = ChildWindowsOf(m_parent.GetHandle());

    // A dialog empties the root's layout before each pass.
    frame.RemoveAllConfigurations();
    ASSERT_TRUE(frame.UpdateLayout(&m_parent));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(frame.GetChildren(), embedded) << "no screen embedded twice";
    EXPECT_EQ(m_patient.laidOutIn.size(), 2u);
    EXPECT_EQ(m_patient.GetNumberOfConfigurations(), 6);
    EXPECT_EQ(m_transfer.GetNumberOfConfigurations(), 5);
    EXPECT_EQ(m_application.GetNumberOfConfigurations(), 1);
    EXPECT_EQ(frame.GetNumberOfConfigurations(), 3);
    EXPECT_EQ(ChildWindowsOf(m_parent.GetHandle()), windows) << "no control made twice";
}

TEST_F(SharingFrame, AFailingScreenLayoutSkipsTheLaterStepsYetTheConfigurationsStand)
{
    OpenFrame frame;
    Supply(frame);
    m_patient.failLayout = true;
    EXPECT_FALSE(Build(frame));
    EXPECT_EQ(frame.GetChildren().size(), 3u) << "all embedded before any is laid out";
    EXPECT_EQ(m_application.laidOutIn.size(), 1u);
    EXPECT_TRUE(m_transfer.laidOutIn.empty());
    EXPECT_TRUE(m_factory.calls.empty());
    EXPECT_EQ(frame.GetNumberOfConfigurations(), 3);
    EXPECT_EQ(frame.GetActiveConfiguration(), 0);

    OpenFrame orphan;
    EXPECT_FALSE(orphan.UpdateLayout(nullptr));
    EXPECT_EQ(orphan.GetNumberOfConfigurations(), 3);
}

TEST_F(SharingFrame, TheSetShowsThePatientBrowserTheApplicationOrBothPanels)
{
    OpenFrame frame;
    Supply(frame);
    ASSERT_TRUE(Build(frame));
    const SelectionSet& set = SelectionSet_TellarionWorkflowBase::ActiveConfiguration();
    bool selected = true;
    EXPECT_EQ(frame.GetSelectionStateHook(set, 2, &selected), 1);
    EXPECT_FALSE(selected);
    EXPECT_EQ(frame.GetSelectionStateHook(set, 0, &selected), 1);
    EXPECT_TRUE(selected);

    struct Shown {
        int item;
        bool patient, application, transfer, panel;
    };
    for (const Shown& step : {Shown{1, false, true, false, false}, Shown{2, true, false, true, true},
                              Shown{0, true, false, false, false}}) {
        SCOPED_TRACE(step.item);
        ASSERT_TRUE(frame.Select(set, step.item, false).IsTrue());
        frame.OnChange(set, 4);
        ASSERT_EQ(frame.GetActiveConfiguration(), step.item);
        Platform::Testing::RunUntilIdle();
        EXPECT_EQ(IsWindowVisible(m_patient.Sample()) != 0, step.patient);
        EXPECT_EQ(IsWindowVisible(m_application.Sample()) != 0, step.application);
        EXPECT_EQ(IsWindowVisible(m_transfer.Sample()) != 0, step.transfer);
        for (const char* member : {"m_butCloseTellarion", "m_tabTellarion", "m_imgTellarionLogo"})
            EXPECT_EQ(IsWindowVisible(frame.Handle(member)) != 0, step.panel) << member;
        EXPECT_TRUE(IsWindowVisible(frame.Handle("m_tabTop")));
    }

    // Items past the three are ignored and refused.
    for (int item : {3, -1}) {
        SCOPED_TRACE(item);
        frame.Select(set, item, false).IsTrue();
        frame.OnChange(set, 4);
        EXPECT_EQ(frame.GetActiveConfiguration(), 0);
        EXPECT_EQ(frame.GetSelectionStateHook(set, item, &selected), 2);
    }

    // The engine puts the panels of "PatientWithTellarion" at their designs.
    frame.SetActiveConfiguration(2);
    m_parent.SetPosition(IWindow::Rectangle(0, 0, 1340, 892));
    frame.SetRectangle(m_parent.GetClientRectangle());
    ExpectCellsAtDesign(*frame.GetConfigurationAt(2), kFramePages[2].rows, 1);
}

TEST_F(SharingFrame, TheEmbeddingWorkflowNamesTheTabsOfBothStrips)
{
    OpenFrame frame;
    ASSERT_TRUE(Build(frame));
    EXPECT_TRUE(frame.TopTabs().empty()) << "a frame alone names no tabs";
    TabNamingWorkflow container;
    ASSERT_TRUE(container.Embed(&frame).IsTrue());
    EXPECT_EQ(frame.TopTabs(), (std::vector<std::string>{"Patient List", "Application"}));
    EXPECT_EQ(frame.PanelTabs(), (std::vector<std::string>{"Send", "Sent", "Inbox", "Downloaded", "Status"}));
    container.Remove(&frame);
}

TEST_F(SharingFrame, SharedObjectsReachThePatientBrowserThenTheTransferScreenButNeverTheApplication)
{
    OpenFrame frame;
    Supply(frame);
    ASSERT_TRUE(Build(frame));
    struct : ISharedObject {
    } object, first, second;
    frame.PassSharedPair(&object, &first, &second);
    frame.PassSharedThird(&object, &second);
    EXPECT_EQ(m_patient.pairs, 1);
    EXPECT_EQ(m_transfer.pairs, 1);
    EXPECT_EQ(m_patient.thirds, 1);
    EXPECT_EQ(m_transfer.thirds, 1);

    m_patient.ownShared = &first;
    frame.PassSharedPair(&object, &first, &second);
    frame.PassSharedThird(&object, &second);
    EXPECT_EQ(m_patient.pairs, 1) << "a screen with a shared object of its own is skipped";
    EXPECT_EQ(m_transfer.pairs, 2);
    EXPECT_EQ(m_transfer.thirds, 2);
    EXPECT_EQ(m_application.pairs + m_application.thirds, 0);
}

TEST_F(SharingFrame, TheLogoFitsTheBundlesSplashIntoItsRegionAndAMissingOneLeavesItBlank)
{
    LumivaneTest::TempFolder packed;
    const std::string bundle = PackSplashBundle(packed);
    ASSERT_FALSE(bundle.empty());
    {
        LumivaneTest::RunningApplication application;
        ASSERT_TRUE(application.GetResources().Open(Tessarin::Tools::FilePath(bundle)));
        OpenFrame frame;
        m_parent.SetPosition(IWindow::Rectangle(0, 0, 1340, 892));
        ASSERT_TRUE(Build(frame));
        frame.SetActiveConfiguration(2);
        frame.SetRectangle(m_parent.GetClientRectangle());
        ASSERT_TRUE(frame.Logo().IsLoaded());
        frame.Logo().Invalidate();
        // The region is 472 x 76: the picture grows by 76 / 30 both ways.
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return frame.Logo().GetDrawnScaleY() > 0; }));
        EXPECT_FLOAT_EQ(frame.Logo().GetDrawnScaleX(), 76.0f / 30.0f);
        EXPECT_FLOAT_EQ(frame.Logo().GetDrawnScaleY(), 76.0f / 30.0f);
    }
    OpenFrame blank;
    ASSERT_TRUE(Build(blank)) << "a missing picture is no failure";
    EXPECT_TRUE(blank.Logo().IsLoadAttempted());
    EXPECT_FALSE(blank.Logo().IsLoaded());
}
