#include "convert/field_key.h"

#include <cstring>
#include <string_view>

#include "text/ascii.h"

namespace velto {

namespace {

inline std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0x9e3779b97f4a7c15ull;
  return h ^ (h >> 29);
}

// `text` in upper case mixed into `h`, eight bytes at a time (the last eight overlapping the
// ones before where the length is no multiple of 8), then its length: every label of an export
// is hashed as it is listed.
inline std::uint64_t mixUpper(std::uint64_t h, std::string_view text) {
  const std::size_t n = text.size();
  auto wordAt = [&text](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    return ascii::upperEight(word);
  };
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) h = mix(h, wordAt(at));
    h = mix(h, wordAt(n - 8));
  } else if (n > 0) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    h = mix(h, ascii::upperEight(word));
  }
  return mix(h, n);
}

}  // namespace

bool SameFieldKey(const FieldPlace& a, const FieldPlace& b) {
  return ascii::sameIgnoringCase(a.prefix, b.prefix) && ascii::sameIgnoringCase(a.field, b.field);
}

std::uint64_t HashFieldKey(const FieldPlace& place) {
  // The prefix, then the field; their lengths keep "AB" + "C" apart from "A" + "BC". The last
  // steps of MurmurHash3 make both halves depend on every byte.
  std::uint64_t h = mixUpper(mixUpper(0x243f6a8885a308d3ull, place.prefix), place.field);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace velto
