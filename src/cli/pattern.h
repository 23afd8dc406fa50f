// Shell-style patterns for choosing declarations by label: "*" any run of characters, "?" any
// one character, "[...]" one of a set ("a-z" ranges, "!" or "^" first to negate), "\" takes
// the next character as it is. Bytes compare as they are: case counts, nothing is decoded.
#pragma once

#include <string_view>

namespace velto {

// True when `pattern` matches the whole of `text`. A "[" without its "]" stands for itself.
bool MatchPattern(std::string_view pattern, std::string_view text);

}  // namespace velto
