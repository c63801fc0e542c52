/*
 * Shows the image stack screen at its smallest reference size and judges the text by the pixels
 * that reach the display. The window is captured again and again until each heading and each
 * listed button has dark pixels inside its design rectangle. The heights of those dark areas are
 * then compared, so the relation between heading and label fonts is tested without asking for a
 * font size. The last capture taken while polling is the one that gets measured.
 */
#include "ImageStackRows.h"

#include <algorithm>
#include <chrono>
#include <utility>

using namespace ScreenTest;

using ImageStackOnScreen = TopLevelScreenTest;

namespace {

// The first and last row and column of dark (text) pixels inside a rectangle, or an empty range.
struct Ink {
    // The start values form an empty range: the first dark pixel lowers top and left and raises
    // bottom and right at once. Until then bottom is below top and Found is false.
    int top = 1 << 20;
    int bottom = -1;
    int left = 1 << 20;
    int right = -1;
    bool Found() const { return bottom >= top && right >= left; }
    // Both ends are included, so rows 5 to 14 give 10. The result means something only after
    // Found, because an empty range gives a large negative number.
    int Height() const { return bottom - top + 1; }
};

// Two pixels are left out along each side so that a thin border is not taken for text: a box from
// 0 to 20 is searched from 2 to 17.
Ink InkIn(const Platform::Testing::Image& image, const Box2D<float>& box)
{
    Ink ink;
    const int x0 = static_cast<int>(box.GetX()) + 2;
    const int y0 = static_cast<int>(box.GetY()) + 2;
    for (int y = y0; y < static_cast<int>(box.GetBottom()) - 2; ++y)
        for (int x = x0; x < static_cast<int>(box.GetRight()) - 2; ++x) {
            const COLORREF pixel = image.At(x, y);
            // Dark means a channel sum under 300: (100, 100, 99) counts and (100, 100, 100) does
            // not.
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 300) {
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    return ink;
}

// The name has to be that of a row, since the search result is dereferenced directly. The
// reference points into the shared table.
const Box2D<float>& Design0Of(const char* member)
{
    return std::find_if(kImageStackRows.begin(), kImageStackRows.end(),
                        [&](const Row& row) { return std::string(row.member) == member; })
        ->designs[0];
}

}  // namespace

TEST_F(ImageStackOnScreen, TheControlsStandAtDesignZeroAndTheHeadingsAreDrawnLargerThanTheButtonLabels)
{
    ASSERT_TRUE(UITest::MakeTopLevel(m_window, "Image stack", RECT{60, 60, 60 + 228, 60 + 400}));
    // This grey sums to 708, far above the limit for dark pixels, so it cannot count as ink.
    m_window.m_colourImp->colour = RGB(236, 236, 236);
    OpenImageStack screen;
    screen.Tessarin::UI::PivraLayout::SetFontScale(0);
    ASSERT_TRUE(screen.UpdateLayout(&m_window));
    ExpectWindowsAtDesign(screen, 0);

    const char* const headings[] = {"m_staticPrompt1", "m_staticPrompt2", "m_staticPrompt3", "m_staticPrompt4"};
    const char* const buttons[] = {"m_butSelectImages", "m_butMoveUp", "m_butSave", "m_butCancel"};
    Platform::Testing::Image image;
    // The condition also does the capturing, and the image it leaves behind is used below.
    // Requiring ink everywhere first keeps an undrawn button, with its negative height, from
    // passing as smaller than a heading.
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil(
        [&] {
            image = Platform::Testing::CaptureWindow(m_window.GetHandle());
            return std::all_of(std::begin(headings), std::end(headings),
                               [&](const char* member) { return InkIn(image, Design0Of(member)).Found(); }) &&
                   std::all_of(std::begin(buttons), std::end(buttons),
                               [&](const char* member) { return InkIn(image, Design0Of(member)).Found(); });
        },
        std::chrono::seconds(5)))
        << "every heading and button is drawn with its text";

    int smallestHeading = 1 << 20;
    for (const char* member : headings)
        smallestHeading = std::min(smallestHeading, InkIn(image, Design0Of(member)).Height());
    for (const char* member : buttons)
        EXPECT_LT(InkIn(image, Design0Of(member)).Height(), smallestHeading) << member;
    // The check passes when no ink is found here, and otherwise as long as the ink is no taller
    // than the smallest heading.
    EXPECT_FALSE(InkIn(image, Design0Of("m_staticX1")).Found() &&
                 InkIn(image, Design0Of("m_staticX1")).Height() > smallestHeading)
        << "the x between the spacings is small text";
}
