// The desktop's side of the window system: windows, message boxes, the file dialog, start-up.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/ui_qt.h"
#include "ui/ui_qt_window.h"

namespace velto::ui {

std::unique_ptr<Window> createWindow(const WindowDef& def) {
  return std::make_unique<qt::QtWindow>(def);
}

namespace qt {

namespace {

// Null when there is no current window or it is not a QtWindow; the dialogs then open without a
// parent.
QWidget* dialogParent() {
  auto* window = dynamic_cast<QtWindow*>(currentWindow());
  return window ? window->widget() : nullptr;
}

}  // namespace

// Returns only after the box is closed, since exec() runs its own event loop.
void QtMessageBox::show(std::string_view caption, std::string_view text) {
  QMessageBox box(QMessageBox::Warning, fromAnsi(caption), fromAnsi(text), QMessageBox::Ok,
                  dialogParent());
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

// Qt wants the patterns in parentheses with blanks between them: "Text" and "*.txt;*.log" give
// "Text (*.txt *.log)".
QString QtFileDialog::nameFilter(const FileOpenRequest& request) {
  QString patterns = fromAnsi(request.filterPattern);
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  // A pattern of semicolons alone is blank by now too, and becomes "*".
  if (patterns.trimmed().isEmpty()) patterns = QStringLiteral("*");
  return fromAnsi(request.filterDescription) + QStringLiteral(" (") + patterns.trimmed() +
         QStringLiteral(")");
}

// An empty result means that nothing was chosen.
std::string QtFileDialog::openFile(const FileOpenRequest& request) {
  QFileDialog dialog(dialogParent(), fromAnsi(request.title));
  // The same dialog everywhere, and one that a test can drive.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilter(nameFilter(request));
  // The folder is decoded as a file name, in Qt's file name encoding, and the chosen path is
  // encoded the same way; title and filter go through fromAnsi instead.
  dialog.setDirectory(request.initialFolder.empty()
                          ? QDir::currentPath()
                          : QFile::decodeName(QByteArray::fromStdString(request.initialFolder)));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return {};
  return QFile::encodeName(QDir::toNativeSeparators(files.first())).toStdString();
}

}  // namespace qt

// The QApplication is built first because widgets need one, and as the first local it is destroyed
// last.
int runDesktop(int argc, char** argv, void (*body)()) {
  QApplication app(argc, argv);
  qt::QtMessageBox boxes;
  qt::QtFileDialog dialog;
  MessageBox* oldBoxes = setMessageBox(&boxes);
  FileDialog* oldDialog = setFileDialog(&dialog);
  body();
  // The earlier handlers go back before `dialog` and `boxes` go out of scope, so that neither
  // local stays installed after the return.
  setFileDialog(oldDialog);
  setMessageBox(oldBoxes);
  return 0;
}

}  // namespace velto::ui
