#pragma once

#include "Type/BaseID.h"
#include "UI/Button.h"
#include "GLUI/ScreenBases/GeneratedWorkflowBase.h"
#include "GLUI/GLControls/Image.h"
#include "GLUI/Overlays/PivraResize.h"
#include "UI/Static.h"

TESSARIN_SELECTION_SET(AboutBase, ActiveConfiguration)

// The generated base of the About box: the library's logo strip along the top, the product's icon left of the
// title and the version text, the copyright text below them, Close under it and the grip in the corner, in the
// one configuration "Configuration 1" (244 x 236 and 800 x 600). Both pictures come from the bundle, scaled to
// fit their views.
class AboutBase : public Tessarin::UI::GeneratedWorkflowBase {
public:
    AboutBase();
    ~AboutBase() override;

    // Built on every showing, each time from an empty layout, so that showings never pile up configurations;
    // the windows are made in a new parent again.
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;

protected:
    Tessarin::UI::Static m_staticTitle;
    Tessarin::UI::Static m_staticVersion;
    Tessarin::UI::Static m_staticCopyright;
    Tessarin::UI::Button m_butClose;
    Tessarin::UI::PivraResize m_pivraResize;
    Tessarin::UI::Image m_imgOrbelleLogo;
    Tessarin::UI::Image m_imgTessarin;
};
