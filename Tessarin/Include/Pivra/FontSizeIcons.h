#pragma once

namespace Tessarin::Tools {
class Image2DRgba;
}

namespace Tessarin::Pivra {

// The toolbar icons of the four font-size commands, 16 x 16 and 24 x 24 pixels, RGBA with transparent
// surroundings. Each fills the image (resizing it as needed) and answers whether it now holds the picture.
bool LoadIncreaseFontIcon16(Tools::Image2DRgba& image);
bool LoadIncreaseFontIcon24(Tools::Image2DRgba& image);
bool LoadDecreaseFontIcon16(Tools::Image2DRgba& image);
bool LoadDecreaseFontIcon24(Tools::Image2DRgba& image);
bool LoadDefaultFontIcon16(Tools::Image2DRgba& image);
bool LoadDefaultFontIcon24(Tools::Image2DRgba& image);
bool LoadAboutPivraIcon16(Tools::Image2DRgba& image);
bool LoadAboutPivraIcon24(Tools::Image2DRgba& image);

}  // namespace Tessarin::Pivra
