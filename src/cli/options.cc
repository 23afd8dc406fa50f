#include "cli/options.h"

#include <span>
#include <string_view>

namespace velto::cli {

namespace {

// One option of the table: how it is written, whether it takes a value, and what it does to
// the options read so far (a wrong use answers its message, else an empty text).
struct Option {
  std::string_view name;  // the long name, without "--"
  char letter;            // the short name, 0 for none
  bool takesValue;
  std::string (*take)(Options& o, const Option& self, const std::string& value);
};

// An argument as a message quotes it: one line whatever it holds, so a control character
// (a newline pasted into a script's argument) is shown as "?", as GNU tools show it.
std::string quoted(std::string_view text) {
  std::string shown = "'";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  return shown + "'";
}

// A mode chosen twice the same way is the same mode; two different ones cannot be had.
std::string chooseMode(Options& o, Mode mode, std::string_view option) {
  if (o.mode != Mode::kNone && o.mode != mode) {
    return "--" + o.modeOption + " and --" + std::string(option) + " cannot be used together";
  }
  o.mode = mode;
  o.modeOption = option;
  return {};
}

// A file an option names: once, and by a name that is not empty.
std::string takeFileName(std::string& name, bool& given, const std::string& value,
                         std::string_view option) {
  if (given) return std::string(option) + " given twice";
  if (value.empty()) return std::string(option) + " needs a file name, not an empty one";
  name = value;
  given = true;
  return {};
}

constexpr Option kOptions[] = {
    {"list", 0, false,
     [](Options& o, const Option& self, const std::string&) {
       return chooseMode(o, Mode::kList, self.name);
     }},
    {"all", 0, false,
     [](Options& o, const Option& self, const std::string&) {
       return chooseMode(o, Mode::kAll, self.name);
     }},
    {"select", 0, true,
     [](Options& o, const Option& self, const std::string& value) {
       o.patterns.push_back(value);
       return chooseMode(o, Mode::kSelect, self.name);
     }},
    {"sort", 0, false,
     [](Options& o, const Option&, const std::string&) {
       o.sort = true;
       return std::string();
     }},
    {"check", 0, false,
     [](Options& o, const Option&, const std::string&) {
       o.check = true;
       return std::string();
     }},
    {"output", 'o', true,
     [](Options& o, const Option&, const std::string& value) {
       return takeFileName(o.output, o.outputGiven, value, "-o");
     }},
    {"application", 0, true,
     [](Options& o, const Option&, const std::string& value) {
       return takeFileName(o.application, o.applicationGiven, value, "--application");
     }},
    {"help", 0, false,
     [](Options& o, const Option&, const std::string&) {
       o.help = true;
       return std::string();
     }},
    {"version", 0, false,
     [](Options& o, const Option&, const std::string&) {
       o.version = true;
       return std::string();
     }},
};

// --check chooses what it judges as an export would, all of it without --select; it writes
// nothing.
std::string takeCheck(Options& o) {
  if (!o.check) return {};
  if (o.mode == Mode::kAll || o.mode == Mode::kList) {
    return "--check and --" + o.modeOption + " cannot be used together";
  }
  if (o.outputGiven) return "--check writes nothing: -o cannot be used with it";
  if (o.applicationGiven) return "--check writes nothing: --application cannot be used with it";
  if (o.mode == Mode::kNone) o.mode = Mode::kAll;
  return {};
}

// What is wrong with the options taken together, once all are read.
std::string checkTogether(const Options& o) {
  if (o.mode == Mode::kNone) return "one of --list, --all, --select or --check is needed";
  if (!o.inputGiven) return "no export given";
  if (o.input.empty()) return "the export's name is empty";
  if (o.mode == Mode::kList && o.outputGiven) return "--list writes no export: -o cannot be used with it";
  if (o.applicationGiven) {
    if (o.mode == Mode::kList) return "--list writes no export: --application cannot be used with it";
    // The application export is made from the export's bytes read again where they stand.
    if (o.input == "-") {
      return "--application needs an export read from a file: the standard input cannot be "
             "read again";
    }
    // One file for both is told once the names are looked up (txa2txd.cc).
  }
  return {};
}

// The option a long name (what follows "--", up to any "=") stands for: the one of that name,
// else the only one it begins. Null with *problem said when there is none or more than one.
const Option* longOption(std::string_view name, std::string_view written, std::string* problem) {
  const Option* found = nullptr;
  std::string candidates;
  int matches = 0;
  for (const Option& option : name.empty() ? std::span<const Option>() : kOptions) {
    if (option.name == name) return &option;
    if (option.name.substr(0, name.size()) == name) {
      found = &option;
      ++matches;
      candidates += " '--" + std::string(option.name) + "'";
    }
  }
  if (matches == 1) return found;
  *problem = matches == 0 ? "unrecognized option " + quoted(written)
                          : "option " + quoted(written) + " is ambiguous; possibilities:" +
                                candidates;
  return nullptr;
}

const Option* shortOption(char letter) {
  for (const Option& option : kOptions) {
    if (option.letter != 0 && option.letter == letter) return &option;
  }
  return nullptr;
}

}  // namespace

std::string ParseArguments(int argc, const char* const* argv, Options& o) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    std::string problem;
    if (optionsEnd || a.size() < 2 || a[0] != '-') {
      // "-" alone is a name: the standard input.
      if (o.inputGiven) return "extra operand " + quoted(a);
      o.input = std::string(a);
      o.inputGiven = true;
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    if (a[1] == '-') {
      const std::string_view::size_type equals = a.find('=');
      const std::string_view name = a.substr(2, equals == std::string_view::npos ? a.npos : equals - 2);
      const Option* option = longOption(name, a, &problem);
      if (!option) return problem;
      const std::string shown = "--" + std::string(option->name);
      std::string value;
      if (equals != std::string_view::npos) {
        if (!option->takesValue) return "option " + quoted(shown) + " doesn't allow an argument";
        value = std::string(a.substr(equals + 1));
      } else if (option->takesValue) {
        if (i + 1 >= argc) return "option " + quoted(shown) + " requires an argument";
        value = argv[++i];
      }
      problem = option->take(o, *option, value);
    } else {
      // Short options, one after the other; one that takes a value takes the rest of the
      // argument, or the next one.
      for (std::size_t at = 1; at < a.size() && problem.empty(); ++at) {
        const Option* option = shortOption(a[at]);
        if (!option) return "invalid option -- " + quoted(a.substr(at, 1));
        std::string value;
        if (option->takesValue) {
          if (at + 1 < a.size()) {
            value = std::string(a.substr(at + 1));
          } else if (i + 1 < argc) {
            value = argv[++i];
          } else {
            return "option requires an argument -- " + quoted(a.substr(at, 1));
          }
          at = a.size();
        }
        problem = option->take(o, *option, value);
      }
    }
    if (!problem.empty()) return problem;
    if (o.help || o.version) return {};
  }
  if (std::string problem = takeCheck(o); !problem.empty()) return problem;
  return checkTogether(o);
}

}  // namespace velto::cli
