#include "ui/type_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto::ui {
namespace {

using namespace std::chrono_literals;

// Rows of a name column and a mark column, as the selection window's list has them.
class Rows : public RowSource {
 public:
  explicit Rows(std::vector<std::string> names) : names_(std::move(names)) {}
  std::int32_t rowCount() const override { return static_cast<std::int32_t>(names_.size()); }
  std::string_view cell(std::int32_t row, int column) const override {
    return column == 1 ? std::string_view(names_.at(static_cast<std::size_t>(row - 1)))
                       : std::string_view("SI");
  }

 private:
  std::vector<std::string> names_;
};

const Rows kRows({"Alfa", "beta", "Bravo", "GLO:Contador", "glo:Zeta", "\xC9lan", "bETA2"});

TEST(FindRowStartingWithTest, FromARowOnWrappingLetterCaseAside) {
  const struct {
    const char* prefix;
    std::int32_t from;
    bool wrap;
    std::int32_t found;
  } cases[] = {
      {"b", 1, true, 2},      {"B", 3, true, 3},     {"b", 4, true, 7},
      {"b", 8, true, 2},      {"b", 0, true, 2},     {"alf", 4, true, 1},
      {"alf", 4, false, 0},   {"GLO:z", 1, true, 5}, {"beta", 3, true, 7},
      {"betas", 1, true, 0},  {"", 3, true, 3},      {"\xC9", 1, true, 6},
      {"\xE9", 1, true, 0},  // a letter beyond ASCII matches only itself
      {"SI", 1, true, 0},    // the mark column is not searched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + " from " + std::to_string(c.from));
    EXPECT_EQ(findRowStartingWith(kRows, 1, c.prefix, c.from, c.wrap), c.found);
  }
  EXPECT_EQ(findRowStartingWith(Rows({}), 1, "a", 1), 0);
}

struct Key {
  const char* typed;
  std::chrono::milliseconds at;
  std::int32_t selected;  // the list's selection when the key comes
  std::int32_t expected;
};

void typeInTurn(const std::vector<Key>& keys) {
  TypeAhead search;
  const TypeAhead::Clock::time_point start{1h};
  for (const Key& k : keys) {
    SCOPED_TRACE(std::string(k.typed) + " at " + std::to_string(k.at.count()) + " ms");
    EXPECT_EQ(search.type(k.typed, start + k.at, k.selected, kRows, 1), k.expected);
  }
}

TEST(TypeAheadTest, LettersInAQuickRowNarrowTheSearchFromTheSelectedRow) {
  typeInTurn({
      {"g", 0ms, 0, 4},
      {"L", 300ms, 4, 4},  // the selected row begins with "gl" too: it stays
      {"o", 600ms, 4, 4},
      {":", 900ms, 4, 4},
      {"z", 1800ms, 4, 5},  // 900 ms after ":" is still the same row of letters
      {"x", 2000ms, 5, 0},  // "glo:zx": none, and the selection stays
  });
}

TEST(TypeAheadTest, APauseOfASecondStartsAfresh) {
  typeInTurn({{"b", 0ms, 0, 2}, {"r", 999ms, 2, 3}});
  typeInTurn({{"b", 0ms, 0, 2}, {"r", 1000ms, 2, 0}});
  typeInTurn({{"b", 0ms, 0, 2}, {"a", 1000ms, 2, 1}});
}

TEST(TypeAheadTest, TheSameLetterAgainGoesToTheNextRowBeginningWithIt) {
  typeInTurn({
      {"b", 0ms, 1, 2},
      {"b", 100ms, 2, 3},
      {"B", 200ms, 3, 7},   // the same letter in the other case
      {"b", 300ms, 7, 2},   // past the last row, from the first again
      {"b", 1300ms, 2, 3},  // after a pause, the next row beginning with it as well
  });
}

}  // namespace
}  // namespace velto::ui
