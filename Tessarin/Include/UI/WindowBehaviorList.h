#pragma once

#include "Tools/ProtectWithMutex.h"

#include <cstddef>
#include <vector>

namespace Tessarin::UI {

class IWindowBehavior;

// The primary behaviours of one window, in the order they were added, under the list's own lock. The window owns
// the list; every behaviour in it keeps a weak reference to it, so that a behaviour destroyed before the window
// takes itself out. Walks run by index under the lock and skip empty entries: a behaviour that leaves while a
// walk of its own thread is under way (one handler destroying another behaviour) leaves an empty entry, which
// the next change outside a walk drops.
class WindowBehaviorList : public Tools::ProtectWithMutex<std::vector<IWindowBehavior*>> {
public:
    // Called under the lock: takes every entry of the behaviour out; true when there was one.
    bool DropLocked(IWindowBehavior* behavior)
    {
        bool found = false;
        for (IWindowBehavior*& entry : *this) {
            if (entry == behavior) {
                entry = nullptr;
                found = true;
            }
        }
        if (walks == 0)
            std::erase(*this, nullptr);
        return found;
    }

    // Open walks of the list, counted under the lock.
    int walks = 0;
};

// Counts one walk of a list whose lock the caller holds.
class WindowBehaviorWalk {
public:
    explicit WindowBehaviorWalk(WindowBehaviorList& list) : m_list(list) { ++m_list.walks; }
    ~WindowBehaviorWalk()
    {
        if (--m_list.walks == 0)
            std::erase(m_list, nullptr);
    }
    WindowBehaviorWalk(const WindowBehaviorWalk&) = delete;
    WindowBehaviorWalk& operator=(const WindowBehaviorWalk&) = delete;

private:
    WindowBehaviorList& m_list;
};

}  // namespace Tessarin::UI
