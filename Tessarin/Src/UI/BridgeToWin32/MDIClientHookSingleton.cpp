/*
 * Ties the hook object to the shared singleton access: GetInstance passes on what Obtain returns,
 * and the destructor calls Forget with the object that is going away.
 */
#include "UI/BridgeToWin32/Tessarin_Internal_MDIClientHookSingleton.h"

#include "Tools/SingletonAccess.h"

namespace Tessarin::UI {

namespace {

using HookSingleton = Tessarin_Internal_MDIClientHookSingleton;

Tools::SingletonCleanup<HookSingleton> g_hooksCleanup;

}  // namespace

HookSingleton::Tessarin_Internal_MDIClientHookSingleton() = default;

HookSingleton::~Tessarin_Internal_MDIClientHookSingleton()
{
    Forget(this);
}

HookSingleton* HookSingleton::GetInstance()
{
    return Tessarin_Internal_MDIClientHookSingleton::Obtain();
}

}  // namespace Tessarin::UI
