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

// `arguments` without the window system's own documented options and their values (on Linux
// Qt's: -platform NAME, -display DISPLAY, -style STYLE, ...; on Windows none), which it takes
// for itself when it starts. What is left is judged before any window system starts, so that
// help, version and a wrong use need no display.
std::vector<std::string> withoutWindowSystemOptions(const std::vector<std::string>& arguments);

// What the program says for `line` (help, version or wrong use), and the exit status it then
// ends with: 0, or 2 for a wrong use.
std::string answerText(const CommandLine& line);
int answerStatus(const CommandLine& line);

}  // namespace velto
