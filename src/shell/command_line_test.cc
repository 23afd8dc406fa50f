/*
 * Checks the reading of arguments, the filtering of Qt's options and the answer texts by calling
 * the functions directly, so no process or window system is started. Tables pair an argument list
 * with the expected result, and each failure shows the list it came from. Some filter cases hold
 * only where Qt's options are dropped and are compiled out on Windows.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

using Asks = CommandLine::Asks;

// The mixed cases pin the order of the checks: an unknown option wins over a surplus file, and
// with two arguments the first decides which message is given.
TEST(CommandLineTest, ReadsAFileHelpVersionOrAWrongUse) {
  const struct {
    std::vector<std::string> arguments;
    Asks asks;
    const char* file;
    // Compared by content, since the other side of the comparison is a std::string; "" stands for
    // a field that must have stayed empty.
    const char* problem;
  } cases[] = {
      {{}, Asks::kRun, "", ""},
      {{"app.txa"}, Asks::kRun, "app.txa", ""},
      {{"../exports/My App.TXA"}, Asks::kRun, "../exports/My App.TXA", ""},
      {{"-"}, Asks::kRun, "-", ""},  // a name, as a file may be called
      {{"--help"}, Asks::kHelp, "", ""},
      {{"--version"}, Asks::kVersion, "", ""},
      {{"a.txa", "b.txa"}, Asks::kWrongUse, "", "one file at most, not 'b.txa'"},
      {{"--help", "a.txa"}, Asks::kWrongUse, "", "'--help' takes nothing else"},
      {{"a.txa", "--version"}, Asks::kWrongUse, "", "one file at most, not '--version'"},
      {{"--bogus"}, Asks::kWrongUse, "", "unknown option '--bogus'"},
      {{"a.txa", "-x"}, Asks::kWrongUse, "", "unknown option '-x'"},
      {{""}, Asks::kWrongUse, "", "an empty file name"},
  };
  for (const auto& c : cases) {
    const CommandLine line = readCommandLine(c.arguments);
    std::string given;
    // Brackets keep an empty argument visible: {""} gives "[]", while an empty list gives nothing.
    for (const std::string& a : c.arguments) given += "[" + a + "]";
    SCOPED_TRACE(given);
    EXPECT_EQ(line.asks, c.asks);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.problem, c.problem);
    EXPECT_EQ(answerStatus(line), c.asks == Asks::kWrongUse ? 2 : 0);
  }
}

// Qt's own documented options (and their values) are its own; any other dashed argument is
// ours to judge, before the window system starts.
TEST(CommandLineTest, OnlyQtsDocumentedOptionsAreLeftToIt) {
  using Args = std::vector<std::string>;
  // In the longest case "-style=fusion" goes by its prefix, "--style" counts as "-style" and takes
  // "fusion" with it, and "-reverse" goes alone, which leaves "a.txa".
  const struct {
    Args given, left;
  } cases[] = {
      {{}, {}},
      {{"a.txa", "b.txa"}, {"a.txa", "b.txa"}},
      {{"--help", "--version", "-"}, {"--help", "--version", "-"}},
#ifndef _WIN32
      {{"-platform", "offscreen", "a.txa"}, {"a.txa"}},
      {{"a.txa", "-style=fusion", "--style", "fusion", "-reverse"}, {"a.txa"}},
      {{"-display", ":1", "-geometry", "400x300", "--bogus"}, {"--bogus"}},
      {{"-platform"}, {"-platform"}},  // no value: not Qt's to take
#endif
      {{"--bogus"}, {"--bogus"}},
      {{"-x", "--hel"}, {"-x", "--hel"}},
  };
  for (const auto& c : cases) {
    std::string given;
    for (const std::string& a : c.given) given += "[" + a + "]";
    EXPECT_EQ(withoutWindowSystemOptions(c.given), c.left) << given;
  }
}

// The usage line is written out here instead of shared with the code, so a change to the wording
// has to be made in both places.
TEST(CommandLineTest, AnswersAreWhatTheUserReads) {
  CommandLine help;
  help.asks = Asks::kHelp;
  const std::string helpText = answerText(help);
  // Searching backwards from position 0 can match only there, so a result of 0 means that the text
  // begins with the usage line.
  EXPECT_EQ(helpText.rfind("usage: velto [FILE.txa] | --help | --version\n", 0), 0u) << helpText;
  EXPECT_NE(helpText.find("  FILE.txa "), std::string::npos) << helpText;
  EXPECT_EQ(helpText.back(), '\n');

  CommandLine version;
  version.asks = Asks::kVersion;
  EXPECT_EQ(answerText(version), "velto " VELTO_VERSION "\n");

  // Built by readCommandLine, not by hand, so the problem text and the frame that answerText puts
  // around it are checked together.
  const CommandLine wrong = readCommandLine({"a.txa", "b.txa"});
  EXPECT_EQ(answerText(wrong),
            "velto: one file at most, not 'b.txa' (usage: velto [FILE.txa] | --help | --version)\n");

  EXPECT_EQ(answerText(readCommandLine({"a.txa"})), "") << "a run has nothing to say";
}

}  // namespace
}  // namespace velto
