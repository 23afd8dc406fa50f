#include "text/ascii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace velto::ascii {
namespace {

// Eight bytes at once must be what upper() makes of each, whatever its neighbours: every
// byte value in every place, beside bytes that borrow or carry ('`', '{', 0x7f, 0xff, 0).
TEST(Ascii, UpperEightIsUpperOfEachByte) {
  for (int c = 0; c < 256; ++c) {
    for (unsigned char around : {0x00, 0x60, 0x7b, 0x7f, 0xe1, 0xff, 0x61, 0x7a}) {
      for (std::size_t place = 0; place < 8; ++place) {
        unsigned char bytes[8];
        std::memset(bytes, around, sizeof bytes);
        bytes[place] = static_cast<unsigned char>(c);
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        const std::uint64_t up = upperEight(word);
        unsigned char got[8];
        std::memcpy(got, &up, 8);
        for (std::size_t i = 0; i < 8; ++i) {
          ASSERT_EQ(got[i], static_cast<unsigned char>(upper(static_cast<char>(bytes[i]))))
              << "byte " << c << " at " << place << " among " << int{around};
        }
      }
    }
  }
}

}  // namespace
}  // namespace velto::ascii
