#include "cli/options.h"

#include <string_view>

namespace velto::cli {

bool ParseArguments(int argc, const char* const* argv, Options& o) {
  bool optionsEnd = false;
  auto setMode = [&o](Mode m) {
    if (o.mode != Mode::kNone && o.mode != m) return false;
    o.mode = m;
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        optionsEnd = true;
      } else if (a == "--list") {
        if (!setMode(Mode::kList)) return false;
      } else if (a == "--all") {
        if (!setMode(Mode::kAll)) return false;
      } else if (a == "--select") {
        if (i + 1 >= argc || !setMode(Mode::kSelect)) return false;
        o.patterns.emplace_back(argv[++i]);
      } else if (a == "--sort") {
        o.sort = true;
      } else if (a == "-o") {
        if (i + 1 >= argc || o.outputGiven || argv[i + 1][0] == '\0') return false;
        o.output = argv[++i];
        o.outputGiven = true;
      } else if (a == "--application") {
        if (i + 1 >= argc || o.applicationGiven || argv[i + 1][0] == '\0') return false;
        o.application = argv[++i];
        o.applicationGiven = true;
      } else if (a == "--help") {
        o.help = true;
      } else if (a == "--version") {
        o.version = true;
      } else {
        return false;
      }
    } else {
      if (o.inputGiven) return false;
      o.input = std::string(a);
      o.inputGiven = true;
    }
  }
  if (o.help || o.version) return argc == 2;
  if (o.mode == Mode::kNone || !o.inputGiven || o.input.empty()) return false;
  if (o.mode == Mode::kList && o.outputGiven) return false;
  if (o.applicationGiven) {
    if (o.mode == Mode::kList || o.input == "-") return false;
    // One file cannot take both exports; nor can the standard output.
    if (o.application == (o.outputGiven ? o.output : std::string("OUTPUT.TXD"))) return false;
  }
  return true;
}

}  // namespace velto::cli
