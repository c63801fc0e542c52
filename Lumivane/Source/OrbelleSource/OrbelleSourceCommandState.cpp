#include "OrbelleSource.h"

bool OrbelleSource::CanMoveSortedPrimitive(Tessarin::Workflow::SelectionContextState& state) const
{
    return IsSortedPrimitiveClassSelected(state);
}
