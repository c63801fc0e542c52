#pragma once

#include "Tellarion/ScreenBases/GeneratedScreen.h"
#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "UI/Edit.h"
#include "UI/ListBox.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/Static.h"

TESSARIN_SELECTION_SET(ImageStackBase, ActiveConfiguration)

// The generated base of the image-stack preparation screen: four numbered steps (pick the image files, put them in
// order, give the stack its name, spacings and units, save the stack information) with their controls and the
// resize grip, in one configuration, "Configuration 1". The set SelectionSet_ImageStackBase::ActiveConfiguration
// names the shown configuration.
class ImageStackBase : public Tessarin::Tellarion::GeneratedScreen {
public:
    ImageStackBase();
    ~ImageStackBase() override;

    // Lays out the 23 regions and makes the controls in the parent; see GeneratedScreen::BuildScreen.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;

protected:
    Tessarin::UI::Static m_staticPrompt1;
    Tessarin::UI::Button m_butSelectImages;
    Tessarin::UI::Static m_staticPrompt2;
    Tessarin::UI::ListBox m_listImageFiles;
    Tessarin::UI::Button m_butMoveUp;
    Tessarin::UI::Button m_butMoveDown;
    Tessarin::UI::Static m_staticPrompt3;
    Tessarin::UI::Static m_staticPixelSpacingPrompt;
    Tessarin::UI::Edit m_editPixelXSpacing;
    Tessarin::UI::Static m_staticX1;
    Tessarin::UI::Edit m_editPixelYSpacing;
    Tessarin::UI::Static m_staticSliceSpacingPrompt;
    Tessarin::UI::Edit m_editSliceSpacing;
    Tessarin::UI::Static m_staticPrompt4;
    Tessarin::UI::Button m_butSave;
    Tessarin::UI::ComboBox m_comboSaveStackAs;
    Tessarin::UI::Button m_butCancel;
    Tessarin::UI::PivraResize m_pivraresize;
    Tessarin::UI::Static m_staticName;
    Tessarin::UI::Edit m_editName;
    Tessarin::UI::Static m_staticUnitsPrompt;
    Tessarin::UI::ComboBox m_comboUnits;
    Tessarin::UI::Button m_butReverse;
};
