/*
 * Changes the DICOM window width and level by dragging with the left button, and keeps both, with
 * a preset number, in selection sets of the owner. OnStartDrag records the current pair, and
 * OnMouseMove works out new values from that pair and the whole distance dragged. Choosing a
 * preset takes the other way: OnChange reads its number and writes its width and level through the
 * same SetWindowWidthLevel.
 */
#include "Medical/Viewing/DicomWindowWidthLevelBehavior.h"

#include "Tools/Templates.h"
#include "Workflow/SelectionContext.h"

#include <cmath>

namespace Tessarin::Medical {

namespace {

namespace WindowSets = ::SelectionSet_DicomWindowWidthLevelBehavior;

// A quarter of a set's range: the change of its value by a drag across the whole window.
float QuarterOfRange(Workflow::SelectionContext* owner, const Type::SelectionSet& set)
{
    int minimum = 0;
    int maximum = 0;
    // A failed query counts as an empty range, so the drag then leaves this value at its start. A
    // range of 0 to 4000 gives 1000.
    if (!owner->GetSelectionSetRange(set, minimum, maximum).IsTrue()) {
        minimum = 0;
        maximum = 0;
    }
    return float(maximum - minimum) / 4.0f;
}

// The start value moved by a step, kept in 16 bits and truncated towards zero.
int16_t DraggedWindowValue(int16_t start, float step)
{
    // The clamp has to come before the cast, since converting a float that does not fit the
    // integer type is undefined in C++.
    const float value = Tools::Clamp(float(start) + step, -32768.0f, 32767.0f);
    return static_cast<int16_t>(std::trunc(value));
}

}  // namespace

bool DicomWindowWidthLevelBehavior::IsLeftButtonAlone(int32_t flags)
{
    // Bits outside the tested ones have no influence on the result.
    return (flags & UI::kLeftButtonFlag) != 0 && (flags & (0x01 | 0x02 | 0x04 | 0x08 | 0x20 | 0x40)) == 0;
}

bool DicomWindowWidthLevelBehavior::IsDefaultBehavior()
{
    // A managed slice window passes presses to a default behaviour while no other is chosen.
    return true;
}

bool DicomWindowWidthLevelBehavior::OnStartDrag(const UI::MouseEvent& event, bool&)
{
    const bool alone = IsLeftButtonAlone(event.flags);
    // Later moves start from this stored pair and not from the current one, so truncation does not
    // add up and returning the mouse to its start restores the values.
    if (alone && GetOwner() != nullptr)
        m_dragStartValue = GetWindowWidthLevel(*GetOwner());
    return alone;
}

void DicomWindowWidthLevelBehavior::OnEndDrag(const UI::MouseEvent&, bool&) {}

void DicomWindowWidthLevelBehavior::OnMouseMove(const UI::MouseEvent& event, bool& redraw)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (!IsLeftButtonAlone(event.flags) || owner == nullptr)
        return;
    Tools::Vector2D<int> start;
    if (!GetDragStart(event.window, start))
        return;
    // A window without area gives no fraction to move by.
    if (!(event.windowSize.x > 0.0f) || !(event.windowSize.y > 0.0f))
        return;
    // Moving left or up raises the values. From x = 400 to 300 in a window 800 wide fx is 0.125,
    // which adds 125 to the width when a quarter of its range is 1000.
    const float fx = Tools::Clamp(float(start.x - event.position.x) / event.windowSize.x, -1.0f, 1.0f);
    const float fy = Tools::Clamp(float(start.y - event.position.y) / event.windowSize.y, -1.0f, 1.0f);
    const float widthStep = fx * QuarterOfRange(owner, WindowSets::WindowWidth());
    const float levelStep = fy * QuarterOfRange(owner, WindowSets::WindowLevel());
    const int16_t width = DraggedWindowValue(m_dragStartValue.GetWidth(), widthStep);
    const int16_t level = DraggedWindowValue(m_dragStartValue.GetLevel(), levelStep);
    // SetWindowWidthLevel selects a matching preset itself, so the reset to preset 0 has to follow
    // this call.
    SetWindowWidthLevel(owner, WindowWidthLevel(width, level, *owner));
    // A dragged window never names a preset, even one it happens to equal.
    owner->Select(WindowSets::WindowPreset(), 0, true).IsTrue();
    redraw = true;
}

Type::BaseID& DicomWindowWidthLevelBehavior::GetClassID(Type::BaseID& out)
{
    out = ClassID_DicomWindowWidthLevelBehavior();
    return out;
}

bool DicomWindowWidthLevelBehavior::Initialize()
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return false;
    owner->CreateSelectionSet(WindowSets::WindowWidth(), true, WindowWidthLevel::kDefaultWidth, true, true).IsTrue();
    owner->CreateSelectionSet(WindowSets::WindowLevel(), true, WindowWidthLevel::kDefaultLevel, true, true).IsTrue();
    owner->CreateSelectionSet(WindowSets::WindowPreset(), true, 0, true, true).IsTrue();
    // The limits come from WindowWidthLevel and also set the drag speed, since QuarterOfRange
    // reads them back.
    owner->SetSelectionSetRange(WindowSets::WindowWidth(), WindowWidthLevel::GetMinimumWidth(),
                                WindowWidthLevel::GetMaximumWidth())
        .IsTrue();
    owner->SetSelectionSetRange(WindowSets::WindowLevel(), WindowWidthLevel::GetMinimumLevel(),
                                WindowWidthLevel::GetMaximumLevel())
        .IsTrue();
    return true;
}

void DicomWindowWidthLevelBehavior::OnChange(const Type::SelectionSet& set, int flags)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr || !(set == WindowSets::WindowPreset()) || (flags & 4) == 0)
        return;
    const int preset = owner->GetSelection(WindowSets::WindowPreset());
    // Preset 0 stands for a free window and is what a drag selects; acting on it would overwrite
    // the dragged values.
    if (preset > 0)
        SetWindowWidthLevel(owner, WindowWidthLevel::FromPreset(preset));
}

bool DicomWindowWidthLevelBehavior::CanDoSelectionBehavior(const Type::SelectionSet& set, int item, bool* flag)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr || !(set == WindowSets::WindowPreset()))
        return false;
    // The return value only says that the set is handled here; whether the item is selected goes
    // into flag, which may be null.
    if (flag != nullptr)
        *flag = owner->IsSelected(WindowSets::WindowPreset(), item).IsTrue();
    return true;
}

WindowWidthLevel DicomWindowWidthLevelBehavior::GetWindowWidthLevel(Workflow::SelectionContextState& state)
{
    const int width = state.GetSelection(WindowSets::WindowWidth());
    const int level = state.GetSelection(WindowSets::WindowLevel());
    return WindowWidthLevel(width, level, state);
}

void DicomWindowWidthLevelBehavior::SetWindowWidthLevel(Workflow::SelectionContext* context,
                                                        const WindowWidthLevel& value)
{
    if (context == nullptr)
        return;
    context->Select(WindowSets::WindowWidth(), value.GetWidth(), true).IsTrue();
    context->Select(WindowSets::WindowLevel(), value.GetLevel(), true).IsTrue();
    int preset = 0;
    // The first of presets 0 to 8 that equals the pair wins, and without a match the number stays
    // 0.
    for (int i = 0; i <= 8; ++i) {
        if (WindowWidthLevel::FromPreset(i) == value) {
            preset = i;
            break;
        }
    }
    context->Select(WindowSets::WindowPreset(), preset, true).IsTrue();
}

void DicomWindowWidthLevelBehavior::AppendWindowWidthLevelItems(std::set<Type::BaseID>& ids)
{
    // The preset is left out of the list; only the two values themselves are added.
    ids.insert(WindowSets::WindowWidth());
    ids.insert(WindowSets::WindowLevel());
}

bool GetWindowWidthLevelBehavior(Workflow::SelectionContext* context, const Type::BaseID& classID,
                                 DicomWindowWidthLevelBehavior*& behavior)
{
    // Cleared first, so the caller gets null when there is no context or when the behaviour found
    // has another type.
    behavior = nullptr;
    if (context != nullptr)
        behavior = dynamic_cast<DicomWindowWidthLevelBehavior*>(context->GetBehavior(classID));
    return behavior != nullptr;
}

}  // namespace Tessarin::Medical
