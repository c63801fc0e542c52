/*
 * Keeps the pointer to the current IApp and answers for its name and documents folder. While an
 * application is set, this object is registered with Tools as the source of that information, and
 * it is withdrawn when the application goes. The pointer is atomic and is swapped without a lock.
 */
#include "App/Tessarin_Internal_ApplicationSingleton.h"

#include "App/IApp.h"
#include "Tools/SingletonAccess.h"

namespace Tessarin::App {

namespace {

Tools::SingletonCleanup<Tessarin_Internal_ApplicationSingleton> g_cleanup;

}  // namespace

Tessarin_Internal_ApplicationSingleton::~Tessarin_Internal_ApplicationSingleton()
{
    Forget(this);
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
    // Only a step between null and an application touches the registration; replacing one
    // application by another keeps it.
    if (application != nullptr && previous == nullptr)
        Tools::SetApplicationInformation(this);
    else if (application == nullptr && previous != nullptr)
        Tools::SetApplicationInformation(nullptr);
}

void Tessarin_Internal_ApplicationSingleton::ForgetApplication(IApp* application)
{
    IApp* expected = application;
    // Clears the pointer only if it still names this application: once B has replaced A,
    // forgetting A leaves B in place.
    if (m_application.compare_exchange_strong(expected, nullptr))
        Tools::SetApplicationInformation(nullptr);
}

Tessarin_Internal_ApplicationSingleton* Tessarin_Internal_ApplicationSingleton::GetInstance()
{
    return Tessarin_Internal_ApplicationSingleton::Obtain();
}

Tessarin_Internal_ApplicationSingleton* Tessarin_Internal_ApplicationSingleton::Peek()
{
    return Tessarin_Internal_ApplicationSingleton::Find();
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
