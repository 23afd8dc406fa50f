// Dialog units: the grid window definitions are laid out on. Across, a quarter of the average
// character width of the window's font; down, an eighth of its character height. Both window
// systems measure their font and leave the arithmetic to this.
#pragma once

namespace velto::ui {

// Pixels per dialog unit.
struct DialogUnits {
  double x = 1;
  double y = 1;
  int toPixelsX(int units) const;
  int toPixelsY(int units) const;
  int toUnitsX(int pixels) const;
  int toUnitsY(int pixels) const;
};

// The units of a font whose 52 letters (A to Z, a to z) are `lettersWidth` pixels wide and
// whose character height is `height` pixels. The letters' average is what dialog layouts have
// always been measured by; a font's own "average width" is often that of its lower case only.
// A measure that is not positive gives one pixel per unit in that direction.
DialogUnits dialogUnitsFromLetters(double lettersWidth, double height);

// The letters a window system measures for dialogUnitsFromLetters.
inline constexpr const char* kMeasuredLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr int kMeasuredLetterCount = 52;

}  // namespace velto::ui
