/*
 * Works out the expected close cross from a formula, compares both loaded crosses with it pixel by
 * pixel, and checks the size of the resize grip.
 */
#include "Tools/Image2DRgba.h"
#include "UI/BuiltInIcons.h"

#include <gtest/gtest.h>

namespace {

using Tessarin::Tools::Image2DRgba;

// The cross's alpha: 255 on both diagonals, 207 and 159 on their neighbours, 0 elsewhere and on the border.
int CrossAlpha(int x, int y)
{
    if (x < 1 || x > 6 || y < 1 || y > 6)
        return 0;
    int alpha = 0;
    // Each offset is the distance from one diagonal, and the stronger alpha wins. At (3, 2) the
    // offsets are 1 and 2, giving 207; at (2, 3) they are -1 and 2, giving 159.
    for (const int offset : {x - y, (7 - x) - y})
        alpha = std::max(alpha, offset == 0 ? 255 : offset == 1 ? 207 : offset == -1 ? 159 : 0);
    return alpha;
}

}  // namespace

TEST(BuiltInIcons, TheCloseCrossesAreAntiAliasedDiagonalsInRedAndGrey)
{
    struct Case {
        bool (*load)(Image2DRgba&);
        unsigned char grey;
        bool red;
    };
    for (const Case& c : {Case{&Tessarin::UI::LoadTabCloseIcon, 0, true},
                          Case{&Tessarin::UI::LoadTabCloseIconDisabled, 140, false}}) {
        Image2DRgba icon;
        // Starts with a wrong size, so the loader has to replace it with 8 by 8.
        ASSERT_TRUE(icon.Allocate(3, 30));
        ASSERT_TRUE(c.load(icon));
        ASSERT_EQ(icon.GetWidth(), 8);
        ASSERT_EQ(icon.GetHeight(), 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const Image2DRgba::Pixel pixel = icon.GetRow(y)[x];
                EXPECT_EQ(pixel.alpha, CrossAlpha(x, y)) << x << ", " << y;
                // The colour of a fully transparent pixel is left open.
                if (pixel.alpha == 0)
                    continue;
                EXPECT_EQ(pixel.red, c.red ? 255 : c.grey) << x << ", " << y;
                EXPECT_EQ(pixel.green, c.red ? 0 : c.grey) << x << ", " << y;
                EXPECT_EQ(pixel.blue, c.red ? 0 : c.grey) << x << ", " << y;
            }
    }
    // The layout's resize grip is the control layer's too.
    Image2DRgba grip;
    ASSERT_TRUE(Tessarin::UI::LoadResizeGripIcon(grip));
    EXPECT_EQ(grip.GetWidth(), 12);
    EXPECT_EQ(grip.GetHeight(), 12);
}
