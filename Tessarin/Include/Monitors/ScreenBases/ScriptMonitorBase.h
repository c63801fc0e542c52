#pragma once

#include "UI/Button.h"
#include "GLUI/ScreenBases/GeneratedLayout.h"
#include "UI/ListBox.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/Static.h"

TESSARIN_SELECTION_SET(ScriptMonitorBase, ActiveConfiguration)

// The generated layout of the script monitor: the actions of an undo history beside the operations of the chosen
// one, Close and the resize grip, in one configuration, "Configuration 1". The set
// SelectionSet_ScriptMonitorBase::ActiveConfiguration names the shown configuration.
class ScriptMonitorBase : public Tessarin::UI::GeneratedLayout {
public:
    ScriptMonitorBase();
    ~ScriptMonitorBase() override;

    // Lays out the six regions and makes the controls in the parent; the creations stop at the first failure, the
    // rest always runs. The answer is whether everything succeeded.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;

protected:
    Tessarin::UI::Button m_butClose;
    Tessarin::UI::PivraResize m_pivraResize;
    Tessarin::UI::ListBox m_listActions;
    Tessarin::UI::Static m_staticActions;
    Tessarin::UI::Static m_staticOperations;
    Tessarin::UI::ListBox m_listOperations;
};
