/*
 * Arranges widgets through a set of configurations, of which the active one is laid out in the
 * current area at the current font scale. Changes of rectangle or font scale lead to a new layout,
 * and OnShow also settles which widgets are visible. The nested drag behaviour finds a divider
 * under the pointer, keeps it as the grab and moves it, then asks the layout to arrange itself
 * again. Most paths do nothing to the widgets while no valid configuration is active.
 */
#include "UI/PivraLayout.h"

#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"
#include "UI/BridgeToWin32/BaseImp.h"

#include <set>
#include <utility>

namespace Tessarin::UI {

namespace {

Tools::Vector2D<float> PointerOf(const MouseEvent& event)
{
    return Tools::Vector2D<float>(static_cast<float>(event.position.x), static_cast<float>(event.position.y));
}

}  // namespace

PivraLayout::PivraLayout()
{
    m_dragBehavior.SetLayout(this);
}

PivraLayout::PivraLayout(const PivraLayout& other) : Specification2D(), IWidget2D()
{
    // The behaviour must point at this object, not at the source. Assignment leaves the behaviour
    // alone, so the link set here survives it.
    m_dragBehavior.SetLayout(this);
    *this = other;
}

PivraLayout& PivraLayout::operator=(const PivraLayout& other)
{
    if (&other == this)
        return *this;
    Specification2D::operator=(other);
    m_activeConfiguration = other.m_activeConfiguration;
    m_area = other.m_area;
    // Only stores the scale; SetFontScale would also run a layout.
    StoreFontScale(other.GetFontScale());
    return *this;
}

PivraLayout::~PivraLayout() = default;

void PivraLayout::AttachWindow(IWindow*) {}

void PivraLayout::OnActiveConfigurationChanged(int32_t, int32_t) {}

void PivraLayout::LayoutActiveConfiguration()
{
    if (!HasValidActiveConfiguration())
        return;
    OptimizeResizeScope batch;
    GetConfigurationAt(m_activeConfiguration)->Layout(m_area, GetFontScale());
}

bool PivraLayout::SetActiveConfiguration(int32_t index)
{
    // Read before the index is overwritten, so that the change hook receives both the old and the
    // new configuration.
    const int32_t old = GetActiveConfiguration();
    m_activeConfiguration = index;
    SetVisible(true);
    OnActiveConfigurationChanged(old, GetActiveConfiguration());
    return true;
}

bool PivraLayout::GetReferenceSize(Tools::Vector2D<float>& size, int32_t index)
{
    if (!HasValidActiveConfiguration())
        return false;
    const Pivra::Configuration2D& active = *GetConfigurationAt(m_activeConfiguration);
    // An index of -1 asks for the midpoint of reference sizes 0 and 1: 100 by 50 and 300 by 150
    // give 200 by 100. Other indices go straight to the configuration.
    if (index != -1)
        return active.GetReferenceSize(index, size);
    Tools::Vector2D<float> small(0, 0);
    Tools::Vector2D<float> large(0, 0);
    const bool found = active.GetReferenceSize(0, small) && active.GetReferenceSize(1, large);
    size = Tools::Vector2D<float>((small.x + large.x) * 0.5f, (small.y + large.y) * 0.5f);
    return found;
}

// Lays out first, so widgets have their places before they are shown. Widgets that an inactive
// configuration shares with the active one are spared from hiding. With no valid configuration the
// set stays empty, and every configuration hides all its widgets.
bool PivraLayout::OnShow(bool show)
{
    LayoutActiveConfiguration();
    std::set<Pivra::IWidget2D*> active;
    const bool valid = HasValidActiveConfiguration();
    if (valid)
        GetConfigurationAt(m_activeConfiguration)->CollectWidgets(active);
    for (int32_t i = 0; i < GetNumberOfConfigurations(); ++i) {
        if (!valid || i != m_activeConfiguration)
            GetConfigurationAt(i)->HideWidgetsNotIn(active);
    }
    if (valid) {
        Pivra::Configuration2D& configuration = *GetConfigurationAt(m_activeConfiguration);
        if (show)
            configuration.ShowWidgets();
        else
            configuration.HideWidgetsNotIn({});
    }
    return show;
}

void PivraLayout::OnSetRectangle(const Tools::Box2D<int>& rectangle)
{
    // The area is kept even without a valid configuration, so a later layout can use it.
    m_area = Tools::Box2D<float>(static_cast<float>(rectangle.GetX()), static_cast<float>(rectangle.GetY()),
                                 static_cast<float>(rectangle.GetWidth()), static_cast<float>(rectangle.GetHeight()));
    if (HasValidActiveConfiguration())
        GetConfigurationAt(m_activeConfiguration)->Layout(m_area, GetFontScale());
}

void PivraLayout::SetFontScale(float scale)
{
    // Must come before the layout, which reads the scale back through GetFontScale.
    IWidget2D::SetFontScale(scale);
    LayoutActiveConfiguration();
}

bool PivraLayout::DynamicLayoutBehavior::WantsHoverMoves(IWindow*)
{
    return m_layout != nullptr;
}

void PivraLayout::DynamicLayoutBehavior::OnMouseMove(const MouseEvent& event, bool&)
{
    if (m_layout == nullptr)
        return;
    const int32_t active = m_layout->GetActiveConfiguration();
    if (IsDragging(event.window) && m_grab.valid) {
        // A new layout is run only when DragDivider returns true. The return below keeps drag
        // moves out of the hover trace.
        if (m_layout->DragDivider(active, PointerOf(event), m_grab, m_layout->GetArea()))
            m_layout->LayoutActiveConfiguration();
        return;
    }
    // The behaviour's running number names it in the trace; its address would tell nothing and leak a pointer.
    std::string line = Tools::FormatToString("%d: (%d, %d)", GetID(), event.position.x, event.position.y);
    Pivra::Specification2D::DividerHit hover;
    if (m_layout->HitTestDivider(active, PointerOf(event), hover))
        line += Tools::FormatToString(" : [%d, %d, %d : %1.2f %1.2f]", hover.regionID, hover.columnDivider,
                                      hover.rowDivider, static_cast<double>(hover.dividerPosition.x),
                                      static_cast<double>(hover.dividerPosition.y));
    Tools::Trace("%s\r\n", line.c_str());
}

bool PivraLayout::DynamicLayoutBehavior::OnStartDrag(const MouseEvent& event, bool&)
{
    // Drops the previous grab, so a failed hit test cannot leave an old divider held. The hit test
    // fills the new grab, and its result decides whether the drag starts.
    m_grab.Reset();
    if (m_layout == nullptr)
        return false;
    return m_layout->HitTestDivider(m_layout->GetActiveConfiguration(), PointerOf(event), m_grab);
}

void PivraLayout::DynamicLayoutBehavior::OnEndDrag(const MouseEvent&, bool&)
{
    m_grab.valid = false;
}

int32_t InterpolateInt(int32_t a, int32_t b, int32_t ka, int32_t kb, int32_t k)
{
    // Both keys equal give no line; the first value stands rather than a division by zero.
    if (ka == kb)
        return a;
    // Values are swapped along with their keys, so each pair stays together and the divisor below
    // is positive.
    if (ka > kb) {
        std::swap(a, b);
        std::swap(ka, kb);
    }
    const float t = static_cast<float>(k - ka) / static_cast<float>(kb - ka);
    // Adding 0.5 before truncation rounds a positive result to the nearest integer: from 10 at key
    // 0 to 20 at key 4, key 1 gives 12.5 and so 13. Keys outside the range extrapolate, as t is
    // not clamped.
    return static_cast<int32_t>(static_cast<float>(a) * (1.0f - t) + static_cast<float>(b) * t + 0.5f);
}

}  // namespace Tessarin::UI
