#include "Tools/UnionFind.h"

#include "Tools/NullProgressManager.h"

#include <algorithm>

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
    ProgressManager& manager = progress ? *progress : NullProgressManager::GetInstance();
    manager.Reset(2);
    manager.Increment();
    std::vector<int> componentOfRoot(parents.size(), -1);
    int count = 0;
    for (size_t j = 0; j < parents.size(); ++j)
        if (parents[j] < 0)
            componentOfRoot[j] = count++;
    // Each element's component is found once; the lists are made to their sizes, then filled in element order.
    std::vector<int> componentOf(parents.size());
    std::vector<size_t> sizes(static_cast<size_t>(count), 0);
    for (int j = 0; j < GetNumberOfElements(); ++j)
        ++sizes[size_t(componentOf[size_t(j)] = componentOfRoot[size_t(Find(j))])];
    components.assign(static_cast<size_t>(count), std::vector<int>());
    for (size_t k = 0; k < components.size(); ++k)
        components[k].reserve(sizes[k]);
    manager.Increment();
    for (int j = 0; j < GetNumberOfElements(); ++j)
        components[size_t(componentOf[size_t(j)])].push_back(j);
    manager.Increment();
}

}  // namespace Tessarin::Tools
