/*
 * Drives the two-handled slider through ranges, values, hit tests and drags, then checks the
 * status and connecting texts of the scan preview. A drag turns a pixel into a value through both
 * the rectangle and the range, so the drag cases set these two first. SliderValues reads the
 * handles back as one pair, and PixelSlider makes pixels and units equal, so the numbers in the
 * drag table can be read either way. The text test runs on a clock that it moves by hand.
 */
#include "Tools/HeldClock.h"
#include "VR/OverlayBoundsSlider.h"
#include "VR/ScanPreview.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Vector2D;
using Tessarin::VR::OverlayBoundsSlider;
using Tessarin::VR::ScanPreview;

namespace {

std::pair<int, int> SliderValues(const OverlayBoundsSlider& slider)
{
    std::pair<int, int> values;
    slider.GetValues(values.first, values.second);
    return values;
}

// A slider whose range maps one pixel to one unit: rectangle x 0 to 1000, y 0 to 10.
OverlayBoundsSlider PixelSlider(int low, int high)
{
    OverlayBoundsSlider slider;
    // The range has to come before the values, because SetValues clamps to it.
    slider.SetRange(0, 1000);
    slider.SetRectangle(Box2D<float>(0.0f, 0.0f, 1000.0f, 10.0f));
    slider.SetValues(low, high);
    return slider;
}

}  // namespace

TEST(OverlayBoundsSlider, RangeAndValuesAreOrderedAndClamped)
{
    OverlayBoundsSlider slider;
    // The ends are passed crossed on purpose; the slider puts them in order itself.
    slider.SetRange(10000, 300);
    EXPECT_EQ(slider.GetMinimum(), 300);
    EXPECT_EQ(slider.GetMaximum(), 10000);
    EXPECT_EQ(SliderValues(slider), std::make_pair(300, 10000)) << "both handles at the ends";

    EXPECT_TRUE(slider.SetValues(5000, 400));
    EXPECT_EQ(SliderValues(slider), std::make_pair(400, 5000));
    EXPECT_FALSE(slider.SetValues(400, 5000)) << "the same pair changes nothing";
    // Ordered to (100, 20000), then clamped to (300, 10000). Two lines on, -5 and 65535 clamp to
    // that same pair, so the call reports no change.
    EXPECT_TRUE(slider.SetValues(20000, 100));
    EXPECT_EQ(SliderValues(slider), std::make_pair(300, 10000));
    EXPECT_FALSE(slider.SetValues(-5, 65535)) << "clamped to the pair it has";

    // An empty range puts both handles at the left end.
    OverlayBoundsSlider flat;
    flat.SetRange(700, 700);
    flat.SetRectangle(Box2D<float>(30.0f, 5.0f, 200.0f, 4.0f));
    // With both ends at 700 there is no span to divide by, so the normalized value has to be a
    // plain 0 and not the result of 0 / 0. In GetHandlePositions, x and y are the horizontal
    // places of the low and the high handle, hence 30, the rectangle's left edge, for both.
    EXPECT_EQ(flat.GetNormalizedValues().x, 0.0f);
    EXPECT_EQ(flat.GetHandlePositions().x, 30.0f);
    EXPECT_EQ(flat.GetHandlePositions().y, 30.0f);
}

TEST(OverlayBoundsSlider, HitTestGrowsTheRectangleTenPixelsSidewaysAndOneHeightUpAndDown)
{
    OverlayBoundsSlider slider;
    slider.SetRectangle(Box2D<float>(100.0f, 50.0f, 200.0f, 10.0f));
    // The rectangle covers x 100 to 300 and y 50 to 60, so the hit area is x 90 to 310 and y 40 to
    // 70 with its edges included: (90, 40) and (310, 70) hit, one pixel further out misses.
    const struct {
        int x, y;
        bool hit;
    } cases[] = {
        {90, 40, true},   {89, 45, false}, {310, 70, true},  {311, 60, false},
        {150, 39, false}, {150, 70, true}, {150, 71, false}, {200, 55, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slider.HitTest(Vector2D<int>(c.x, c.y)), c.hit) << c.x << ", " << c.y;
}

TEST(OverlayBoundsSlider, DragMovesTheNearerHandleKeepsTheGapOrRefuses)
{
    // At 702 the low handle is nearer (2 against 3) and 705 would be too close, so high goes to
    // 712. At 993 low would need high at 1003, past 1000, and at 3 high would need low at -7, so
    // both drags leave the pair as it was. The hit area ends at 1010, which makes 1011 a miss.
    const struct {
        const char* what;
        int low, high, x;
        bool moved;
        int newLow, newHigh;
    } cases[] = {
        {"the low handle is nearer", 200, 800, 300, true, 300, 800},
        {"halfway moves the high handle", 200, 800, 500, true, 200, 500},
        {"low pushes high to low + 10", 700, 705, 702, true, 702, 712},
        {"high pulls low to high - 10", 700, 705, 704, true, 694, 704},
        {"pushing high past the maximum is refused", 990, 1000, 993, false, 990, 1000},
        {"pulling low past the minimum is refused", 0, 5, 3, false, 0, 5},
        {"a point beside the slider misses", 200, 800, 1011, false, 200, 800},
    };
    for (const auto& c : cases) {
        OverlayBoundsSlider slider = PixelSlider(c.low, c.high);
        EXPECT_EQ(slider.DragTo(Vector2D<int>(c.x, 5)), c.moved) << c.what;
        EXPECT_EQ(SliderValues(slider), std::make_pair(c.newLow, c.newHigh)) << c.what;
    }

    // The value is truncated toward zero: 100 / 640 of 9700 is 1515.6.
    OverlayBoundsSlider device;
    device.SetRange(300, 10000);
    device.SetRectangle(Box2D<float>(0.0f, 0.0f, 640.0f, 10.0f));
    ASSERT_TRUE(device.DragTo(Vector2D<int>(100, 5)));
    // 300 + 1515 = 1815. The low handle at pixel 0 moves because it is nearer to 100 than the high
    // one at 640.
    EXPECT_EQ(SliderValues(device), std::make_pair(1815, 10000));

    // A window of 60 px or less leaves the slider no width: nothing to divide by.
    OverlayBoundsSlider narrow;
    narrow.SetRange(300, 10000);
    narrow.SetRectangle(Box2D<float>(30.0f, 0.0f, 0.0f, 10.0f));
    EXPECT_FALSE(narrow.DragTo(Vector2D<int>(30, 5)));
    EXPECT_EQ(SliderValues(narrow), std::make_pair(300, 10000));
}

TEST(ScanPreviewTexts, StatusLineAndConnectingStepsNoFasterThanEvery300Milliseconds)
{
    // Bytes are cut down to whole megabytes, so one byte short of 1048576 shows 0MB, while the
    // frame rate is rounded to one decimal. Sizes are padded to four places and a longer number
    // widens its field.
    EXPECT_EQ(ScanPreview::FormatStatusLine(640, 480, 3 * 1048576 + 5, 29.96f), "( 640,  480) VRAM: 3MB 30.0fps");
    EXPECT_EQ(ScanPreview::FormatStatusLine(12345, 7, 1048575, 0.0f), "(12345,    7) VRAM: 0MB 0.0fps");

    Tessarin::Tools::HeldClock clock;
    // The step is kept between calls without any object, so the test looks up where the cycle
    // stands and does not assume text 0.
    const std::string first = ScanPreview::NextConnectingText();
    int index = 0;
    while (first != ScanPreview::kConnectingTexts[index])
        ++index;
    // Five steps pass through all four texts and one more, so the wrap from index 3 to 0 is met
    // from any start. Each step needs more than 300 ms since the last change: 300 keeps the text,
    // 301 moves on.
    for (int step = 1; step <= 5; ++step) {
        clock.Advance(300);
        EXPECT_EQ(ScanPreview::NextConnectingText(), std::string(ScanPreview::kConnectingTexts[(index + step - 1) % 4]))
            << "300 ms is not yet a step";
        clock.Advance(1);
        EXPECT_EQ(ScanPreview::NextConnectingText(), std::string(ScanPreview::kConnectingTexts[(index + step) % 4]));
    }
    EXPECT_EQ(std::string(ScanPreview::kConnectingTexts[0]), "--Connecting to device--");
    EXPECT_EQ(std::string(ScanPreview::kConnectingTexts[1]), "/Connecting to device\\");
    EXPECT_EQ(std::string(ScanPreview::kConnectingTexts[2]), "|Connecting to device|");
    EXPECT_EQ(std::string(ScanPreview::kConnectingTexts[3]), "\\Connecting to device/");
}
