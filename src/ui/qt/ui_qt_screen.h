// The screens as Qt reports them, for placing windows.
#pragma once

#include <QPoint>

#include <vector>

#include "ui/window_placement.h"

class QWidget;

namespace velto::ui::qt {

// The available geometry of every screen (without task bars and docks).
std::vector<PixelBox> workAreas();

// Where the frame of the top-level `widget` goes when it is asked to move its top left corner
// to `at`: there, unless that would leave it out of reach (see keepOnScreen).
QPoint reachablePlace(const QWidget& widget, QPoint at);

}  // namespace velto::ui::qt
