#include "Medical/Dicom/DicomSection.h"

#include "Medical/MedicalBehaviors.h"
#include "Workflow/SelectionContextSnapshot.h"

namespace Tessarin::Medical {

bool DicomSection::ReadWindowWidthLevel(Workflow::SelectionContextSnapshot* snapshot, WindowWidthLevel& out)
{
    if (snapshot == nullptr || snapshot->GetContext() == nullptr)
        return false;
    DicomWindowWidthLevelBehavior* behavior = nullptr;
    if (!GetWindowWidthLevelBehavior(snapshot->GetContext(), ClassID_DicomWindowWidthLevelBehavior(), behavior))
        return false;
    out = DicomWindowWidthLevelBehavior::GetWindowWidthLevel(*snapshot);
    return true;
}

}  // namespace Tessarin::Medical
