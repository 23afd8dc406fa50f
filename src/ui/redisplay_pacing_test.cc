/*
 * Takes one pacing object through its first paint, the moments just after a paint and an interval
 * gone by, on the real clock.
 */
#include "ui/redisplay_pacing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velto::ui {
namespace {

constexpr std::uint32_t kEveryClockRead = RedisplayPacing::kRequestsPerClockRead;

TEST(RedisplayPacingTest, CollectsFieldsAndPaintsAtMostEveryInterval) {
  RedisplayPacing pacing;
  bool due = false;
  // A full batch reaches one clock reading; request() stands before `|| due` so that it still runs
  // once due is true.
  for (std::uint32_t i = 0; i < kEveryClockRead; ++i) due = pacing.request(3) || due;
  EXPECT_TRUE(due) << "never painted before: due at the first clock reading";
  EXPECT_TRUE(pacing.pending(3));
  EXPECT_FALSE(pacing.pending(2));
  pacing.clear();
  pacing.painted();
  EXPECT_FALSE(pacing.anyPending());
  due = false;
  for (std::uint32_t i = 0; i < 10 * kEveryClockRead; ++i) due = pacing.request(0) || due;
  EXPECT_FALSE(due) << "painted just now";
  EXPECT_TRUE(pacing.pending(7)) << "field 0 stands for all of them";
  // Dating the paint back by kInterval makes the next reading due without a sleep.
  pacing.painted(RedisplayPacing::Clock::now() - RedisplayPacing::kInterval);
  for (std::uint32_t i = 0; i < kEveryClockRead; ++i) due = pacing.request(1) || due;
  EXPECT_TRUE(due);
}

}  // namespace
}  // namespace velto::ui
