#pragma once

#include "Tools/MappedAllocator.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Tessarin::Tools {

// The members of connected components, one list after the other in a single block: a mesh of a million
// components costs two allocations rather than one per component, and both are given back to the system when
// the lists are cleared, whichever thread made them.
class ComponentLists {
public:
    using Block = std::vector<int, MappedAllocator<int>>;

    size_t Size() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    bool Empty() const { return Size() == 0; }
    std::span<const int> Of(size_t k) const
    {
        return {m_members.data() + m_starts[k], size_t(m_starts[k + 1] - m_starts[k])};
    }
    // One list per component, in order: the nested form that callers of the components receive.
    void CopyTo(std::vector<std::vector<int>>& out) const;
    // Empties the lists and frees their blocks.
    void Clear();
    // Takes members laid out component after component and the start of each component in them, with one more
    // start for the end.
    void Assign(Block&& members, Block&& starts);
    // Bytes of the members.
    int64_t GetMemorySize() const { return 4 * int64_t(m_members.size()); }

private:
    Block m_members;
    Block m_starts;
};

}  // namespace Tessarin::Tools
