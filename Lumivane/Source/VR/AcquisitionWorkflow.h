#pragma once

#include "Type/BaseID.h"
#include "Monitors/MonitorHostWorkflow.h"

namespace Tessarin::VR {

class AcquisitionWorkflowInternal;

// The acquisition screen as one widget of another screen: every layout build makes a fresh screen, embeds it,
// lays it out in the same parent and gives it this workflow's area. It has no commands of its own.
class AcquisitionWorkflow : public Workflow::MonitorHostWorkflow {
public:
    AcquisitionWorkflow();
    ~AcquisitionWorkflow() override;

    // The view options of the screen around it, for the preview's menu and drawing; nothing before the first build.
    void ForwardToInternal(const Type::SelectionSet& blackBackgroundSet, int blackBackgroundValue,
                           const Type::SelectionSet& renderBoundsSet, int renderBoundsValue);
    AcquisitionWorkflowInternal* GetInternal() const;

protected:
    Workflow::IWorkflow* MakeScreen() override;
};

}  // namespace Tessarin::VR
