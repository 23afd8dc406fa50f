// The desktop's side of the window system: windows, message boxes, the file dialog, start-up.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/qt/ui_qt.h"
#include "ui/qt/ui_qt_screen.h"
#include "ui/qt/ui_qt_window.h"
#include "ui/window_core.h"

namespace velto::ui {

std::unique_ptr<Window> createWindow(const WindowDef& def) {
  return std::make_unique<qt::QtWindow>(def);
}

namespace qt {

namespace {

QWidget* dialogParent() {
  auto* window = dynamic_cast<QtWindow*>(currentWindow());
  return window ? window->widget() : nullptr;
}

// The owner of a box about to come up, framed (see awaitFrame).
QWidget* boxOwner() {
  QWidget* owner = dialogParent();
  if (owner) awaitFrame(*owner);
  return owner;
}

PixelBox boxOf(const QRect& r) { return PixelBox{r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

// The box takes its size when it is shown, before the window system has it: it is placed
// then, where the core puts every box, so that nothing jumps.
void PlacedBox::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);
  if (const std::optional<QPoint> at = place()) {
    place_.put(*this, *at, [this] { return place().value_or(place_.at()); });
  }
}

std::optional<QPoint> PlacedBox::place() const {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  const PixelBox area = boxOf(screen->availableGeometry());
  PixelBox over = area;
  if (owner) {
    // Where the owner was put, which the window manager may not have done yet (a box that
    // comes up as its window opens).
    auto* window = dynamic_cast<QtWindow*>(currentWindow());
    const QPoint at = window && window->widget() == owner ? window->placedAt()
                                                          : frameOf(*owner).topLeft();
    const QSize size = frameSizeOf(*owner);
    over = PixelBox{at.x(), at.y(), size.width(), size.height()};
  }
  const QSize frame = frameSizeOf(*this);
  const PixelBox at = centredOver(over, frame.width(), frame.height(), area);
  return QPoint(at.x, at.y);
}

void QtMessageBox::show(std::string_view caption, std::string_view text) {
  PlacedBox box(QMessageBox::Warning, fromAnsi(caption), fromAnsi(text), QMessageBox::Ok,
                boxOwner());
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

bool QtMessageBox::ask(std::string_view caption, std::string_view text) {
  PlacedBox box(QMessageBox::Question, fromAnsi(caption), fromAnsi(text),
                QMessageBox::Yes | QMessageBox::No, boxOwner());
  box.setDefaultButton(QMessageBox::No);
  // Escape and the close box answer No.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

QString QtFileDialog::nameFilter(const FileOpenRequest& request) {
  QString given = fromAnsi(request.filterPattern);
  given.replace(QLatin1Char(';'), QLatin1Char(' '));
  // Windows matches patterns in any letter case, and exports often keep the IDE's upper case
  // (X.TXA): each pattern comes in upper case too, for the desktop's own dialogs, which match
  // exactly.
  QStringList patterns;
  for (const QString& p : given.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    for (const QString& variant : {p, p.toLower(), p.toUpper()}) {
      if (!patterns.contains(variant)) patterns.append(variant);
    }
  }
  if (patterns.isEmpty()) patterns.append(QStringLiteral("*"));
  return fromAnsi(request.filterDescription) + QStringLiteral(" (") +
         patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

std::string QtFileDialog::openFile(const FileOpenRequest& request) {
  QFileDialog dialog(dialogParent(), fromAnsi(request.title));
  // The desktop's own dialog where it has one (through the platform theme or the portal), Qt's
  // where it has none (offscreen, a bare X server); Qt's matches names in any letter case.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilter(nameFilter(request));
  dialog.setDirectory(request.initialFolder.empty()
                          ? QDir::currentPath()
                          : QFile::decodeName(QByteArray::fromStdString(request.initialFolder)));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return {};
  return QFile::encodeName(QDir::toNativeSeparators(files.first())).toStdString();
}

}  // namespace qt

namespace {

// While Qt starts, what its platform layer says is held back: without a display it says so in
// several lines and aborts. The program says it in one line instead and ends with status 1;
// once Qt is up, what was held goes out as Qt would have written it.
std::string startingProgram;
std::vector<std::string> heldMessages;

void holdWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string category = context.category ? context.category : "";
  if (type == QtFatalMsg) {
    std::string reason = heldMessages.empty() ? text.section(QLatin1Char('\n'), 0, 0).toStdString()
                                              : heldMessages.front();
    reason.erase(0, reason.find(": ") == std::string::npos ? 0 : reason.find(": ") + 2);
    while (!reason.empty() && reason.back() == ' ') reason.pop_back();
    std::fprintf(stderr, "%s: no display to open its windows on (%s)\n", startingProgram.c_str(),
                 reason.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  const std::string line = (category.empty() || category == "default" ? "" : category + ": ") +
                           text.toStdString();
  if (category.rfind("qt.qpa", 0) == 0) {
    heldMessages.push_back(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

int runDesktop(int argc, char** argv, int (*body)(const std::vector<std::string>& arguments)) {
  startingProgram = argc > 0 ? QFileInfo(QFile::decodeName(argv[0])).fileName().toStdString()
                             : std::string("velto");
  const QtMessageHandler before = qInstallMessageHandler(&holdWhileStarting);
  // Qt takes its own arguments out of argv.
  QApplication app(argc, argv);
  qInstallMessageHandler(before);
  for (const std::string& line : heldMessages) std::fprintf(stderr, "%s\n", line.c_str());
  heldMessages.clear();
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  qt::QtMessageBox boxes;
  qt::QtFileDialog dialog;
  const DesktopDialogs installed(boxes, dialog);
  return body(arguments);
}

void tellOutsideWindows(std::string_view, std::string_view text, bool problem) {
  std::FILE* to = problem ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

}  // namespace velto::ui
