#include "FocusScreen.h"

#include <gtest/gtest.h>

using LumivaneTest::FocusScreen;
using LumivaneTest::FocusWidget;
using LumivaneTest::TestWorkflow;
using Tessarin::Pivra::IWidget2D;
using Tessarin::Pivra::IWidgetBase;

namespace {

constexpr int kNext = IWidgetBase::kNext;
constexpr int kPrevious = IWidgetBase::kPrevious;
constexpr int kFirst = IWidgetBase::kFirst;
constexpr int kLast = IWidgetBase::kLast;

}  // namespace

TEST(Focus, AHiddenWorkflowNeverTakesTheFocusThroughItsLayout)
{
    IWidget2D* focus = nullptr;
    FocusScreen screen("S", &focus, {0, 1});
    screen.workflow.SetRootWidgetFlag(false);
    for (int direction : {kNext, kPrevious, kFirst, kLast})
        EXPECT_EQ(screen.workflow.MoveFocusInLayout(direction), IWidgetBase::kNotInside) << direction;
    EXPECT_EQ(focus, nullptr);
}

TEST(Focus, WithoutAConfigurationANextMoveAsAWidgetWrapsToTheFirstControl)
{
    IWidget2D* focus = nullptr;
    TestWorkflow root("R");
    FocusScreen child("C", &focus, {0, 1});
    root.Embed(&child.workflow).IsTrue();
    root.SetRootWidgetFlag(true);
    for (int direction : {kNext, kPrevious, kFirst, kLast})
        EXPECT_EQ(root.MoveFocusInLayout(direction), IWidgetBase::kPassedEnd) << direction;

    focus = &child[1];
    EXPECT_EQ(root.MoveFocus(kNext), IWidgetBase::kPassedEnd);
    EXPECT_EQ(static_cast<IWidgetBase&>(root).MoveFocus(kNext), IWidgetBase::kMoved);
    EXPECT_EQ(focus, &child[0]);
    EXPECT_EQ(static_cast<IWidgetBase&>(root).MoveFocus(kPrevious), IWidgetBase::kMoved);
    EXPECT_EQ(focus, &child[1]);
}

TEST(Focus, PastTheLastChildTheOwnLayoutIsEnteredAtItsFirstRegionInTabOrder)
{
    IWidget2D* focus = nullptr;
    // The own regions are stored against their tab order.
    FocusScreen root("R", &focus, {1, 0});
    FocusScreen a("A", &focus, {0});
    FocusScreen b("B", &focus, {0, 1});
    root.workflow.Embed(&a.workflow).IsTrue();
    root.workflow.Embed(&b.workflow).IsTrue();
    root.workflow.SetRootWidgetFlag(true);

    focus = &b[1];
    EXPECT_EQ(root.workflow.MoveFocus(kNext), IWidgetBase::kMoved);
    EXPECT_EQ(focus, &root[1]);
    // From the last own region in tab order the focus leaves the workflow, and as a widget it starts again.
    focus = &root[0];
    EXPECT_EQ(root.workflow.MoveFocus(kNext), IWidgetBase::kPassedEnd);
    EXPECT_EQ(static_cast<IWidgetBase&>(root.workflow).MoveFocus(kNext), IWidgetBase::kMoved);
    EXPECT_EQ(focus, &root[1]);
}

TEST(Focus, LeavingOneChildEntersTheNextOne)
{
    IWidget2D* focus = nullptr;
    TestWorkflow root("R");
    FocusScreen a("A", &focus, {0, 1});
    FocusScreen b("B", &focus, {0, 1});
    root.Embed(&a.workflow).IsTrue();
    root.Embed(&b.workflow).IsTrue();
    root.SetRootWidgetFlag(true);

    focus = &a[1];
    EXPECT_EQ(root.MoveFocus(kNext), IWidgetBase::kMoved);
    EXPECT_EQ(focus, &b[0]);
    EXPECT_EQ(root.MoveFocus(kPrevious), IWidgetBase::kMoved);
    EXPECT_EQ(focus, &a[1]);
    EXPECT_EQ(root.MoveFocus(kLast), IWidgetBase::kMoved);
    EXPECT_EQ(focus, &b[1]);
    EXPECT_EQ(root.MoveFocus(kFirst), IWidgetBase::kMoved);
    EXPECT_EQ(focus, &a[0]);
}

TEST(Focus, TheWalkFollowsTheTabOrderAlsoWithGapsAndRepeats)
{
    IWidget2D* focus = nullptr;
    FocusScreen screen("S", &focus, {9, 0, 5, 5});
    screen.workflow.SetRootWidgetFlag(true);
    const auto next = [&](FocusWidget& from) {
        focus = &from;
        return screen.workflow.MoveFocus(kNext) == IWidgetBase::kMoved ? focus : nullptr;
    };
    const auto previous = [&](FocusWidget& from) {
        focus = &from;
        return screen.workflow.MoveFocus(kPrevious) == IWidgetBase::kMoved ? focus : nullptr;
    };
    EXPECT_EQ(next(screen[1]), &screen[2]);
    EXPECT_EQ(next(screen[2]), &screen[3]);
    EXPECT_EQ(next(screen[3]), &screen[0]);
    EXPECT_EQ(next(screen[0]), nullptr);
    EXPECT_EQ(previous(screen[3]), &screen[2]);
    EXPECT_EQ(previous(screen[2]), &screen[1]);
    EXPECT_EQ(previous(screen[0]), &screen[3]);
    EXPECT_EQ(previous(screen[1]), nullptr);
}

TEST(Focus, AWorkflowHasTheFocusWhenAnyDescendantHasIt)
{
    IWidget2D* focus = nullptr;
    FocusScreen root("R", &focus, {0});
    FocusScreen a("A", &focus, {0});
    FocusScreen a1("A1", &focus, {0});
    root.workflow.Embed(&a.workflow).IsTrue();
    a.workflow.Embed(&a1.workflow).IsTrue();
    EXPECT_FALSE(root.workflow.HasFocus());
    focus = &a1[0];
    EXPECT_TRUE(root.workflow.HasFocus());
    EXPECT_TRUE(root.workflow.OnHasFocus());
    EXPECT_FALSE(root.workflow.HasFocusInLayout());
}

TEST(Focus, TheRootsFontScaleReachesEveryControlOfEveryConfiguration)
{
    IWidget2D* focus = nullptr;
    FocusScreen root("R", &focus, {0, 1}, nullptr, 2);
    FocusScreen a("A", &focus, {0}, nullptr, 3);
    FocusScreen a1("A1", &focus, {0});
    FocusScreen b("B", &focus, {0});
    root.workflow.Embed(&a.workflow).IsTrue();
    a.workflow.Embed(&a1.workflow).IsTrue();
    root.workflow.Embed(&b.workflow).IsTrue();
    b.workflow.SetRootWidgetFlag(false);

    static_cast<IWidgetBase&>(root.workflow).SetFontScale(0.25f);
    for (FocusScreen* screen : {&root, &a, &a1, &b}) {
        EXPECT_EQ(screen->workflow.GetFontScale(), 0.25f);
        for (const auto& widget : screen->widgets)
            EXPECT_EQ(widget->told, 0.25f);
    }
}
