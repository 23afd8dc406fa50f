// The selection window on a large export: how long until the list is complete, and how long
// the keys (Space and typed letters among them), toggling a row, marking all, sorting and
// unmarking all take on it; then Listo with every row marked, the list sorted (on an export
// made with make_export --shuffled, in no order of the file), from the click until the
// window is gone and both files are written. Built with the window
// system of its build: Qt on Linux, Win32 in the Windows build (bench/gui_run, bench/gui_run_windows).
//
//   gui_scan EXPORT.txa
//
// Runs procesar as the desktop program does, in a fresh working folder, and drives it from
// inside its own loop through the test driver. Each figure runs from the action to the moment
// the window waits again with everything painted.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "classlib/error_class.h"
#include "ui/test_driver.h"
#include "ui/window.h"
#include "shell/velto.h"
#include "dictionary/VELTOBC0.h"
#include "procedures/velto002.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using velto::ui::Window;
using velto::ui::testing::driver;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: gui_scan EXPORT.txa\n");
    return 2;
  }
  const fs::path input = fs::absolute(argv[1]);
  const fs::path work = fs::temp_directory_path() / ("gui_scan." + std::to_string(getpid()));
  fs::create_directories(work / "config");
  fs::current_path(work);
#ifndef _WIN32
  ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
#endif

  driver().start();
  velto::GlobalErrors.Init(velto::GlobalErrorStatus);
  velto::INIMgr.Init("velto.INI", 0, 0);
  velto::DctInit();
  velto::assign(velto::NOMBREARCHIVO1, input.string());

  struct Measure {
    const char* name;
    std::function<void(Window&)> act;
    double seconds = 0;
  };
  int rows = 0;
  using velto::ui::testing::Key;
  auto press = [](Key key) { return [key](Window& w) { driver().key(w, key); }; };
  std::vector<Measure> measures = {
      // Each key moves the selection of the list, which has the focus.
      {"key End", press(Key::kEnd)},
      {"key Up", press(Key::kUp)},
      {"key Page Up", press(Key::kPageUp)},
      {"key Home", press(Key::kHome)},
      {"key Page Down", press(Key::kPageDown)},
      {"key Down", press(Key::kDown)},
      {"key Up", press(Key::kUp)},
      {"key Space", press(Key::kSpace)},
      {"key Space again", press(Key::kSpace)},
      // The next row: every label begins with "GLO:".
      {"type g", [](Window& w) { driver().type(w, "g"); }},
      // No row begins with what has been typed: every row is looked at.
      {"type x (no row)", [](Window& w) { driver().type(w, "x"); }},
      {"toggle one row", [](Window& w) { driver().doubleClickRow(w, 1, 2); }},
      {"toggle it back", [](Window& w) { driver().doubleClickRow(w, 1, 2); }},
      {"Marcar Todas", [](Window& w) { driver().click(w, 7); }},
      {"Ordenar Alfabetico", [](Window& w) { driver().click(w, 6); }},
      {"Desmarcar Todas", [](Window& w) { driver().click(w, 8); }},
      {"toggle the last row", [&rows](Window& w) { driver().doubleClickRow(w, 1, rows); }},
      {"Marcar Todas again", [](Window& w) { driver().click(w, 7); }},
  };
  Clock::time_point listoStart;

  const Clock::time_point start = Clock::now();
  double complete = 0;
  std::size_t next = 0;
  Clock::time_point actionStart;
  velto::ui::setIdleHook([&](Window& w) {
    // Whatever is still to be painted, before the clock stops.
    driver().paintPending(w);
    if (complete == 0) {
      complete = secondsSince(start);
      rows = driver().rowCount(w, 1);
    } else if (next > 0 && measures[next - 1].seconds == 0) {
      measures[next - 1].seconds = secondsSince(actionStart);
    }
    if (next < measures.size()) {
      actionStart = Clock::now();
      measures[next++].act(w);
    } else {
      listoStart = Clock::now();
      driver().click(w, 2);  // Listo / generar txd
    }
  });
  velto::procesar();
  const double listo = secondsSince(listoStart);
  velto::ui::setIdleHook(nullptr);

  std::printf("export: %s\n", input.string().c_str());
  std::printf("rows: %d\n", rows);
  std::printf("list complete: %.3f s after procesar was called\n", complete);
  for (const Measure& m : measures) std::printf("%-20s %.4f s\n", m.name, m.seconds);
  std::printf("%-20s %.4f s (OUTPUT.TXD %lld bytes, OUTPUT.TXA %lld bytes)\n", "Listo, sorted", listo,
              static_cast<long long>(fs::exists(work / "OUTPUT.TXD") ? fs::file_size(work / "OUTPUT.TXD") : 0),
              static_cast<long long>(fs::exists(work / "OUTPUT.TXA") ? fs::file_size(work / "OUTPUT.TXA") : 0));

  velto::DctKill();
  velto::INIMgr.Kill();
  fs::current_path(fs::temp_directory_path());
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
