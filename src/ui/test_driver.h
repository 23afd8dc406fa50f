// For tests: a user's hand on a window, the same for every window system, so that one test
// source drives the procedures under Qt and under Win32. Each window system links its own
// (ui_qt_test_driver.cc, ui_win32_test_driver.cc). Input is handled by the window before a call
// returns, apart from the events it queues, which the procedure takes as usual.
//
// Texts are bytes of the Windows ANSI code page, as the program gave them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog_units.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace velto::ui::testing {

enum class Key { kTab, kEnter, kEscape, kAltF4, kSpace, kUp, kDown, kPageUp, kPageDown, kHome, kEnd };

// Pixels: a control's box in its window's client area, or the client area itself (x, y 0).
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Point {
  int x = 0, y = 0;
};

class Driver {
 public:
  virtual ~Driver() = default;

  // Brings the window system up for the test program, once; later calls do nothing.
  virtual void start() = 0;

  // --- input ---
  // A left click on a button (a window that takes no input ignores it, as for a user).
  virtual void click(Window& w, int field) = 0;
  // A left click on a row of a list.
  virtual void clickRow(Window& w, int field, std::int32_t row) = 0;
  // A left double-click on a row of a list, with kShiftKey, kCtrlKey, kAltKey held.
  virtual void doubleClickRow(Window& w, int field, std::int32_t row,
                              std::uint32_t modifiers = 0) = 0;
  // A key to the control that has the focus (the window itself when none has).
  virtual void key(Window& w, Key key) = 0;
  // Letters typed, one key each, to the control that has the focus.
  virtual void type(Window& w, const std::string& letters) = 0;
  // The frame's own close request, as a window manager or the task bar sends it.
  virtual void askToClose(Window& w) = 0;

  // Lets the window paint what it has pending, taking no input.
  virtual void paintPending(Window& w) = 0;

  // --- what the window shows ---
  virtual std::string title(Window& w) = 0;
  virtual bool shown(Window& w) = 0;
  virtual bool ownedBy(Window& w, Window& owner) = 0;
  // Whether the task bar and the window switcher show velto's icon for the window, large and
  // small, at the sizes the system asks for.
  virtual bool hasProgramIcon(Window& w) = 0;
  virtual std::string text(Window& w, int field) = 0;
  // Whether a button is the window's default one: the one Enter presses when the focus is on
  // no push button.
  virtual bool isDefaultButton(Window& w, int field) = 0;
  // Whether a button is drawn as the default one now (its style, or its state).
  virtual bool looksDefault(Window& w, int field) = 0;
  virtual std::string heading(Window& w, int field, int column) = 0;
  virtual int columnWidth(Window& w, int field, int column) = 0;
  virtual std::int32_t rowCount(Window& w, int field) = 0;
  virtual std::string cell(Window& w, int field, std::int32_t row, int column) = 0;
  // The tip a row of a list shows while the pointer rests on it; empty when none. The
  // pointer is moved onto the row, and left there.
  virtual std::string tooltip(Window& w, int field, std::int32_t row) = 0;
  virtual Box box(Window& w, int field) = 0;
  // How wide `text` is in pixels, in the font of a control.
  virtual int textWidth(Window& w, int field, const std::string& text) = 0;
  virtual Box client(Window& w) = 0;
  virtual DialogUnits units(Window& w) = 0;
  // The top left corner and the centre of the window's frame, and the centre of the screen's
  // work area.
  virtual Point frameOrigin(Window& w) = 0;
  virtual Point frameCentre(Window& w) = 0;
  virtual Point screenCentre() = 0;
  // The window's frame and the work area of the screen it is on, in screen pixels.
  virtual Box frame(Window& w) = 0;
  virtual Box workArea(Window& w) = 0;

  // --- the window system's own file-open dialog ---
  // Installs it (ui::setFileDialog) in place of whatever answers now.
  virtual void useDesktopFileDialog() = 0;
  // The next one that opens gets `path` typed as its file name, and OK. What it showed on
  // opening is kept for fileDialogSeen().
  virtual void answerNextFileDialog(const std::string& path) = 0;
  struct FileDialogSeen {
    bool answered = false;
    std::string title;
    std::string filter;  // the chosen filter as the dialog lists it
    std::string folder;  // where it opened
  };
  virtual FileDialogSeen fileDialogSeen() = 0;

  // --- the window system's own message boxes ---
  // Installs them (ui::setMessageBoxes) in place of whatever answers now; the one replaced
  // comes back.
  virtual ui::MessageBoxes* useDesktopMessageBoxes() = 0;
  // The next box with OK alone that comes up is answered with OK; what it showed is kept for
  // messageBoxSeen().
  virtual void answerNextMessageBox() = 0;
  struct MessageBoxSeen {
    bool answered = false;
    std::string caption, text;
    std::string ownerTitle;  // the title of the window that owns it; empty when none
    Point centre;            // of its frame, in screen pixels
  };
  virtual MessageBoxSeen messageBoxSeen() = 0;
  // The next question box that comes up is answered by a click on Yes or on No. What it
  // showed is kept for questionSeen().
  virtual void answerNextQuestion(bool yes) = 0;
  struct QuestionSeen {
    bool answered = false;
    std::string title;
    std::string text;
    bool questionIcon = false;
    std::vector<std::string> buttons;  // their texts without the mnemonic's "&", in order
    std::string defaultButton;
  };
  virtual QuestionSeen questionSeen() = 0;
};

// The driver of the window system the test is linked with.
Driver& driver();

}  // namespace velto::ui::testing
