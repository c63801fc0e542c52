/*
 * Builds window width and level pairs, either from numbers limited to the ranges in a selection
 * state or from a fixed preset table.
 */
#include "Medical/Viewing/WindowWidthLevel.h"

#include "Workflow/SelectionContextState.h"

namespace Tessarin::Medical {

namespace {

struct WindowPresetValue {
    int16_t width;
    int16_t level;
};

// Presets 1 to 8 (5 is the same window as 3).
constexpr WindowPresetValue kWindowPresets[8] = {{1600, 400}, {2000, -700}, {400, 40},   {350, 50},
                                                 {400, 40},   {500, -30},   {550, -50}, {900, -100}};

// The range of a set as signed 16-bit limits; a range the state cannot give reads as 0..0.
void ReadWindowRange(Workflow::SelectionContextState& state, const Type::SelectionSet& set, int32_t& low,
                     int32_t& high)
{
    int minimum = 0;
    int maximum = 0;
    // Both ends are reset on failure, in case the call wrote one of them.
    if (!state.GetSelectionSetRange(set, minimum, maximum).IsTrue()) {
        minimum = 0;
        maximum = 0;
    }
    low = static_cast<int16_t>(minimum);
    high = static_cast<int16_t>(maximum);
}

}  // namespace

WindowWidthLevel::WindowWidthLevel(int32_t width, int32_t level, Workflow::SelectionContextState& state)
{
    int32_t low = 0;
    int32_t high = 0;
    // low and high are reused, so the width must be limited before the second read replaces its
    // range with that of the level.
    ReadWindowRange(state, SelectionSet_DicomWindowWidthLevelBehavior::WindowWidth(), low, high);
    m_width = Limit(static_cast<int16_t>(width), low, high);
    ReadWindowRange(state, SelectionSet_DicomWindowWidthLevelBehavior::WindowLevel(), low, high);
    m_level = Limit(static_cast<int16_t>(level), low, high);
}

WindowWidthLevel WindowWidthLevel::FromPreset(int32_t preset)
{
    // Presets count from 1, so preset 3 reads entry 2 and gives width 400, level 40. Other numbers
    // fall back to the default window. No state is involved, so no selection range is applied
    // here.
    if (preset < 1 || preset > 8)
        return WindowWidthLevel(kDefaultWidth, kDefaultLevel);
    const WindowPresetValue& value = kWindowPresets[preset - 1];
    return WindowWidthLevel(value.width, value.level);
}

}  // namespace Tessarin::Medical
