/*
 * Fails to link if the platform layer is absent, and fails at run time if its version is not 1.
 */
#include <gtest/gtest.h>

namespace platform {
int LayerVersion();
}

TEST(Skeleton, LayerLinks) { EXPECT_EQ(platform::LayerVersion(), 1); }
