// The main screen's start-up checks: which graphics adapters get the video-card warning, the warning's text, and
// the tips of the views, the progress bar and the enlarge buttons.
#include "MainWorkflowHost.h"
#include "TestWorkflow.h"

#include "MainWorkflow/MainWorkflow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Tip = Tessarin::Workflow::IWorkflow::TutorialTip;

// One adapter as the graphics driver would report it, with the answer expected for it.
struct AdapterCase {
    const char* vendor;
    const char* version;
    bool warn;
};

// The id the next tip of the program will get.
int NextTipId()
{
    // The id is predicted by adding a tip to a throwaway workflow: if the probe gets 41, the
    // answer is 42. This relies on one counter shared by all workflows that does not hand out a
    // removed id again, so call it right before the registration under test; a tip added in
    // between would shift the result.
    LumivaneTest::TestWorkflow probe;
    const int id = probe.AddTutorialTip(Tip());
    probe.RemoveTutorialTip(id);
    return id + 1;
}

// Gives the tests the workflow's views as windows. The index is not checked against the list, and
// a view that is not a window comes back as null.
class StartupTipsHost : public LumivaneTest::MainWorkflowHost {
public:
    // Friendly access to the controls the tips point at, through the views the workflow lists.
    Tessarin::UI::IWindow* View(int index) { return dynamic_cast<Tessarin::UI::IWindow*>(main.GetViews()[index]); }
};

// A run in temporary folders: the support address and the view options are user settings.
class MainWorkflowStartup : public LumivaneTest::MainWorkflowSettings {};

}  // namespace

TEST_F(MainWorkflowStartup, OnlyTheTwoNamedVendorsFromOpenGL3OnGoWithoutTheWarning)
{
    // The vendor is matched as a whole but without regard to case: "nvidia corporation" passes,
    // while the ATI name with a trailing space gets the warning. For a named vendor the leading
    // number decides: "4.2.11733" gives 4 and passes, " 2 .1" gives 2 and warns. "abc" warns, but
    // an empty version does not, and a number too long for an integer counts as high enough. For
    // any other vendor the version does not help, as the Mesa row with 4.5 shows.
    const AdapterCase cases[] = {
        {"nvidia corporation", "4.2.0", false},
        {"NVIDIA Corporation", "3.0 NVIDIA 310.19", false},
        {"ATI Technologies Inc.", "4.2.11733", false},
        {"ATI Technologies Inc.", "2.1.8787", true},
        {"NVIDIA Corporation", " 2 .1", true},
        {"NVIDIA Corporation", "abc", true},
        {"NVIDIA Corporation", "", false},
        {"NVIDIA Corporation", "99999999999999999999999.1", false},
        {"Mesa", "4.5 (Compatibility Profile) Mesa 22.3.6", true},
        {"<empty>", "<empty>", true},
        {"", "", true},
        {"ATI Technologies Inc. ", "4.2", true},
    };
    for (const AdapterCase& c : cases)
        EXPECT_EQ(MainWorkflow::NeedsVideoCardWarning(c.vendor, c.version), c.warn)
            << "'" << c.vendor << "' '" << c.version << "'";
    // Very long strings must get an answer too; this vendor is not one of the two, so the answer
    // is the warning.
    const std::string huge(100000, 'x');
    EXPECT_TRUE(MainWorkflow::NeedsVideoCardWarning(huge, huge + "." + huge));
}

TEST_F(MainWorkflowStartup, TheWarningNamesTheAdapterAndTheSupportAddress)
{
    // With no address of the user's own, the text must end in the default one.
    StringUser_MainWorkflow::SupportAddress().Unset();
    const std::string expected =
        "The video card on your computer system does not meet our minimum requirements."
        "\r\nWe recommend a higher performance nVidia or ATI video card for optimal performance."
        "\r\nYou may experience slower rendering performance and possibly rendering errors with your current "
        "hardware:"
        "\r\nOpenGL Vendor: V %s\r\nOpenGL Renderer: R\r\nOpenGL Version: 1.2"
        "\r\nContact customer support for more information: ";
    // The vendor holds "%s" to show that the adapter's strings are put in as they are and not read
    // as a format.
    EXPECT_EQ(MainWorkflow::MakeVideoCardWarning("V %s", "R", "1.2"),
              expected + MainWorkflow::kDefaultSupportAddress);
    StringUser_MainWorkflow::SupportAddress().Set("help@example.org");
    EXPECT_EQ(MainWorkflow::MakeVideoCardWarning("V %s", "R", "1.2"), expected + "help@example.org");
    StringUser_MainWorkflow::SupportAddress().Unset();
}

TEST_F(MainWorkflowStartup, TheWarningIsRegisteredFirstAndKeptThenTheSevenTipsOfTheTable)
{
    StartupTipsHost host;
    MainWorkflow& main = host.main;
    // The progress items that count as "nothing is loading" in the conditions of the seven tips.
    const std::set<int> idle = {-1, 0};
    const auto progress = SelectionSet_MainWorkflow::WorkflowProgress();

    // Taken before the registration, since the warning must receive exactly this id.
    int first = NextTipId();
    main.RegisterStartupTips("ATI Technologies Inc.", "Radeon", "2.1.8787");
    // Only the warning's id is kept; the ids of the seven tips are not in the list.
    ASSERT_EQ(main.GetStartupTipIds(), (std::vector<int>{first}));
    Tip warning;
    ASSERT_TRUE(main.GetTutorialTip(first, warning));
    EXPECT_EQ(warning.m_window, host.View(0));
    EXPECT_FLOAT_EQ(warning.m_anchor.x, 0.05f);
    EXPECT_FLOAT_EQ(warning.m_anchor.y, 0.05f);
    EXPECT_EQ(warning.m_idleSeconds, 1);
    EXPECT_EQ(warning.m_maxShowCount, 0) << "once in a run";
    EXPECT_TRUE(warning.m_selectionInSet.GetName().empty());
    EXPECT_TRUE(warning.m_selectionNotInSet.GetName().empty());
    EXPECT_EQ(warning.m_text, MainWorkflow::MakeVideoCardWarning("ATI Technologies Inc.", "Radeon", "2.1.8787"));

    // An adapter that passes: no warning, the same seven tips, nothing kept.
    StartupTipsHost good;
    // Asked for again, because the first host's tips have moved the counter on.
    first = NextTipId();
    good.main.RegisterStartupTips("nvidia corporation", "GeForce", "4.2.0");
    EXPECT_TRUE(good.main.GetStartupTipIds().empty());
    EXPECT_EQ(good.main.GetTutorialTipCount(), 7);

    // One expected tip. A null target stands for a control that is not in the list of views; the
    // loop below gathers those separately.
    struct Row {
        Tessarin::UI::IWindow* target;
        float x, y;
        int delay, limit;
        bool hiddenWhileIdle;
        std::string text;
    };
    // The order matters: row i is compared with the tip whose id is first + i, so the rows must
    // follow the order of registration.
    const Row rows[] = {
        {nullptr, 0.33f, 0.66f, 5, 10, true, "Please wait while your data loads."},
        {good.View(0), 0.33f, 0.33f, 1, 3, false,
         "Left-drag to rotate this view.\r\nRight-drag to translate this view.\r\nMiddle-drag (left to right) to "
         "rotate in screen plane.\r\nMouse wheel (or Ctrl-left-drag) to zoom."},
        {nullptr, 0.66f, 0.33f, 1, 2, false, "Pressing the 'Axial' button will enlarge the axial slice window."},
        {good.View(1), 0.33f, 0.33f, 1, 3, false,
         "Left-drag changes brightness/contrast for volume data.\r\nRight-drag to translate the slice view."
         "\r\nCtrl-left-drag to zoom.\r\nMouse wheel to advance slice."},
        {good.View(1), 0.33f, 0.33f, 1, 3, false,
         "Left-drag the cross hairs to change slice position.\r\nRotate the cross hairs by grabbing the small "
         "boxes."},
        {good.View(2), 0.33f, 0.33f, 1, 3, false, "Place landmarks on the slice or 3D views by shift-left-click."},
        {nullptr, 0.66f, 0.33f, 1, 2, false, "Pressing the '3D' button will enlarge the 3D window."},
    };
    // Collects the targets of rows 0, 2 and 6. A set drops duplicates, so a size of 3 proves that
    // the three tips point at three different controls.
    std::set<Tessarin::UI::IWindow*> buttonsAndBar;
    for (int i = 0; i < 7; ++i) {
        const Row& row = rows[i];
        Tip tip;
        ASSERT_TRUE(good.main.GetTutorialTip(first + i, tip)) << i;
        SCOPED_TRACE(row.text);
        ASSERT_NE(tip.m_window, nullptr);
        if (row.target != nullptr)
            EXPECT_EQ(tip.m_window, row.target);
        else
            buttonsAndBar.insert(tip.m_window);
        EXPECT_FLOAT_EQ(tip.m_anchor.x, row.x);
        EXPECT_FLOAT_EQ(tip.m_anchor.y, row.y);
        EXPECT_EQ(tip.m_idleSeconds, row.delay);
        EXPECT_EQ(tip.m_maxShowCount, row.limit);
        EXPECT_EQ(tip.m_text, row.text);
        // The loading tip uses the "not in" condition and the other six the "in" condition on the
        // same items, so it can show only while they cannot. The condition that is not used must
        // have an empty set name.
        if (row.hiddenWhileIdle) {
            EXPECT_EQ(tip.m_selectionNotInSet, progress);
            EXPECT_EQ(tip.m_selectionNotInItems, idle);
            EXPECT_TRUE(tip.m_selectionInSet.GetName().empty());
        } else {
            EXPECT_EQ(tip.m_selectionInSet, progress);
            EXPECT_EQ(tip.m_selectionInItems, idle);
            EXPECT_TRUE(tip.m_selectionNotInSet.GetName().empty());
        }
    }
    EXPECT_EQ(buttonsAndBar.size(), 3u) << "the progress bar and the two buttons are controls of their own";
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(buttonsAndBar.count(good.View(i)), 0u);
}
