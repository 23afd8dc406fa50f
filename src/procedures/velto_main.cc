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
  // Where the window system can hold none of them, they are judged before it starts: help,
  // version and a wrong use then work without a display.
  if (!velto::mayHoldWindowSystemOptions(given)) {
    const velto::CommandLine line = velto::readCommandLine(given);
    if (line.asks != velto::CommandLine::Asks::kRun) return answer(line);
  }
  return velto::ui::runDesktop(argc, argv, [](const std::vector<std::string>& arguments) {
    const velto::CommandLine line = velto::readCommandLine(arguments);
    if (line.asks != velto::CommandLine::Asks::kRun) return answer(line);
    velto::ChooseAtStart(line.file);
    velto::_main(&velto::Main);
    return 0;
  });
}
