// velto's command line: no argument, or the one export to open at once; --help, --version.
// The window system takes its own options first (Qt's -platform, -display, ...); what is read
// here is what it leaves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velto {

struct CommandLine {
  enum class Asks { kRun, kHelp, kVersion, kWrongUse };
  Asks asks = Asks::kRun;
  std::string file;     // kRun: the export to open at once, as given; empty: none
  std::string problem;  // kWrongUse: what is wrong, in a few words
};

// Reads the arguments after the program's name.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

// Whether the window system may take any of `arguments` for itself: only then can a use be
// judged only once the window system is up. Help, version and a wrong use otherwise need no
// display.
bool mayHoldWindowSystemOptions(const std::vector<std::string>& arguments);

// What the program says for `line` (help, version or wrong use), and the exit status it then
// ends with: 0, or 2 for a wrong use.
std::string answerText(const CommandLine& line);
int answerStatus(const CommandLine& line);

}  // namespace velto
