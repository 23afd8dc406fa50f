// A stretch of a file's bytes.
#pragma once

#include <cstdint>

namespace velto {

// Bytes [at, end) of a file, from 0; at < 0 when the stretch is not known.
struct ByteRange {
  std::int64_t at = -1;
  std::int64_t end = -1;
  bool known() const { return at >= 0; }
  bool operator==(const ByteRange&) const = default;
};

}  // namespace velto
