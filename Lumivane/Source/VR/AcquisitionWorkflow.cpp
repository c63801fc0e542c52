/*
 * Supplies the host with a fresh acquisition screen and passes view options on to the one it
 * currently holds, which it finds through GetScreen and a cast.
 */
#include "VR/AcquisitionWorkflow.h"

#include "VR/AcquisitionWorkflowInternal.h"

namespace Tessarin::VR {

AcquisitionWorkflow::AcquisitionWorkflow() = default;

AcquisitionWorkflow::~AcquisitionWorkflow()
{
    // The screen's devices go with it while this workflow is still whole.
    DeleteScreen();
}

Workflow::IWorkflow* AcquisitionWorkflow::MakeScreen()
{
    return new AcquisitionWorkflowInternal();
}

AcquisitionWorkflowInternal* AcquisitionWorkflow::GetInternal() const
{
    // A null screen, or one of another type, gives null here, so callers must test the result.
    return dynamic_cast<AcquisitionWorkflowInternal*>(GetScreen());
}

void AcquisitionWorkflow::ForwardToInternal(const Type::SelectionSet& blackBackgroundSet, int blackBackgroundValue,
                                            const Type::SelectionSet& renderBoundsSet, int renderBoundsValue)
{
    // Options sent while there is no screen are dropped, not kept for the next build.
    if (AcquisitionWorkflowInternal* internal = GetInternal())
        internal->SetViewOptions(blackBackgroundSet, blackBackgroundValue, renderBoundsSet, renderBoundsValue);
}

}  // namespace Tessarin::VR
