#include "UI/PickResults.h"

#include <algorithm>
#include <utility>

namespace Tessarin::UI {

void PickResults::Clear()
{
    m_hits.clear();
    for (std::set<Type::SelectionSet>& set : m_sets)
        set.clear();
}

bool PickResults::ComesBefore(const PickInfo& a, const PickInfo& b, float tolerance)
{
    if (a.preferred != b.preferred)
        return a.preferred;
    const int64_t rankA = a.GetRank();
    const int64_t rankB = b.GetRank();
    float bias = 0.0f;
    if (rankA > rankB)
        bias = tolerance;
    else if (rankA < rankB)
        bias = -tolerance;
    const float biased = a.distance - bias;
    if (b.distance > biased)
        return true;
    if (b.distance < biased)
        return false;
    if (a.group != b.group)
        return a.group > b.group;
    return a.subgroup > b.subgroup;
}

void PickResults::Sort(float tolerance)
{
    // A bottom-up merge sort that only ever asks whether the right-hand hit comes before the left-hand one, and
    // takes the left one otherwise. That keeps it stable and well defined for an order that is not a strict weak
    // ordering, which std::stable_sort requires.
    const size_t count = m_hits.size();
    if (count < 2)
        return;
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::vector<size_t> merged(count);
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t begin = 0; begin < count; begin += 2 * width) {
            const size_t middle = std::min(begin + width, count);
            const size_t end = std::min(begin + 2 * width, count);
            size_t left = begin;
            size_t right = middle;
            size_t out = begin;
            while (left < middle && right < end) {
                if (ComesBefore(m_hits[order[right]], m_hits[order[left]], tolerance))
                    merged[out++] = order[right++];
                else
                    merged[out++] = order[left++];
            }
            while (left < middle)
                merged[out++] = order[left++];
            while (right < end)
                merged[out++] = order[right++];
        }
        order.swap(merged);
    }
    std::vector<PickInfo> sorted;
    sorted.reserve(count);
    for (size_t index : order)
        sorted.push_back(std::move(m_hits[index]));
    m_hits = std::move(sorted);
}

}  // namespace Tessarin::UI
