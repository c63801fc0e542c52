#pragma once

#include "Type/BaseID.h"

#include <cstdint>

// The display window of a workflow: width and level are the selected items, and the preset is the number of the
// preset equal to them (0 for none).
TESSARIN_SELECTION_SET(DicomWindowWidthLevelBehavior, WindowWidth)
TESSARIN_SELECTION_SET(DicomWindowWidthLevelBehavior, WindowLevel)
TESSARIN_SELECTION_SET(DicomWindowWidthLevelBehavior, WindowPreset)

namespace Tessarin::Workflow {
class SelectionContextState;
}

namespace Tessarin::Medical {

// The window of a DICOM view in the volume's signed 16-bit value range: its width and its level (centre).
class WindowWidthLevel {
public:
    static constexpr int16_t kDefaultWidth = 2048;
    static constexpr int16_t kDefaultLevel = 0;
    static constexpr int32_t kMinimumWidth = 10;
    static constexpr int32_t kMaximumWidth = 8192;
    static constexpr int32_t kLevelLimit = 6144;

    WindowWidthLevel() = default;
    WindowWidthLevel(int32_t width, int32_t level) { Set(width, level); }
    // Width and level clamped to the ranges of the width and level sets in the state; a limit the state lacks
    // counts as 0.
    WindowWidthLevel(int32_t width, int32_t level, Workflow::SelectionContextState& state);

    // Clamps the width to 10..8192 and the level to -6144..6144.
    void Set(int32_t width, int32_t level)
    {
        m_width = Limit(width, kMinimumWidth, kMaximumWidth);
        m_level = Limit(level, -kLevelLimit, kLevelLimit);
    }

    int16_t GetWidth() const { return m_width; }
    int16_t GetLevel() const { return m_level; }

    static constexpr int16_t GetMinimumWidth() { return kMinimumWidth; }
    static constexpr int16_t GetMaximumWidth() { return kMaximumWidth; }
    static constexpr int16_t GetMinimumLevel() { return -kLevelLimit; }
    static constexpr int16_t GetMaximumLevel() { return kLevelLimit; }

    // The numbered presets 1 to 8; any other number gives (2048, 0).
    static WindowWidthLevel FromPreset(int32_t preset);

    bool operator==(const WindowWidthLevel& other) const = default;

private:
    // The low limit is tested first, so that an empty range (low above high) gives low.
    static int16_t Limit(int32_t value, int32_t low, int32_t high)
    {
        if (value < low)
            return static_cast<int16_t>(low);
        if (value > high)
            return static_cast<int16_t>(high);
        return static_cast<int16_t>(value);
    }

    int16_t m_width = kDefaultWidth;
    int16_t m_level = kDefaultLevel;
};

}  // namespace Tessarin::Medical
