#include "App/BridgeToWin32/ConsoleImp.h"

#include "App/IWindow.h"
#include "App/PlatformFactory.h"
#include "Tools/ThreadIdentity.h"

#include <new>

namespace Tessarin::App {

IConsole* CreateConsoleImp(IConsole* owner)
{
    return new (std::nothrow) ConsoleImp(owner);
}

ConsoleImp::ConsoleImp(IConsole* owner) : IConsole(owner)
{
    IWindow::SetMainThread(Tools::GetCurrentThreadID());
}

ConsoleImp::~ConsoleImp() = default;

bool ConsoleImp::OpenDocument(const Tools::FilePath& path)
{
    auto* owner = dynamic_cast<IConsole*>(GetBridge());
    return owner != nullptr && owner->OnOpenDocument(path);
}

}  // namespace Tessarin::App
