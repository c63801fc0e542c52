#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Tessarin::Workflow {
class SelectionContextState;
}

// The landmark and primitive selections of the moment, for the landmark drawing of every frame. The selection
// handler writes it and the drawing thread reads it: each field is atomic, so the two never race, and -1 stands
// for none.
class LandmarkSelectionCache {
public:
    // Places in the landmark list.
    static constexpr int kSelected = 0;
    static constexpr int kRed = 1;
    static constexpr int kWhite = 2;
    static constexpr int kBlue = 3;
    static constexpr int kGreen = 4;
    static constexpr int kLandmarkCount = 5;

    // The one cache of the program.
    static LandmarkSelectionCache& Instance();

    // The selected landmark, the four operands, the hovered landmark, then the primitives.
    void Update(Tessarin::Workflow::SelectionContextState& state);
    // The selected and the hovered primitive only.
    void UpdatePrimitives(Tessarin::Workflow::SelectionContextState& state);

    int32_t GetLandmark(int place) const { return m_landmarkIds[size_t(place)].load(std::memory_order_relaxed); }
    int32_t GetHoverLandmark() const { return m_hoverLandmark.load(std::memory_order_relaxed); }
    int32_t GetSelectedPrimitive() const { return m_selectedPrimitive.load(std::memory_order_relaxed); }
    int32_t GetHoverPrimitive() const { return m_hoverPrimitive.load(std::memory_order_relaxed); }

private:
    LandmarkSelectionCache() = default;

    std::array<std::atomic<int32_t>, kLandmarkCount> m_landmarkIds{-1, -1, -1, -1, -1};
    std::atomic<int32_t> m_hoverLandmark{-1};
    std::atomic<int32_t> m_selectedPrimitive{-1};
    std::atomic<int32_t> m_hoverPrimitive{-1};
};
