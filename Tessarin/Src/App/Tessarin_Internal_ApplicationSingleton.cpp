#include "App/Tessarin_Internal_ApplicationSingleton.h"

#include "App/IApp.h"
#include "Tools/SingletonAccess.h"

namespace Tessarin::App {

namespace {

std::atomic<Tessarin_Internal_ApplicationSingleton*> g_cached{nullptr};
Tools::SingletonCleanup<Tessarin_Internal_ApplicationSingleton> g_cleanup(g_cached);

}  // namespace

Tessarin_Internal_ApplicationSingleton::~Tessarin_Internal_ApplicationSingleton()
{
    Tools::ReleaseCachedSingleton(g_cached, this);
}

Type::ClassID Tessarin_Internal_ApplicationSingleton::GetClassID()
{
    return ClassID_Tessarin_Internal_ApplicationSingleton();
}

void Tessarin_Internal_ApplicationSingleton::OnCreate()
{
    m_application = nullptr;
}

void Tessarin_Internal_ApplicationSingleton::OnDestroy()
{
    SetApplication(nullptr);
}

void Tessarin_Internal_ApplicationSingleton::SetApplication(IApp* application)
{
    IApp* previous = m_application.exchange(application);
    if (application != nullptr && previous == nullptr)
        Tools::SetApplicationInformation(this);
    else if (application == nullptr && previous != nullptr)
        Tools::SetApplicationInformation(nullptr);
}

void Tessarin_Internal_ApplicationSingleton::ForgetApplication(IApp* application)
{
    IApp* expected = application;
    if (m_application.compare_exchange_strong(expected, nullptr))
        Tools::SetApplicationInformation(nullptr);
}

Tessarin_Internal_ApplicationSingleton* Tessarin_Internal_ApplicationSingleton::GetInstance()
{
    return Tools::ObtainSingleton(g_cached, ClassID_Tessarin_Internal_ApplicationSingleton(), kDestructionSequence);
}

Tessarin_Internal_ApplicationSingleton* Tessarin_Internal_ApplicationSingleton::Peek()
{
    return g_cached.load();
}

std::string Tessarin_Internal_ApplicationSingleton::GetApplicationName() const
{
    IApp* application = m_application.load();
    return application != nullptr ? application->GetApplicationName() : IApp::kDefaultApplicationName;
}

Tools::Folder Tessarin_Internal_ApplicationSingleton::GetMyDocumentsFolder() const
{
    return IApp::GetMyDocumentsFolder();
}

}  // namespace Tessarin::App
