#include "Workflow/IJunction.h"

namespace Tessarin::Workflow {

bool IJunction::Disconnect()
{
    const bool data = DataContextListener::DetachFromAll().IsTrue();
    const bool selection = SelectionContextListener::DetachFromAll().IsTrue();
    DataContextListener::SetContext(static_cast<DataContext*>(nullptr));
    SelectionContextListener::SetContext(static_cast<SelectionContext*>(nullptr));
    return data && selection;
}

}  // namespace Tessarin::Workflow
