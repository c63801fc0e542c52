/*
 * Maps control type codes to new portable control objects and to default sizes. The two switches
 * are independent, so a new type code needs a case in both: without one, creation yields null and
 * the size falls back to 20 by 20.
 */
#include "UI/ControlFactory.h"

#include "UI/Button.h"
#include "UI/CheckBox.h"
#include "UI/ComboBox.h"
#include "UI/Edit.h"
#include "UI/IControl.h"
#include "UI/ListBox.h"
#include "UI/ProgressBar.h"
#include "UI/Radio.h"
#include "UI/ScrollBar.h"
#include "UI/Slider.h"
#include "UI/Spin.h"
#include "UI/Static.h"

namespace Tessarin::UI {

// The object comes from plain new, so the caller takes ownership and must check for null, the
// result for an unknown code. The control's Create or CreateControl still has to be called to make
// its window.
IControl* CreateControlOfType(uint32_t typeCode)
{
    switch (typeCode) {
    case IControl::kButton:
        return new Button;
    case IControl::kStatic:
        return new Static;
    case IControl::kListBox:
        return new ListBox;
    case IControl::kComboBox:
        return new ComboBox;
    case IControl::kEdit:
        return new Edit;
    case IControl::kHorizontalScrollBar:
    // Both orientations share one class and the constructor is not told which was asked for, so
    // the caller must pass the type code again when creating the window. Sliders and spins work
    // the same way.
    case IControl::kVerticalScrollBar:
        return new ScrollBar;
    case IControl::kProgressBar:
        return new ProgressBar;
    case IControl::kHorizontalSlider:
    case IControl::kVerticalSlider:
        return new Slider;
    case IControl::kCheckBox:
        return new CheckBox;
    case IControl::kRadio:
        return new Radio;
    case IControl::kHorizontalSpin:
    case IControl::kVerticalSpin:
        return new Spin;
    default:
        return nullptr;
    }
}

// Sizes are width by height. The vertical forms swap the horizontal ones: a slider is 80 by 20
// lying and 20 by 80 standing, a spin 40 by 20 and 20 by 40.
Tools::Vector2D<int> GetDefaultControlSize(uint32_t typeCode)
{
    switch (typeCode) {
    case IControl::kButton:
    case IControl::kStatic:
    case IControl::kComboBox:
    case IControl::kEdit:
    case IControl::kHorizontalScrollBar:
    case IControl::kProgressBar:
    case IControl::kHorizontalSlider:
    case IControl::kCheckBox:
    case IControl::kRadio:
        return Tools::Vector2D<int>(80, 20);
    case IControl::kListBox:
        return Tools::Vector2D<int>(80, 80);
    case IControl::kVerticalScrollBar:
    case IControl::kVerticalSlider:
        return Tools::Vector2D<int>(20, 80);
    case IControl::kHorizontalSpin:
        return Tools::Vector2D<int>(40, 20);
    case IControl::kVerticalSpin:
        return Tools::Vector2D<int>(20, 40);
    default:
        return Tools::Vector2D<int>(20, 20);
    }
}

}  // namespace Tessarin::UI
