// Dialog units: the grid window definitions are laid out on. Across, a quarter of the font's
// horizontal base unit; down, an eighth of its vertical one. The base units are whole pixels,
// measured as the dialog manager measures them, so that a definition is laid out to the pixel
// as a dialog of the same font would be. Both window systems measure their font and leave the
// arithmetic to this.
#pragma once

namespace velto::ui {

// Pixels per dialog unit.
struct DialogUnits {
  double x = 1;
  double y = 1;
  // Whole pixels, rounded half away from zero as the dialog manager's own mapping does. While
  // a unit is at least a pixel, toUnits(toPixels(u)) is u again.
  int toPixelsX(int units) const;
  int toPixelsY(int units) const;
  int toUnitsX(int pixels) const;
  int toUnitsY(int pixels) const;
  // The nearest pixel that is a whole number of units: a window placed there is stored and
  // placed again without moving.
  int onGridX(int pixels) const { return toPixelsX(toUnitsX(pixels)); }
  int onGridY(int pixels) const { return toPixelsY(toUnitsY(pixels)); }
};

// The units of a font whose 52 letters (A to Z, a to z) are `lettersWidth` pixels wide and
// whose character height is `height` pixels. The horizontal base unit is the letters' average
// in whole pixels, rounded the way the dialog manager rounds it (half a pixel up, from the
// width in whole pixels); the vertical one is the height. The letters' average is what dialog
// layouts have always been measured by; a font's own "average width" is often that of its
// lower case only. A measure below one pixel gives one pixel per unit in that direction.
DialogUnits dialogUnitsFromLetters(int lettersWidth, int height);

// The letters a window system measures for dialogUnitsFromLetters.
inline constexpr const char* kMeasuredLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr int kMeasuredLetterCount = 52;

}  // namespace velto::ui
