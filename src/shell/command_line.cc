/*
 * Turns the arguments after the program's name into a CommandLine, and a CommandLine into the text
 * and exit status that answer it. Where Qt has not yet taken its own options,
 * withoutWindowSystemOptions drops them first and readCommandLine judges the rest. Each function
 * works from its argument alone: nothing is printed and no state is kept, so reading the same
 * arguments twice gives the same result.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <iterator>

namespace velto {

namespace {

// Serves both as the first line of the help and inside each wrong-use message; the tests spell it
// out and must change with it.
constexpr std::string_view kUsage = "usage: velto [FILE.txa] | --help | --version";

constexpr std::string_view kHelp =
    "\n"
    "Moves the global data declarations of a Clarion application text export into a\n"
    "dictionary text export, OUTPUT.TXD, through two windows: you choose the export, mark\n"
    "the declarations to move, and velto writes the marked ones.\n"
    "\n"
    "  FILE.txa   choose this export at once and open its selection window\n"
    "  --help     print this help\n"
    "  --version  print the version\n"
#ifndef _WIN32
    "\n"
    "Qt's own options (-platform NAME, -display DISPLAY, ...) may come first.\n"
#endif
    "\n"
    "Exit status: 0 done, 1 after a message that ends velto, 2 wrong use.\n";

// A lone "-" is too short to count, so it is read as a file name. The size test also keeps
// argument[0] off an empty string.
bool isOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

bool isOurOption(std::string_view argument) {
  return argument == "--help" || argument == "--version";
}

CommandLine wrongUse(std::string problem) {
  CommandLine line;
  line.asks = CommandLine::Asks::kWrongUse;
  line.problem = std::move(problem);
  return line;
}

}  // namespace

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& a : arguments) {
    // Unknown options are looked for first, wherever they stand: "a.txa -x" is reported for -x,
    // not as two files.
    if (isOption(a) && !isOurOption(a)) return wrongUse("unknown option '" + a + "'");
  }
  // The first argument picks the wording: "--help a.txa" blames --help, while "a.txa --version"
  // names --version as the surplus one.
  if (arguments.size() > 1) {
    return wrongUse(isOurOption(arguments[0]) ? "'" + arguments[0] + "' takes nothing else"
                                              : "one file at most, not '" + arguments[1] + "'");
  }
  // Must come before arguments[0] is read below; the defaults already mean a run without a file.
  if (arguments.empty()) return line;
  if (arguments[0] == "--help") {
    line.asks = CommandLine::Asks::kHelp;
  } else if (arguments[0] == "--version") {
    line.asks = CommandLine::Asks::kVersion;
  } else if (arguments[0].empty()) {
    // Refused because an empty `file` in a kRun result means that none was given.
    return wrongUse("an empty file name");
  } else {
    line.file = arguments[0];
  }
  return line;
}

std::vector<std::string> withoutWindowSystemOptions(const std::vector<std::string>& arguments) {
#ifdef _WIN32
  return arguments;
#else
  // QGuiApplication's, QApplication's and the X11 platform's, as Qt documents them; Qt takes
  // each with two dashes too.
  static constexpr std::string_view kWithValue[] = {
      "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
      "-qwindowicon", "-qwindowtitle", "-session", "-display", "-geometry", "-style",
      "-stylesheet", "-qmljsdebugger"};
  static constexpr std::string_view kAlone[] = {"-reverse", "-widgetcount", "-nograb",
                                                "-dograb", "-sync"};
  static constexpr std::string_view kJoined[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};
  std::vector<std::string> left;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view a = arguments[i];
    // Only the view loses a dash. What is kept below is the argument as typed, so a wrong use
    // quotes "--bogus" with both dashes.
    if (a.substr(0, 2) == "--") a.remove_prefix(1);
    const auto is = [a](std::string_view name) { return a == name; };
    const auto begins = [a](std::string_view start) { return a.substr(0, start.size()) == start; };
    // The option and its value go together, whatever the value looks like. As the last argument it
    // has no value and is kept, so "-platform" alone ends as an unknown option.
    if (std::any_of(std::begin(kWithValue), std::end(kWithValue), is) && i + 1 < arguments.size()) {
      ++i;
    } else if (!std::any_of(std::begin(kAlone), std::end(kAlone), is) &&
               !std::any_of(std::begin(kJoined), std::end(kJoined), begins)) {
      left.push_back(arguments[i]);
    }
  }
  return left;
#endif
}

std::string answerText(const CommandLine& line) {
  switch (line.asks) {
    case CommandLine::Asks::kHelp:
      return std::string(kUsage) + "\n" + std::string(kHelp);
    case CommandLine::Asks::kVersion:
      return "velto " VELTO_VERSION "\n";
    case CommandLine::Asks::kWrongUse:
      return "velto: " + line.problem + " (" + std::string(kUsage) + ")\n";
    case CommandLine::Asks::kRun:
      break;
  }
  // Reached for kRun, which has nothing to say.
  return {};
}

int answerStatus(const CommandLine& line) {
  return line.asks == CommandLine::Asks::kWrongUse ? 2 : 0;
}

}  // namespace velto
