#pragma once

#include "Workflow/DataContextListener.h"
#include "Workflow/SelectionContextListener.h"

namespace Tessarin::Workflow {

// The pair of listeners through which workflows, windows and controls listen: one data context and selection
// contexts. It has no data of its own.
class IJunction : public DataContextListener, public SelectionContextListener {
public:
    IJunction() = default;
    IJunction(const IJunction&) = delete;
    IJunction& operator=(const IJunction&) = delete;
    ~IJunction() override = default;

    // Detaches both listeners from everything and from their contexts; true only when both detaches succeeded.
    virtual bool Disconnect();
};

}  // namespace Tessarin::Workflow
