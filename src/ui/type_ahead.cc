/*
 * Letters typed on a list gather in a buffer that a long enough gap empties, and the rows are then
 * searched for that buffer, or for its first letter alone when it is one letter repeated. The
 * search reads one cell at a time and stops at the first match.
 */
#include "ui/type_ahead.h"

#include <algorithm>

#include "text/ascii.h"

namespace velto::ui {

namespace {

bool beginsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         ascii::sameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Whether every letter of `typed` is its first one ("a", "aaA").
bool oneLetterRepeated(std::string_view typed) {
  return !typed.empty() && std::all_of(typed.begin(), typed.end(), [&](char c) {
           return ascii::upper(c) == ascii::upper(typed.front());
         });
}

}  // namespace

std::int32_t findRowStartingWith(const RowSource& rows, int column, std::string_view prefix,
                                 std::int32_t from, bool wrap) {
  const std::int32_t count = rows.rowCount();
  if (count <= 0) return 0;
  // Selected + 1 past the last row lands here and restarts at row 1.
  if (from < 1 || from > count) from = 1;
  for (std::int32_t row = from; row <= count; ++row) {
    if (beginsWith(rows.cell(row, column), prefix)) return row;
  }
  if (!wrap) return 0;
  // Stops short of `from`, so no row is read twice; a search begun after the selected row reaches
  // that row last.
  for (std::int32_t row = 1; row < from; ++row) {
    if (beginsWith(rows.cell(row, column), prefix)) return row;
  }
  return 0;
}

std::int32_t TypeAhead::type(std::string_view typed, Clock::time_point at, std::int32_t selected,
                             const RowSource& rows, int column) {
  if (typed.empty()) return 0;
  if (typed_.empty() || at - last_ >= kPause || at < last_) typed_.clear();
  last_ = at;
  // Letters stay even when no row matches, so later ones keep failing until a pause.
  typed_.append(typed);
  if (oneLetterRepeated(typed_)) {
    return findRowStartingWith(rows, column, typed_.substr(0, 1), selected + 1);
  }
  // With alpha, beta, bravo and row 1 selected, "b" finds 2, then "br" searches from 2 and finds
  // 3.
  return findRowStartingWith(rows, column, typed_, selected);
}

}  // namespace velto::ui
