#include "os/stream_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "os/os_file.h"

namespace velto::os {
namespace {

// Bytes that tell every offset from its neighbours, over more than one block of the holder.
std::string numbered(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

// A stream held in pieces of odd sizes, as a pipe hands them over, reads back at any offset,
// across the blocks it is held in, through every handle, and stays the same file.
TEST(StreamHolder, HoldsWhatCameAndReadsItAtAnyOffset) {
  const std::string bytes = numbered((std::size_t{8} << 20) * 2 + 12345);
  StreamHolder holder;
  for (std::size_t at = 0; at < bytes.size();) {
    char* to = nullptr;
    std::size_t n = 0;
    ASSERT_TRUE(holder.room(&to, &n));
    ASSERT_GT(n, 0u);
    n = std::min({n, std::size_t{65536} + at % 977, bytes.size() - at});
    std::memcpy(to, bytes.data() + at, n);
    holder.took(n);
    at += n;
  }
  std::unique_ptr<File> file = holder.file();
  ASSERT_EQ(file->size(), static_cast<std::int64_t>(bytes.size()));
  std::unique_ptr<File> again = file->reopen();
  ASSERT_TRUE(again);
  EXPECT_TRUE(file->stamp().sameFile(again->stamp()));
  EXPECT_EQ(file->stamp(), again->stamp());
  const std::size_t block = std::size_t{8} << 20;
  for (std::size_t offset : {std::size_t{0}, block - 3, block, 2 * block - 1, bytes.size() - 10}) {
    SCOPED_TRACE(offset);
    std::string got(4096, '\0');
    std::size_t n = 0;
    ASSERT_EQ(again->readAt(static_cast<std::int64_t>(offset), got.data(), got.size(), &n), kNoError);
    EXPECT_EQ(n, std::min(got.size(), bytes.size() - offset));
    EXPECT_EQ(got.substr(0, n), bytes.substr(offset, n));
  }
  std::size_t n = 1;
  char c;
  EXPECT_EQ(file->readAt(static_cast<std::int64_t>(bytes.size()), &c, 1, &n), kNoError);
  EXPECT_EQ(n, 0u) << "nothing past the end";
  EXPECT_NE(file->append("x", 1), kNoError) << "what came from a stream is only read";
}

// A stream is written from its first byte on, one write after the other; going back fails.
TEST(StreamWriter, WritesInOrderOnly) {
  struct Recorder : StreamWriter {
    std::string got;
    int put(const char* data, std::size_t n) override {
      got.append(data, n);
      return kNoError;
    }
  } w;
  EXPECT_EQ(w.writeAt(0, "abc", 3), kNoError);
  EXPECT_EQ(w.append("de", 2), kNoError);
  EXPECT_EQ(w.writeAt(5, "f", 1), kNoError);
  EXPECT_EQ(w.writeAt(2, "x", 1), kWriteFault);
  EXPECT_EQ(w.writeAt(9, "x", 1), kWriteFault);
  EXPECT_EQ(w.truncate(6), kNoError) << "cut where it ends: nothing to cut";
  EXPECT_EQ(w.truncate(3), kWriteFault);
  EXPECT_EQ(w.got, "abcdef");
  std::unique_ptr<File> none;
  EXPECT_EQ(w.createReplacement(&none), kNoError);
  EXPECT_FALSE(none) << "nothing is made beside a stream";
}

}  // namespace
}  // namespace velto::os
