#include "Tools/UnionFind.h"

#include "Tools/ComponentLists.h"
#include "Tools/NullProgressManager.h"

#include <algorithm>
#include <utility>

namespace Tessarin::Tools {

UnionFind::~UnionFind()
{
    parents.clear();
    parents.shrink_to_fit();
}

bool UnionFind::Init(int n)
{
    parents.resize(static_cast<size_t>(std::max(0, n)), -1);
    return true;
}

bool UnionFind::Extend(int a)
{
    if (a >= 0 && a >= GetNumberOfElements())
        parents.resize(static_cast<size_t>(a) + 1, -1);
    return true;
}

int UnionFind::Find(int a) const
{
    if (!IsElement(a))
        return -1;
    while (parents[a] >= 0)
        a = parents[a];
    return a;
}

bool UnionFind::Union(int a, int b)
{
    if (!IsElement(a) || !IsElement(b))
        return false;
    const int ra = Find(a);
    const int rb = Find(b);
    if (ra != rb)
        Link(ra, rb);
    return true;
}

bool UnionFind::UnionHalving(int a, int b)
{
    if (!IsElement(a) || !IsElement(b))
        return false;
    const int ra = FindHalving(a);
    const int rb = FindHalving(b);
    if (ra != rb)
        Link(ra, rb);
    return true;
}

int UnionFind::FindHalving(int a)
{
    while (parents[a] >= 0) {
        const int parent = parents[a];
        if (parents[parent] >= 0)
            parents[a] = parents[parent];
        a = parent;
    }
    return a;
}

void UnionFind::Link(int ra, int rb)
{
    // On equal ranks b's root stays the root and grows by one.
    if (parents[ra] < parents[rb]) {
        parents[ra] = std::min(parents[ra], parents[rb] - 1);
        parents[rb] = ra;
    } else {
        parents[rb] = std::min(parents[rb], parents[ra] - 1);
        parents[ra] = rb;
    }
}

void UnionFind::Label(std::vector<std::vector<int>>& components, ProgressManager* progress) const
{
    ComponentLists lists;
    Label(lists, progress);
    lists.CopyTo(components);
}

void UnionFind::Label(ComponentLists& components, ProgressManager* progress) const
{
    ProgressManager& manager = progress ? *progress : NullProgressManager::GetInstance();
    manager.Reset(2);
    manager.Increment();
    // A root's entry holds its component's number; each other element's entry then takes the number of its
    // root, which no later lookup reads, since lookups only read the entries of roots.
    ComponentLists::Block componentOf(parents.size(), -1);
    int count = 0;
    for (size_t j = 0; j < parents.size(); ++j)
        if (parents[j] < 0)
            componentOf[j] = count++;
    ComponentLists::Block starts(size_t(count) + 1, 0);
    for (int j = 0; j < GetNumberOfElements(); ++j) {
        const int k = componentOf[size_t(Find(j))];
        componentOf[size_t(j)] = k;
        ++starts[size_t(k) + 1];
    }
    for (size_t k = 1; k < starts.size(); ++k)
        starts[k] += starts[k - 1];
    manager.Increment();
    // Filled in element order, so each list is ascending; each start moves on to its list's end, which is the
    // next list's start, and the starts shift back by one afterwards.
    ComponentLists::Block members(parents.size());
    for (int j = 0; j < GetNumberOfElements(); ++j)
        members[size_t(starts[size_t(componentOf[size_t(j)])]++)] = j;
    for (size_t k = starts.size() - 1; k > 0; --k)
        starts[k] = starts[k - 1];
    starts[0] = 0;
    components.Assign(std::move(members), std::move(starts));
    manager.Increment();
}

}  // namespace Tessarin::Tools
