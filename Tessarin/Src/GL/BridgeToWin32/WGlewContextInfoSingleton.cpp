/*
 * Keeps a stack of current contexts for each thread, so that nested begins can return to the
 * context before. A begin pushes its triple, and the matching pop answers the one to make current
 * again. All stacks share one map, keyed by thread id, and each access holds its lock.
 */
#include "GL/BridgeToWin32/Tessarin_Internal_WGlewContextInfoSingleton.h"

#include "Tools/MutexLock.h"
#include "Tools/SingletonAccess.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/Trace.h"

#include <atomic>
#include <exception>

namespace Tessarin {

namespace {

constexpr const char* kStackLock = "Tessarin_Internal_WGlewContextInfoSingleton::MakeCurrentForThisThreadW()";

Tools::SingletonCleanup<Tessarin_Internal_WGlewContextInfoSingleton> g_cleanup;

}  // namespace

Tessarin_Internal_WGlewContextInfoSingleton::~Tessarin_Internal_WGlewContextInfoSingleton()
{
    Forget(this);
}

UI::WGLEWContext* Tessarin_Internal_WGlewContextInfoSingleton::wglewGetContext()
{
    Tools::MutexLock lock(&m_stacks, "wglewGetContext()");
    auto found = m_stacks.find(Tools::GetCurrentThreadID());
    // Taking the back is valid because a stack that runs empty is erased along with its entry.
    return found != m_stacks.end() ? found->second.back().wglew : nullptr;
}

void Tessarin_Internal_WGlewContextInfoSingleton::PushCurrentForThisThreadW(const Helper& helper)
{
    try {
        Tools::MutexLock lock(&m_stacks, kStackLock);
        m_stacks[Tools::GetCurrentThreadID()].push_back(helper);
    } catch (const std::exception&) {
        Tools::Trace("Tessarin_Internal_WGlewContextInfoSingleton::PushCurrentForThisThreadW() - exception error\r\n");
    }
}

Tessarin_Internal_WGlewContextInfoSingleton::Helper Tessarin_Internal_WGlewContextInfoSingleton::PopCurrentForThisThreadW()
{
    try {
        Tools::MutexLock lock(&m_stacks, kStackLock);
        auto found = m_stacks.find(Tools::GetCurrentThreadID());
        if (found == m_stacks.end())
            return Helper{};
        // With A and then B pushed, the first pop answers A; the second finds the stack empty,
        // erases the entry and answers a null triple.
        found->second.pop_back();
        if (found->second.empty()) {
            m_stacks.erase(found);
            return Helper{};
        }
        return found->second.back();
    } catch (const std::exception&) {
        Tools::Trace("Tessarin_Internal_WGlewContextInfoSingleton::PopCurrentForThisThreadW() - exception error\r\n");
        return Helper{};
    }
}

Tessarin_Internal_WGlewContextInfoSingleton* GetWGlewContextInfoSingleton()
{
    return Tessarin_Internal_WGlewContextInfoSingleton::Obtain();
}

}  // namespace Tessarin

namespace Tessarin::UI {

WGLEWContext* GetThreadWGLEWContext()
{
    Tessarin_Internal_WGlewContextInfoSingleton* singleton = GetWGlewContextInfoSingleton();
    // Null covers both a missing singleton and a thread with no context begun, so callers need one
    // test.
    return singleton != nullptr ? singleton->wglewGetContext() : nullptr;
}

}  // namespace Tessarin::UI
