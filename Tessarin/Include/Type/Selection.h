#pragma once

#include "Type/SelectionBase.h"

namespace Tessarin::Type {

// A selection set's state: the selection itself (the base part), the items under the pointer (hover) and the
// items in focus. Only the base part is stored; copies and comparisons take all three.
class Selection : public SelectionBase {
public:
    Selection() = default;
    Selection(const Selection& other) = default;
    Selection& operator=(const Selection& other) = default;
    ~Selection() override = default;

    using SelectionBase::Init;
    // The declared range of all three parts.
    void SetRange(int32_t minimum, int32_t maximum) override;

    virtual void Init(bool single, int32_t defaultSelection, bool hoverSingle, bool focusSingle);
    // Selects what is hovered, in the base part and in the focus part; with replace, what was selected goes.
    virtual bool SelectHoverItems(bool replace);
    // Toggles every hovered item in the base part and puts it in focus.
    virtual bool ToggleHoverItems();
    virtual const SelectionBase& GetHoverSelection() const { return m_hover; }
    virtual SelectionBase& GetHoverSelection() { return m_hover; }
    virtual const SelectionBase& GetFocusSelection() const { return m_focus; }
    virtual SelectionBase& GetFocusSelection() { return m_focus; }

    bool operator==(const Selection& other) const;
    bool operator!=(const Selection& other) const { return !(*this == other); }

private:
    SelectionBase m_hover;
    SelectionBase m_focus;
};

}  // namespace Tessarin::Type
