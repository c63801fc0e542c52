/*
 * Checks how a layout switches between configurations, places and hides widgets, and passes its
 * state to a copy. The fixture holds two configurations with one widget in common. A switch
 * reaches the layout's OnActiveConfigurationChanged, while shows and placements reach the widget
 * overrides, which count them. Placement needs both an active configuration and a rectangle, and
 * the tests set these in either order.
 */
#include "LayoutStreams.h"
#include "RecordingWidget.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/PivraLayout.h"

#include <gtest/gtest.h>

using namespace Tessarin::Pivra;
using LumivaneTest::Rectangles;
using LumivaneTest::RecordingWidget;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::UI::InterpolateInt;
using Tessarin::UI::PivraLayout;

namespace {

// What a workflow adds to a layout, reduced to nothing.
class TestLayout : public PivraLayout {
public:
    int32_t OnMoveFocus(int32_t) override { return kNotInside; }
    bool OnHasFocus() override { return false; }
    void OnFontScale(float) override {}
    void OnActiveConfigurationChanged(int32_t oldIndex, int32_t newIndex) override
    {
        changes.emplace_back(oldIndex, newIndex);
    }
    std::vector<std::pair<int32_t, int32_t>> changes;
};

// A widget that counts how often it is hidden and notes the batch depth at each placement.
class CountingWidget : public RecordingWidget {
public:
    bool OnShow(bool show) override
    {
        hides += show ? 0 : 1;
        return RecordingWidget::OnShow(show);
    }
    void OnSetRectangle(const Box2D<int>& rectangle) override
    {
        // Read during the placement itself, because the batch is closed again by the time the call
        // under test returns.
        depth = Tessarin::UI::BaseImp::GetOptimizeResizeDepthForThread();
        RecordingWidget::OnSetRectangle(rectangle);
    }
    int hides = 0;
    int depth = -1;
};

// Two configurations: "shared" sits in both, "only" in the first alone.
struct TwoConfigurations {
    TwoConfigurations()
    {
        for (int i = 0; i < 2; ++i) {
            Configuration2D* configuration = layout.FindConfiguration(layout.AddConfiguration(Attributes()));
            configuration->SetReferenceSizes(Vector2D<float>(244, 236), Vector2D<float>(800, 600));
            // The y of 10 or 50 tells from the last placement of shared which configuration was
            // laid out.
            const Box2D<float> place = i == 0 ? Box2D<float>(10, 10, 100, 20) : Box2D<float>(10, 50, 100, 20);
            // The temporary Rectangles lives until the end of this statement, so its array stays
            // valid throughout the AddRegion call.
            configuration->FindRegion(configuration->AddRegion(1, 1, Rectangles(place).boxes, Attributes()))
                ->SetWidget(0, 0, &shared);
            if (i == 0) {
                configuration->FindRegion(configuration->AddRegion(1, 1, Rectangles(place).boxes, Attributes()))
                    ->SetWidget(0, 0, &only);
            }
        }
        layout.Finalize();
    }
    TestLayout layout;
    CountingWidget shared;
    CountingWidget only;
};

}  // namespace

TEST(PivraLayout, ANewLayoutHasNoActiveConfiguration)
{
    TestLayout layout;
    EXPECT_EQ(layout.GetActiveConfiguration(), -1);
    EXPECT_FALSE(layout.IsValidConfiguration(-1));
    Vector2D<float> size(1, 1);
    EXPECT_FALSE(layout.GetReferenceSize(size, -1));
    EXPECT_FALSE(layout.GetReferenceSize(size, 0));
    // Next and previous are the index plus and minus one, neither wrapped nor clamped, so -1 gives
    // 0 and -2.
    EXPECT_EQ(layout.GetNextConfiguration(), 0);
    EXPECT_EQ(layout.GetPreviousConfiguration(), -2);
}

TEST(PivraLayout, AnIndexOutsideTheListHidesEverythingAndLaysNothingOut)
{
    TwoConfigurations two;
    two.layout.SetActiveConfiguration(0);
    two.layout.SetRectangle(Box2D<int>(0, 0, 244, 236));
    const int placed = two.shared.placements + two.only.placements;
    // Index 5 is accepted and stored although just 0 and 1 exist. The widgets are hidden, and the
    // placement count stays as it was.
    EXPECT_TRUE(two.layout.SetActiveConfiguration(5));
    EXPECT_EQ(two.layout.GetActiveConfiguration(), 5);
    EXPECT_FALSE(two.shared.IsVisible());
    EXPECT_FALSE(two.only.IsVisible());
    EXPECT_EQ(two.shared.placements + two.only.placements, placed);
    EXPECT_EQ(two.layout.changes.back(), std::make_pair(0, 5));
}

TEST(PivraLayout, AWidgetOfTheNewConfigurationIsNeverHiddenOnTheWay)
{
    TwoConfigurations two;
    two.layout.SetRectangle(Box2D<int>(0, 0, 244, 236));
    two.layout.SetActiveConfiguration(0);
    EXPECT_TRUE(two.shared.IsVisible());
    EXPECT_TRUE(two.only.IsVisible());
    EXPECT_EQ(two.shared.hides, 0);
    two.layout.SetActiveConfiguration(1);
    EXPECT_TRUE(two.shared.IsVisible());
    // Hiding everything and then showing the new set would end in the same visibility, but shared
    // would flicker. The hide count catches that.
    EXPECT_EQ(two.shared.hides, 0);
    EXPECT_FALSE(two.only.IsVisible());
    EXPECT_EQ(two.shared.placed.GetY(), 50);
    EXPECT_EQ(two.layout.changes, (std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {0, 1}}));

    two.layout.SetVisible(false);
    EXPECT_FALSE(two.layout.IsVisible());
    EXPECT_FALSE(two.shared.IsVisible());
}

TEST(PivraLayout, APassOfTheActiveConfigurationIsOneBatch)
{
    TwoConfigurations two;
    two.layout.SetActiveConfiguration(0);
    two.layout.SetRectangle(Box2D<int>(0, 0, 244, 236));
    // The widget face's own pass leaves the batch to the workflow around it.
    EXPECT_EQ(two.only.depth, 0);
    EXPECT_EQ(two.only.placed.GetX(), 10);
    two.layout.LayoutActiveConfiguration();
    EXPECT_EQ(two.only.depth, 1);
    // Cleared so that the next check passes only if SetFontScale places the widget again, inside a
    // batch of its own.
    two.only.depth = -1;
    two.layout.SetFontScale(0.5f);
    EXPECT_EQ(two.only.depth, 1);
    EXPECT_FLOAT_EQ(two.layout.GetFontScale(), 0.5f);
    EXPECT_EQ(Tessarin::UI::BaseImp::GetOptimizeResizeDepthForThread(), 0);
}

TEST(PivraLayout, TheReferenceSizeOfADialogIsTheMidpoint)
{
    TwoConfigurations two;
    two.layout.SetActiveConfiguration(0);
    Vector2D<float> size;
    ASSERT_TRUE(two.layout.GetReferenceSize(size, -1));
    // Index -1 gives the middle of both reference sizes: (244 + 800) / 2 = 522 and (236 + 600) / 2
    // = 418. Index 2 gives the large size.
    EXPECT_TRUE(size == Vector2D<float>(522, 418));
    ASSERT_TRUE(two.layout.GetReferenceSize(size, 2));
    EXPECT_TRUE(size == Vector2D<float>(800, 600));
    EXPECT_FALSE(two.layout.GetReferenceSize(size, 3));
}

TEST(PivraLayout, InterpolateIntRunsThroughBothPointsAndRoundsHalfUp)
{
    struct Case {
        int32_t a, b, ka, kb, k, expected;
    };
    // The value a belongs to ka and b to kb, whichever key is larger. In the first case 20 at 0
    // and 10 at 100 give 17.5 at 25, rounded to 18. Equal keys return a, as there is no span to
    // divide by.
    const Case cases[] = {
        {10, 20, 100, 0, 25, 18}, {10, 20, 0, 100, 25, 13}, {0, 10, 0, 10, 20, 20}, {0, 10, 0, 10, -5, -4},
        {7, 9, 3, 3, 3, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InterpolateInt(c.a, c.b, c.ka, c.kb, c.k), c.expected) << c.a << " " << c.b << " " << c.k;
}

TEST(PivraLayout, ACopyTakesIndexAreaAndScaleButNotVisibility)
{
    TwoConfigurations two;
    two.layout.SetActiveConfiguration(1);
    two.layout.SetRectangle(Box2D<int>(3, 4, 500, 400));
    two.layout.SetFontScale(0.25f);
    TestLayout copy;
    EXPECT_FALSE(copy.IsVisible());
    copy = two.layout;
    EXPECT_EQ(copy.GetActiveConfiguration(), 1);
    EXPECT_TRUE(copy.GetArea() == Box2D<float>(3, 4, 500, 400));
    EXPECT_FLOAT_EQ(copy.GetFontScale(), 0.25f);
    // Assignment leaves the target's own visibility alone, so the copy stays hidden as it was
    // created.
    EXPECT_FALSE(copy.IsVisible());
    EXPECT_EQ(copy.GetNumberOfConfigurations(), 2);
}
