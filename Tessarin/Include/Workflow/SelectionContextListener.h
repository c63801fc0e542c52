/*
 * Narrows the general context listener to selection sets. Callers subscribe by set or to all sets,
 * and what arrives through OnUpdate is passed on to one of two virtual hooks, chosen by channel,
 * for a derived class to override.
 */
#pragma once

#include "Workflow/ContextListener.h"

#include <set>

namespace Tessarin::Workflow {

// A forward declaration is enough for the pointers below; code that calls into the context needs
// its full definition.
class SelectionContext;

// Listens to a selection context: channel 0 arrives as OnSelectionChange, every other channel as
// OnSelectionUpdate. A set may be listened to on both channels, each with its own choices.
class SelectionContextListener : public ContextListener {
public:
    SelectionContextListener() = default;
    SelectionContextListener(const SelectionContextListener& other) = default;
    SelectionContextListener& operator=(const SelectionContextListener& other) = default;
    ~SelectionContextListener() override = default;

    // An override further down that does not call this version cuts off both selection hooks.
    void OnUpdate(int channel, int flags, const Type::BaseID& identifier) override;
    virtual void OnSelectionChange(const Type::SelectionSet& set, int flags);
    virtual void OnSelectionUpdate(const Type::SelectionSet& set, int flags);

    using ContextListener::DontListenTo;
    using ContextListener::ListenTo;
    using ContextListener::ListenToAll;

    // Without the using lines above, these overloads would hide the inherited ones of the same
    // name.
    Type::Result ListenTo(const Type::SelectionSet& set, bool delayed = false, bool ownThread = false);
    Type::Result ListenTo(const std::set<Type::SelectionSet>& sets, bool delayed = false, bool ownThread = false);
    Type::Result ListenToAll(bool delayed = false, bool ownThread = false);
    Type::Result ListenToChannel1(const Type::SelectionSet& set, bool delayed = false, bool ownThread = false);
    Type::Result ListenToChannel1(const std::set<Type::SelectionSet>& sets, bool delayed = false,
                                  bool ownThread = false);
    Type::Result ListenToAllChannel1(bool delayed = false, bool ownThread = false);
    // Takes no channel, so a caller cannot name just one of the two to drop.
    Type::Result DontListenTo(const Type::SelectionSet& set);
    Type::Result DontListenTo(const std::set<Type::SelectionSet>& sets);
    void SetContext(SelectionContext* context);
    SelectionContext* GetContext() const;
};

}  // namespace Tessarin::Workflow
