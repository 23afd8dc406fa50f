// Finding a row of a list by typing its first letters, as list controls let the user do:
// letters typed in a quick row select the next row whose text begins with all of them, and a
// pause starts afresh. The answer comes from the list's own texts, the ones it shows, asked
// one row at a time: no copy of the rows, and no toolkit walking its own copy of them.
// The window core (window_core.h) takes the letters typed on a list and selects the row this
// finds; the window systems only hand their keys over.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/window.h"

namespace velto::ui {

// The first row from `from` on (1-based; outside the rows: from the first), going on from the
// first row after the last when `wrap`, whose text in `column` begins with `prefix`, ASCII
// letters compared without their case; 0 when none does. The rows' texts begin with labels,
// which are ASCII; any other byte is a different letter in each code page, and matches only
// itself.
std::int32_t findRowStartingWith(const RowSource& rows, int column, std::string_view prefix,
                                 std::int32_t from, bool wrap = true);

class TypeAhead {
 public:
  using Clock = std::chrono::steady_clock;
  // A pause this long between two keys ends the letters typed so far.
  static constexpr std::chrono::milliseconds kPause{1000};

  // `typed` (a key's text) arrived at `at`, with `selected` the list's selected row (0:
  // none): the row to select now, 0 when no row begins with what has been typed (the
  // selection then stays). The first letter looks from the row after the selected one; the
  // next ones from the selected row itself, which may well begin with them too. The same
  // letter again and again goes from one row beginning with it to the next.
  std::int32_t type(std::string_view typed, Clock::time_point at, std::int32_t selected,
                    const RowSource& rows, int column);

 private:
  std::string typed_;
  Clock::time_point last_{};
};

}  // namespace velto::ui
