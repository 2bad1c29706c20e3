/*
 * Checks that the version query answers 101 without any context.
 */
#include <gtest/gtest.h>

#include "tts.h"

TEST(CommandInterface, VersionIs101WithoutAContext) {
  EXPECT_EQ(tts_ctrl(nullptr, CMD_VERSION, 0), 101);
}
