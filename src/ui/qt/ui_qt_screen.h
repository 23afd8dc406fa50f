// The screens as Qt reports them, for placing windows.
#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QRect>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

#include "ui/window_placement.h"

class QTimer;
class QWidget;

namespace velto::ui::qt {

// The available geometry of every screen (without task bars and docks).
std::vector<PixelBox> workAreas();

// What the window manager has put around the client area of the top-level `widget`, as its
// window knows it now; none before the manager frames it (and none offscreen). The widget's
// own frameGeometry() is taken when it moves, and misses a frame that came without a move.
QMargins frameMargins(const QWidget& widget);
// The frame of the top-level `widget`, on the screen, with frameMargins.
QRect frameOf(const QWidget& widget);

// Where the frame of the top-level `widget` goes when it is asked to move its top left corner
// to `at`: there, unless that would leave it out of reach (see keepOnScreen).
QPoint reachablePlace(const QWidget& widget, QPoint at);

// The size of the frame of the top-level `widget`. A window manager frames a window only once
// it is first shown: until then the frame is taken to get the decoration the last one got.
QSize frameSizeOf(const QWidget& widget);

// Waits, a second at most, until the window manager has framed the shown top-level `widget`
// (it does so in its own time): a box placed over it then stands over where it ends up.
void awaitFrame(const QWidget& widget);

// Where the frame of a top-level widget was put, kept until the window manager has framed it.
class FramePlace {
 public:
  FramePlace();
  ~FramePlace();
  FramePlace(const FramePlace&) = delete;
  FramePlace& operator=(const FramePlace&) = delete;

  // Puts the frame's top left corner of `widget` at `at`, also before the window is first
  // shown. Qt alone would put the client area there while it does not know the frame yet, and
  // the window manager would then frame it a title bar higher than asked. A place that depends
  // on the frame's size, which is only guessed until the manager has framed the window, comes
  // with `again`, which reckons it once more when the frame is known. And until Qt knows the
  // frame's size it may still hand the manager the frame's place as the client area's, as the
  // manager's answer about the frame comes in before or after the request, and a manager may
  // place a window that comes up by a rule of its own. So a window not framed yet is put where
  // it belongs as soon as it is framed (looked for up to 20 s after it is shown: a loaded
  // manager may take seconds), and kept there for half a second more.
  void put(QWidget& widget, QPoint at, std::function<QPoint()> again = {});
  // Where the frame's top left corner was last put; the window manager puts it there in its
  // own time.
  QPoint at() const { return at_; }

 private:
  void settle(QWidget& widget);

  QPoint at_;
  std::function<QPoint()> again_;
  std::unique_ptr<QTimer> watch_;
  QElapsedTimer shown_;   // since the window was first seen shown, not framed yet
  QElapsedTimer framed_;  // since it was first seen framed
};

}  // namespace velto::ui::qt
