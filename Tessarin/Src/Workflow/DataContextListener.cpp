#include "Workflow/DataContextListener.h"

#include "Workflow/DataContext.h"

namespace Tessarin::Workflow {

void DataContextListener::OnUpdate(int channel, int, const Type::BaseID& identifier)
{
    if (channel == 0)
        OnDataChange(Type::BaseID(identifier));
}

void DataContextListener::OnDataChange(const Type::BaseID&) {}

Type::Result DataContextListener::ListenTo(const Type::BaseID& id, bool delayed, bool ownThread)
{
    return ContextListener::ListenTo(id, 0, delayed, ownThread);
}

Type::Result DataContextListener::ListenTo(const std::set<Type::BaseID>& ids, bool delayed, bool ownThread)
{
    return ContextListener::ListenTo(ids, 0, delayed, ownThread);
}

Type::Result DataContextListener::ListenToAll(bool delayed, bool ownThread)
{
    return ContextListener::ListenToAll(0, delayed, ownThread);
}

void DataContextListener::SetContext(DataContext* context)
{
    ContextListener::SetContext(context);
}

DataContext* DataContextListener::GetContext() const
{
    return dynamic_cast<DataContext*>(ContextListener::GetContext());
}

}  // namespace Tessarin::Workflow
