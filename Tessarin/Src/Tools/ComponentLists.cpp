/*
 * Keeps lists of ints in two blocks, which Assign takes over by move, Clear frees by swapping with
 * empty ones, and CopyTo unpacks into one vector per list.
 */
#include "Tools/ComponentLists.h"

#include <utility>

namespace Tessarin::Tools {

void ComponentLists::CopyTo(std::vector<std::vector<int>>& out) const
{
    out.assign(Size(), std::vector<int>());
    for (size_t k = 0; k < out.size(); ++k) {
        const std::span<const int> members = Of(k);
        out[k].assign(members.begin(), members.end());
    }
}

void ComponentLists::Clear()
{
    Block().swap(m_members);
    Block().swap(m_starts);
}

void ComponentLists::Assign(Block&& members, Block&& starts)
{
    m_members = std::move(members);
    m_starts = std::move(starts);
}

}  // namespace Tessarin::Tools
