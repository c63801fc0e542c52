#pragma once

#include "UI/IControl.h"

#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A bar showing the selection of its state set within the set's range; it never writes and takes no focus.
// Each Create takes the workflow and the parent window (may be null) and answers whether the native window exists;
// a bound form attaches its binding before the window is made.
class ProgressBar : public IControl {
public:
    ProgressBar();
    ~ProgressBar() override;

    bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const Type::SelectionSet& stateSet);
    bool Create(Workflow::IWorkflow* workflow, IWindow* parent);

private:
    // The plain window's form makes no progress bar: callers take one of the forms above.
    using IControl::Create;
};

}  // namespace Tessarin::UI
