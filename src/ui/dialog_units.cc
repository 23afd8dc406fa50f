#include "ui/dialog_units.h"

#include <cmath>

namespace velto::ui {

int DialogUnits::toPixelsX(int units) const { return static_cast<int>(std::lround(units * x)); }
int DialogUnits::toPixelsY(int units) const { return static_cast<int>(std::lround(units * y)); }
int DialogUnits::toUnitsX(int pixels) const { return static_cast<int>(std::lround(pixels / x)); }
int DialogUnits::toUnitsY(int pixels) const { return static_cast<int>(std::lround(pixels / y)); }

DialogUnits dialogUnitsFromLetters(double lettersWidth, double height) {
  DialogUnits units;
  const double average = lettersWidth / kMeasuredLetterCount;
  if (average > 0) units.x = average / 4;
  if (height > 0) units.y = height / 8;
  return units;
}

}  // namespace velto::ui
