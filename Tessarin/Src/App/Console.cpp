#include "App/Console.h"

#include "App/PlatformFactory.h"

namespace Tessarin::App {

Console::Console()
{
    SetBridge(CreateConsoleImp(this), true);
}

// The bridge deletes the implementation it owns.
Console::~Console() = default;

int Console::OnRun()
{
    return 0;
}

}  // namespace Tessarin::App
