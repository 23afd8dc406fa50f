#include "ui/window.h"

#include <algorithm>
#include <utility>

namespace velto::ui {

namespace {

// Windows open on top of each other and close in the reverse order, but nothing forbids
// another order: a closed window is taken out wherever it stands.
std::vector<Window*>& openWindows() {
  static std::vector<Window*> windows;
  return windows;
}

IdleHook& idleHook() {
  static IdleHook hook;
  return hook;
}

}  // namespace

Window* currentWindow() {
  auto& windows = openWindows();
  return windows.empty() ? nullptr : windows.back();
}

void setIdleHook(IdleHook hook) { idleHook() = std::move(hook); }

namespace detail {

void windowOpened(Window* window) { openWindows().push_back(window); }

void windowClosed(Window* window) {
  auto& windows = openWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

bool runIdleHook(Window& window) {
  if (!idleHook()) return false;
  // A copy: the hook may replace itself.
  IdleHook hook = idleHook();
  hook(window);
  return true;
}

}  // namespace detail

}  // namespace velto::ui
