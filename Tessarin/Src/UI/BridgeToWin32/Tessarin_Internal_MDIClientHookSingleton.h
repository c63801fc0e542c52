#pragma once

#include "Platform/Types.h"
#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "UI/BridgeToWin32/FrameImp.h"

#include <cstdint>
#include <map>

namespace Tessarin::UI {

TESSARIN_CLASS_ID(Tessarin_Internal_MDIClientHookSingleton)

// The hooks of every frame's client window, by the client's handle: the replaced window procedure of a client
// finds its hook here. The map does not own the hooks.
class Tessarin_Internal_MDIClientHookSingleton
    : public Tools::Singleton<Tessarin_Internal_MDIClientHookSingleton,
                              ClassID_Tessarin_Internal_MDIClientHookSingleton, -1200> {
public:
    using HookMap = Tools::ProtectWithReaderWriter<std::map<HWND, FrameImp::MDIClientHook*>>;

    Tessarin_Internal_MDIClientHookSingleton();
    ~Tessarin_Internal_MDIClientHookSingleton() override;


    // Null only when it cannot be made.
    static Tessarin_Internal_MDIClientHookSingleton* GetInstance();

    HookMap& GetHooks() { return m_hooks; }

private:
    HookMap m_hooks;
};

}  // namespace Tessarin::UI
