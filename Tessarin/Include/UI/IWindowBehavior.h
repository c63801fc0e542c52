#pragma once

#include "Type/BaseID.h"
#include "Workflow/SelectionContext.h"

// The chosen window behaviour of a workflow: the id of the chosen behaviour, -1 when none; its hover value is
// the behaviour whose handle is under the mouse.
TESSARIN_SELECTION_SET(IWindowBehavior, WindowBehavior)

namespace Tessarin::UI {

// Gives the workflow of a window its behaviour selection set; an existing set stays as it is.
inline void CreateWindowBehaviorSelectionSet(Workflow::SelectionContext* workflow)
{
    if (workflow == nullptr)
        return;
    workflow->CreateSelectionSet(SelectionSet_IWindowBehavior::WindowBehavior(), true, Type::SelectionSet(), -1,
                                 true, true);
}

}  // namespace Tessarin::UI
