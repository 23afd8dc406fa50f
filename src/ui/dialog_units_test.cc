#include "ui/dialog_units.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velto::ui
