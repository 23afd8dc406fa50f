/*
 * Drives a window from opening to closing while a derived class does the toolkit work through
 * virtual steps. open() places the hidden frame and queues the first event. nextEvent() shows the
 * frame on its first call, draws pending redisplays and waits until the queue holds something or
 * the window closes. Key and mouse reports are checked against the definition's alert keys and, on
 * a match, go through post() into that same queue. Redisplay requests are paced, and the values
 * are read when they are drawn. Fields count from 1, so each lookup in the controls subtracts one.
 */
#include "ui/window_core.h"

#include <algorithm>
#include <utility>

namespace velto::ui {

PixelBox centredIn(const PixelBox& area, int width, int height) {
  return PixelBox{area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width,
                  height};
}

// For example, a box 400 wide over an owner at x 1700, 200 wide, centres at 1600; on a work area
// from 0 to 1920 it is pulled back to 1520.
PixelBox centredOver(const PixelBox& owner, int width, int height, const PixelBox& area) {
  PixelBox box = centredIn(owner, width, height);
  // The far edges first: a box larger than the area keeps its top left corner on it.
  box.x = std::max(std::min(box.x, area.x + area.width - width), area.x);
  box.y = std::max(std::min(box.y, area.y + area.height - height), area.y);
  return box;
}

std::vector<ColumnFormat> listColumns(const ControlDef& list) {
  auto parsed = parseListFormat(list.format);
  return parsed ? std::move(*parsed) : std::vector<ColumnFormat>(1);
}

std::string initialText(const ControlDef& control) {
  if (control.kind == ControlKind::kList) return {};
  // A string control without a value function falls through to its fixed text.
  if (control.kind == ControlKind::kString && control.value) return control.value();
  return control.text;
}

bool takesFocus(ControlKind kind) {
  return kind == ControlKind::kButton || kind == ControlKind::kList;
}

std::string_view rowTipText(const RowSource& rows, std::int32_t row) {
  // Checked here so that a source is never asked for the tip of a row it does not have.
  if (row < 1 || row > rows.rowCount()) return {};
  return withoutTrailingBlanks(rows.tooltip(row));
}

// With 300 inside and others of 120 and 80, the last column gets 100; with 200 and 150 the
// remainder of -50 becomes 0.
int lastColumnWidth(int inside, const std::vector<int>& others) {
  for (int width : others) inside -= width;
  return std::max(inside, 0);
}

void WindowCore::open(Window* owner) {
  if (open_ || !hasFrame()) return;
  open_ = true;
  shown_ = false;
  alertsArmed_ = false;
  queue_.clear();
  // A window opened again keeps the state its frame was left in, until asked otherwise.
  asked_ = frameState();
  attach(owner);
  // Centred on the screen until someone places it; it is shown only when it first waits, so
  // that a placement in between causes no jump.
  const PixelBox frame = frameBox();
  const PixelBox at = centredIn(workArea(), frame.width, frame.height);
  moveFrame(at.x, at.y);
  // Registered only now, so until this point currentWindow() still answers the window opened
  // before this one.
  detail::windowOpened(this);
  queue_.push_back(Event{EventKind::kOpenWindow, 0, 0});
}

void WindowCore::close() {
  if (!open_) return;
  // Cleared before detach(), so that whatever hiding the frame sets off finds the window closed:
  // post() drops its events and a nested close() returns at once.
  open_ = false;
  detach();
  queue_.clear();
  // close() may be called from inside a wait, by the idle hook or an input handler; the loop in
  // nextEvent() must come round to see that the window is closed.
  wake();
  detail::windowClosed(this);
}

Event WindowCore::nextEvent() {
  // A closed window answers with a close event instead of waiting, so a caller's event loop can
  // end.
  if (!open_) return Event{EventKind::kCloseWindow, 0, 0};
  if (!shown_) {
    shown_ = true;
    showFrame(asked_);
  }
  flushPending();
  // The idle hook takes the place of the blocking wait. Since it may act on the toolkit, waiting
  // input is handled after each run before the queue is looked at again.
  while (queue_.empty() && open_ && !ending_) {
    if (detail::runIdleHook(*this)) {
      handlePending();
      continue;
    }
    waitForInput();
  }
  // Reached when the window was closed during the wait or the program is ending. Events already
  // queued are handed out first, even while ending.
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
  // The whole code must match, modifiers included: an alert on a plain key does not fire with
  // Shift held.
  if (std::find(keys.begin(), keys.end(), keyCode) == keys.end()) return false;
  post(Event{EventKind::kAlertKey, field, keyCode});
  return true;
}

bool WindowCore::closeKeyPressed(std::uint32_t keyCode) {
  // Alt+Shift+F4 is 0x50073: without the modifiers it is 0x73, and the Alt bit is set, so it
  // counts.
  if ((keyCode & ~kModifierMask) != kF4Key || !(keyCode & kAltKey)) return false;
  requestClose();
  return true;
}

bool WindowCore::listKeyPressed(int field, std::uint32_t keyCode, bool repeated) {
  if (!isList(field)) return false;
  const bool space = (keyCode & ~kModifierMask) == kSpaceKey;
  // A held key repeats: the first press decides, and only it acts.
  if (space && repeated) return spaceTaken_;
  bool taken = alertKeyPressed(field, keyCode);
  // The key's own alert is tried first, so one press queues at most one event. Shift+Space,
  // 0x10020, is then tried as a Shift double-click, 0x11002.
  if (!taken && space) taken = alertKeyPressed(field, kMouseLeft2 | (keyCode & kModifierMask));
  if (space) spaceTaken_ = taken;
  return taken;
}

bool WindowCore::listDoubleClicked(int field, std::int32_t row, std::uint32_t modifiers) {
  if (!isList(field)) return false;
  // Selected before the event is queued, so that whoever handles it reads the row that was
  // clicked. Row 0 leaves the selection alone, but the alert key still counts.
  if (row > 0 && row <= listRowCount(field)) selectRow(field, row);
  return alertKeyPressed(field, kMouseLeft2 | modifiers);
}

namespace {

// Letters, digits and signs as a key types them: no blank, no control character.
bool isTypedText(std::string_view text, std::uint32_t modifiers) {
  if (text.empty() || (modifiers & (kCtrlKey | kAltKey))) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, an accented letter such as 0xE9 would be negative and fail the
    // comparison with the blank.
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte != 0x7F;
  });
}

}  // namespace

bool WindowCore::listTyped(int field, std::string_view text, std::uint32_t modifiers,
                           const RowSource* rows, TypeAhead::Clock::time_point at) {
  if (!isList(field) || !rows || !isTypedText(text, modifiers)) return false;
  // Letters typed on one list must not continue a search begun on another.
  if (field != typedField_) typeAhead_ = TypeAhead{};
  typedField_ = field;
  const std::int32_t row = typeAhead_.type(text, at, selectedRow(field), *rows, 1);
  if (row > 0 && row <= listRowCount(field)) {
    selectRow(field, row);
    showRow(field, row);
  }
  return true;
}

int WindowCore::defaultButtonField() const {
  for (std::size_t i = 0; i < def_.controls.size(); ++i) {
    if (def_.controls[i].kind == ControlKind::kButton && def_.controls[i].defaultButton) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

int WindowCore::defaultLookField() const {
  const auto isButton = [this](int field) {
    return field >= 1 && field <= static_cast<int>(def_.controls.size()) &&
           def_.controls[static_cast<std::size_t>(field - 1)].kind == ControlKind::kButton;
  };
  if (const int focused = focusedField(); isButton(focused)) return focused;
  return defaultButtonField();
}

void WindowCore::showDefaultLook() {
  const int looks = defaultLookField();
  for (std::size_t i = 0; i < def_.controls.size(); ++i) {
    if (def_.controls[i].kind != ControlKind::kButton) continue;
    const int field = static_cast<int>(i) + 1;
    // Field numbers start at 1, so when no button should have the look, the 0 in looks matches
    // none and all of them lose it.
    drawDefaultLook(field, field == looks);
  }
}

void WindowCore::select(int field) {
  if (field < 1 || field > static_cast<int>(def_.controls.size())) return;
  if (takesFocus(def_.controls[static_cast<std::size_t>(field - 1)].kind)) focusControl(field);
}

bool WindowCore::isList(int field) const {
  return field >= 1 && field <= static_cast<int>(def_.controls.size()) &&
         def_.controls[static_cast<std::size_t>(field - 1)].kind == ControlKind::kList;
}

void WindowCore::keepASelectedRow(int field) {
  if (!isList(field)) return;
  const std::int32_t rows = listRowCount(field);
  if (rows <= 0 || selectedRow(field) > 0) return;
  const std::int32_t focused = focusedRow(field);
  // The focused row can lie beyond a list that has shrunk: with focus on row 12 and 5 rows left,
  // row 1 is selected.
  selectRow(field, focused > 0 && focused <= rows ? focused : 1);
}

PixelBox WindowCore::controlBox(int field, const std::string& text) const {
  const ControlDef& c = def_.controls[static_cast<std::size_t>(field - 1)];
  // A natural size of -1 is converted here too, but the result is overwritten below. The field
  // must be valid, as it is not checked.
  PixelBox box{units_.toPixelsX(c.x), units_.toPixelsY(c.y), units_.toPixelsX(c.width),
               units_.toPixelsY(c.height)};
  if (c.width == kNatural || c.height == kNatural) {
    const PixelBox natural = naturalSize(field, text);
    if (c.width == kNatural) box.width = natural.width;
    if (c.height == kNatural) box.height = natural.height;
  }
  // Whatever the text shown at first, a count that grows must never be cut.
  if (c.kind == ControlKind::kString && c.pictureLength > 0) {
    box.width = std::max(box.width, pictureWidth(c.pictureLength));
  }
  return box;
}

// --- geometry ---------------------------------------------------------------------------------

bool WindowCore::maximized() const {
  if (!hasFrame()) return false;
  // Until the frame is shown, the toolkit does not know the state asked for, so the remembered one
  // is reported.
  return shown_ ? frameState().maximized : asked_.maximized;
}

bool WindowCore::minimized() const {
  if (!hasFrame()) return false;
  return shown_ ? frameState().minimized : asked_.minimized;
}

void WindowCore::position(std::int32_t* x, std::int32_t* y) const {
  const PixelBox frame = hasFrame() ? frameBox() : PixelBox{};
  *x = units_.toUnitsX(frame.x);
  *y = units_.toUnitsY(frame.y);
}

void WindowCore::size(std::int32_t* width, std::int32_t* height) const {
  const PixelBox client = hasFrame() ? clientBox() : PixelBox{};
  *width = units_.toUnitsX(client.width);
  *height = units_.toUnitsY(client.height);
}

void WindowCore::setPosition(std::int32_t x, std::int32_t y) {
  if (!hasFrame()) return;
  const PixelBox frame = frameBox();
  // A coordinate given as NoValue keeps its present pixel, with no rounding through dialog units.
  placeFrame(x != NoValue ? units_.toPixelsX(x) : frame.x,
             y != NoValue ? units_.toPixelsY(y) : frame.y);
}

void WindowCore::setSize(std::int32_t width, std::int32_t height) {
  if (!hasFrame() || !resizable()) return;
  const PixelBox client = clientBox();
  resizeClient(width != NoValue ? units_.toPixelsX(width) : client.width,
               height != NoValue ? units_.toPixelsY(height) : client.height);
}

// The settings ask for the stored state before the window is first shown; some toolkits
// (Win32) would forget a state given to a frame that is not shown yet.
void WindowCore::askState(StateChange change) {
  if (!hasFrame()) return;
  if (shown_) {
    changeState(change);
    return;
  }
  switch (change) {
    case StateChange::kMaximize: asked_.maximized = true; break;
    // Added to a maximize asked for earlier, not put in its place, so the frame can return to
    // maximized when restored.
    case StateChange::kMinimize: asked_.minimized = true; break;
    case StateChange::kRestore: asked_ = FrameState{}; break;
  }
}

// --- redisplay --------------------------------------------------------------------------------

void WindowCore::redisplayPaced(int field) {
  // When the pacing says not yet, the request stays pending until a later paint or the next
  // nextEvent().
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
    // The value is asked for here, not at the request, so many requests between two flushes cost
    // one call and show the latest value.
    if (control.kind == ControlKind::kString && control.value) drawString(field, control.value());
    if (control.kind == ControlKind::kList) {
      drawList(field);
      // Must follow drawList(), which brings the list's row count up to date with its source.
      keepASelectedRow(field);
    }
  }
  pacing_.clear();
}

}  // namespace velto::ui
