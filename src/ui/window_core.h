// What every window does alike, whatever toolkit draws it: the definition it runs, the order
// its events come in, the alert keys, when it is shown and when it paints. A window system
// derives from WindowCore and supplies only the steps its toolkit takes (wait, show, paint,
// place, draw a control); the order of those steps is decided here, once, and tested without
// any toolkit.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "ui/redisplay_pacing.h"
#include "ui/window.h"

namespace velto::ui {

// Pixels on the screen.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where a frame of `width` x `height` goes to stand centred in `area` (its top left corner).
PixelBox centredIn(const PixelBox& area, int width, int height);

class WindowCore : public Window {
 public:
  explicit WindowCore(const WindowDef& def) : def_(def) {}
  // A backend closes the window in its own destructor: close() asks it to take the window
  // off the screen, which it can no longer do once it is gone.
  ~WindowCore() override = default;

  void open(Window* owner) override;
  void close() override;
  bool isOpen() const override { return open_; }
  Event nextEvent() override;
  void post(const Event& event) override;
  void display(int field) override;
  void armAlertKeys() override { alertsArmed_ = true; }
  const WindowDef& definition() const override { return def_; }
  bool resizable() const override { return def_.resizable; }

  bool hasEvent() const { return !queue_.empty(); }

  // What a backend's toolkit reports.
  void requestClose() { post(Event{EventKind::kCloseWindow, 0, 0}); }
  // A key (or a double-click) on a control: true when it is one of the control's alert keys,
  // armed, and its event has been queued; false leaves the key to its usual work.
  bool alertKeyPressed(int field, std::uint32_t keyCode);
  // A key on a list. Space (with the same keys held) stands for a double-click on the
  // selected row, so that a list that takes double-clicks takes Space too: true when that (or
  // the key itself) was one of the list's alert keys and its event has been queued.
  bool listKeyPressed(int field, std::uint32_t keyCode);

 protected:
  bool shown() const { return shown_; }
  bool alertsArmed() const { return alertsArmed_; }
  // The program is being ended: the window asks to close, and no wait starts again.
  void programEnding();

  // --- the toolkit's steps ---
  // Whether the toolkit has a frame to open.
  virtual bool hasFrame() const { return true; }
  // Opening: `owner` (may be null, or not open) stays behind this window and takes no input.
  virtual void attach(Window* owner) = 0;
  // Closing: hide the frame for good and give the owner its input back.
  virtual void detach() = 0;
  // The work area of the screen the window opens on, and the frame's size on it.
  virtual PixelBox workArea() const = 0;
  virtual PixelBox frameBox() const = 0;
  virtual void moveFrame(int x, int y) = 0;
  // Puts the frame on the screen and gives it the keyboard.
  virtual void showFrame() = 0;
  // Handles what the toolkit has waiting, without waiting.
  virtual void handlePending() = 0;
  // Waits for the toolkit's next input and handles it.
  virtual void waitForInput() = 0;
  // An event was queued: a wait in progress ends.
  virtual void wake() {}
  // Paints what changed, holding the user's input back.
  virtual void paintShown() = 0;
  // A string control shows `text` now; a list catches up with its rows (and keeps a selected
  // row when it has rows).
  virtual void drawString(int field, const std::string& text) = 0;
  virtual void drawList(int field) = 0;

 private:
  void flushPending();
  void paintNow();

  WindowDef def_;
  std::deque<Event> queue_;
  bool open_ = false;
  bool shown_ = false;
  bool alertsArmed_ = false;
  bool ending_ = false;
  RedisplayPacing pacing_;
};

}  // namespace velto::ui
