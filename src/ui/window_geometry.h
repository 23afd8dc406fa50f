// What the settings manager needs of a window to keep its place between runs: position, size
// and state, in the dialog units of the window's layout; and the pixels the window systems
// place frames in.
#pragma once

#include <cstdint>
#include <limits>

namespace velto {

// Stands for "no value": a coordinate given as NoValue is left as it is.
inline constexpr std::int32_t NoValue = std::numeric_limits<std::int32_t>::min();

namespace ui {

// Pixels on the screen.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace ui

class WindowGeometry {
 public:
  virtual ~WindowGeometry() = default;

  virtual bool maximized() const = 0;
  virtual bool minimized() const = 0;
  // Whether the user may change the window's size.
  virtual bool resizable() const = 0;

  virtual void position(std::int32_t* x, std::int32_t* y) const = 0;
  virtual void size(std::int32_t* width, std::int32_t* height) const = 0;
  // NoValue for a coordinate leaves it unchanged.
  virtual void setPosition(std::int32_t x, std::int32_t y) = 0;
  virtual void setSize(std::int32_t width, std::int32_t height) = 0;

  virtual void maximize() = 0;
  virtual void minimize() = 0;
  // Back to the normal state from maximised or minimised.
  virtual void restore() = 0;
};

}  // namespace velto
