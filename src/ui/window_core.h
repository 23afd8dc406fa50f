// What every window does alike, whatever toolkit draws it: the definition it runs, the order
// its events come in, the alert keys, when it is shown and when it paints, where its controls
// go, the one selected row of a list, and its place, size and state on the screen. A window
// system derives from WindowCore and supplies only the steps its toolkit takes (wait, show,
// paint, measure, move, draw a control); the order of those steps is decided here, once, and
// tested without any toolkit.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ui/dialog_units.h"
#include "ui/redisplay_pacing.h"
#include "ui/type_ahead.h"
#include "ui/window.h"
#include "ui/window_format.h"

namespace velto::ui {

// Where a frame of `width` x `height` goes to stand centred in `area` (its top left corner).
PixelBox centredIn(const PixelBox& area, int width, int height);
// Where a box of `width` x `height` that speaks for the window framed by `owner` goes: centred
// over it, and moved as far as needed to stay whole on the work area `area`.
PixelBox centredOver(const PixelBox& owner, int width, int height, const PixelBox& area);

// The columns of a list control: its format's, or one plain column when the format does not
// follow the grammar, so that a list always shows its first cells.
std::vector<ColumnFormat> listColumns(const ControlDef& list);

// The text a control shows when it is created: a string control's value, a button's or a
// prompt's own text, nothing for a list.
std::string initialText(const ControlDef& control);

// Whether a control of `kind` takes the focus (and a place in the Tab order): buttons and
// lists do, prompts and string controls never.
bool takesFocus(ControlKind kind);

// The tip of the 1-based `row` of `rows`: the row's tip text without its trailing blanks;
// empty (no tip shows) for a row outside them or without one.
std::string_view rowTipText(const RowSource& rows, std::int32_t row);

// The width of a list's last column: what the other columns (`others`, in pixels) leave of
// the `inside` of the list (its width within the border, less a vertical bar's room while
// the bar shows), none when they take it all. Its declared width is often too narrow for its
// own heading; taking the rest, it is never wider than the list either, so no list needs a
// horizontal bar.
int lastColumnWidth(int inside, const std::vector<int>& others);

// The state of a frame, as the toolkit keeps it: a minimized frame may be maximized too, and
// is when it is restored.
struct FrameState {
  bool maximized = false;
  bool minimized = false;
};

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
  void redisplayPaced(int field) override;
  void select(int field) override;
  void armAlertKeys() override { alertsArmed_ = true; }
  const WindowDef& definition() const override { return def_; }

  // WindowGeometry: in dialog units, the frame's top left corner and its client area's size.
  bool maximized() const override;
  bool minimized() const override;
  bool resizable() const override { return def_.resizable; }
  void position(std::int32_t* x, std::int32_t* y) const override;
  void size(std::int32_t* width, std::int32_t* height) const override;
  void setPosition(std::int32_t x, std::int32_t y) override;
  void setSize(std::int32_t width, std::int32_t height) override;
  // Asked for before the window is first shown, a state is remembered (and reported) and the
  // frame is shown in it.
  void maximize() override { askState(StateChange::kMaximize); }
  void minimize() override { askState(StateChange::kMinimize); }
  void restore() override { askState(StateChange::kRestore); }

  bool hasEvent() const { return !queue_.empty(); }
  const DialogUnits& units() const { return units_; }

  // What a backend's toolkit reports.
  void requestClose() { post(Event{EventKind::kCloseWindow, 0, 0}); }
  // A key on the window (before its control's own work): Alt+F4 asks to close the window, as
  // the close box does, whatever else is held (as Windows' own frames take it). True when the
  // key was that one.
  bool closeKeyPressed(std::uint32_t keyCode);
  // A key (or a double-click) on a control: true when it is one of the control's alert keys,
  // armed, and its event has been queued; false leaves the key to its usual work.
  bool alertKeyPressed(int field, std::uint32_t keyCode);
  // A key on a list, `repeated` when it is a held key's repeat. Space (with the same keys
  // held) stands for a double-click on the selected row, so that a list that takes
  // double-clicks takes Space too: true when that (or the key itself) was one of the list's
  // alert keys and its event has been queued. A held Space acts once: its repeats queue
  // nothing, and are taken as its first press was.
  bool listKeyPressed(int field, std::uint32_t keyCode, bool repeated = false);
  // Whether the last Space pressed on a list was taken (see listKeyPressed): its character
  // then goes nowhere either, and starts no search for a row beginning with a blank.
  bool listTookSpace() const { return spaceTaken_; }
  // A left double-click on a list, on its 1-based `row` (0: below the rows), with `modifiers`
  // held. The row under the pointer becomes the selected one whether or not the click is an
  // alert key, also when the first click of the pair was taken for something else; true when
  // the double-click was an alert key and its event has been queued.
  bool listDoubleClicked(int field, std::int32_t row, std::uint32_t modifiers);
  // The text of a key typed on a list with `modifiers` held, at `at`. Letters typed without
  // Ctrl or Alt (every byte a character that shows, the blank aside: Space has its own work)
  // select the row of `rows` whose first cell begins with what has been typed in a quick row,
  // and show it (see TypeAhead). True when the list took the text, found or not; anything
  // else is left to the key's usual work.
  bool listTyped(int field, std::string_view text, std::uint32_t modifiers,
                 const RowSource* rows, TypeAhead::Clock::time_point at = TypeAhead::Clock::now());

  // The window's default button (the first one the definition marks so); 0 when none.
  int defaultButtonField() const;
  // The push button that wears the default look now, as Windows draws it: the one that has
  // the focus while a push button has it, else the window's default button; 0 when neither.
  // Enter presses the button that looks so.
  int defaultLookField() const;
  // Gives the default look to the button that should wear it now (defaultLookField), and
  // takes it from every other. Called by a backend whenever the focus may have moved.
  void showDefaultLook();

 protected:
  bool shown() const { return shown_; }
  // The pixels of a dialog unit in the window's font, measured once the toolkit has the font.
  void setUnits(const DialogUnits& units) { units_ = units; }
  // The program is being ended: the window asks to close, and no wait starts again.
  void programEnding();
  // A list with rows always has one selected: when it has none, the row with the list's focus
  // is selected, else the first. Called after every redisplay of the list, and by a backend
  // whose list has just lost its selected row.
  void keepASelectedRow(int field);
  // Where the control of `field`, created showing `text`, goes in the client area: its box in
  // dialog units, with the natural size where it asks for one; a string control with a number
  // picture is never narrower than the widest text of the picture.
  PixelBox controlBox(int field, const std::string& text) const;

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
  // Moves the frame's top left corner to (x, y), or only as near as keeps it within reach on
  // the screens.
  virtual void placeFrame(int x, int y) = 0;
  // The size of the client area, and a new one for it.
  virtual PixelBox clientBox() const = 0;
  virtual void resizeClient(int width, int height) = 0;
  // Puts the frame on the screen in `state` and gives it the keyboard.
  virtual void showFrame(FrameState state) = 0;
  // The state the frame is in (as it was left, when it is hidden), and a change of a shown
  // frame's state.
  virtual FrameState frameState() const = 0;
  enum class StateChange { kMaximize, kMinimize, kRestore };
  virtual void changeState(StateChange change) = 0;
  // Handles what the toolkit has waiting, without waiting.
  virtual void handlePending() = 0;
  // Waits for the toolkit's next input and handles it.
  virtual void waitForInput() = 0;
  // An event was queued: a wait in progress ends.
  virtual void wake() {}
  // Paints what changed, holding the user's input back.
  virtual void paintShown() = 0;
  // A string control shows `text` now; a list catches up with its rows.
  virtual void drawString(int field, const std::string& text) = 0;
  virtual void drawList(int field) = 0;
  // The rows a list shows, the 1-based row that has its focus (0 when none), and a row made
  // the selected one (and the focused one).
  virtual std::int32_t listRowCount(int field) const = 0;
  virtual std::int32_t focusedRow(int field) const = 0;
  virtual void selectRow(int field, std::int32_t row) = 0;
  // Scrolls a list so that its 1-based `row` is in sight.
  virtual void showRow(int field, std::int32_t row) = 0;
  // Draws the push button of `field` with the default look or without it.
  virtual void drawDefaultLook(int field, bool isDefault) = 0;
  // Gives the focus to a control that takes it.
  virtual void focusControl(int field) = 0;
  // The size a control created showing `text` takes of itself, and the width of the widest
  // text of a number picture of `length` characters.
  virtual PixelBox naturalSize(int field, const std::string& text) const = 0;
  virtual int pictureWidth(int length) const = 0;

 private:
  void flushPending();
  void paintNow();

  bool isList(int field) const;
  void askState(StateChange change);

  WindowDef def_;
  DialogUnits units_;
  std::deque<Event> queue_;
  bool open_ = false;
  bool shown_ = false;
  bool alertsArmed_ = false;
  bool ending_ = false;
  FrameState asked_;  // what was asked for before the frame was shown
  TypeAhead typeAhead_;
  int typedField_ = 0;  // the list typeAhead_ holds the letters of
  bool spaceTaken_ = false;  // whether the last Space pressed on a list was taken
  RedisplayPacing pacing_;
};

}  // namespace velto::ui
