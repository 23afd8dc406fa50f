// Where a line ends: the word-at-a-time search and the SSE2 one find the same byte.
#include "text/line_end.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace velto::line_end {
namespace {

TEST(LineEnd, FindSpecialAlike) {
  std::mt19937 random(7);
  const std::string bytes = std::string("\r\n\t\x1a\x01\x1f\x7f\x80\xff ", 10) + "abc";
  for (int n = 0; n < 4000; ++n) {
    std::string text(random() % 80, 'a');
    // Now and then one or two bytes of another kind, anywhere.
    for (int k = static_cast<int>(random() % 3); k > 0 && !text.empty(); --k) {
      text[random() % text.size()] = bytes[random() % bytes.size()];
    }
    const char* begin = text.data();
    const char* limit = begin + text.size();
    const std::size_t first = text.find_first_of(std::string("\r\n\t\x1a", 4));
    const char* want = first == std::string::npos ? limit : begin + first;
    EXPECT_EQ(findSpecialByWords(begin, limit), want) << n;
#if defined(__SSE2__)
    EXPECT_EQ(findSpecialSse2(begin, limit), want) << n;
#endif
    EXPECT_EQ(findSpecial(begin, limit), want);
  }
}

}  // namespace
}  // namespace velto::line_end
