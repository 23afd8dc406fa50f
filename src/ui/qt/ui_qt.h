// The Qt message boxes and file dialog. Private to the desktop implementation and its tests.
#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/qt/ui_qt_screen.h"

namespace velto::ui::qt {

// A message box that stands where every box does (centredOver): over the window it speaks
// for, whole on the screen.
class PlacedBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  // Where its frame's top left corner was put; the window manager puts it there in its own time.
  QPoint placedAt() const { return place_.at(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Where the frame's top left corner goes with what is known now of its size and its owner's.
  std::optional<QPoint> place() const;

  FramePlace place_;
};

// A box with the caption, the text and OK (or Yes and No), modal over the current window.
class QtMessageBox : public MessageBoxes {
 public:
  void show(std::string_view caption, std::string_view text) override;
  bool ask(std::string_view caption, std::string_view text) override;
};

class QtFileDialog : public FileDialog {
 public:
  std::string openFile(const FileOpenRequest& request) override;
  // "All Files (*.txa *.TXA)": the filter's name with its patterns, each also in upper case.
  static QString nameFilter(const FileOpenRequest& request);
};

}  // namespace velto::ui::qt
