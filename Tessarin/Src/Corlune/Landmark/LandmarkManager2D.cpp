/*
 * Binds the landmark manager to two dimensions: it creates a Landmark2D whatever class is asked
 * for, and directs both timed and full updates to Update2D.
 */
#include "Corlune/Landmark/LandmarkManager2D.h"

#include "Corlune/Landmark/Landmark2D.h"

namespace Tessarin::Corlune {

std::unique_ptr<Landmark> LandmarkManager2D::CreateLandmark(const Type::ClassID&)
{
    return std::make_unique<Landmark2D>();
}

void LandmarkManager2D::ProcessPending(Workflow::SelectionContextState* state)
{
    UpdatePendingPrimitives(state, true);
}

void LandmarkManager2D::UpdateAllPrimitivesImplementation(Workflow::SelectionContextState* state)
{
    UpdateEveryPrimitive(state, true);
}

}  // namespace Tessarin::Corlune
