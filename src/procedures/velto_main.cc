// The desktop program velto: no argument, or the export to open at once (see
// shell/command_line.h); the window system takes its usual ones first.
#include <string>
#include <vector>

#include "procedures/velto001.h"
#include "shell/command_line.h"
#include "shell/velto.h"
#include "ui/window.h"

namespace {

int answer(const velto::CommandLine& line) {
  velto::ui::tellOutsideWindows("velto", velto::answerText(line),
                                line.asks == velto::CommandLine::Asks::kWrongUse);
  return velto::answerStatus(line);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Judged before the window system starts, without its own options: help, version and a
  // wrong use work without a display.
  const velto::CommandLine before = velto::readCommandLine(velto::withoutWindowSystemOptions(given));
  if (before.asks != velto::CommandLine::Asks::kRun) return answer(before);
  return velto::ui::runDesktop(argc, argv, [](const std::vector<std::string>& arguments) {
    const velto::CommandLine line = velto::readCommandLine(arguments);
    if (line.asks != velto::CommandLine::Asks::kRun) return answer(line);
    velto::ChooseAtStart(line.file);
    velto::_main(&velto::Main);
    return 0;
  });
}
