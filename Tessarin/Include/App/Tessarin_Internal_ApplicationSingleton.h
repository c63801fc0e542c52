#pragma once

#include "Tools/ApplicationInformation.h"
#include "Tools/SingletonAccess.h"

#include <atomic>

namespace Tessarin::App {

class IApp;

TESSARIN_CLASS_ID(Tessarin_Internal_ApplicationSingleton)

// Records the running application for every subsystem; the library's own services learn the application's name
// and folders through it while an application runs.
class Tessarin_Internal_ApplicationSingleton
    : public Tools::Singleton<Tessarin_Internal_ApplicationSingleton, ClassID_Tessarin_Internal_ApplicationSingleton,
                              -900>,
      private Tools::ApplicationInformation {
public:
    Tessarin_Internal_ApplicationSingleton() = default;
    ~Tessarin_Internal_ApplicationSingleton() override;

    void OnCreate() override;
    void OnDestroy() override;

    IApp* GetApplication() const { return m_application.load(); }
    void SetApplication(IApp* application);
    // Forgets the application only when it is this one (its destructor calls this).
    void ForgetApplication(IApp* application);

    static Tessarin_Internal_ApplicationSingleton* GetInstance();
    // Without creating it; null before first use and after the registry destroyed it.
    static Tessarin_Internal_ApplicationSingleton* Peek();

private:
    std::string GetApplicationName() const override;
    Tools::Folder GetMyDocumentsFolder() const override;

    std::atomic<IApp*> m_application{nullptr};
};

}  // namespace Tessarin::App
