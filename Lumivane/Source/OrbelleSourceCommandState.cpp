#include "OrbelleSource.h"

#include "Landmark/OrbelleLandmarkIdentifiers.h"

namespace {

// The primitive classes that keep a list in the user's order: single points, curves and patches.
constexpr int kFirstSortedClass = 1;
constexpr int kLastSortedClass = 3;

}  // namespace

bool OrbelleSource::CanMoveSortedPrimitive(Tessarin::Workflow::SelectionContextState& state) const
{
    const int primitiveClass = state.GetSelection(SelectionSet_OrbelleLandmarkManager::PrimitiveClass());
    return primitiveClass >= kFirstSortedClass && primitiveClass <= kLastSortedClass;
}
