#include "text/placed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/os_file.h"
#include "text/item_list.h"

namespace velto {
namespace {

// The text a place gives back, put together from `source` as a reader of it does.
std::string textOf(const SourceText& place, const std::string& source) {
  std::string text = source.substr(static_cast<std::size_t>(place.at), place.head);
  if (place.numbered) {
    char digits[kMostPlacedDigits];
    text.append(digits, placedDigits(place, digits));
    text += source.substr(static_cast<std::size_t>(tailStart(place)), place.tail);
  }
  return text;
}

// A line of a place: as it stands in the source, and how it is renumbered (keep == npos: not).
struct Line {
  std::string text;
  std::size_t keep = std::string::npos;
  std::size_t from = 0;
  bool withIdent = false;
};

// Places built line by line, as the scan builds them, give back the source's lines with the
// renumbered one spliced, and end where the source's last line ends.
TEST(PlacedText, GivesBackItsLinesWithTheNumberSpliced) {
  const std::size_t none = std::string::npos;
  const struct {
    const char* what;
    std::vector<Line> lines;
    std::int32_t number;
    std::string text;
  } cases[] = {
      {"one line", {{"GLO:A LONG"}}, 0, "GLO:A LONG"},
      {"plain lines", {{"GLO:A LONG"}, {""}, {"!! x"}}, 0, "GLO:A LONG\r\n\r\n!! x"},
      {"an IDENT first", {{"!!> IDENT(7),PROMPT('A')", 10, 11}, {"B"}}, 42,
       "!!> IDENT(42),PROMPT('A')\r\nB"},
      {"an IDENT after lines", {{"A LONG"}, {"!!> IDENT(7)", 10, 11}, {"[X]"}, {"y"}}, -5,
       "A LONG\r\n!!> IDENT(-5)\r\n[X]\r\ny"},
      {"a GUID", {{"A"}, {"!!> GUID('ab-c'),X", 4, 15, true}}, 2147483647,
       "A\r\n!!> IDENT(2147483647),X"},
      // The tail begins before the kept characters end: it goes back into the head.
      {"a close before the number", {{"A"}, {"a)b IDENT(5)cd", 10, 1}}, 3,
       "A\r\na)b IDENT(3)b IDENT(5)cd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string source = "xx\r\n";
    SourceText place;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const Line& line = c.lines[i];
      const auto at = static_cast<std::int64_t>(source.size());
      if (i > 0) {
        EXPECT_EQ(at, placeEnd(place) + 2) << "line " << i;
      }
      source += line.text + "\r\n";
      const NumberedLine numbered{line.text.size(), line.keep, line.from, line.withIdent,
                                  c.number};
      if (i == 0) {
        place = line.keep == none ? placeOfLine(at, line.text.size())
                                  : placeOfNumberedLine(at, numbered);
      } else if (line.keep == none) {
        growPlace(place, line.text.size());
      } else {
        growPlaceNumbered(place, numbered);
      }
    }
    source += "after";
    EXPECT_EQ(textOf(place, source), c.text);
    EXPECT_EQ(placedLength(place), c.text.size());
    EXPECT_EQ(placeEnd(place), static_cast<std::int64_t>(source.size() - 7));
  }
}

// A tail shorter than its step back into the head ends before the head does: the text's bytes
// still run to the head's end, and a reader that took them only to the tail's end would leave
// the head's last bytes out of what it reads and of the check.
TEST(PlacedText, EndsAfterItsHeadWhenTheTailEndsBeforeIt) {
  const std::string source = "0123456789abcdefghij";
  SourceText place;
  place.at = 4;
  place.head = 10;  // "456789abcd"
  place.numbered = true;
  place.number = 7;
  place.shift = -8;  // the tail from 6: "678"
  place.tail = 3;
  EXPECT_EQ(tailStart(place) + static_cast<std::int64_t>(place.tail), 9);
  EXPECT_EQ(placeEnd(place), 14);
  EXPECT_EQ(textOf(place, source), "456789abcd7678");

  // Read back through a list, whole and in parts, checked against the bytes it stands on.
  MiQueue queue;
  os::MemoryFile file(source);
  ASSERT_TRUE(queue.useSource(file));
  place.check.add(source.data() + 4, 10);
  queue.MIQ_VARIABLE.assign("A");
  ASSERT_TRUE(queue.appendItem(place));
  EXPECT_EQ(queue.extraDataAt(1), "456789abcd7678");
  MiQueue::TextParts parts;
  ASSERT_TRUE(queue.textPartsAt(1, parts));
  EXPECT_EQ(std::string(parts.head) + std::string(parts.digits()) + std::string(parts.tail),
            "456789abcd7678");
  EXPECT_EQ(queue.sourceStatus(), 0);
}

}  // namespace
}  // namespace velto
