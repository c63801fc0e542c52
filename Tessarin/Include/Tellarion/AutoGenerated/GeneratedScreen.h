#pragma once

#include "Tools/Vector2D.h"
#include "UI/GeneratedLayout.h"

#include <cstddef>
#include <cstdint>
#include <variant>

namespace Tessarin::UI {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class Image;
class ListBox;
class PivraResize;
class Static;
class Tab;
}  // namespace Tessarin::UI

namespace Tessarin::Tellarion {

// An object that a screen hands on to the screens it embeds; the screens that pass one agree on what it is.
class ISharedObject {
public:
    virtual ~ISharedObject() = default;
};

// What a member's creation call makes.
enum class ControlKind { Button, Static, Edit, ListBox, ComboBox, Resize, CheckBox, Tab, Image };

// One control member of a screen: the name of the member (and of its region in every configuration), the control
// and what its creation call is given: a button's label (never flat), a static text's text, an edit's option bits,
// whether a list is one scrolled column, a check box's label and window id (its flags), a tab strip's selection
// set (with no close command; the set is the caller's and outlives the member), nothing for a picture.
class ScreenMember {
public:
    ScreenMember(const char* name, UI::Button& button, const char* label);
    ScreenMember(const char* name, UI::Static& text, const char* label);
    ScreenMember(const char* name, UI::Edit& edit, uint32_t editOptions);
    ScreenMember(const char* name, UI::ListBox& list, bool singleColumn);
    ScreenMember(const char* name, UI::ComboBox& combo);
    ScreenMember(const char* name, UI::PivraResize& grip);
    ScreenMember(const char* name, UI::CheckBox& box, const char* label, int32_t windowID);
    ScreenMember(const char* name, UI::Tab& tab, const Type::SelectionSet& tabSet);
    ScreenMember(const char* name, UI::Image& image);

    const char* GetName() const { return m_name; }
    ControlKind GetKind() const { return static_cast<ControlKind>(m_control.index()); }
    const char* GetLabel() const { return m_label; }
    uint32_t GetFlags() const { return m_flags; }
    // A tab strip's set; null for every other control.
    const Type::SelectionSet* GetTabSet() const { return m_tabSet; }
    UI::IWindow* GetWindow() const;
    Pivra::IWidget2D* GetWidget() const;
    // Makes the member's own control in the parent; whether its window exists.
    bool CreateControl(Workflow::IWorkflow* owner, UI::IWindow* parent) const;

private:
    using Control = std::variant<UI::Button*, UI::Static*, UI::Edit*, UI::ListBox*, UI::ComboBox*, UI::PivraResize*,
                                 UI::CheckBox*, UI::Tab*, UI::Image*>;

    const char* m_name;
    Control m_control;
    const char* m_label = "";
    uint32_t m_flags = 0;
    const Type::SelectionSet* m_tabSet = nullptr;
};

// Makes the controls of a screen's members. The plain factory makes the member's own control; tests put one of
// their own in its place.
class ControlFactory {
public:
    virtual ~ControlFactory() = default;
    virtual bool Create(const ScreenMember& member, Workflow::IWorkflow* owner, UI::IWindow* parent);
};

// The generated bases of the sharing-service screens: a workflow that owns its screen's controls, builds the
// screen's configurations from tables of placements, makes the controls in the parent window in the byte order
// of their member names until one fails, and shows the configuration selected in its configuration set. The
// bases bind nothing; the workflows derived from them bind the controls in OnLayoutBuilt or after BuildScreen.
class GeneratedScreen : public UI::GeneratedLayout {
public:
    // One configuration's table: its name, its two reference sizes (width, height) and its placements in order.
    using ScreenConfiguration = UI::GeneratedLayout::ConfigurationTable;

    GeneratedScreen(const Type::SelectionSet& configurationSet, int numberOfConfigurations);
    ~GeneratedScreen() override;

    // The hooks of the screens, in their order after CreateSelectionSets.
    // Whether the workflow can work with the shared object; true.
    virtual bool AcceptSharedObject(ISharedObject* object);
    // The principal object handed on to embedded screens and its three companions; none.
    virtual ISharedObject* GetSharedObject();
    virtual ISharedObject* GetSharedFirst();
    virtual ISharedObject* GetSharedSecond();
    virtual ISharedObject* GetSharedThird();
    // Hand the objects on; nothing here.
    virtual void PassSharedThird(ISharedObject* object, ISharedObject* third);
    virtual void PassSharedPair(ISharedObject* object, ISharedObject* first, ISharedObject* second);
    // Runs once the controls are made, before the layout is finalised: hands the shared objects on when there
    // are any.
    virtual void OnLayoutBuilt();

    // The factory that makes the controls; null for the plain one. The factory is the caller's.
    void SetControlFactory(ControlFactory* factory) { m_factory = factory; }

protected:
    // Runs in the build after the shared object's acceptance and before the configurations: the place where a
    // screen made of other screens embeds them and has them lay themselves out. The answer so far in, the new
    // answer out; the answer unchanged here.
    virtual bool BuildEmbeddedScreens(UI::IWindow* parent, bool ok);
    // The widget of a placement that names no member, such as an embedded screen; null (an empty cell) here.
    virtual Pivra::IWidget2D* GetEmbeddedWidget(const char* name);

    // The whole build: the configuration set, the shared object's acceptance, the embedded screens, the layout
    // named layoutName with
    // every configuration of the table, the controls (none without a parent; a member whose window already stands
    // in this parent keeps it), OnLayoutBuilt, and configuration 0 shown in the parent's client area. Whether the
    // set, the acceptance and every creation succeeded.
    bool BuildScreen(UI::IWindow* parent, const char* layoutName, const ScreenConfiguration* configurations,
                     size_t configurationCount, const ScreenMember* members, size_t memberCount);

private:
    bool CreateMember(const ScreenMember& member, UI::IWindow* parent);

    ControlFactory* m_factory = nullptr;
};

}  // namespace Tessarin::Tellarion
