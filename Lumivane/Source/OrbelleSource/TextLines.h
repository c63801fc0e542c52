#pragma once

#include "Tools/Box2D.h"
#include "Tools/Vector2D.h"

#include <string>
#include <vector>

namespace Tessarin::Corlune {
class FontStyle;
struct FontFormat;
class TextureFont;
}  // namespace Tessarin::Corlune

// Lines of text shown together, such as the hover text of an overlay entry.
class TextLines : public std::vector<std::string> {
public:
    static constexpr float kMargin = 5.0f;

    // Where the text of the lines starts (the box before its margin is added): beside the anchor, to its right
    // or ending at it, centred on it in height and kept inside the rectangle's height so that the framed box
    // begins at the rectangle's top or ends at its bottom.
    static Tessarin::Tools::Box2D<float> PlaceTextBox(float width, float lineHeight, int lines,
                                                      const Tessarin::Tools::Vector2D<float>& anchor,
                                                      const Tessarin::Tools::Box2D<float>& rectangle,
                                                      bool toTheRight);

    // The lines one below the other, white in a dark box framed in the format's text colour, in window pixels
    // (y down). The format comes back as it was given; every GL attribute is kept.
    void DrawTextListBox(Tessarin::Corlune::TextureFont& font, const Tessarin::Corlune::FontStyle& style,
                         Tessarin::Corlune::FontFormat& format, const Tessarin::Tools::Vector2D<float>& anchor,
                         const Tessarin::Tools::Box2D<float>& rectangle, bool toTheRight) const;
};
