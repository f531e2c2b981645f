/*
 * Builds an engine and checks that a new object starts active.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"
using namespace platform;
TEST(Smoke, Builds) {
    Engine e;
    auto* go = GameObject::Create("a");
    EXPECT_TRUE(go->activeInHierarchy());
}
