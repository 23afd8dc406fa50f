// txa2txd's command line: the input is split at NUL bytes into arguments. The parser must
// accept only what the usage allows, say what it refuses in one line, what it accepts must
// read the same when written out again, and the pattern matcher must end quickly on any
// pattern and agree with plain cases.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "cli/pattern.h"
#include "fuzz_check.h"

namespace {

using velto::cli::Mode;
using velto::cli::Options;

bool parse(const std::vector<std::string>& args, Options& o) {
  std::vector<const char*> argv{"txa2txd"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  const std::string problem =
      velto::cli::ParseArguments(static_cast<int>(argv.size()), argv.data(), o);
  FUZZ_CHECK(problem.find('\n') == std::string::npos, "a refusal of more than one line");
  return problem.empty();
}

// The same options, written the plain way.
std::vector<std::string> writtenOut(const Options& o) {
  std::vector<std::string> args;
  if (o.mode == Mode::kList) args.push_back("--list");
  // --check alone chooses all; beside --all it is refused.
  if (o.check) args.push_back("--check");
  if (o.mode == Mode::kAll && !o.check) args.push_back("--all");
  for (const std::string& p : o.patterns) {
    args.push_back("--select");
    args.push_back(p);
  }
  if (o.sort) args.push_back("--sort");
  if (o.outputGiven) {
    args.push_back("-o");
    args.push_back(o.output);
  }
  args.push_back("--");
  args.push_back(o.input);
  return args;
}

// A pattern that matches exactly `text`.
std::string escaped(std::string_view text) {
  std::string p;
  for (char c : text) p.append(1, '\\').append(1, c);
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::size_t from = 0; from <= bytes.size() && args.size() < 64;) {
    std::size_t nul = bytes.find('\0', from);
    if (nul == std::string_view::npos) nul = bytes.size();
    args.emplace_back(bytes.substr(from, nul - from));
    from = nul + 1;
  }

  Options o;
  if (parse(args, o)) {
    if (o.help || o.version) {
      bool asked = false;
      for (const std::string& a : args) {
        asked = asked || (a.size() > 2 && (std::string_view("--help").starts_with(a) ||
                                           std::string_view("--version").starts_with(a)));
      }
      FUZZ_CHECK(asked, "--help or --version taken without being asked for");
    } else {
      FUZZ_CHECK(o.mode != Mode::kNone, "accepted without a mode");
      FUZZ_CHECK(o.inputGiven && !o.input.empty(), "accepted without an input");
      FUZZ_CHECK(!(o.mode == Mode::kList && o.outputGiven), "-o accepted with --list");
      FUZZ_CHECK((o.mode == Mode::kSelect) == !o.patterns.empty(), "patterns without --select");
      FUZZ_CHECK(!o.outputGiven || !o.output.empty(), "an empty -o accepted");
      FUZZ_CHECK(!o.check || (o.mode != Mode::kList && !o.outputGiven),
                 "--check accepted with --list or -o");

      Options again;
      FUZZ_CHECK(parse(writtenOut(o), again), "the options written out are refused");
      FUZZ_CHECK(again.mode == o.mode && again.sort == o.sort && again.check == o.check &&
                     again.patterns == o.patterns &&
                     again.outputGiven == o.outputGiven && again.output == o.output &&
                     again.input == o.input,
                 "the options written out read differently");
    }
  }

  // Every argument as a pattern against every other: the matcher must end, whatever the
  // stars and sets, and the plain cases must hold.
  for (const std::string& pattern : args) {
    FUZZ_CHECK(velto::MatchPattern("*", pattern), "* must match anything");
    FUZZ_CHECK(velto::MatchPattern(escaped(pattern), pattern), "an escaped text must match itself");
    // Built by appending: g++ 12 at -O2 warns falsely (-Wrestrict) about "literal" + string.
    FUZZ_CHECK(velto::MatchPattern(std::string("*").append(escaped(pattern)).append("*"),
                                   std::string("x").append(pattern).append("y")),
               "*text* must match a text around it");
    for (const std::string& text : args) velto::MatchPattern(pattern, text);
  }
  return 0;
}
