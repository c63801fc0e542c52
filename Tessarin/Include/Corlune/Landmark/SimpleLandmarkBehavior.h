#pragma once

#include "Corlune/Landmark/Landmark2D.h"
#include "Corlune/Landmark/Landmark3D.h"
#include "Tools/Ray2D.h"
#include "Tools/Ray3D.h"
#include "UI/IWindowBehavior.h"

#include <cstdint>

namespace Tessarin::Workflow {
class SelectionContext;
class SelectionContextState;
}  // namespace Tessarin::Workflow

namespace Tessarin::Corlune {

class LandmarkManager;
class RenderingCompanion;

// The mouse tool that places and drags landmarks in a view, driven by the window's rendering companion, which
// hands it the ray of the scene point under the cursor: Shift with the left button adds a landmark there when none
// is selected and drags it, the left button drags the selected landmark. The whole drag is one undo step of the
// manager. Which manager it edits a deriving behaviour says, bracketing each stretch that holds the manager
// pointer with the two use hooks (where it may lock the manager's owner); the base has none. One template serves
// both kinds of landmark: the 2-D form takes the x and y of the pick ray.
template <typename LandmarkKind>
class SimpleLandmarkBehavior : public UI::ISimpleWindowBehavior {
public:
    static constexpr int32_t kAddFlags = 0x12;

    // The left button is down.
    bool WantsDrag(Workflow::IWorkflow* workflow, int32_t flags) override;
    // Adds a landmark at the ray when none is selected and the flags allow it, and opens the drag's edit; false
    // when the drag is not taken, with no edit left open.
    bool OnStartDrag(const UI::MouseEvent& event, const Tools::Ray3D<float>& ray, bool& redraw) override;
    // The selected landmark takes the whole ray.
    void OnDrag(const UI::MouseEvent& event, const Tools::Ray3D<float>& ray, bool& redraw) override;
    // Closes the drag's edit.
    void OnEndDrag(const UI::MouseEvent& event, bool& redraw) override;

    // The manager to edit in the selection state; none here.
    virtual LandmarkManager* GetLandmarkManager(Workflow::SelectionContextState* state);
    // Both the left button and Shift are down.
    virtual bool CanAddLandmark(Workflow::SelectionContext* selection, int32_t flags);
    // Before every GetLandmarkManager, and once the behaviour is done with the manager it gave.
    virtual void OnBeginUseOfLandmarkManagerPointer(Workflow::SelectionContextState* state);
    virtual void OnEndUseOfLandmarkManagerPointer(Workflow::SelectionContextState* state);
    // Once for every landmark the behaviour adds.
    virtual void OnLandmarkAdded(Workflow::SelectionContext* selection, RenderingCompanion* companion,
                                 int32_t landmark, int32_t flags);

private:
    class ManagerUse;
};

extern template class SimpleLandmarkBehavior<Landmark2D>;
extern template class SimpleLandmarkBehavior<Landmark3D>;

using SimpleLandmark2DBehavior = SimpleLandmarkBehavior<Landmark2D>;
using SimpleLandmark3DBehavior = SimpleLandmarkBehavior<Landmark3D>;

}  // namespace Tessarin::Corlune
