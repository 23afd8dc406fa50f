// The command line of txa2txd, in the forms GNU tools take (getopt_long's): long options
// with their value after "=" or as the next argument, unambiguous abbreviations of them,
// short options with their value joined or apart, "--" ending the options, and the export
// anywhere among them.
#pragma once

#include <string>
#include <vector>

namespace velto::cli {

enum class Mode { kNone, kList, kAll, kSelect };

struct Options {
  Mode mode = Mode::kNone;
  std::string modeOption;  // the option that chose the mode, as its table row names it
  bool sort = false;
  // Only the findings of the chosen declarations (all without --select): nothing is written.
  bool check = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> patterns;
  std::string output;
  bool outputGiven = false;
  // Where the application export without the moved declarations goes, if anywhere.
  std::string application;
  bool applicationGiven = false;
  std::string input;
  bool inputGiven = false;
};

// Reads argv[1] to argv[argc - 1] into `o`. Answers what is wrong with them as one line
// without the program's name ("unrecognized option '--bogus'", "-o given twice"), or an
// empty text for a use the usage allows. The first --help or --version ends the reading: what
// follows it is not looked at. --check alone chooses every declaration (mode kAll); with
// --all, --list or -o it is a wrong use.
std::string ParseArguments(int argc, const char* const* argv, Options& o);

}  // namespace velto::cli
