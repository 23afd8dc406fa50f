#include "ui/qt/ui_qt_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velto::ui::qt {

std::vector<PixelBox> workAreas() {
  std::vector<PixelBox> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->availableGeometry();
    areas.push_back(PixelBox{r.x(), r.y(), r.width(), r.height()});
  }
  return areas;
}

QPoint reachablePlace(const QWidget& widget, QPoint at) {
  const QSize frame = widget.frameSize();
  // The title bar is what the window manager's frame adds above the client area.
  const int title = widget.geometry().top() - widget.frameGeometry().top();
  const PixelBox placed =
      keepOnScreen(PixelBox{at.x(), at.y(), frame.width(), frame.height()}, title, workAreas());
  return QPoint(placed.x, placed.y);
}

}  // namespace velto::ui::qt
