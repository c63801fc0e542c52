#pragma once

#include "UI/IControl.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A slider over the range of its state set at the set's selection; a move selects the new position. Inverted, it
// shows and writes the range maximum minus the value.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class Slider : public IControl {
public:
    Slider();
    ~Slider() override;

    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical, bool inverted,
                const Type::SelectionSet& stateSet);
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical, bool inverted);

protected:
    bool KeepsItsKeys() override { return true; }

private:
    // The plain window's form makes no slider: callers take one of the forms above.
    using IControl::Create;
};

}  // namespace Tessarin::UI
