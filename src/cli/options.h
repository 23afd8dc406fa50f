// The command line of txa2txd.
#pragma once

#include <string>
#include <vector>

namespace velto::cli {

enum class Mode { kNone, kList, kAll, kSelect };

struct Options {
  Mode mode = Mode::kNone;
  bool sort = false;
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

// Reads argv[1] to argv[argc - 1] into `o`. False on any use the usage does not allow: no
// mode or two modes, no input or two, -o with --list, an option without its value, an
// unknown option, --help or --version with anything else; --application with --list, with
// input from the standard input (its bytes cannot be read again), with the standard output
// ("-") for both exports, or naming the file -o names.
bool ParseArguments(int argc, const char* const* argv, Options& o);

}  // namespace velto::cli
