/*
 * Checks that the type registry can create the loot status from its class name, as an
 * IApplicationStatus.
 */
#include <gtest/gtest.h>

#include "app/IApplicationStatus.h"
#include "engine/TypeRegistry.h"
#include "game/screens/RelicLootStatus.h"

TEST(RelicLootStatus, IsCreatedByClassNameAsAStatus) {
    auto status = engine::TypeRegistry::CreateAs<IApplicationStatus>("RelicLootStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_NE(dynamic_cast<RelicLootStatus*>(status.get()), nullptr);
}
