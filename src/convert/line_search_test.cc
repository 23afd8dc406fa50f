// The scan's byte searches: the plain forms and the SSE2 ones give the same answers, on lines
// built to put what they look for at every place around their rounds of 16 and 32 bytes.
#include "convert/line_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace velto::line_search {
namespace {

// A read buffer holding `line`, then its line end, then filler up to the line's whole window.
std::string windowFor(const std::string& line, char filler, const char* end) {
  std::string buffer = line;
  buffer += end;
  buffer.resize(line.size() + LineFile::kRecordLength + 64, filler);
  return buffer;
}

// Lines of every length up to past the reach, with "IDENT(", near misses and control bytes
// at random places.
std::vector<std::string> sampleLines() {
  std::mt19937 random(20261221);
  const std::vector<std::string> pieces = {"IDENT(", "IDENT", "ID", "I", "D", "DENT(", "x",
                                           "  ", "GUID('", "\t", "\x1a", "\r", "\n", "\x01"};
  std::vector<std::string> lines = {"", "IDENT(", "IDENT", "xIDENT(", std::string(40, 'I')};
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    const std::size_t length = random() % (kPlainReach + 80);
    while (line.size() < length) {
      const std::size_t which = random() % 40;
      line += which < pieces.size() ? pieces[which] : std::string(1, static_cast<char>('a' + which));
    }
    lines.push_back(line);
  }
  // "IDENT(" at every place of a line around the rounds' ends.
  for (std::size_t length : {std::size_t{6}, std::size_t{21}, std::size_t{22}, std::size_t{33},
                             std::size_t{64}, kPlainReach - 1, kPlainReach}) {
    for (std::size_t at = 0; at + 6 <= length; ++at) {
      std::string line(length, 'x');
      line.replace(at, 6, "IDENT(");
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(LineSearch, HoldsIdentAlike) {
  for (const std::string& line : sampleLines()) {
    const std::string buffer = windowFor(line, 'I', "\r\n");
    const std::string_view view(buffer.data(), line.size());
    const bool want = line.find("IDENT(") != std::string::npos;
    EXPECT_EQ(holdsIdentBytewise(view), want) << line;
#if defined(__SSE2__)
    EXPECT_EQ(holdsIdentSse2(view), want) << line;
#endif
  }
}

TEST(LineSearch, PlainLineEndsAlike) {
  for (const std::string& line : sampleLines()) {
    for (char filler : {'x', '\r', 'D'}) {
      for (const char* lineEnd : {"\r\n", "\n"}) {
        const std::string buffer = windowFor(line, filler, lineEnd);
        // What the line-by-line reading would say: CR LF or LF first among the special bytes,
        // within the reach.
        const std::size_t special = line.find_first_of(std::string("\r\n\t\x1a", 4));
        const bool plain = special == std::string::npos && line.size() < kPlainReach;
        bool ident = true;
        std::uint8_t endBytes = 0;
        const char* end = plainLineEndBytewise(buffer.data(), &ident, &endBytes);
        if (end) {
          EXPECT_EQ(endBytes, end[0] == '\n' ? 1 : 2);
        }
        if (plain) {
          ASSERT_EQ(end, buffer.data() + line.size()) << line;
          EXPECT_EQ(ident, line.find("IDENT(") != std::string::npos) << line;
          EXPECT_EQ(endBytes, lineEnd[1] ? 2 : 1);
        } else if (end) {
          EXPECT_EQ(end, buffer.data() + special) << "a line ends at its first CR LF or LF";
          EXPECT_TRUE(end[0] == '\n' || end[1] == '\n');
        }
#if defined(__SSE2__)
        bool vectorIdent = true;
        std::uint8_t vectorEndBytes = 0;
        const char* vectorEnd = plainLineEndSse2(buffer.data(), &vectorIdent, &vectorEndBytes);
        EXPECT_EQ(vectorEnd, end) << line;
        if (end) {
          EXPECT_EQ(vectorIdent, ident) << line;
          EXPECT_EQ(vectorEndBytes, endBytes) << line;
        }
#endif
      }
    }
  }
}

}  // namespace
}  // namespace velto::line_search
