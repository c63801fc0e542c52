#pragma once

#include "App/Console.h"

// The console launcher: starts the program named by argument 1 from that program's folder, hands it the
// remaining arguments one by one, waits for it and answers its exit status.
//
// Exit codes: the program's own status (128 plus the signal number when a signal ended it); 1 when no program
// was named; 2 when the program could not be started, after a message box saying so; -1 when the library's run
// sequence did not reach the launcher.
class vadrunConsoleApp : public Tessarin::App::Console {
public:
    vadrunConsoleApp();
    ~vadrunConsoleApp() override;

    int OnRun() override;
    int Main();
};
