/*
 * Runs a window's event loop and holds the default hooks it calls: Run fetches each event into
 * event_, and TakeEvent picks the hooks by its field and kind. By default only a close request
 * answers kLevelFatal.
 */
#include "classlib/window_manager.h"

namespace velto {

int WindowManager::Init() { return kLevelGoOn; }

int WindowManager::Kill() { return kLevelGoOn; }

int WindowManager::TakeEvent() {
  if (event_.field == 0) return TakeWindowEvent();
  if (event_.kind == ui::EventKind::kAccepted) {
    const int level = TakeAccepted();
    if (level != kLevelGoOn) return level;
  }
  return TakeFieldEvent();
}

int WindowManager::TakeAccepted() { return kLevelGoOn; }

int WindowManager::TakeFieldEvent() { return kLevelGoOn; }

int WindowManager::TakeWindowEvent() {
  switch (event_.kind) {
    case ui::EventKind::kOpenWindow:
      if (FirstField != 0 && window_) window_->select(FirstField);
      return kLevelGoOn;
    case ui::EventKind::kCloseWindow:
      return kLevelFatal;
    default:
      return kLevelGoOn;
  }
}

int WindowManager::Run() {
  const int level = Init();
  // Without an open window there is nothing to wait for.
  if (level == kLevelGoOn && window_ && window_->isOpen()) {
    for (;;) {
      event_ = window_->nextEvent();
      // Only 3 leaves the loop; a 5 has merely cut TakeEvent short, so the next event is fetched.
      if (TakeEvent() == kLevelFatal) break;
    }
  }
  Kill();
  return level;
}

void WindowManager::Open(ui::Window& window, ui::Window* owner) {
  // Only the address is kept, so the window must outlive Run.
  window_ = &window;
  window.open(owner);
  Opened = true;
}

void WindowManager::SetAlerts() {
  if (window_) window_->armAlertKeys();
}

}  // namespace velto
