#pragma once

#include "Type/BaseID.h"

#include <array>
#include <set>

namespace Tessarin::UI {

// What a pick collects of the selection sets that a click or the resting pointer may affect: one set of
// selection-set ids for each mouse button (0 left, 1 middle, 2 right) and one for hovering (3). After the pick
// the sets that no hit names are cleared. Ids compare by name, so each set holds a name once.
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

private:
    std::array<std::set<Type::SelectionSet>, 4> m_sets;
};

}  // namespace Tessarin::UI
