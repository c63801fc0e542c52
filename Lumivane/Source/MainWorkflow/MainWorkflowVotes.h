#pragma once

// The answers the main workflow gives when asked whether a command or a selection item is enabled, and the
// selection queries the command table and the selection rows decide them with.
#include "Type/BaseID.h"
#include "Workflow/SelectionContextState.h"

namespace MainWorkflowVotes {

constexpr int kNoVote = 0;
constexpr int kEnabled = 1;
constexpr int kDisabled = 2;

inline int EnabledWhen(bool condition)
{
    return condition ? kEnabled : kDisabled;
}

inline bool AnySelected(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::SelectionSet& set)
{
    return state.GetNumberOfSelectedItems(set) >= 1;
}

inline bool IsItemSelected(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::SelectionSet& set,
                           int item)
{
    return state.IsSelected(set, item).IsTrue();
}

}  // namespace MainWorkflowVotes
