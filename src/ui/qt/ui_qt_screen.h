// The screens as Qt reports them, for placing windows.
#pragma once

#include <QPoint>
#include <QSize>

#include <vector>

#include "ui/window_placement.h"

class QWidget;

namespace velto::ui::qt {

// The available geometry of every screen (without task bars and docks).
std::vector<PixelBox> workAreas();

// Where the frame of the top-level `widget` goes when it is asked to move its top left corner
// to `at`: there, unless that would leave it out of reach (see keepOnScreen).
QPoint reachablePlace(const QWidget& widget, QPoint at);

// The size of the frame of the top-level `widget`. A window manager frames a window only once
// it is first shown: until then the frame is taken to get the decoration the last one got.
QSize frameSizeOf(const QWidget& widget);

// Waits, a second at most, until the window manager has framed the shown top-level `widget`
// (it does so in its own time): a box placed over it then stands over where it ends up.
void awaitFrame(const QWidget& widget);

// Puts the frame's top left corner of the top-level `widget` at `at`, also before the window is
// first shown. Qt alone would put the client area there while it does not know the frame yet,
// and the window manager would then frame it a title bar higher than asked.
void putFrameAt(QWidget& widget, QPoint at);

}  // namespace velto::ui::qt
