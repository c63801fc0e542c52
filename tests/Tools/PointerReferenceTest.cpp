/*
 * Checks that connections form a set which ignores the object itself, repeats and unknown
 * partners, and that a dying object removes itself from its partners.
 */
#include "Tools/PointerReferenceBase.h"

#include <gtest/gtest.h>

using Tessarin::Tools::PointerReferenceBase;

TEST(PointerReference, ConnectionsAreASetWithoutSelf)
{
    PointerReferenceBase object;
    PointerReferenceBase other;
    object.OnConnect(&object);
    EXPECT_EQ(object.GetNumberOfReferences(), 0u);
    object.OnConnect(&other);
    object.OnConnect(&other);
    EXPECT_EQ(object.GetNumberOfReferences(), 1u);
    PointerReferenceBase stranger;
    object.OnDisconnect(&stranger);
    EXPECT_TRUE(object.IsConnected(&other));
    object.OnDisconnect(&other);
    EXPECT_EQ(object.GetNumberOfReferences(), 0u);
}

TEST(PointerReference, DestructionTellsEveryConnectedObject)
{
    PointerReferenceBase left;
    PointerReferenceBase right;
    {
        // Both sides connect here, since each object keeps its own set. Leaving the block destroys
        // middle, and the counts of left and right must fall from 1 to 0.
        PointerReferenceBase middle;
        middle.OnConnect(&left);
        middle.OnConnect(&right);
        left.OnConnect(&middle);
        right.OnConnect(&middle);
    }
    EXPECT_EQ(left.GetNumberOfReferences(), 0u);
    EXPECT_EQ(right.GetNumberOfReferences(), 0u);
}
