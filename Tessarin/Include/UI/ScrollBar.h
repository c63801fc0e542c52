#pragma once

#include "UI/IControl.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A scroll bar over the range of its state set; arrows, page areas and the thumb select the new position.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class ScrollBar : public IControl {
public:
    ScrollBar();
    ~ScrollBar() override;

    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical, const Type::SelectionSet& stateSet);
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, bool vertical);

protected:
    bool KeepsItsKeys() override { return true; }

private:
    // The plain window's form makes no scroll bar: callers take one of the forms above.
    using IControl::Create;
};

}  // namespace Tessarin::UI
