#include "ui/dialog_units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace velto::ui {
namespace {

// The classic 8-point face at 96 DPI: its 52 letters 323 pixels wide (6.21 each), 13 high.
// The dialog manager lays it out on a base unit of 6 x 13, not 6.21 x 13.
TEST(DialogUnitsTest, WholeBaseUnitsAsTheDialogManagerRoundsThem) {
  struct Case {
    int letters, height;
    double x, y;
  } cases[] = {
      {323, 13, 1.5, 1.625},   // 6.21: down to 6
      {312, 13, 1.5, 1.625},   // exactly 6
      {337, 13, 1.5, 1.625},   // 6.48: still 6
      {338, 13, 1.75, 1.625},  // 6.5: up to 7
      {467, 20, 2.25, 2.5},    // 8.98 at 144 DPI: 9
  };
  for (const Case& c : cases) {
    const DialogUnits units = dialogUnitsFromLetters(c.letters, c.height);
    EXPECT_DOUBLE_EQ(units.x, c.x) << c.letters;
    EXPECT_DOUBLE_EQ(units.y, c.y) << c.height;
  }
  const DialogUnits units = dialogUnitsFromLetters(323, 13);
  // The main window, 246 x 106 units, and a button 101 units wide at x = 60: halves go up.
  EXPECT_EQ(units.toPixelsX(246), 369);
  EXPECT_EQ(units.toPixelsY(106), 172);
  EXPECT_EQ(units.toPixelsX(101), 152);
  EXPECT_EQ(units.toPixelsX(60), 90);
  EXPECT_EQ(units.toPixelsX(-101), -152) << "away from zero on the left of the screen too";
}

TEST(DialogUnitsTest, UnitsToPixelsAndBackIsExactAndTheGridHoldsStill) {
  for (int letters : {208, 323, 338, 467, 780}) {
    const DialogUnits units = dialogUnitsFromLetters(letters, letters / 24);
    for (int u = -3000; u <= 3000; ++u) {
      ASSERT_EQ(units.toUnitsX(units.toPixelsX(u)), u) << letters;
      ASSERT_EQ(units.toUnitsY(units.toPixelsY(u)), u) << letters;
    }
    for (int p = -2000; p <= 2000; ++p) {
      const int x = units.onGridX(p), y = units.onGridY(p);
      ASSERT_LE(std::abs(x - p), units.x) << letters << " " << p;
      ASSERT_LE(std::abs(y - p), units.y) << letters << " " << p;
      ASSERT_EQ(units.onGridX(x), x) << "placed on the grid, it stays there";
      ASSERT_EQ(units.onGridY(y), y);
    }
  }
}

TEST(DialogUnitsTest, AMeasureBelowAPixelKeepsOnePixelPerUnit) {
  for (auto [letters, height] : {std::pair{0, -3}, std::pair{25, 0}}) {
    const DialogUnits units = dialogUnitsFromLetters(letters, height);
    EXPECT_DOUBLE_EQ(units.x, 1);
    EXPECT_DOUBLE_EQ(units.y, 1);
  }
}

}  // namespace
}  // namespace velto::ui
