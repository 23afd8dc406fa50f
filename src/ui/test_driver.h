// For tests: a user's hand on a window, the same for every window system, so that one test
// source drives the procedures under Qt and under Win32. Each window system links its own
// (ui_qt_test_driver.cc, ui_win32_test_driver.cc). Input is handled by the window before a call
// returns, apart from the events it queues, which the procedure takes as usual.
//
// Texts are bytes of the Windows ANSI code page, as the program gave them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog_units.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace velto::ui::testing {

// However loaded the machine, a dialog comes up within this, closes on its answer within it,
// and a window manager puts a window where it was asked within it. A wait that lasts longer
// ends: the dialog is closed, the window taken as it is, and the test fails naming the wait.
inline constexpr std::chrono::seconds kLongestWait{20};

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
  // work area. What the frame shows is read once the window system has put it where it was
  // placed (a window manager does so in its own time).
  virtual Point frameOrigin(Window& w) = 0;
  virtual Point frameCentre(Window& w) = 0;
  virtual Point screenCentre() = 0;
  // How far across and down the centre of a window centred on opening may stand from where it
  // was aimed: a window manager frames a window only once it is shown, so that the first one
  // is centred with its decoration guessed (the next ones take what the last one got). Half
  // that decoration then; nothing where the frame is known before it is shown.
  virtual Point centringSlack(Window& w) = 0;
  // The window's frame and the work area of the screen it is on, in screen pixels.
  virtual Box frame(Window& w) = 0;
  virtual Box workArea(Window& w) = 0;

  // Every dialog below is waited for kLongestWait at most, and so is its closing after its
  // answer; a wait that ends so fails the test, naming what it waited for, and closes the
  // dialog (unanswered) if it comes up after all.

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
  // The next question box that comes up is answered: a click on Yes or on No, Escape, or the
  // close box of its frame. What it showed is kept for questionSeen().
  enum class Answer { kYes, kNo, kEscape, kCloseBox };
  virtual void answerNextQuestion(Answer answer) = 0;
  struct QuestionSeen {
    bool answered = false;
    std::string title;
    std::string text;
    bool questionIcon = false;
    std::vector<std::string> buttons;  // their texts without the mnemonic's "&", in order
    std::string defaultButton;
    std::string ownerTitle;  // the title of the window that owns it; empty when none
    Point centre;            // of its frame, in screen pixels
  };
  virtual QuestionSeen questionSeen() = 0;
};

// The driver of the window system the test is linked with.
Driver& driver();

}  // namespace velto::ui::testing
