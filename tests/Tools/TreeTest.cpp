/*
 * Checks Tree, which stores values under integer identifiers below a root that is always number 0.
 * Insert takes the parent, the value, a position among the siblings and an identifier, where -1
 * means append or take the next number; it returns the identifier used, or -1 when it refuses. An
 * explicit identifier may name a parent that does not exist yet, which creates a placeholder to be
 * filled in later.
 */
#include "Tools/Tree.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarin::Tools;
using Ids = std::vector<int32_t>;

TEST(Tree, ANewTreeHoldsOnlyTheRoot)
{
    Tree<std::string> tree;
    EXPECT_EQ(tree.GetCount(), 1);
    EXPECT_TRUE(tree.GetChildren(0).empty());
    // The root is its own parent, so a walk upwards has to stop at 0 and not wait for -1.
    EXPECT_EQ(tree.GetParent(0), 0);
    EXPECT_EQ(tree.Insert(0, "a", -1, -1), 1);
}

TEST(Tree, InsertPlacesByPosition)
{
    Tree<std::string> tree;
    EXPECT_EQ(tree.Insert(0, "a", -1, -1), 1);
    EXPECT_EQ(tree.Insert(0, "b", -1, -1), 2);
    EXPECT_EQ(tree.Insert(0, "c", -1, -1), 3);
    EXPECT_EQ(tree.GetChildren(0), (Ids{1, 2, 3}));

    EXPECT_EQ(tree.Insert(0, "first", 0, -1), 4);
    // A position equal to the number of children appends, and so does the negative one below.
    // Position 2 then puts 7 in front of 2, giving 4, 1, 7, 2, 3, 5, 6.
    EXPECT_EQ(tree.Insert(0, "end", 4, -1), 5);
    EXPECT_EQ(tree.Insert(0, "negative", -7, -1), 6);
    EXPECT_EQ(tree.Insert(0, "middle", 2, -1), 7);
    EXPECT_EQ(tree.GetChildren(0), (Ids{4, 1, 7, 2, 3, 5, 6}));
    std::string value;
    ASSERT_TRUE(tree.Get(7, value));
    EXPECT_EQ(value, "middle");
}

TEST(Tree, AnAbsentParentBecomesAPlaceholder)
{
    Tree<std::string> tree;
    // Without an identifier of its own, a node under an unknown parent is refused and nothing is
    // created.
    EXPECT_EQ(tree.Insert(9, "lost", -1, -1), -1);
    EXPECT_EQ(tree.GetCount(), 1);

    EXPECT_EQ(tree.Insert(5, "seven", -1, 7), 7);
    // A parent of -1 marks the placeholder: it hangs below no node, yet it counts, so root, 5 and
    // 7 make three.
    EXPECT_EQ(tree.GetParent(5), -1);
    EXPECT_EQ(tree.GetParent(7), 5);
    EXPECT_TRUE(tree.GetChildren(0).empty());
    EXPECT_EQ(tree.GetCount(), 3);
    EXPECT_EQ(tree.Insert(0, "next", -1, -1), 8);

    // Filled in later, the placeholder keeps its children and joins the root.
    EXPECT_EQ(tree.Insert(0, "five", -1, 5), 5);
    // The former placeholder comes after 8, since it joins the root's children only now. The count
    // stays at 4, because it was already included.
    EXPECT_EQ(tree.GetChildren(0), (Ids{8, 5}));
    EXPECT_EQ(tree.GetChildren(5), (Ids{7}));
    EXPECT_EQ(tree.GetParent(5), 0);
    EXPECT_EQ(tree.GetCount(), 4);
}

TEST(Tree, AGivenIdentifierMovesTheNextOnePast)
{
    Tree<int> tree;
    // Taking 1 explicitly moves the counter, or the next insert would hand out 1 again.
    EXPECT_EQ(tree.Insert(0, 10, -1, 1), 1);
    EXPECT_EQ(tree.Insert(0, 20, -1, -1), 2);
}

TEST(Tree, RemoveTakesWholeSubtreesAndKeepsTheRootValue)
{
    Tree<std::string> tree;
    tree.Set(0, "root");
    int32_t a = tree.Insert(0, "a", -1, -1);
    int32_t b = tree.Insert(a, "b", -1, -1);
    tree.Insert(b, "c", -1, -1);
    int32_t d = tree.Insert(0, "d", -1, -1);
    EXPECT_EQ(tree.GetCount(), 5);

    EXPECT_FALSE(tree.Remove(99));
    EXPECT_TRUE(tree.Remove(a));
    // Nodes a, b and c are gone, which leaves the root and d.
    EXPECT_EQ(tree.GetCount(), 2);
    std::string value;
    EXPECT_FALSE(tree.Get(b, value));
    EXPECT_EQ(tree.GetChildren(0), (Ids{d}));

    tree.Insert(d, "e", -1, -1);
    EXPECT_TRUE(tree.RemoveChildren(d));
    EXPECT_TRUE(tree.GetChildren(d).empty());
    EXPECT_EQ(tree.GetCount(), 2);
    EXPECT_FALSE(tree.RemoveChildren(42));

    // Clears everything below the root but keeps the root's value. Numbering starts over at 1, so
    // identifiers kept from before may now name other nodes.
    EXPECT_TRUE(tree.Remove(0));
    EXPECT_EQ(tree.GetCount(), 1);
    ASSERT_TRUE(tree.Get(0, value));
    EXPECT_EQ(value, "root");
    EXPECT_EQ(tree.Insert(0, "again", -1, -1), 1);
}

TEST(Tree, APlaceholderCannotBeRemovedButItsChildrenCan)
{
    Tree<int> tree;
    tree.Insert(5, 7, -1, 7);
    // Refused, although the node below it can be removed.
    EXPECT_FALSE(tree.Remove(5));
    EXPECT_TRUE(tree.Remove(7));
    EXPECT_TRUE(tree.GetChildren(5).empty());
}

TEST(Tree, AssignmentCopiesShapeAndIdentifiers)
{
    Tree<std::string> source;
    source.Set(0, "top");
    source.Insert(0, "x", -1, 4);
    // Position 0 puts 9 before 4, so the copy must keep the sibling order and not sort by
    // identifier.
    source.Insert(0, "y", 0, 9);
    source.Insert(4, "z", -1, 2);

    Tree<std::string> copy;
    copy.Insert(0, "old", -1, -1);
    copy = source;
    EXPECT_EQ(copy.GetChildren(0), (Ids{9, 4}));
    EXPECT_EQ(copy.GetChildren(4), (Ids{2}));
    EXPECT_EQ(copy.GetCount(), 4);
    std::string value;
    ASSERT_TRUE(copy.Get(0, value));
    EXPECT_EQ(value, "top");
    ASSERT_TRUE(copy.Get(2, value));
    EXPECT_EQ(value, "z");

    ITree<std::string>& self = copy;
    // Assigns the tree to itself, which must not clear the nodes before they are copied.
    copy = static_cast<const Tree<std::string>&>(self);
    EXPECT_EQ(copy.GetChildren(0), (Ids{9, 4}));
    EXPECT_EQ(copy.GetCount(), 4);
}
