// The window manager: runs one window of a procedure through its hooks.
//
// A procedure derives its own manager and overrides the hooks it needs; each override runs the
// base hook first. Run() is Init, then the event loop until a hook answers kLevelFatal, then
// Kill, which runs in every case.
#pragma once

#include "ui/window.h"

namespace velto {

class ErrorClass;

// What a hook answers.
inline constexpr int kLevelGoOn = 0;    // carry on
inline constexpr int kLevelFatal = 3;   // end the event loop: the window closes
inline constexpr int kLevelNotify = 5;  // this event has been dealt with; the loop goes on

class WindowManager {
 public:
  WindowManager() = default;
  virtual ~WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Readies the manager; a non-zero level skips the event loop.
  virtual int Init();
  // Undoes Init; runs whatever Init answered.
  virtual int Kill();
  // One event: the window's own events go to TakeWindowEvent, a control's to TakeAccepted
  // (when it is the accepted event) and then TakeFieldEvent. A hook that answers non-zero ends
  // the handling of the event with that level.
  virtual int TakeEvent();
  virtual int TakeAccepted();
  virtual int TakeFieldEvent();
  // On the open-window event, the focus goes to FirstField; a close request ends the loop.
  virtual int TakeWindowEvent();
  // Init; if it answered 0, the event loop; then Kill. Answers Init's level.
  virtual int Run();

  // Opens `window` owned by `owner` (may be null) and notes that it is open.
  void Open(ui::Window& window, ui::Window* owner);
  // Arms the alert keys that the window's definition declares.
  void SetAlerts();

  // The event being handled.
  const ui::Event& CurrentEvent() const { return event_; }
  ui::Window* window() const { return window_; }

  int FirstField = 0;
  ErrorClass* Errors = nullptr;
  bool FilesOpened = false;
  bool Opened = false;

 private:
  ui::Window* window_ = nullptr;
  ui::Event event_;
};

}  // namespace velto
