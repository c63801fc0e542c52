#pragma once

#include "UI/Button.h"
#include "UI/CheckBox.h"
#include "UI/ComboBox.h"
#include "UI/Edit.h"
#include "GLUI/ScreenBases/GeneratedLayout.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/Static.h"
#include "Monitors/ActivityWindow.h"

TESSARIN_SELECTION_SET(ContextMonitorBase, ActiveConfiguration)

// The generated layout of the context monitor: the activity display under its label, the picked connection point,
// its listeners, the debug-break box, Close and the resize grip, in one configuration, "Configuration 1". The set
// SelectionSet_ContextMonitorBase::ActiveConfiguration names the shown configuration.
class ContextMonitorBase : public Tessarin::UI::GeneratedLayout {
public:
    ContextMonitorBase();
    ~ContextMonitorBase() override;

    // Lays out the nine regions and makes the controls in the parent; the creations stop at the first failure,
    // the rest always runs. The answer is whether everything succeeded.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;

protected:
    Tessarin::Workflow::ActivityWindow m_glActivity;
    Tessarin::UI::Edit m_editBaseID;
    Tessarin::UI::PivraResize m_pivraResize;
    Tessarin::UI::Button m_butClose;
    Tessarin::UI::Static m_staticActivity;
    Tessarin::UI::Static m_staticConnectionPoint;
    Tessarin::UI::Static m_staticListeners;
    Tessarin::UI::ComboBox m_comboListeners;
    Tessarin::UI::CheckBox m_checkAssert;
};
