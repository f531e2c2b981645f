// Ref identity: a handle, not an address; a dead Ref is never read through.
#include <gtest/gtest.h>

#include <new>

#include "platform/core/object.h"

namespace platform {
namespace {

// A new object built where a destroyed one lived is another object: a Ref to the dead one neither reads
// as the new one nor compares equal to a Ref to it, and still equals its own copies.
TEST(RefIdentity, AnObjectAtADeadOnesAddressIsAnotherObject) {
    alignas(Object) unsigned char storage[sizeof(Object)];
    auto* first = new (storage) Object();
    Ref<Object> dead(first);
    Ref<Object> copy = dead;
    first->~Object();
    auto* second = new (storage) Object();
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));  // the address is reused
    Ref<Object> live(second);

    EXPECT_FALSE(dead);
    EXPECT_EQ(dead.get(), nullptr);
    EXPECT_EQ(live.get(), second);
    EXPECT_FALSE(dead == live);
    EXPECT_FALSE(dead == second);
    EXPECT_TRUE(dead == copy);
    EXPECT_TRUE(live.Refers(second));
    EXPECT_FALSE(dead.Refers(second));
    EXPECT_TRUE(Ref<Object>() == Ref<Object>(nullptr));
    EXPECT_FALSE(Ref<Object>() == live);
    second->~Object();
}

// The test build keeps assertions: using a Ref whose object is gone stops the program where it happened
// instead of reading through a null pointer somewhere later.
TEST(RefDeathTest, DereferencingAnEmptyRefStopsTheProgram) {
#ifdef NDEBUG
    GTEST_SKIP() << "a Release build drops its assertions; the test build (RelWithDebInfo) keeps them";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* object = new Object();
    Ref<Object> ref(object);
    delete object;
    EXPECT_DEATH((void)ref->handle(), "dereferenced an empty Ref");
}

}  // namespace
}  // namespace platform
