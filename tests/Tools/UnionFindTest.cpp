#include "Tools/UnionFind.h"

#include <gtest/gtest.h>

using namespace Tessarin::Tools;
using Components = std::vector<std::vector<int>>;

TEST(UnionFind, ComponentsComeInTheOrderOfTheirRoots)
{
    UnionFind sets;
    sets.Init(5);
    EXPECT_TRUE(sets.Union(3, 4));
    EXPECT_TRUE(sets.Union(0, 4));
    EXPECT_TRUE(sets.Union(0, 0));
    EXPECT_EQ(sets.Find(0), 4);
    Components components = {{9, 9}, {8}};
    sets.Label(components, nullptr);
    EXPECT_EQ(components, (Components{{1}, {2}, {0, 3, 4}}));
    sets.Label(components, nullptr);
    EXPECT_EQ(components, (Components{{1}, {2}, {0, 3, 4}}));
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
