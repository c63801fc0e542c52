#include "App/BridgeToWin32/EmbeddedImp.h"

#include "App/PlatformFactory.h"
#include "Workflow/IWorkflow.h"

#include <new>

namespace Tessarin::App {

IEmbedded* CreateEmbeddedImp(IEmbedded* owner)
{
    return new (std::nothrow) EmbeddedImp(owner);
}

EmbeddedImp::EmbeddedImp(IEmbedded* owner) : ApplicationImplementation<IEmbedded>(owner) {}

EmbeddedImp::~EmbeddedImp() = default;

int EmbeddedImp::Run(const std::vector<std::string>& arguments)
{
    IEmbedded* owner = GetOwnerApplication();
    SetApplication(owner);
    ParseArguments(arguments);
    if (owner == nullptr || !owner->OnInitialize())
        return -1;
    return OnInitialize() ? 0 : -1;
}

bool EmbeddedImp::OnInitialize()
{
    IEmbedded* owner = GetOwnerApplication();
    if (owner == nullptr)
        return true;
    if (Workflow::IWorkflow* main = owner->CreateMainWorkflow()) {
        SetMainWorkflowOfBase(main);
        main->UpdateLayout(nullptr);
        SetActiveWorkflow(main);
    }
    return true;
}

bool EmbeddedImp::OpenDocument(const Tools::FilePath&)
{
    return false;
}

}  // namespace Tessarin::App
