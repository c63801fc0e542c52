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
    if (ra == rb)
        return true;
    // On equal ranks b's root stays the root and grows by one.
    if (parents[ra] < parents[rb]) {
        parents[ra] = std::min(parents[ra], parents[rb] - 1);
        parents[rb] = ra;
    } else {
        parents[rb] = std::min(parents[rb], parents[ra] - 1);
        parents[ra] = rb;
    }
    return true;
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
    components.assign(static_cast<size_t>(count), std::vector<int>());
    manager.Increment();
    for (int j = 0; j < GetNumberOfElements(); ++j)
        components[componentOfRoot[Find(j)]].push_back(j);
    manager.Increment();
}

}  // namespace Tessarin::Tools
