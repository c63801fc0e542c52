#pragma once

#include <algorithm>
#include <cstdint>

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

    // Clamps the width to 10..8192 and the level to -6144..6144.
    void Set(int32_t width, int32_t level)
    {
        m_width = static_cast<int16_t>(std::clamp(width, kMinimumWidth, kMaximumWidth));
        m_level = static_cast<int16_t>(std::clamp(level, -kLevelLimit, kLevelLimit));
    }

    int16_t GetWidth() const { return m_width; }
    int16_t GetLevel() const { return m_level; }

    bool operator==(const WindowWidthLevel& other) const = default;

private:
    int16_t m_width = kDefaultWidth;
    int16_t m_level = kDefaultLevel;
};

}  // namespace Tessarin::Medical
