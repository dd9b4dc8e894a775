/*
 * Checks that seeding with 1 reproduces a fixed opening sequence, and that after seeding with
 * 12345 ten thousand draws all lie between 0 and platform::RAND_MAX_VALUE.
 */
#include "platform/sys/crt_rand.h"

#include <gtest/gtest.h>

TEST(CrtRand, SeededSequenceIsFixedAndInRange) {
    platform::srand(1);
    const int first[] = {41, 18467, 6334, 26500, 19169}; // the classic C runtime sequence for seed 1
    for (int expected : first) {
        EXPECT_EQ(platform::rand(), expected);
    }
    platform::srand(12345);
    for (int i = 0; i < 10000; ++i) {
        const int r = platform::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, platform::RAND_MAX_VALUE);
    }
}
