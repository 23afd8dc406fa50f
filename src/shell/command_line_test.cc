/*
 * Checks how a list of arguments is read into a CommandLine and what the user is then answered. A
 * table drives readCommandLine and compares the request, the file, the problem and the exit
 * status. The other tests cover the question put to the raw arguments before they are read, and
 * the texts answerText makes of a CommandLine, whether filled in by hand or by readCommandLine.
 * The tests share no state, so their order does not matter.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

using Asks = CommandLine::Asks;

TEST(CommandLineTest, ReadsAFileHelpVersionOrAWrongUse) {
  const struct {
    std::vector<std::string> arguments;
    Asks asks;
    // Stays empty for a wrong use, even when a good name came first, as in "a.txa" followed by
    // "-x".
    const char* file;
    // The bare reason; answerText puts the program's name before it and the usage after it.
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
    // Brackets tell no argument from an empty one in a failure message: {} gives nothing, {""}
    // gives "[]".
    for (const std::string& a : c.arguments) given += "[" + a + "]";
    SCOPED_TRACE(given);
    EXPECT_EQ(line.asks, c.asks);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.problem, c.problem);
    EXPECT_EQ(answerStatus(line), c.asks == Asks::kWrongUse ? 2 : 0);
  }
}

// Qt's options begin with a dash, so only arguments without one (our own options aside) can
// be judged before the window system has taken its own.
TEST(CommandLineTest, OnlyDashedArgumentsMayBeTheWindowSystems) {
  EXPECT_FALSE(mayHoldWindowSystemOptions({}));
  EXPECT_FALSE(mayHoldWindowSystemOptions({"a.txa", "b.txa"}));
  // These begin with a dash too, but two are the program's own options and "-" is a file name.
  EXPECT_FALSE(mayHoldWindowSystemOptions({"--help", "--version", "-"}));
  EXPECT_TRUE(mayHoldWindowSystemOptions({"-platform", "offscreen", "a.txa"}));
  EXPECT_TRUE(mayHoldWindowSystemOptions({"a.txa", "--style=fusion"}));
}

TEST(CommandLineTest, AnswersAreWhatTheUserReads) {
  CommandLine help;
  help.asks = Asks::kHelp;
  const std::string helpText = answerText(help);
  // A search backwards from position 0 can match only there, so this checks how the text begins.
  EXPECT_EQ(helpText.rfind("usage: velto [FILE.txa] | --help | --version\n", 0), 0u) << helpText;
  EXPECT_NE(helpText.find("  FILE.txa "), std::string::npos) << helpText;
  EXPECT_EQ(helpText.back(), '\n');

  CommandLine version;
  version.asks = Asks::kVersion;
  EXPECT_EQ(answerText(version), "velto " VELTO_VERSION "\n");

  const CommandLine wrong = readCommandLine({"a.txa", "b.txa"});
  EXPECT_EQ(answerText(wrong),
            "velto: one file at most, not 'b.txa' (usage: velto [FILE.txa] | --help | --version)\n");

  EXPECT_EQ(answerText(readCommandLine({"a.txa"})), "") << "a run has nothing to say";
}

}  // namespace
}  // namespace velto
