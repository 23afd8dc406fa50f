#include "ui/window_core.h"

#include <algorithm>

namespace velto::ui {

PixelBox centredIn(const PixelBox& area, int width, int height) {
  return PixelBox{area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width,
                  height};
}

void WindowCore::open(Window* owner) {
  if (open_ || !hasFrame()) return;
  open_ = true;
  shown_ = false;
  alertsArmed_ = false;
  queue_.clear();
  attach(owner);
  // Centred on the screen until someone places it; it is shown only when it first waits, so
  // that a placement in between causes no jump.
  const PixelBox frame = frameBox();
  const PixelBox at = centredIn(workArea(), frame.width, frame.height);
  moveFrame(at.x, at.y);
  detail::windowOpened(this);
  queue_.push_back(Event{EventKind::kOpenWindow, 0, 0});
}

void WindowCore::close() {
  if (!open_) return;
  open_ = false;
  detach();
  queue_.clear();
  wake();
  detail::windowClosed(this);
}

Event WindowCore::nextEvent() {
  if (!open_) return Event{EventKind::kCloseWindow, 0, 0};
  if (!shown_) {
    shown_ = true;
    showFrame();
  }
  flushPending();
  while (queue_.empty() && open_ && !ending_) {
    if (detail::runIdleHook(*this)) {
      handlePending();
      continue;
    }
    waitForInput();
  }
  if (queue_.empty()) return Event{EventKind::kCloseWindow, 0, 0};
  Event event = queue_.front();
  queue_.pop_front();
  return event;
}

void WindowCore::post(const Event& event) {
  if (!open_) return;
  queue_.push_back(event);
  wake();
}

void WindowCore::programEnding() {
  ending_ = true;
  requestClose();
}

bool WindowCore::alertKeyPressed(int field, std::uint32_t keyCode) {
  if (!alertsArmed_ || field < 1 || field > static_cast<int>(def_.controls.size())) return false;
  const auto& keys = def_.controls[static_cast<std::size_t>(field - 1)].alertKeys;
  if (std::find(keys.begin(), keys.end(), keyCode) == keys.end()) return false;
  post(Event{EventKind::kAlertKey, field, keyCode});
  return true;
}

bool WindowCore::listKeyPressed(int field, std::uint32_t keyCode) {
  if (field < 1 || field > static_cast<int>(def_.controls.size()) ||
      def_.controls[static_cast<std::size_t>(field - 1)].kind != ControlKind::kList) {
    return false;
  }
  if (alertKeyPressed(field, keyCode)) return true;
  if ((keyCode & ~kModifierMask) != kSpaceKey) return false;
  return alertKeyPressed(field, kMouseLeft2 | (keyCode & kModifierMask));
}

void WindowCore::display(int field) {
  if (pacing_.request(field)) paintNow();
}

void WindowCore::paintNow() {
  flushPending();
  if (open_ && shown_) paintShown();
  pacing_.painted();
}

void WindowCore::flushPending() {
  if (!pacing_.anyPending()) return;
  for (std::size_t i = 0; i < def_.controls.size(); ++i) {
    const int field = static_cast<int>(i) + 1;
    if (!pacing_.pending(field)) continue;
    const ControlDef& control = def_.controls[i];
    if (control.kind == ControlKind::kString && control.value) drawString(field, control.value());
    if (control.kind == ControlKind::kList) drawList(field);
  }
  pacing_.clear();
}

}  // namespace velto::ui
