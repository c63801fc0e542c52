/*
 * Turns a small index into one of the platform's system colors and returns it as opaque
 * floating-point RGBA.
 */
#include "UI/SystemColor.h"

#include "Platform/User.h"

namespace Tessarin::UI {

Tools::ColorRgba<float> GetSystemColor(uint32_t index)
{
    // The position in this table is the index callers pass, so an entry inserted in the middle
    // shifts the meaning of the later ones.
    static constexpr int kColors[] = {COLOR_BACKGROUND, COLOR_APPWORKSPACE, COLOR_WINDOW,    COLOR_WINDOWTEXT,
                                      COLOR_HIGHLIGHT,  COLOR_HIGHLIGHTTEXT, COLOR_BTNFACE,  COLOR_BTNHIGHLIGHT,
                                      COLOR_BTNSHADOW,  COLOR_BTNTEXT,       COLOR_INFOBK,   COLOR_INFOTEXT};
    Tools::ColorRgba<float> color;
    color.alpha = 1.0f;
    // With 12 entries, index 11 is the last one looked up; 12 and above return with only alpha set
    // here.
    if (index >= sizeof(kColors) / sizeof(kColors[0]))
        return color;
    const COLORREF value = GetSysColor(kColors[index]);
    // Bytes are scaled to the range 0 to 1, so 51 becomes 0.2.
    color.red = static_cast<float>(GetRValue(value)) / 255.0f;
    color.green = static_cast<float>(GetGValue(value)) / 255.0f;
    color.blue = static_cast<float>(GetBValue(value)) / 255.0f;
    return color;
}

}  // namespace Tessarin::UI
