#include "ui/qt/ui_qt_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velto::ui::qt {

std::vector<ScreenRect> workAreas() {
  std::vector<ScreenRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->availableGeometry();
    areas.push_back(ScreenRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()});
  }
  return areas;
}

QPoint reachablePlace(const QWidget& widget, QPoint at) {
  const QSize frame = widget.frameSize();
  // The title bar is what the window manager's frame adds above the client area.
  const int title = widget.geometry().top() - widget.frameGeometry().top();
  const ScreenRect placed = keepOnScreen(
      ScreenRect{at.x(), at.y(), at.x() + frame.width(), at.y() + frame.height()}, title,
      workAreas());
  return QPoint(placed.left, placed.top);
}

}  // namespace velto::ui::qt
