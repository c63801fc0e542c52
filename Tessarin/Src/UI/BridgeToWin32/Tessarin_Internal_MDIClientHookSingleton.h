#pragma once

#include "Platform/Types.h"
#include "Tools/ISingleton.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "UI/BridgeToWin32/FrameImp.h"

#include <cstdint>
#include <map>

namespace Tessarin::UI {

// The hooks of every frame's client window, by the client's handle: the replaced window procedure of a client
// finds its hook here. The map does not own the hooks.
class Tessarin_Internal_MDIClientHookSingleton : public Tools::ISingleton {
public:
    static constexpr int32_t kDestructionSequence = -1200;

    using HookMap = Tools::ProtectWithReaderWriter<std::map<HWND, FrameImp::MDIClientHook*>>;

    Tessarin_Internal_MDIClientHookSingleton();
    ~Tessarin_Internal_MDIClientHookSingleton() override;

    Type::ClassID GetClassID() override;

    // Null only when it cannot be made.
    static Tessarin_Internal_MDIClientHookSingleton* GetInstance();

    HookMap& GetHooks() { return m_hooks; }

private:
    HookMap m_hooks;
};

}  // namespace Tessarin::UI
