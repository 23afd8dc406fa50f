// Memory for big, long-lived buffers (the item list's texts). Filling a few hundred megabytes
// one small page at a time costs a page fault every 4 KB; where the system offers huge pages,
// these blocks ask for them.
#pragma once

#include <cstddef>

namespace velto::os {

class LargeBlock {
 public:
  // `size` bytes, or none at all (data() null) when the memory cannot be had.
  explicit LargeBlock(std::size_t size);
  ~LargeBlock();
  LargeBlock(LargeBlock&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace velto::os
