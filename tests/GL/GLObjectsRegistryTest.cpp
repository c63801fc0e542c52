/*
 * Checks that the registry's memory total counts a listed object once, follows its current
 * transfer state and keeps listing it after unloading.
 */
#include "GL/IGLObject.h"
#include "GL/Tessarin_Internal_GLObjectsSingleton.h"

#include <gtest/gtest.h>

using namespace Tessarin;

TEST(GLObjectsRegistry, AnEmptyRegistryTotalsZeroAndAnObjectCountsOnlyWhileListed)
{
    GL::Tessarin_Internal_GLObjectsSingleton registry;
    EXPECT_EQ(registry.EstimateTotalVRAMFootprint(), 0);
    GL::IGLObject object(8);
    object.SetTransferState(1, 8176);
    registry.Insert(&object);
    registry.Insert(&object);
    EXPECT_EQ(registry.EstimateTotalVRAMFootprint(), 8176) << "listed once";
    object.SetTransferState(0, 0);
    EXPECT_EQ(registry.EstimateTotalVRAMFootprint(), 0) << "unloaded, still listed";
    EXPECT_TRUE(registry.Contains(&object));
    // One removal is enough although the object was inserted twice.
    registry.Remove(&object);
    EXPECT_FALSE(registry.Contains(&object));
}
