#include "UI/BridgeToWin32/Tessarin_Internal_MDIClientHookSingleton.h"

#include "Tools/SingletonAccess.h"

namespace Tessarin::UI {

namespace {

using HookSingleton = Tessarin_Internal_MDIClientHookSingleton;

std::atomic<HookSingleton*> g_cachedHooks{nullptr};
Tools::SingletonCleanup<HookSingleton> g_hooksCleanup(g_cachedHooks);

Type::ClassID MDIClientHookID()
{
    return Type::ClassID("ClassID_Tessarin_Internal_MDIClientHookSingleton", __FILE__, __LINE__);
}

}  // namespace

HookSingleton::Tessarin_Internal_MDIClientHookSingleton() = default;

HookSingleton::~Tessarin_Internal_MDIClientHookSingleton()
{
    Tools::ReleaseCachedSingleton(g_cachedHooks, this);
}

Type::ClassID HookSingleton::GetClassID()
{
    return MDIClientHookID();
}

HookSingleton* HookSingleton::GetInstance()
{
    return Tools::ObtainSingleton(g_cachedHooks, MDIClientHookID(), kDestructionSequence);
}

}  // namespace Tessarin::UI
