#pragma once

#include "UI/IControl.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A spinner over the range of its state set; its arrows select the next or previous position.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class Spin : public IControl {
public:
    Spin();
    ~Spin() override;

    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical, const Type::SelectionSet& stateSet);
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical);

protected:
    bool KeepsItsKeys() override { return true; }

private:
    // The plain window's form makes no spin control: callers take one of the forms above.
    using IControl::Create;
};

}  // namespace Tessarin::UI
