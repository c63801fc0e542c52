#pragma once

#include "Tools/Vector2D.h"
#include "GLUI/ScreenBases/GeneratedLayout.h"

#include <cstddef>

namespace Tessarin::Tellarion {

// An object that a screen hands on to the screens it embeds; the screens that pass one agree on what it is.
class ISharedObject {
public:
    virtual ~ISharedObject() = default;
};

// The members of a screen and the factory that makes their controls are the generated layouts' own.
using ControlKind = UI::LayoutMemberKind;
using ScreenMember = UI::LayoutMember;
using ControlFactory = UI::LayoutControlFactory;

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
};

}  // namespace Tessarin::Tellarion
