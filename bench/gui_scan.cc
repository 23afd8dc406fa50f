// The selection window on a large export: how long until the list is complete, and how long
// toggling a row, marking all, sorting and unmarking all take on it.
//
//   gui_scan EXPORT.txa [--screenshot FILE.png]
//
// Runs procesar as the desktop program does, in a fresh working folder and settings folder,
// and drives it from inside its own loop. Each figure runs from the action to the moment the
// window waits again with everything painted.
#include <QApplication>
#include <QPixmap>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/error_class.h"
#include "ui/ui_qt_window.h"
#include "ui/window.h"
#include "shell/velto.h"
#include "shell/VELTOBC0.h"
#include "windows/velto002.h"

namespace {

using Clock = std::chrono::steady_clock;
using velto::ui::qt::QtWindow;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void doubleClickRow(QtWindow& w, int row) {
  auto* list = w.list(1);
  const QModelIndex index = list->model()->index(row - 1, 0);
  list->scrollTo(index);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const bool shot = argc == 4 && std::string(argv[2]) == "--screenshot";
  if (argc != 2 && !shot) {
    std::fprintf(stderr, "usage: gui_scan EXPORT.txa [--screenshot FILE.png]\n");
    return 2;
  }
  // The picture is of the window as the user first sees it, with a row marked.
  const std::string shotPath = shot ? fs::absolute(argv[3]).string() : std::string();
  const fs::path input = fs::absolute(argv[1]);
  const fs::path work = fs::temp_directory_path() / ("gui_scan." + std::to_string(::getpid()));
  fs::create_directories(work / "config");
  fs::current_path(work);
  ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);

  QApplication app(argc, argv);
  velto::GlobalErrors.Init(velto::GlobalErrorStatus);
  velto::INIMgr.Init("velto.INI", 0, 0);
  velto::DctInit();
  velto::assign(velto::NOMBREARCHIVO1, input.string());

  struct Measure {
    const char* name;
    std::function<void(QtWindow&)> act;
    double seconds = 0;
  };
  int rows = 0;
  std::vector<Measure> measures = {
      {"toggle one row", [](QtWindow& w) { doubleClickRow(w, 2); }},
      {"toggle it back", [](QtWindow& w) { doubleClickRow(w, 2); }},
      {"Marcar Todas", [](QtWindow& w) { QTest::mouseClick(w.control(7), Qt::LeftButton); }},
      {"Ordenar Alfabetico",
       [](QtWindow& w) { QTest::mouseClick(w.control(6), Qt::LeftButton); }},
      {"Desmarcar Todas",
       [](QtWindow& w) { QTest::mouseClick(w.control(8), Qt::LeftButton); }},
      {"toggle the last row", [&rows](QtWindow& w) { doubleClickRow(w, rows); }},
  };

  const Clock::time_point start = Clock::now();
  double complete = 0;
  std::size_t next = 0;
  Clock::time_point actionStart;
  velto::ui::setIdleHook([&](velto::ui::Window& window) {
    auto& w = dynamic_cast<QtWindow&>(window);
    // Whatever is still to be painted, before the clock stops.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (complete == 0) {
      complete = secondsSince(start);
      rows = w.model(1)->rowCount();
    } else if (next > 0 && measures[next - 1].seconds == 0) {
      measures[next - 1].seconds = secondsSince(actionStart);
    }
    if (shot) {
      if (next == 0) {
        next = 1;
        doubleClickRow(w, 2);
        return;
      }
      w.widget()->grab().save(QString::fromStdString(shotPath));
      QTest::mouseClick(w.control(3), Qt::LeftButton);
      return;
    }
    if (next < measures.size()) {
      actionStart = Clock::now();
      measures[next++].act(w);
    } else {
      QTest::mouseClick(w.control(3), Qt::LeftButton);  // Salir
    }
  });
  velto::procesar();
  velto::ui::setIdleHook(nullptr);

  if (!shot) {
  std::printf("export: %s\n", input.c_str());
  std::printf("rows: %d\n", rows);
  std::printf("list complete: %.3f s after procesar was called\n", complete);
  for (const Measure& m : measures) std::printf("%-20s %.4f s\n", m.name, m.seconds);
  }

  velto::DctKill();
  velto::INIMgr.Kill();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  return 0;
}
