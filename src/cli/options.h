// The command line of txa2txd.
#pragma once

#include <string>
#include <vector>

namespace velto::cli {

enum class Mode { kNone, kList, kAll, kSelect };

struct Options {
  Mode mode = Mode::kNone;
  bool sort = false;
  // Only the findings of the chosen declarations (all without --select): nothing is written.
  bool check = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> patterns;
  std::string output;
  bool outputGiven = false;
  std::string input;
  bool inputGiven = false;
};

// Reads argv[1] to argv[argc - 1] into `o`. False on any use the usage does not allow: no
// mode or two modes, no input or two, -o with --list, --check with --all, --list or -o, an
// option without its value, an unknown option, --help or --version with anything else.
// --check alone chooses every declaration (mode kAll).
bool ParseArguments(int argc, const char* const* argv, Options& o);

}  // namespace velto::cli
