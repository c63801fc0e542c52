#include "Type/Selection.h"

namespace Tessarin::Type {

void Selection::SetRange(int32_t minimum, int32_t maximum)
{
    SelectionBase::SetRange(minimum, maximum);
    m_hover.SetRange(minimum, maximum);
    m_focus.SetRange(minimum, maximum);
}

void Selection::Init(bool single, int32_t defaultSelection, bool hoverSingle, bool focusSingle)
{
    SelectionBase::Init(single, defaultSelection);
    m_hover.Init(hoverSingle, kNone);
    m_focus.Init(focusSingle, kNone);
}

bool Selection::SelectHoverItems(bool replace)
{
    bool changed = false;
    if (replace) {
        changed |= SelectionBase::UnSelectAll();
        changed |= m_focus.UnSelectAll();
    }
    for (const Range& range : m_hover.GetRanges()) {
        changed |= SelectionBase::SelectRange(range.minimum, range.maximum);
        changed |= m_focus.SelectRange(range.minimum, range.maximum);
    }
    return changed;
}

bool Selection::ToggleHoverItems()
{
    bool changed = false;
    std::vector<int32_t> hovered;
    m_hover.GetSelectedItems(hovered);
    for (int32_t index : hovered) {
        changed |= SelectionBase::ToggleSelection(index);
        changed |= m_focus.Select(index);
    }
    return changed;
}

bool Selection::operator==(const Selection& other) const
{
    return SelectionBase::operator==(other) && m_hover == other.m_hover && m_focus == other.m_focus;
}

}  // namespace Tessarin::Type
