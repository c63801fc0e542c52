#pragma once

#include "UI/IControl.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A radio button standing for one item of its state set: checked while the item is the one selected, a click
// selects it. Radio buttons of one set with distinct items show which item the set holds.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class Radio : public IControl {
public:
    Radio();
    ~Radio() override;

    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, int32_t controlID,
                const Type::SelectionSet& stateSet);
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& text, int32_t controlID);

private:
    // The plain window's form makes no radio button: callers take one of the forms above.
    using IControl::Create;
};

}  // namespace Tessarin::UI
