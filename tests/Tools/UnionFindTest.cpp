/*
 * Checks UnionFind, which joins the elements 0 to n - 1 into sets, and the two forms in which
 * Label writes them out: a vector of vectors and the packed ComponentLists. Init comes first, then
 * the joins, then Label, which may be repeated. Components are ordered by their root and list
 * their elements in ascending order.
 */
#include "Tools/ComponentLists.h"
#include "Tools/UnionFind.h"

#include <gtest/gtest.h>

#include <random>

using namespace Tessarin::Tools;
using Components = std::vector<std::vector<int>>;

TEST(UnionFind, ComponentsComeInTheOrderOfTheirRoots)
{
    UnionFind sets;
    sets.Init(5);
    EXPECT_TRUE(sets.Union(3, 4));
    EXPECT_TRUE(sets.Union(0, 4));
    // Joining an element with itself succeeds: the result tells whether the elements are valid,
    // not whether two sets were merged.
    EXPECT_TRUE(sets.Union(0, 0));
    EXPECT_EQ(sets.Find(0), 4);
    Components components = {{9, 9}, {8}};
    sets.Label(components, nullptr);
    // The old contents are replaced. The roots are 1, 2 and 4, so the set holding 0 comes last.
    EXPECT_EQ(components, (Components{{1}, {2}, {0, 3, 4}}));
    sets.Label(components, nullptr);
    EXPECT_EQ(components, (Components{{1}, {2}, {0, 3, 4}}));
}

TEST(UnionFind, OneBlockHoldsTheListsInTheOrderOfTheirRoots)
{
    UnionFind sets;
    sets.Init(7);
    sets.Union(3, 4);
    sets.Union(0, 4);
    sets.Union(6, 5);
    ComponentLists lists;
    sets.Label(lists, nullptr);
    ASSERT_EQ(lists.Size(), 4u);
    const Components expected = {{1}, {2}, {0, 3, 4}, {5, 6}};
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(std::vector<int>(lists.Of(k).begin(), lists.Of(k).end()), expected[k]) << k;
    // Equals the seven elements at 4 bytes each, whatever the number of lists.
    EXPECT_EQ(lists.GetMemorySize(), 7 * 4);
    // Labelled again over the old lists, as a mesh's edit makes them anew.
    sets.Label(lists, nullptr);
    Components copied = {{9}};
    lists.CopyTo(copied);
    EXPECT_EQ(copied, expected);
    lists.Clear();
    EXPECT_TRUE(lists.Empty());
    lists.CopyTo(copied);
    EXPECT_TRUE(copied.empty());
}

TEST(UnionFind, ElementsOutsideAreRefused)
{
    UnionFind sets;
    sets.Init(3);
    EXPECT_FALSE(sets.Union(0, 3));
    EXPECT_FALSE(sets.Union(-1, 0));
    EXPECT_EQ(sets.Find(3), -1);
    Components components;
    sets.Label(components, nullptr);
    EXPECT_EQ(components, (Components{{0}, {1}, {2}}));

    // The argument is the highest element wanted, not a count, so 5 gives the elements 0 to 5.
    // Smaller or negative values succeed and change nothing.
    EXPECT_TRUE(sets.Extend(5));
    EXPECT_TRUE(sets.Extend(2));
    EXPECT_TRUE(sets.Extend(-4));
    sets.Label(components, nullptr);
    EXPECT_EQ(components, (Components{{0}, {1}, {2}, {3}, {4}, {5}}));

    UnionFind empty;
    empty.Init(0);
    empty.Label(components, nullptr);
    EXPECT_TRUE(components.empty());
}

TEST(UnionFind, HalvingJoinsLeaveTheRootsAndLabelsOfPlainJoins)
{
    // Chains and random joins over a few sizes, so that the walks are long before they are halved.
    std::mt19937 random(7);
    for (int n : {1, 2, 17, 1000, 20000}) {
        UnionFind plain;
        UnionFind halving;
        plain.Init(n);
        halving.Init(n);
        for (int k = 0; k < 2 * n; ++k) {
            // The first n rounds take each element in turn and join it with its successor if k is
            // divisible by 3, otherwise with 0: (0, 1), (1, 0), (2, 0), (3, 4). The other n rounds
            // join random pairs.
            const int a = k < n ? k : int(random() % uint32_t(n));
            const int b = k < n ? (k + 1) % n * (k % 3 == 0 ? 1 : 0) : int(random() % uint32_t(n));
            ASSERT_EQ(plain.Union(a, b), halving.UnionHalving(a, b));
        }
        EXPECT_FALSE(halving.UnionHalving(0, n));
        // Compares the roots themselves and not just the grouping, since the order of the labels
        // depends on them.
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(plain.Find(j), halving.Find(j)) << n << " " << j;
        Components expected, found;
        plain.Label(expected, nullptr);
        halving.Label(found, nullptr);
        EXPECT_EQ(found, expected) << n;
    }
}
