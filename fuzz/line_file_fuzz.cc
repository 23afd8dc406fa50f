// Arbitrary bytes as a line file, read with the smallest read buffer (so lines straddle
// refills) and with the input's own buffer of 1,024,000 bytes; both must read alike.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t small = velto::fuzz::checkReader(bytes, 0);
  const std::size_t large = velto::fuzz::checkReader(bytes, 1024000);
  FUZZ_CHECK(small == large, "%zu records with a small buffer, %zu with a large one", small,
             large);
  FUZZ_CHECK(velto::fuzz::checkInPlaceReader(bytes, 0) == small, "in place, small buffer");
  FUZZ_CHECK(velto::fuzz::checkInPlaceReader(bytes, 1024000) == small, "in place, large buffer");
  FUZZ_CHECK(velto::fuzz::checkInPlaceReader(bytes, 0, true) == small, "in runs, small buffer");
  FUZZ_CHECK(velto::fuzz::checkInPlaceReader(bytes, 1024000, true) == small,
             "in runs, large buffer");
  return 0;
}
