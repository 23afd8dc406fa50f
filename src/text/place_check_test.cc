#include "text/place_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

std::uint32_t keptOf(const std::string& text, const std::vector<std::size_t>& cuts = {}) {
  PlaceCheck check;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    check.add(text.data() + from, cut - from);
    from = cut;
  }
  check.add(text.data() + from, text.size() - from);
  return check.kept();
}

const std::string kText =
    "GLO:Contador             LONG\r\n!!> IDENT(12),USAGE(Global)\r\nGLO:Nombre STRING(60)";

// The scan feeds a text many lines at a time, the export a buffer at a time: however the
// pieces fall, the check is the same.
TEST(PlaceCheck, PiecesOfAnySizeGiveTheWholesCheck) {
  const std::uint32_t whole = keptOf(kText);
  for (const std::vector<std::size_t>& cuts : std::vector<std::vector<std::size_t>>{
           {1}, {7}, {8}, {9}, {15}, {16}, {17}, {1, 2, 3}, {5, 21, 40, 41}, {31, 33}}) {
    EXPECT_EQ(keptOf(kText, cuts), whole) << cuts.front();
  }
  std::vector<std::size_t> everyByte;
  for (std::size_t i = 1; i < kText.size(); ++i) everyByte.push_back(i);
  EXPECT_EQ(keptOf(kText, everyByte), whole);
}

// What another program does to a declaration changes its check: a byte, bytes moved, lines
// exchanged, a byte added or taken off at the end, zeros where there were none.
TEST(PlaceCheck, ChangesAreTold) {
  const std::uint32_t whole = keptOf(kText);
  std::string oneByte = kText, moved = kText, exchanged, longer = kText + " ", shorter = kText;
  oneByte[40] ^= 1;
  std::swap(moved[3], moved[19]);  // two bytes 16 apart: the same place of two units
  exchanged = kText.substr(kText.find("!!>"), kText.find("GLO:Nombre") - kText.find("!!>")) +
              kText.substr(0, kText.find("!!>")) + kText.substr(kText.find("GLO:Nombre"));
  shorter.pop_back();
  std::string zeros = kText + std::string(8, '\0');
  for (const std::string* changed : {&oneByte, &moved, &exchanged, &longer, &shorter, &zeros}) {
    EXPECT_NE(keptOf(*changed), whole) << *changed;
  }
  EXPECT_NE(keptOf(""), keptOf(std::string(1, '\0')));
}

}  // namespace
}  // namespace velto
