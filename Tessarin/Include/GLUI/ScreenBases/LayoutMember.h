#pragma once

#include "Type/BaseID.h"

#include <cstdint>
#include <variant>

namespace Tessarin::Pivra {
class IWidget2D;
}

namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::UI {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class IGLWindow;
class IWindow;
class ListBox;
class PivraResize;
class ProgressBar;
class Slider;
class Static;
class Tab;

// What a member's creation call makes. A view is any GL window made with window flags (pictures, the product's
// views).
enum class LayoutMemberKind { Button, Static, Edit, ListBox, ComboBox, Resize, CheckBox, Slider, ProgressBar, Tab, View };

// One control member of a generated layout: the name of the member (and of its region in every configuration), the
// control and what its creation call is given: a button's label (never flat), a static text's text, an edit's
// option bits, whether a list is one scrolled column, a check box's label and window id, a slider's vertical (1)
// and inverted (2) bits, a tab strip's tab set and close command, a view's window flags (all but the labels in
// the flags).
class LayoutMember {
public:
    static constexpr uint32_t kSliderVertical = 1;
    static constexpr uint32_t kSliderInverted = 2;

    LayoutMember(const char* name, Button& button, const char* label);
    LayoutMember(const char* name, Static& text, const char* label);
    LayoutMember(const char* name, Edit& edit, uint32_t editOptions);
    LayoutMember(const char* name, ListBox& list, bool singleColumn);
    LayoutMember(const char* name, ComboBox& combo);
    LayoutMember(const char* name, PivraResize& grip);
    LayoutMember(const char* name, CheckBox& box, const char* label, int32_t windowID);
    LayoutMember(const char* name, Slider& slider, bool vertical, bool inverted);
    LayoutMember(const char* name, ProgressBar& bar);
    LayoutMember(const char* name, Tab& tab, const Type::SelectionSet& tabSet, const Type::CommandID& closeCommand);
    LayoutMember(const char* name, IGLWindow& view, int32_t windowFlags);

    const char* GetName() const { return m_name; }
    LayoutMemberKind GetKind() const { return static_cast<LayoutMemberKind>(m_control.index()); }
    const char* GetLabel() const { return m_label; }
    uint32_t GetFlags() const { return m_flags; }
    const Type::SelectionSet& GetTabSet() const { return m_tabSet; }
    const Type::CommandID& GetCloseCommand() const { return m_closeCommand; }
    IWindow* GetWindow() const;
    Pivra::IWidget2D* GetWidget() const;
    // Makes the member's own control in the parent; whether its window exists.
    bool CreateControl(Workflow::IWorkflow* owner, IWindow* parent) const;

private:
    using Control = std::variant<Button*, Static*, Edit*, ListBox*, ComboBox*, PivraResize*, CheckBox*, Slider*,
                                 ProgressBar*, Tab*, IGLWindow*>;

    const char* m_name;
    Control m_control;
    const char* m_label = "";
    uint32_t m_flags = 0;
    Type::SelectionSet m_tabSet;
    Type::CommandID m_closeCommand;
};

// Makes the controls of a layout's members. The plain factory makes the member's own control; tests put one of
// their own in its place.
class LayoutControlFactory {
public:
    virtual ~LayoutControlFactory() = default;
    virtual bool Create(const LayoutMember& member, Workflow::IWorkflow* owner, IWindow* parent);
};

}  // namespace Tessarin::UI
