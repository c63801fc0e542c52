#pragma once

#include "Type/BaseID.h"

namespace Tessarin::Workflow {

class Context;

// Binds an object to one datum of a context, which it announces when it changed. The context is not owned.
class IDatumUpdate {
public:
    IDatumUpdate() = default;
    IDatumUpdate(const IDatumUpdate&) = default;
    IDatumUpdate& operator=(const IDatumUpdate&) = default;
    virtual ~IDatumUpdate() = default;

    virtual void CopyDatum(IDatumUpdate& other) { SetDatum(other.GetContext(), other.GetDatumID()); }
    virtual void SetDatum(Context* context, const Type::BaseID& id)
    {
        m_context = context;
        m_datumId = id;
    }
    virtual Context* GetContext() { return m_context; }
    virtual Type::BaseID GetDatumID() { return m_datumId; }
    // Updates the context's listeners of the datum (flags 0); nothing without a context.
    virtual void PublishUpdate();

private:
    Context* m_context = nullptr;
    Type::BaseID m_datumId{"", "", -1};
};

}  // namespace Tessarin::Workflow
