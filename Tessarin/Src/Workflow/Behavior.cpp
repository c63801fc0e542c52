#include "Workflow/Behavior.h"

namespace Tessarin::Workflow {

bool Behavior::OnValidate(const Type::SelectionSet&, const Type::Selection&, const std::set<int>&)
{
    return true;
}

void Behavior::OnChange(const Type::SelectionSet&, int) {}

bool Behavior::CanDoSelectionBehavior(const Type::SelectionSet&, int, bool*)
{
    return false;
}

}  // namespace Tessarin::Workflow
