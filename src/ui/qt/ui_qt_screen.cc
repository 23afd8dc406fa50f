#include "ui/qt/ui_qt_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace velto::ui::qt {

std::vector<PixelBox> workAreas() {
  std::vector<PixelBox> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->availableGeometry();
    areas.push_back(PixelBox{r.x(), r.y(), r.width(), r.height()});
  }
  return areas;
}

QMargins frameMargins(const QWidget& widget) {
  const QWindow* window = widget.windowHandle();
  return window ? window->frameMargins() : QMargins();
}

QRect frameOf(const QWidget& widget) { return widget.geometry().marginsAdded(frameMargins(widget)); }

namespace {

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

FramePlace::FramePlace() = default;
FramePlace::~FramePlace() = default;

void FramePlace::put(QWidget& widget, QPoint at, std::function<QPoint()> again) {
  at_ = at;
  again_ = std::move(again);
  widget.move(at);
  // Qt puts a frame it knows (one the window manager has framed) where it is asked. Asked of
  // the window as well, such a frame would now and then go down by its decoration once more,
  // as the manager's answer to the first request came in between.
  if (!frameMargins(widget).isNull()) {
    if (watch_) watch_->stop();
    return;
  }
  // Asked of the window itself, the place is the frame's: the window manager is told so.
  if (QWindow* window = widget.windowHandle()) window->setFramePosition(at);
  // Qt is told of no event when the frame comes: it is looked for.
  shown_.invalidate();
  framed_.invalidate();
  if (!watch_) {
    watch_ = std::make_unique<QTimer>();
    QObject::connect(watch_.get(), &QTimer::timeout, [this, &widget] { settle(widget); });
  }
  watch_->start(10);  // soon after it is shown, as a manager frames at once
}

void FramePlace::settle(QWidget& widget) {
  if (!widget.isVisible()) return;
  if (!shown_.isValid()) shown_.start();
  if (frameMargins(widget).isNull()) {
    // A loaded manager may take seconds; one that frames nothing (none on the display, or
    // offscreen) never does, and is looked for ever less often, and not after 20 s.
    if (shown_.elapsed() > 20000) {
      watch_->stop();
    } else if (shown_.elapsed() > 1000) {
      watch_->setInterval(100);
    }
    return;
  }
  // The frame's size comes before the manager's word on where it put the window: the place is
  // kept a while longer, until that word has come.
  if (!framed_.isValid()) {
    framed_.start();
    watch_->setInterval(10);
  } else if (framed_.elapsed() > 500) {
    watch_->stop();
    return;
  }
  // Reckoned again with the frame known, the place may differ from the first one. A manager
  // that put the window elsewhere (by a placement rule of its own, as it may when windows
  // come up at once) is overruled too: the program's place is whole on the screen already.
  at_ = again_ ? again_() : at_;
  if (frameOf(widget).topLeft() == at_) return;
  // By its client area, which the window keeps itself: the frame the widget reckons with is
  // taken once when it moves, and a window the manager framed without moving its client area
  // still has none.
  const QMargins decoration = frameMargins(widget);
  widget.setGeometry(QRect(at_ + QPoint(decoration.left(), decoration.top()), widget.size()));
}

}  // namespace velto::ui::qt
