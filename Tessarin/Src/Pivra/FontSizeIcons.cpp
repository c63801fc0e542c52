/*
 * Paints the small square command icons in code instead of loading them. Each loader passes a
 * fixed size, 16 or 24, and a sign to Draw, which allocates the image, lays down the badge and
 * then puts the sign over it with FillRect. Lengths are fractions of the size in integer division,
 * so one drawing serves both sizes. A loader returns false only when the image could not be
 * allocated.
 */
#include "Pivra/FontSizeIcons.h"

#include "Tools/Image2DRgba.h"

namespace Tessarin::Pivra {

namespace {

using Pixel = Tools::Image2DRgba::Pixel;

// Draw uses the value as an index into its colours, so the order here and there must agree.
enum class Sign { Plus, Minus, Equals, Info };

// Pixels outside the image are skipped one by one, so a rectangle may reach over the border; a
// width or height of 0 or less paints nothing.
void FillRect(Tools::Image2DRgba& image, int left, int top, int width, int height, const Pixel& colour)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight())
                image[y][x] = colour;
}

// A rounded badge in the command's colour with a white sign on it; the corners stay transparent.
bool Draw(Tools::Image2DRgba& image, int size, Sign sign)
{
    if (!image.Allocate(size, size))
        return false;
    image.Fill(Pixel(0, 0, 0, 0));
    const Pixel colours[] = {Pixel(40, 140, 60, 255), Pixel(190, 50, 40, 255), Pixel(90, 90, 100, 255),
                             Pixel(40, 90, 190, 255)};
    const Pixel badge = colours[static_cast<int>(sign)];
    const Pixel white(255, 255, 255, 255);
    const int corner = size / 8;
    // Two overlapping rectangles make the badge, and only the corner squares lie in neither. At
    // size 16 corner is 2, so 2 by 2 pixels stay transparent at each corner.
    FillRect(image, corner, 0, size - 2 * corner, size, badge);
    FillRect(image, 0, corner, size, size - 2 * corner, badge);
    const int stroke = size / 8;
    const int middle = size / 2;
    const int arm = size * 5 / 16;
    switch (sign) {
    case Sign::Plus:
        // At size 16, stroke is 2, middle 8 and arm 5, so this bar covers columns 3 to 12 and rows
        // 6 to 7.
        FillRect(image, middle - arm, middle - stroke / 2 - 1, 2 * arm, stroke, white);
        FillRect(image, middle - stroke / 2 - 1, middle - arm, stroke, 2 * arm, white);
        break;
    case Sign::Minus:
        FillRect(image, middle - arm, middle - stroke / 2 - 1, 2 * arm, stroke, white);
        break;
    case Sign::Equals:
        FillRect(image, middle - arm, middle - 2 * stroke, 2 * arm, stroke, white);
        FillRect(image, middle - arm, middle + stroke, 2 * arm, stroke, white);
        break;
    case Sign::Info:
        FillRect(image, middle - stroke / 2 - 1, size / 5, stroke, stroke, white);
        FillRect(image, middle - stroke / 2 - 1, size / 5 + 2 * stroke, stroke, size - size / 5 * 2 - 2 * stroke, white);
        break;
    }
    return true;
}

}  // namespace

bool LoadIncreaseFontIcon16(Tools::Image2DRgba& image)
{
    return Draw(image, 16, Sign::Plus);
}

bool LoadIncreaseFontIcon24(Tools::Image2DRgba& image)
{
    return Draw(image, 24, Sign::Plus);
}

bool LoadDecreaseFontIcon16(Tools::Image2DRgba& image)
{
    return Draw(image, 16, Sign::Minus);
}

bool LoadDecreaseFontIcon24(Tools::Image2DRgba& image)
{
    return Draw(image, 24, Sign::Minus);
}

bool LoadDefaultFontIcon16(Tools::Image2DRgba& image)
{
    return Draw(image, 16, Sign::Equals);
}

bool LoadDefaultFontIcon24(Tools::Image2DRgba& image)
{
    return Draw(image, 24, Sign::Equals);
}

bool LoadAboutPivraIcon16(Tools::Image2DRgba& image)
{
    return Draw(image, 16, Sign::Info);
}

bool LoadAboutPivraIcon24(Tools::Image2DRgba& image)
{
    return Draw(image, 24, Sign::Info);
}

}  // namespace Tessarin::Pivra
