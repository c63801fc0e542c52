/*
 * Describes one control of a layout by its name, a pointer to it and the creation arguments its
 * kind needs, so that one loop can create controls of different types. The constructor chosen
 * decides which pointer type the variant holds, and CreateControl visits that variant to read the
 * arguments back. GeneratedLayout takes the widget for placement from here and creates the control
 * through LayoutControlFactory.
 */
#include "GLUI/ScreenBases/LayoutMember.h"

#include "UI/Button.h"
#include "UI/CheckBox.h"
#include "UI/ComboBox.h"
#include "UI/Edit.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/ListBox.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/ProgressBar.h"
#include "UI/Slider.h"
#include "UI/Static.h"
#include "GLUI/GLControls/Tab.h"

namespace Tessarin::UI {

namespace {

// The overload set that std::visit picks a member's creation call from.
template <typename... Calls>
struct MemberCreationCalls : Calls... {
    using Calls::operator()...;
};
// Lets the braces in CreateControl deduce the lambdas' types, which cannot be written out by hand.
template <typename... Calls>
MemberCreationCalls(Calls...) -> MemberCreationCalls<Calls...>;

}  // namespace

// Only the control's address is kept, here and in the other constructors, so the control must
// outlive its description.
LayoutMember::LayoutMember(const char* name, Button& button, const char* label)
    : m_name(name), m_control(&button), m_label(label)
{
}

LayoutMember::LayoutMember(const char* name, Static& text, const char* label)
    : m_name(name), m_control(&text), m_label(label)
{
}

LayoutMember::LayoutMember(const char* name, Edit& edit, uint32_t editOptions)
    : m_name(name), m_control(&edit), m_flags(editOptions)
{
}

// What m_flags means depends on the control: a yes or no here, option bits for an edit field, a
// window ID for a check box.
LayoutMember::LayoutMember(const char* name, ListBox& list, bool singleColumn)
    : m_name(name), m_control(&list), m_flags(singleColumn ? 1 : 0)
{
}

LayoutMember::LayoutMember(const char* name, ComboBox& combo) : m_name(name), m_control(&combo) {}

LayoutMember::LayoutMember(const char* name, PivraResize& grip) : m_name(name), m_control(&grip) {}

// The signed ID is stored unsigned and cast back on creation, so -1 comes out as -1 again.
LayoutMember::LayoutMember(const char* name, CheckBox& box, const char* label, int32_t windowID)
    : m_name(name), m_control(&box), m_label(label), m_flags(static_cast<uint32_t>(windowID))
{
}

// The two constants must be separate bits, because a slider can be vertical and inverted at once.
LayoutMember::LayoutMember(const char* name, Slider& slider, bool vertical, bool inverted)
    : m_name(name), m_control(&slider), m_flags((vertical ? kSliderVertical : 0) | (inverted ? kSliderInverted : 0))
{
}

LayoutMember::LayoutMember(const char* name, ProgressBar& bar) : m_name(name), m_control(&bar) {}

LayoutMember::LayoutMember(const char* name, Tab& tab, const Type::SelectionSet& tabSet,
                           const Type::CommandID& closeCommand)
    : m_name(name), m_control(&tab), m_tabSet(tabSet), m_closeCommand(closeCommand)
{
}

LayoutMember::LayoutMember(const char* name, IGLWindow& view, int32_t windowFlags)
    : m_name(name), m_control(&view), m_flags(static_cast<uint32_t>(windowFlags))
{
}

IWindow* LayoutMember::GetWindow() const
{
    // The return type is spelled out because std::visit needs the same type from every
    // alternative; without it each lambda would return its own control type.
    return std::visit([](auto* control) -> IWindow* { return control; }, m_control);
}

Pivra::IWidget2D* LayoutMember::GetWidget() const
{
    return GetWindow();
}

bool LayoutMember::CreateControl(Workflow::IWorkflow* owner, IWindow* parent) const
{
    // Every control type in the variant needs a call here, all with the same return type. A type
    // added without one does not compile.
    return std::visit(
        MemberCreationCalls{
            [&](Button* button) { return button->Create(owner, parent, m_label, false); },
            [&](Static* text) { return text->Create(owner, parent, m_label); },
            [&](Edit* edit) { return edit->Create(owner, parent, m_flags); },
            [&](ListBox* list) { return list->Create(owner, parent, m_flags != 0); },
            [&](ComboBox* combo) { return combo->Create(owner, parent); },
            [&](PivraResize* grip) { return grip->Create(owner, parent); },
            [&](CheckBox* box) { return box->Create(owner, parent, m_label, static_cast<int32_t>(m_flags)); },
            [&](Slider* slider) {
                // Takes apart the bits that the slider's constructor joined.
                return slider->Create(owner, parent, (m_flags & kSliderVertical) != 0,
                                      (m_flags & kSliderInverted) != 0);
            },
            [&](ProgressBar* bar) { return bar->Create(owner, parent); },
            [&](Tab* tab) { return tab->Create(owner, parent, m_tabSet, m_closeCommand); },
            [&](IGLWindow* view) { return view->CreateWindowImp(owner, parent, static_cast<int32_t>(m_flags)); },
        },
        m_control);
}

bool LayoutControlFactory::Create(const LayoutMember& member, Workflow::IWorkflow* owner, IWindow* parent)
{
    // The default way to create a member, used by GeneratedLayout::CreateMembers when no other
    // factory is set.
    return member.CreateControl(owner, parent);
}

}  // namespace Tessarin::UI
