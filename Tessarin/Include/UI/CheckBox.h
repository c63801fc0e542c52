#pragma once

#include "UI/IControl.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A check box standing for one item of its state set: checked while the item is selected there, a click selects
// or unselects it.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class CheckBox : public IControl {
public:
    CheckBox();
    ~CheckBox() override;

    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, int32_t controlID,
                const Type::SelectionSet& stateSet);
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, int32_t controlID);

private:
    // The plain window's form makes no check box: callers take one of the forms above.
    using IControl::Create;
};

}  // namespace Tessarin::UI
