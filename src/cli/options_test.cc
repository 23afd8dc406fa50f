// What txa2txd's command line comes to: the options each form of it stands for, the first
// problem met, and what the reading stops at. (The messages as the program prints them, with
// their exit status, are its own tests': txa2txd_test.cc.)
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto::cli {
namespace {

// The options read, as one line: only what was set.
std::string described(const Options& o) {
  static const char* const kModes[] = {"none", "list", "all", "select"};
  std::string d = kModes[static_cast<int>(o.mode)];
  if (!o.modeOption.empty()) d += "(--" + o.modeOption + ")";
  for (const std::string& p : o.patterns) d += " [" + p + "]";
  if (o.sort) d += " sort";
  if (o.check) d += " check";
  if (o.help) d += " help";
  if (o.version) d += " version";
  if (o.outputGiven) d += " -o " + o.output;
  if (o.applicationGiven) d += " --application " + o.application;
  if (o.inputGiven) d += " < " + o.input;
  return d;
}

struct Parsed {
  std::string problem;
  std::string options;
};

Parsed parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"txa2txd"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  Options o;
  Parsed p;
  p.problem = ParseArguments(static_cast<int>(argv.size()), argv.data(), o);
  p.options = described(o);
  return p;
}

std::string shown(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += "[" + a + "] ";
  return s;
}

// Every form GNU tools take means the plain one, and the values go where they belong: the
// patterns in the order given, names after "=", joined to -o or as the next argument, even
// when they look like options.
TEST(ParseArguments, EachFormTakesItsValues) {
  const struct {
    std::vector<std::string> args;
    std::string options;
  } cases[] = {
      {{"--list", "app.txa"}, "list(--list) < app.txa"},
      {{"app.txa", "--all"}, "all(--all) < app.txa"},
      {{"--all", "--all", "app.txa"}, "all(--all) < app.txa"},  // the same mode twice is one
      {{"--sel", "GLO:*", "--select=A*", "--so", "-oout.txd", "app.txa"},
       "select(--select) [GLO:*] [A*] sort -o out.txd < app.txa"},
      {{"--select", "--all", "--select=", "-o", "-", "app.txa"},
       "select(--select) [--all] [] -o - < app.txa"},
      {{"--output", "-x.txd", "--app=a.txa", "--all", "app.txa"},
       "all(--all) -o -x.txd --application a.txa < app.txa"},
      {{"--all", "-"}, "all(--all) < -"},  // the standard input
      {{"--all", "--", "-w.txa"}, "all(--all) < -w.txa"},
      // --check alone judges every declaration; with --select, those chosen.
      {{"--check", "app.txa"}, "all check < app.txa"},
      {{"--ch", "--select", "G*", "app.txa"}, "select(--select) [G*] check < app.txa"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.options, c.options) << shown(c.args);
    EXPECT_EQ(p.problem, "") << shown(c.args);
  }
}

// The first --help or --version ends the reading, abbreviated too: what follows it is not
// looked at, right or wrong, and neither is what the options lack together. A problem met
// before it is told.
TEST(ParseArguments, HelpAndVersionEndTheReading) {
  const struct {
    std::vector<std::string> args;
    std::string problem;
    std::string options;
  } cases[] = {
      {{"--help"}, "", "none help"},
      {{"--he", "--bogus", "-o"}, "", "none help"},
      {{"-o", "a", "--vers", "-o", "b", "x", "y"}, "", "none version -o a"},
      {{"--list", "--all", "--help"}, "--list and --all cannot be used together",
       "list(--list)"},
      {{"--bogus", "--help"}, "unrecognized option '--bogus'", "none"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.problem, c.problem) << shown(c.args);
    EXPECT_EQ(p.options, c.options) << shown(c.args);
  }
}

// Each wrong use is the one line that says what is wrong first, whatever else is wrong after
// it: the arguments in order, then what they lack or clash in together.
TEST(ParseArguments, TheFirstProblemIsTold) {
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{}, "one of --list, --all, --select or --check is needed"},
      {{"--all"}, "no export given"},
      {{"--", "--all"}, "one of --list, --all, --select or --check is needed"},  // a name
      {{"--all", "a", "b", "--bogus"}, "extra operand 'b'"},
      {{"--bogus", "a", "b"}, "unrecognized option '--bogus'"},
      {{"-x", "--list", "--all"}, "invalid option -- 'x'"},
      {{"-o", "a", "-ob", "--bogus"}, "-o given twice"},
      {{"--list", "-o", "x", "--sort=1"}, "option '--sort' doesn't allow an argument"},
      {{"--list", "-o", "x", "app.txa"}, "--list writes no export: -o cannot be used with it"},
      {{"--check", "--list", "-o", "x", "app.txa"}, "--check and --list cannot be used together"},
      {{"--check", "-o", "x"}, "--check writes nothing: -o cannot be used with it"},
      {{"--all", "--application=a", "-"},
       "--application needs an export read from a file: the standard input cannot be read "
       "again"},
      {{"--s", "--bogus"}, "option '--s' is ambiguous; possibilities: '--select' '--sort'"},
      // A control character in an argument is shown as "?", so that the message stays one line.
      {{"--all", "a", "b\rc\x7f" "d"}, "extra operand 'b?c?d'"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.args).problem, c.problem) << shown(c.args);
}

}  // namespace
}  // namespace velto::cli
