#pragma once

#include "Tools/MappedAllocator.h"

#include <vector>

namespace Tessarin::Tools {

class ComponentLists;
class ProgressManager;

// Groups the elements 0 to n - 1 into connected components. Union balances by rank, so Find stays logarithmic
// without shortening paths and never writes: Label can call it for every element in one plain pass.
class UnionFind {
public:
    UnionFind() = default;
    ~UnionFind();

    // Entries added become their own components; entries already there keep their value.
    bool Init(int n);
    // Grows the structure until a is an element; nothing for a negative a.
    bool Extend(int a);
    // -1 for an element outside the structure.
    int Find(int a) const;
    // False when either element is outside the structure.
    bool Union(int a, int b);
    // Union's join, each element walked on the way to its root then pointing at its grandparent. Only the entries
    // of roots decide a join, and those change as Union changes them: the roots, ranks and labels stay what Union
    // gives, and the walks of later joins are shorter.
    bool UnionHalving(int a, int b);
    // One ascending list per component, the components in the order of their roots' indices.
    void Label(std::vector<std::vector<int>>& components, ProgressManager* progress) const;
    // The same lists, laid out in one block. May throw std::bad_alloc, leaving components as they were.
    void Label(ComponentLists& components, ProgressManager* progress) const;

    int GetNumberOfElements() const { return static_cast<int>(parents.size()); }

private:
    bool IsElement(int a) const { return a >= 0 && a < GetNumberOfElements(); }
    int FindHalving(int a);
    // The join of two distinct roots, by rank.
    void Link(int ra, int rb);

    // A negative entry marks a root and holds -(rank + 1); any other entry is the parent's index.
    // Mapped, as the lists Label makes: a mesh's structure is as large as its vertices, and is made and freed on
    // the thread that derives the mesh's data.
    std::vector<int, MappedAllocator<int>> parents;
};

}  // namespace Tessarin::Tools
