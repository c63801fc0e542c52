/*
 * Passes the linked workflows to the connect hooks, doing nothing without a first one; the triple
 * hook may get null for its second or third.
 */
#include "GLUI/ScreenBases/GeneratedWorkflowBase.h"

namespace Tessarin::UI {

void GeneratedWorkflowBase::OnControlsCreated()
{
    Workflow::IWorkflow* first = GetLinkedWorkflow();
    if (first == nullptr)
        return;
    if (GetLinkedWorkflow2() != nullptr || GetLinkedWorkflow3() != nullptr)
        ConnectLinkedTriple(first, GetLinkedWorkflow2(), GetLinkedWorkflow3());
    if (Workflow::IWorkflow* fourth = GetLinkedWorkflow4())
        ConnectLinkedPair(first, fourth);
}

}  // namespace Tessarin::UI
