#pragma once

#include "App/IConsole.h"

namespace Tessarin::App {

// The base of a console application's class: it makes its platform implementation around itself, owns it and
// deletes it when it goes. A console application puts its main body in OnRun, whose answer is the exit code.
class Console : public IConsole {
public:
    Console();
    ~Console() override;

    int OnRun() override;
};

}  // namespace Tessarin::App
