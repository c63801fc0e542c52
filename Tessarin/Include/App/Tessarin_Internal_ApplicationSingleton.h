#pragma once

#include "Tools/ApplicationInformation.h"
#include "Tools/ISingleton.h"

#include <atomic>

namespace Tessarin::App {

class IApp;

// Records the running application for every subsystem; the library's own services learn the application's name
// and folders through it while an application runs.
class Tessarin_Internal_ApplicationSingleton : public Tools::ISingleton, private Tools::ApplicationInformation {
public:
    static constexpr int32_t kDestructionSequence = -900;

    Tessarin_Internal_ApplicationSingleton() = default;
    ~Tessarin_Internal_ApplicationSingleton() override;

    Type::ClassID GetClassID() override;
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

TESSARIN_CLASS_ID(Tessarin_Internal_ApplicationSingleton)

}  // namespace Tessarin::App
