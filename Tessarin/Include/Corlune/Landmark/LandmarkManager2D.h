#pragma once

#include "Corlune/Landmark/LandmarkManager.h"

namespace Tessarin::Corlune {

// The landmark manager of landmarks given as 2-D rays: every landmark it makes is a Landmark2D, and its updates
// bring the primitives' 2-D values up to date only. Nothing in the program makes one; it completes the 2-D
// placement behaviour.
class LandmarkManager2D : public LandmarkManager {
public:
    LandmarkManager2D() = default;
    LandmarkManager2D(const LandmarkManager2D& other) = default;
    LandmarkManager2D& operator=(const LandmarkManager2D& other) = default;
    // A batch calls ProcessPending, which is this class's: it is over before this part goes.
    ~LandmarkManager2D() override { Stop(); }

    // A Landmark2D, whatever the class asked for.
    std::unique_ptr<Landmark> CreateLandmark(const Type::ClassID& classId) override;
    void UpdateAllPrimitivesImplementation(Workflow::SelectionContextState* state) override;
    void ProcessPending(Workflow::SelectionContextState* state) override;
};

}  // namespace Tessarin::Corlune
