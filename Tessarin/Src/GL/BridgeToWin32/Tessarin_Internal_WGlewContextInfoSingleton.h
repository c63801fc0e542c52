#pragma once

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "Tools/SingletonAccess.h"
#include "Tools/ProtectWithMutex.h"

#include <cstdint>
#include <deque>
#include <map>

namespace Tessarin {

TESSARIN_CLASS_ID(Tessarin_Internal_WGlewContextInfoSingleton)

// The WGLEW stacks of all threads: per thread id, the (record, device context, rendering context) triples of the
// contexts it made current, newest last. A thread's entry exists only while its stack is not empty.
class Tessarin_Internal_WGlewContextInfoSingleton
    : public Tools::Singleton<Tessarin_Internal_WGlewContextInfoSingleton,
                              ClassID_Tessarin_Internal_WGlewContextInfoSingleton, -1400> {
public:
    using Helper = UI::BaseGLContextImp::WindowContextHelper;

    Tessarin_Internal_WGlewContextInfoSingleton() = default;
    ~Tessarin_Internal_WGlewContextInfoSingleton() override;


    // The WGLEW record on top of the calling thread's stack, or null.
    UI::WGLEWContext* wglewGetContext();
    void PushCurrentForThisThreadW(const Helper& helper);
    // Pops the calling thread's top triple and answers the one then on top, all null when none is left.
    Helper PopCurrentForThisThreadW();

private:
    Tools::ProtectWithMutex<std::map<uint32_t, std::deque<Helper>>> m_stacks;
};

Tessarin_Internal_WGlewContextInfoSingleton* GetWGlewContextInfoSingleton();

}  // namespace Tessarin

namespace Tessarin::UI {

// The WGLEW record of the calling thread's current context, null when it has begun none.
WGLEWContext* GetThreadWGLEWContext();

}  // namespace Tessarin::UI
