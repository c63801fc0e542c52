#pragma once

#include "Tools/Box2D.h"
#include "Tools/Vector2D.h"
#include "Type/BaseID.h"

namespace Tessarin::Corlune {
struct FontFormat;
class TextureFont;
}  // namespace Tessarin::Corlune
namespace Tessarin::Workflow {
class SelectionContext;
}

TESSARIN_SELECTION_SET(OverlayBoundsSlider, Slider)

namespace Tessarin::VR {

// The depth-cropping slider, always horizontal, drawn over the scan preview: two handles, low and high, within a range,
// at least 10 apart while dragged. Value 1 of SelectionSet_OverlayBoundsSlider::Slider is hovered while the
// pointer is over it.
class OverlayBoundsSlider {
public:
    // The handles keep at least this distance while dragged.
    static constexpr int kMinimumGap = 10;

    // Orders the ends and puts both handles on them.
    void SetRange(int a, int b);
    // Orders the pair and clamps it to the range; false, changing nothing, when it equals the handles already.
    bool SetValues(int a, int b);
    void GetValues(int& low, int& high) const;
    // The handles' places in the range, 0 to 1; both 0 for an empty range.
    Tools::Vector2D<float> GetNormalizedValues() const;
    // The handles' x in window pixels.
    Tools::Vector2D<float> GetHandlePositions() const;
    void SetRectangle(const Tools::Box2D<float>& rectangle);
    const Tools::Box2D<float>& GetRectangle() const { return m_rectangle; }
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }
    // The rectangle grown by 10 px left and right and by its height above and below, edges included.
    bool HitTest(const Tools::Vector2D<int>& point) const;
    // Moves the nearer handle (the high one on a tie) to the point's value; false, changing nothing, when the
    // point misses, the slider has no width, or keeping the gap would pass an end of the range.
    bool DragTo(const Tools::Vector2D<int>& point);

    // The overlay's slider in window pixels, with its caption and, while hovered, its values.
    void Render(Workflow::SelectionContext& workflow, Corlune::FontFormat& format, Corlune::TextureFont& font) const;
    // The frames of the two clip planes around the unit square, at z = low and z = high.
    void RenderPlanes(bool highlight) const;

    static void CreateSelectionSet(Workflow::SelectionContext& context, const Type::SelectionSet& dependency);

private:
    int m_low = 0;
    int m_high = 0;
    int m_minimum = 0;
    int m_maximum = 0;
    Tools::Box2D<float> m_rectangle{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Tessarin::VR
