#pragma once

#include "Medical/Viewing/WindowWidthLevel.h"
#include "Type/BaseID.h"
#include "UI/IWindowBehavior.h"
#include "Workflow/Behavior.h"

#include <cstdint>
#include <set>

TESSARIN_CLASS_ID(DicomWindowWidthLevelBehavior)

namespace Tessarin::Medical {

// Keeps the display window of a workflow in three selection sets of its selection context, changes it while the
// left button drags in a slice window and applies a preset when a preset number is selected.
class DicomWindowWidthLevelBehavior : public UI::IWindowBehavior, public Workflow::Behavior {
public:
    DicomWindowWidthLevelBehavior() = default;
    ~DicomWindowWidthLevelBehavior() override = default;

    // The enabled state is the workflow behaviour's.
    using Workflow::Behavior::Disable;
    using Workflow::Behavior::IsEnabled;
    using Workflow::Behavior::SetEnabled;

    // Input: a drag with the left button alone moves the width with x and the level with y.
    bool IsDefaultBehavior() override;
    void OnMouseMove(const UI::MouseEvent& event, bool& redraw) override;
    bool OnStartDrag(const UI::MouseEvent& event, bool& redraw) override;
    void OnEndDrag(const UI::MouseEvent& event, bool& redraw) override;

    Type::BaseID& GetClassID(Type::BaseID& out) override;
    bool Initialize() override;
    void OnChange(const Type::SelectionSet& set, int flags) override;
    bool CanDoSelectionBehavior(const Type::SelectionSet& set, int item, bool* flag) override;

    // The selected window, clamped to the sets' ranges ((0, 0) where the sets are missing).
    static WindowWidthLevel GetWindowWidthLevel(Workflow::SelectionContextState& state);
    // Selects width and level, and the first preset equal to them (0 when none is).
    static void SetWindowWidthLevel(Workflow::SelectionContext* context, const WindowWidthLevel& value);
    static void AppendWindowWidthLevelItems(std::set<Type::BaseID>& ids);

    const WindowWidthLevel& GetDragStartValue() const { return m_dragStartValue; }

private:
    static bool IsLeftButtonAlone(int32_t flags);

    WindowWidthLevel m_dragStartValue;
};

// The context's window-level behaviour; false and null when it holds none.
bool GetWindowWidthLevelBehavior(Workflow::SelectionContext* context, const Type::BaseID& classID,
                                 DicomWindowWidthLevelBehavior*& behavior);

}  // namespace Tessarin::Medical
