/*
 * Lets a primitive move when LandmarkEditing reports a sorted class selected, without locking.
 */
#include "OrbelleSource.h"

bool OrbelleSource::CanMoveSortedPrimitive(Tessarin::Workflow::SelectionContextState& state) const
{
    return LandmarkEditing::IsSortedPrimitiveClassSelected(state);
}
