#include "Kelvora/ScreenBases/AccountScreenLayout.h"

namespace Tessarin::Kelvora {

using ::Tessarin::Workflow::IWorkflow;

AccountScreenLayout::AccountScreenLayout(const Type::SelectionSet& configurationSet)
    : GeneratedLayout(configurationSet)
{
}

AccountScreenLayout::~AccountScreenLayout() = default;

bool AccountScreenLayout::AcceptEmbeddedWorkflow(IWorkflow*)
{
    return true;
}

IWorkflow* AccountScreenLayout::GetEmbeddedWorkflow1()
{
    return nullptr;
}

IWorkflow* AccountScreenLayout::GetEmbeddedWorkflow2()
{
    return nullptr;
}

IWorkflow* AccountScreenLayout::GetEmbeddedWorkflow3()
{
    return nullptr;
}

IWorkflow* AccountScreenLayout::GetEmbeddedWorkflow4()
{
    return nullptr;
}

void AccountScreenLayout::ConnectEmbeddedWorkflow(IWorkflow*, IWorkflow*) {}

void AccountScreenLayout::ConnectEmbeddedWorkflows(IWorkflow*, IWorkflow*, IWorkflow*) {}

void AccountScreenLayout::OnControlsCreated()
{
    IWorkflow* first = GetEmbeddedWorkflow1();
    if (first == nullptr)
        return;
    IWorkflow* second = GetEmbeddedWorkflow2();
    IWorkflow* third = GetEmbeddedWorkflow3();
    if (second != nullptr || third != nullptr)
        ConnectEmbeddedWorkflows(first, second, third);
    if (IWorkflow* fourth = GetEmbeddedWorkflow4())
        ConnectEmbeddedWorkflow(first, fourth);
}

bool AccountScreenLayout::AcceptLinkedWorkflow(IWorkflow* workflow)
{
    return AcceptEmbeddedWorkflow(workflow);
}

IWorkflow* AccountScreenLayout::GetLinkedWorkflow()
{
    return GetEmbeddedWorkflow1();
}

IWorkflow* AccountScreenLayout::GetLinkedWorkflow2()
{
    return GetEmbeddedWorkflow2();
}

IWorkflow* AccountScreenLayout::GetLinkedWorkflow3()
{
    return GetEmbeddedWorkflow3();
}

IWorkflow* AccountScreenLayout::GetLinkedWorkflow4()
{
    return GetEmbeddedWorkflow4();
}

void AccountScreenLayout::ConnectLinkedPair(IWorkflow* first, IWorkflow* fourth)
{
    ConnectEmbeddedWorkflow(first, fourth);
}

void AccountScreenLayout::ConnectLinkedTriple(IWorkflow* first, IWorkflow* second, IWorkflow* third)
{
    ConnectEmbeddedWorkflows(first, second, third);
}

void AccountScreenLayout::ConnectControls()
{
    OnControlsCreated();
}

}  // namespace Tessarin::Kelvora
