#include "ui/qt/ui_qt_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace velto::ui::qt {

std::vector<PixelBox> workAreas() {
  std::vector<PixelBox> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->availableGeometry();
    areas.push_back(PixelBox{r.x(), r.y(), r.width(), r.height()});
  }
  return areas;
}

namespace {

// What the window manager has put around the client area of `widget`; none before it frames
// the window.
QMargins frameMargins(const QWidget& widget) {
  const QRect frame = widget.frameGeometry(), client = widget.geometry();
  return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                  frame.right() - client.right(), frame.bottom() - client.bottom());
}

// The decoration of `widget`, known once the window manager has framed it. Until then it is
// taken to be its owner's, or the one the last window framed got.
QMargins decorationOf(const QWidget& widget) {
  static QMargins last;
  const QWidget* owner = widget.parentWidget() ? widget.parentWidget()->window() : nullptr;
  for (const QWidget* w : {&widget, owner}) {
    if (w && !frameMargins(*w).isNull()) {
      last = frameMargins(*w);
      return last;
    }
  }
  return last;
}

}  // namespace

QPoint reachablePlace(const QWidget& widget, QPoint at) {
  const QSize frame = frameSizeOf(widget);
  // The title bar is what the window manager's frame adds above the client area.
  const int title = decorationOf(widget).top();
  const PixelBox placed =
      keepOnScreen(PixelBox{at.x(), at.y(), frame.width(), frame.height()}, title, workAreas());
  return QPoint(placed.x, placed.y);
}

QSize frameSizeOf(const QWidget& widget) {
  return widget.geometry().marginsAdded(decorationOf(widget)).size();
}

void awaitFrame(const QWidget& widget) {
  QElapsedTimer waited;
  waited.start();
  while (widget.isVisible() && frameMargins(widget).isNull() && waited.elapsed() < 1000) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  }
}

void putFrameAt(QWidget& widget, QPoint at) {
  widget.move(at);
  // Asked of the window itself, the place is the frame's: the window manager is told so.
  if (QWindow* window = widget.windowHandle()) window->setFramePosition(at);
}

}  // namespace velto::ui::qt
