#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Tessarin::Corlune {

class Landmark;

// The landmarks of a map by identifier, in ascending order, held in one block: drawing and picking walk every
// landmark of a set per frame and per pick, and a walk over a tree of separate nodes costs several times the work
// done on each landmark. Identifiers are handed out rising, so a new landmark goes to the end.
class LandmarkIndex {
public:
    using Entry = std::pair<int32_t, Landmark*>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

private:
    template <typename Entries>
    static auto LowerBound(Entries& entries, int32_t identifier)
    {
        return std::lower_bound(entries.begin(), entries.end(), identifier,
                                [](const Entry& entry, int32_t wanted) { return entry.first < wanted; });
    }

public:
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    const_iterator find(int32_t identifier) const
    {
        const const_iterator at = LowerBound(m_entries, identifier);
        return at != m_entries.end() && at->first == identifier ? at : m_entries.end();
    }

    // The entry of the identifier, made (null) when there was none.
    Landmark*& operator[](int32_t identifier)
    {
        if (m_entries.empty() || m_entries.back().first < identifier)
            return m_entries.emplace_back(identifier, nullptr).second;
        const iterator at = LowerBound(m_entries, identifier);
        if (at != m_entries.end() && at->first == identifier)
            return at->second;
        return m_entries.emplace(at, identifier, nullptr)->second;
    }

    size_t erase(int32_t identifier)
    {
        const iterator at = LowerBound(m_entries, identifier);
        if (at == m_entries.end() || at->first != identifier)
            return 0;
        m_entries.erase(at);
        return 1;
    }

private:
    std::vector<Entry> m_entries;
};

}  // namespace Tessarin::Corlune
