#pragma once

#include "Type/BaseID.h"
#include "Workflow/SelectionRequest.h"

#include <functional>
#include <map>
#include <vector>

namespace Tessarin::UI {

// What the native item numbers of a window's menus and toolbars stand for.
using CommandTable = std::map<int, Type::CommandID>;
using SelectionTable = std::map<int, std::vector<Workflow::SelectionRequest>>;

// The running counter of a window's native item numbers, which menus and toolbars share. A number travels in
// the 16 bits of a command message, so the counter stays within 1024-65535: past the end it starts again at
// 1024 and passes over the numbers that are still in use.
class CommandNumbers {
public:
    static constexpr int kFirst = 1024;
    static constexpr int kLast = 65535;

    using InUse = std::function<bool(int)>;

    // The next free number; with every number in use, the next one all the same.
    int Take(const InUse& alsoInUse = {});
    int GetNext() const { return m_next; }
    void SetNext(int next);
    void Reset() { m_next = kFirst; }
    // The numbers of the tables that outlive a build.
    void SetInUse(InUse inUse) { m_inUse = std::move(inUse); }

private:
    int m_next = kFirst;
    InUse m_inUse;
};

}  // namespace Tessarin::UI
