#pragma once

namespace Tessarin::Tools {
class IFile;
class Image2DRgba;
}  // namespace Tessarin::Tools

namespace Tessarin::Pivra {

// The pictures the layout technology carries inside the program: the toolbar icons of the four font-size
// commands (16 x 16 and 24 x 24), the two 60 x 60 buttons of the font-size overlay and the 12 x 12 resize grip,
// RGBA with transparent surroundings. Each loader gives the image the picture's size (an image of that size
// keeps its storage), decodes the stored picture into it and answers whether it now holds the picture; after
// a failed decode the image has the picture's size and is fully transparent.
bool LoadIncreaseFontIcon16(Tools::Image2DRgba& image);
bool LoadIncreaseFontIcon24(Tools::Image2DRgba& image);
bool LoadDecreaseFontIcon16(Tools::Image2DRgba& image);
bool LoadDecreaseFontIcon24(Tools::Image2DRgba& image);
bool LoadDefaultFontIcon16(Tools::Image2DRgba& image);
bool LoadDefaultFontIcon24(Tools::Image2DRgba& image);
bool LoadAboutPivraIcon16(Tools::Image2DRgba& image);
bool LoadAboutPivraIcon24(Tools::Image2DRgba& image);
bool LoadDecreaseFontOverlayImage(Tools::Image2DRgba& image);
bool LoadIncreaseFontOverlayImage(Tools::Image2DRgba& image);
bool LoadResizeGripIcon(Tools::Image2DRgba& image);

// Appends the bytes that a NUL-terminated hex text spells (two digits a byte, high digit first, capital or
// small letters) to the file at its position and answers the result of the write. A last single digit is
// ignored; a text holding anything but hex digits writes nothing and answers false.
bool HexTextToMemoryFile(Tools::IFile& file, const char* text);

}  // namespace Tessarin::Pivra
