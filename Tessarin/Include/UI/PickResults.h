#pragma once

#include "Type/BaseID.h"
#include "UI/PickInfo.h"

#include <array>
#include <set>
#include <vector>

namespace Tessarin::UI {

// The answer of one pick: the hits the pickers appended, and the selection sets that a click or the resting
// pointer may affect: one set of selection-set ids for each mouse button (0 left, 1 middle, 2 right) and one for
// hovering (3). After the pick the sets that no hit names are cleared. Ids compare by name, so each set holds a
// name once.
class PickResults {
public:
    static constexpr int kLeftButton = 1;
    static constexpr int kMiddleButton = 2;
    static constexpr int kRightButton = 4;
    static constexpr int kHover = 8;
    static constexpr int kHoverSet = 3;

    // Each of the flags 1, 2, 4 and 8 adds the id to its own set; other bits are ignored.
    void InsertByFlags(const Type::SelectionSet& set, int flags)
    {
        if (flags & kHover)
            m_sets[kHoverSet].insert(set);
        if (flags & kLeftButton)
            m_sets[0].insert(set);
        if (flags & kMiddleButton)
            m_sets[1].insert(set);
        if (flags & kRightButton)
            m_sets[2].insert(set);
    }

    // 0 to 2 the button sets, 3 the hover set.
    const std::set<Type::SelectionSet>& GetSelectionSets(int which) const { return m_sets[size_t(which)]; }

    // Pickers append to the list; after Sort the first hit is the one a click acts on.
    std::vector<PickInfo>& GetHits() { return m_hits; }
    const std::vector<PickInfo>& GetHits() const { return m_hits; }

    // Empties the hits and the four sets.
    void Clear();

    // Orders the hits, keeping the order of those that neither comes before the other: preferred hits first,
    // then by distance, where a hit of higher rank may lie up to tolerance behind one of lower rank and still come
    // first; at the same biased distance the larger group, then the larger subgroup comes first. That order need
    // not be transitive (three hits can beat each other in a ring); any list still sorts, in a fixed order.
    void Sort(float tolerance);

    // Whether a comes before b by the rules of Sort.
    static bool ComesBefore(const PickInfo& a, const PickInfo& b, float tolerance);

private:
    std::vector<PickInfo> m_hits;
    std::array<std::set<Type::SelectionSet>, 4> m_sets;
};

}  // namespace Tessarin::UI
