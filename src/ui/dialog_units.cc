#include "ui/dialog_units.h"

#include <cmath>

namespace velto::ui {

int DialogUnits::toPixelsX(int units) const { return static_cast<int>(std::lround(units * x)); }
int DialogUnits::toPixelsY(int units) const { return static_cast<int>(std::lround(units * y)); }
int DialogUnits::toUnitsX(int pixels) const { return static_cast<int>(std::lround(pixels / x)); }
int DialogUnits::toUnitsY(int pixels) const { return static_cast<int>(std::lround(pixels / y)); }

DialogUnits dialogUnitsFromLetters(int lettersWidth, int height) {
  DialogUnits units;
  // Half the width of two letters, so that an average of n.5 pixels goes up, as in the dialog
  // manager; a base unit of 4 x 8 pixels or more makes every unit one pixel or more.
  const int baseX = (lettersWidth / (kMeasuredLetterCount / 2) + 1) / 2;
  if (baseX > 0) units.x = baseX / 4.0;
  if (height > 0) units.y = height / 8.0;
  return units;
}

}  // namespace velto::ui
