#pragma once

#include "Type/BaseID.h"
#include "Type/Selection.h"

#include <atomic>
#include <set>

namespace Tessarin::Workflow {

class SelectionContext;

// An interaction behaviour registered with a selection context: it may veto a change of a set and reacts to
// changes once per set at the end of the changing thread's outermost consolidation scope. It does not own its
// context, nor the context it.
class Behavior {
public:
    Behavior() = default;
    Behavior(const Behavior&) = delete;
    Behavior& operator=(const Behavior&) = delete;
    virtual ~Behavior() = default;

    virtual Type::BaseID GetClassID() = 0;
    virtual void SetContext(SelectionContext* context) { m_context = context; }
    virtual SelectionContext* GetContext() { return m_context; }
    virtual bool OnAttach() { return true; }
    virtual bool OnValidate(const Type::SelectionSet& set, const Type::Selection& current, const std::set<int>& items);
    virtual void OnChange(const Type::SelectionSet& set, int flags);
    virtual bool CanDoSelectionBehavior(const Type::SelectionSet& set, int item, bool* flag);
    virtual bool IsEnabled() { return m_enabled; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual void Disable() { SetEnabled(false); }

private:
    std::atomic<bool> m_enabled{true};
    std::atomic<SelectionContext*> m_context{nullptr};
};

}  // namespace Tessarin::Workflow
