#include "Workflow/SelectionContextListener.h"

#include "Workflow/SelectionContext.h"

namespace Tessarin::Workflow {

namespace {

std::set<Type::BaseID> ToIds(const std::set<Type::SelectionSet>& sets)
{
    return std::set<Type::BaseID>(sets.begin(), sets.end());
}

}  // namespace

void SelectionContextListener::OnUpdate(int channel, int flags, const Type::BaseID& identifier)
{
    Type::SelectionSet set(identifier.GetName(), identifier.GetSourceFile(), identifier.GetLine(),
                           identifier.GetCaller());
    if (channel == 0)
        OnSelectionChange(set, flags);
    else
        OnSelectionUpdate(set, flags);
}

void SelectionContextListener::OnSelectionChange(const Type::SelectionSet&, int) {}
void SelectionContextListener::OnSelectionUpdate(const Type::SelectionSet&, int) {}

Type::Result SelectionContextListener::ListenTo(const Type::SelectionSet& set, bool delayed, bool ownThread)
{
    return ListenTo(std::set<Type::SelectionSet>{set}, delayed, ownThread);
}

Type::Result SelectionContextListener::ListenTo(const std::set<Type::SelectionSet>& sets, bool delayed,
                                                bool ownThread)
{
    return ContextListener::ListenTo(ToIds(sets), 0, delayed, ownThread);
}

Type::Result SelectionContextListener::ListenToAll(bool delayed, bool ownThread)
{
    return ContextListener::ListenToAll(0, delayed, ownThread);
}

Type::Result SelectionContextListener::ListenToChannel1(const Type::SelectionSet& set, bool delayed, bool ownThread)
{
    return ListenToChannel1(std::set<Type::SelectionSet>{set}, delayed, ownThread);
}

Type::Result SelectionContextListener::ListenToChannel1(const std::set<Type::SelectionSet>& sets, bool delayed,
                                                        bool ownThread)
{
    return ContextListener::ListenTo(ToIds(sets), 1, delayed, ownThread);
}

Type::Result SelectionContextListener::ListenToAllChannel1(bool delayed, bool ownThread)
{
    return ContextListener::ListenToAll(1, delayed, ownThread);
}

Type::Result SelectionContextListener::DontListenTo(const Type::SelectionSet& set)
{
    return DontListenTo(std::set<Type::SelectionSet>{set});
}

Type::Result SelectionContextListener::DontListenTo(const std::set<Type::SelectionSet>& sets)
{
    return ContextListener::DontListenTo(ToIds(sets));
}

void SelectionContextListener::SetContext(SelectionContext* context)
{
    ContextListener::SetContext(context);
}

SelectionContext* SelectionContextListener::GetContext() const
{
    return dynamic_cast<SelectionContext*>(ContextListener::GetContext());
}

}  // namespace Tessarin::Workflow
