#include "ui/dialog_units.h"

#include <gtest/gtest.h>

#include "ui/redisplay_pacing.h"

namespace velto::ui {
namespace {

// The classic 8-point face at 96 DPI: 52 letters 312 pixels wide (6 each), 13 pixels high.
TEST(DialogUnitsTest, QuarterOfTheLettersAverageAndEighthOfTheHeight) {
  const DialogUnits units = dialogUnitsFromLetters(312, 13);
  EXPECT_DOUBLE_EQ(units.x, 1.5);
  EXPECT_DOUBLE_EQ(units.y, 1.625);
  // The main window: 246 x 106 units.
  EXPECT_EQ(units.toPixelsX(246), 369);
  EXPECT_EQ(units.toPixelsY(106), 172);
  EXPECT_EQ(units.toUnitsX(369), 246);
  EXPECT_EQ(units.toUnitsY(172), 106);
}

TEST(DialogUnitsTest, AMeasureThatIsNotPositiveKeepsOnePixelPerUnit) {
  const DialogUnits units = dialogUnitsFromLetters(0, -3);
  EXPECT_DOUBLE_EQ(units.x, 1);
  EXPECT_DOUBLE_EQ(units.y, 1);
}

TEST(RedisplayPacingTest, CollectsFieldsAndPaintsAtMostEveryInterval) {
  RedisplayPacing pacing;
  bool due = false;
  for (int i = 0; i < 64; ++i) due = pacing.request(3) || due;
  EXPECT_TRUE(due) << "never painted before: due at the first clock reading";
  EXPECT_TRUE(pacing.pending(3));
  EXPECT_FALSE(pacing.pending(2));
  pacing.clear();
  pacing.painted();
  EXPECT_FALSE(pacing.anyPending());
  due = false;
  for (int i = 0; i < 640; ++i) due = pacing.request(0) || due;
  EXPECT_FALSE(due) << "painted just now";
  EXPECT_TRUE(pacing.pending(7)) << "field 0 stands for all of them";
  pacing.painted(RedisplayPacing::Clock::now() - RedisplayPacing::kInterval);
  for (int i = 0; i < 64; ++i) due = pacing.request(1) || due;
  EXPECT_TRUE(due);
}

}  // namespace
}  // namespace velto::ui
