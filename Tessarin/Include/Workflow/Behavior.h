#pragma once

#include "Type/BaseID.h"
#include "Type/Selection.h"

#include <atomic>
#include <mutex>
#include <set>

namespace Tessarin::Workflow {

class SelectionContext;

// An interaction behaviour registered with a selection context: it may veto a change of a set and reacts to
// changes once per set at the end of the changing thread's outermost consolidation scope. It does not own its
// owner, nor the owner it. A behaviour destroyed before the contexts it is registered with leaves them: they drop
// it and every change record that names it, so nothing calls it afterwards.
class Behavior {
public:
    Behavior() = default;
    Behavior(const Behavior&) = delete;
    Behavior& operator=(const Behavior&) = delete;
    virtual ~Behavior();

    // Writes the class id of the concrete behaviour into out and returns it.
    virtual Type::BaseID& GetClassID(Type::BaseID& out) = 0;
    virtual void SetOwner(SelectionContext* owner) { m_owner = owner; }
    virtual SelectionContext* GetOwner() { return m_owner; }
    // Run once when the behaviour is attached; derived classes create their selection sets in the owner here.
    virtual bool Initialize() { return true; }
    virtual bool OnValidate(const Type::SelectionSet& set, const Type::Selection& current, const std::set<int>& items);
    virtual void OnChange(const Type::SelectionSet& set, int flags);
    virtual bool CanDoSelectionBehavior(const Type::SelectionSet& set, int item, bool* flag);
    virtual bool IsEnabled() { return m_enabled; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual void Disable() { SetEnabled(false); }

    // The class id's name, through GetClassID.
    std::string GetClassName();

private:
    friend class SelectionContext;
    // Kept by the contexts that register the behaviour, so that each side can leave the other when destroyed.
    void AddRegistration(SelectionContext* context);
    void RemoveRegistration(SelectionContext* context);

    std::atomic<bool> m_enabled{true};
    std::atomic<SelectionContext*> m_owner{nullptr};
    std::mutex m_registrationsLock;
    std::set<SelectionContext*> m_registrations;
};

}  // namespace Tessarin::Workflow
