#pragma once

#include "App/IApp.h"

namespace Tessarin::App {

// The console application: no windows and no loop; the application's own OnRun is its main body.
class IConsole : public IApp {
public:
    IConsole() = default;
    explicit IConsole(IConsole* owner) : IApp(owner) {}

    // On the implementation, the application's own OnRun, once per process at a time; an application that has
    // none comes back here while the first call runs and answers -1.
    int OnRun() override;
    virtual bool OnOpenDocument(const Tools::FilePath& path);
};

}  // namespace Tessarin::App
