#pragma once

#include "Workflow/SelectionContextState.h"

namespace Tessarin::Workflow {

class SelectionContext;

// The selection sets of a selection context, copied out under its lock: one consistent state for undo records,
// a frame being drawn or work on another thread. It does not follow later changes. The context it names is not
// owned and may be gone.
class SelectionContextSnapshot : public SelectionContextState {
public:
    enum class Attachment { Attached, Detached };

    SelectionContextSnapshot() = default;
    // Takes the sets of the context (its outermost container); a detached snapshot forgets where they came from.
    explicit SelectionContextSnapshot(SelectionContext* context, Attachment attachment = Attachment::Attached);
    SelectionContextSnapshot(const SelectionContextSnapshot& other) = default;
    SelectionContextSnapshot& operator=(const SelectionContextSnapshot& other) = default;
    ~SelectionContextSnapshot() override = default;

    SelectionContext* GetContext() const { return m_context; }

private:
    friend class SelectionContext;
    void Fill(const SelectionMap& sets, SelectionContext* context);

    SelectionContext* m_context = nullptr;
};

}  // namespace Tessarin::Workflow
