/*
 * Puts a fake implementation behind a window's bridge and checks which calls get through, what is
 * traced when the object or the bridge is missing, and the defaults for navigation keys and
 * shortcuts. A last test moves the focus between real native windows.
 */
#include "TraceRecorder.h"
#include "WindowFixture.h"

#include "UI/IBase.h"

using namespace UITest;
using Tessarin::UI::IBase;

namespace {

// The implementation end of a probe: answers a fixed client rectangle and writes down what reaches it.
class ProbeImp : public IWindow {
public:
    explicit ProbeImp(IWindow* owner) : IWindow(owner) {}
    std::vector<std::string> calls;

    void Show(bool show) override { calls.push_back(show ? "Show(true)" : "Show(false)"); }
    void Enable(bool enable) override { calls.push_back(enable ? "Enable(true)" : "Enable(false)"); }
    Rectangle GetClientRectangle() override { return Rectangle(0, 0, 100, 50); }
    void PassToImplementation(void*, int32_t value) override { calls.push_back("Pass " + std::to_string(value)); }
};

class Probe : public IWindow {
public:
    Probe() { SetBridge(m_imp = new ProbeImp(this), true); }
    void DropImplementation()
    {
        // The bridge still points at the deleted object until the next line clears it, so no call
        // may come between the two.
        delete m_imp;
        SetBridge(nullptr, true);
    }
    ProbeImp* m_imp;
};

}  // namespace

TEST(WindowBridge, ChecksAreReportedAndForwardersReachTheImplementation)
{
    LumivaneTest::TraceRecorder trace;
    EXPECT_EQ(IBase::GetCheckedImplementation(nullptr), nullptr);
    Probe probe;
    probe.PassToImplementation(nullptr, 7);
    probe.Hide();
    probe.Disable();
    EXPECT_EQ(probe.m_imp->calls, (std::vector<std::string>{"Pass 7", "Show(false)", "Enable(false)"}));
    // The fake's client area is 100 by 50; the inset one starts 2 further in on both axes and is 5
    // smaller each way, giving 95 by 45.
    EXPECT_EQ(probe.GetInsetClientRect(), IWindow::Rectangle(2, 2, 95, 45));

    probe.DropImplementation();
    probe.PassToImplementation(nullptr, 8);
    EXPECT_EQ(probe.GetHandle(), nullptr);
    probe.Destroy();
    // The null object gave the first line; the three calls made without a bridge add just one
    // more.
    ASSERT_EQ(trace.Count(), 2u);
    EXPECT_EQ(trace.Lines()[0], "UI/IBase.h(31) : [IBase::](-4) Invalid calling object\r\n");
    EXPECT_EQ(trace.Lines()[1], "UI/IBase.h(31) : [IBase::](-4) Invalid bridge pointer\r\n");
}

TEST(WindowBridge, NavigationCodesAndShortcutsByDefault)
{
    Probe probe;
    // Indexed by code: 0 to 5 and 9 are accepted, 6 to 8 are not.
    const bool accepted[] = {true, true, true, true, true, true, false, false, false, true};
    for (int code = 0; code < 10; ++code)
        EXPECT_EQ(probe.AcceptsNavigationKey(code), accepted[code]) << code;
    EXPECT_TRUE(probe.AcceptsKeyboardShortcut(1, 'S'));
    EXPECT_EQ(probe.GetBehaviorManager(), nullptr);
}

using WindowFocus = WindowTest;

TEST_F(WindowFocus, MovingTheFocusThroughWindows)
{
    RecordingWindow first, second;
    ASSERT_TRUE(MakeChild(first, 0, 0, 50, 20));
    ASSERT_TRUE(MakeChild(second, 0, 30, 50, 20));
    first.Show(true);
    second.Show(true);
    // Code 0 answers 1 without the focus and 2 with it, while code 2 takes the focus and answers
    // 0.
    EXPECT_EQ(first.OnMoveFocus(0), 1);
    EXPECT_EQ(first.OnMoveFocus(2), 0);
    EXPECT_EQ(GetFocus(), first.GetHandle());
    EXPECT_TRUE(first.HasFocus());
    EXPECT_EQ(IWindow::GetFocusWindow(), &first);
    EXPECT_EQ(first.OnMoveFocus(0), 2);
    EXPECT_EQ(second.OnMoveFocus(0), 1);
    EXPECT_EQ(second.OnMoveFocus(1), 1);

    // A window without native window takes no focus.
    RecordingWindow unmade;
    // The answer is 1 instead of 0, and the focus stays where it was.
    EXPECT_EQ(unmade.OnMoveFocus(2), 1);
    EXPECT_EQ(GetFocus(), first.GetHandle());
}
