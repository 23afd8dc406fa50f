// The window system as the procedures see it: window definitions in dialog units, the window
// object that runs one of them, its events, and the seams a test answers (the idle hook).
//
// Nothing here knows a toolkit. What every window does alike is written once in
// window_core.h; the desktop program links one window system below it: Qt 6 Widgets (ui/qt/)
// on Linux, Win32 (ui/win32/) on Windows. Every text is bytes of the Windows ANSI code page,
// decoded only where it is shown (Qt decodes it; Win32 takes it as it is).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window_geometry.h"

namespace velto::ui {

// --- key codes --------------------------------------------------------------------------------
// A key code is a key or mouse action ORed with the modifiers held while it happened.
inline constexpr std::uint32_t kShiftKey = 0x10000;
inline constexpr std::uint32_t kCtrlKey = 0x20000;
inline constexpr std::uint32_t kAltKey = 0x40000;
inline constexpr std::uint32_t kModifierMask = kShiftKey | kCtrlKey | kAltKey;
// A double-click of the left mouse button.
inline constexpr std::uint32_t kMouseLeft2 = 0x1002;
// The space bar.
inline constexpr std::uint32_t kSpaceKey = 0x20;
// F4: with Alt held, the request to close the window.
inline constexpr std::uint32_t kF4Key = 0x73;

// --- definitions ------------------------------------------------------------------------------

enum class ControlKind { kButton, kPrompt, kString, kList };

// A size of kNatural takes the size the control's text needs.
inline constexpr int kNatural = -1;

struct ControlDef {
  ControlKind kind = ControlKind::kButton;
  std::string label;  // the name the program gives the control, for tests and diagnostics
  std::string text;   // buttons and prompts
  int x = 0, y = 0, width = kNatural, height = kNatural;  // dialog units
  bool defaultButton = false;
  // A string control shows what this returns, asked again at every redisplay.
  std::function<std::string()> value;
  // A string control showing a number picture of this many characters is never narrower
  // than the widest text the picture gives (see kNumberPictureCharacters); 0 when unknown.
  int pictureLength = 0;
  // A list's column format (see window_format.h).
  std::string format;
  // Key codes that raise the alert-key event of this control instead of their usual action.
  std::vector<std::uint32_t> alertKeys;
};

struct WindowDef {
  std::string title;
  int width = 0, height = 0;  // dialog units, client area
  std::string fontName = "MS Sans Serif";
  int fontPoints = 8;
  int fontWeight = 400;
  // The frame: a title bar and a single fixed border. Without a system menu the window has no
  // close box, and neither minimise nor maximise box.
  bool systemMenu = false;
  bool resizable = false;
  bool gray = true;  // button-face background
  // Creation order: the control's position from 1 is its field number and its tab order.
  std::vector<ControlDef> controls;
};

// --- events -----------------------------------------------------------------------------------

enum class EventKind {
  kOpenWindow,   // the window has been shown
  kAccepted,     // a button was pressed (field)
  kAlertKey,     // an alerted key on a control (field, keyCode)
  kCloseWindow,  // the user asked the window to close (Alt+F4, Escape)
};

struct Event {
  EventKind kind = EventKind::kOpenWindow;
  int field = 0;  // 0 for the window's own events
  std::uint32_t keyCode = 0;
};

// --- rows of a list ---------------------------------------------------------------------------

// What a list shows: asked for the rows it paints, never copied.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual std::int32_t rowCount() const = 0;
  // The text of the 1-based `row` and `column`; valid until the source changes.
  virtual std::string_view cell(std::int32_t row, int column) const = 0;
  // What the row's tip shows while the pointer rests on it (its whole text, where a cell
  // shows part of it); valid until the source changes. Empty: the row has no tip.
  virtual std::string_view tooltip(std::int32_t row) const {
    (void)row;
    return {};
  }
};

// --- the window -------------------------------------------------------------------------------

class Window : public WindowGeometry {
 public:
  ~Window() override = default;

  // Opens the window centred on the screen and queues its open-window event; it appears when
  // it first waits for an event, so that whoever places it in between causes no jump. While
  // it is open, `owner` (may be null) takes no input at all. The window becomes the current
  // one.
  virtual void open(Window* owner) = 0;
  // Hides the window for good and gives the owner its input back. Does nothing unless open.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;

  // The next event, in the order they happened; waits for one, painting what is pending.
  virtual Event nextEvent() = 0;
  // Queues an event as if it had happened.
  virtual void post(const Event& event) = 0;

  // Gives the focus to a field (1-based).
  virtual void select(int field) = 0;
  // The field that has the focus, 0 when none.
  virtual int focusedField() const = 0;
  // Shows the current values of one control, or all of them with field 0. Cheap to call very
  // often: the painting is spread out so that it never dominates the caller's work, and what
  // is still pending is painted before the window next waits for an event.
  virtual void redisplayPaced(int field = 0) = 0;

  // The list of `field` shows `rows` (not owned; null shows nothing).
  virtual void bindRows(int field, const RowSource* rows) = 0;
  // The 1-based selected row of a list, 0 when none.
  virtual std::int32_t selectedRow(int field) const = 0;
  // Arms the alert keys of the definition; before that, the keys do their usual work.
  virtual void armAlertKeys() = 0;

  virtual const WindowDef& definition() const = 0;
};

// A window for `def`, closed. Provided by the window system linked into the program.
std::unique_ptr<Window> createWindow(const WindowDef& def);

// The window most recently opened and not yet closed: the owner for a window that a procedure
// opens on top of it. Null when none is open.
Window* currentWindow();

// A test's hand on the window: when set, it runs every time a window is about to wait for an
// event and finds none queued, so that a test can act from inside the window's own loop. It
// keeps being called while the queue stays empty.
using IdleHook = std::function<void(Window&)>;
void setIdleHook(IdleHook hook);

// --- used by window system implementations ----------------------------------------------------
namespace detail {
void windowOpened(Window* window);
void windowClosed(Window* window);
// Runs the idle hook; false when there is none.
bool runIdleHook(Window& window);
}  // namespace detail

// Runs `body` with the desktop window system up (message boxes and the file dialog included)
// and returns the exit code it answers. `body` is handed the arguments after the program's
// name that the window system did not take for itself (Qt's -platform, ...).
int runDesktop(int argc, char** argv, int (*body)(const std::vector<std::string>& arguments));

// What a program has to say while it has no window (its help, its version, a wrong use), on
// standard output, or standard error when it is a `problem`. A Windows program has those only
// when it was started with them: then it writes into the console it was started from, and
// with no console it shows `text` in a message box under `caption`.
void tellOutsideWindows(std::string_view caption, std::string_view text, bool problem);

}  // namespace velto::ui
