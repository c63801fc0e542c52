/*
 * Narrows the general listener to data contexts: its own subscription calls take no channel, while
 * the base forms that name one stay callable beside them.
 */
#pragma once

#include "Workflow/ContextListener.h"

#include <set>

namespace Tessarin::Workflow {

class DataContext;

// Listens to a data context: announcements on channel 0 arrive as OnDataChange.
class DataContextListener : public ContextListener {
public:
    DataContextListener() = default;
    DataContextListener(const DataContextListener& other) = default;
    DataContextListener& operator=(const DataContextListener& other) = default;
    ~DataContextListener() override = default;

    void OnUpdate(int channel, int flags, const Type::BaseID& identifier) override;
    virtual void OnDataChange(const Type::BaseID& identifier);

    using ContextListener::DontListenTo;
    using ContextListener::ListenTo;
    using ContextListener::ListenToAll;

    // The base form has no defaults, so a channel is taken only when all four arguments are given:
    // ListenTo(id, 1) lands here and means delayed = true.
    Type::Result ListenTo(const Type::BaseID& id, bool delayed = false, bool ownThread = false);
    Type::Result ListenTo(const std::set<Type::BaseID>& ids, bool delayed = false, bool ownThread = false);
    Type::Result ListenToAll(bool delayed = false, bool ownThread = false);
    // Hides the base setter, which is not virtual: a call through a ContextListener still accepts
    // any Context.
    void SetContext(DataContext* context);
    DataContext* GetContext() const;
};

}  // namespace Tessarin::Workflow
