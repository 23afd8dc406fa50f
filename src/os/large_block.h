// Memory for big, long-lived buffers (the item list's texts). Filling a few hundred megabytes
// one small page at a time costs a page fault every 4 KB; where the system offers huge pages,
// these blocks ask for them.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace velto::os {

// The same memory without an owner, for containers that keep track of it themselves:
// `size` bytes (null when they cannot be had), given back with the same size.
char* allocateLarge(std::size_t size);
void freeLarge(char* data, std::size_t size);

// An allocator over such memory, for a container that grows big.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    char* p = allocateLarge(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return reinterpret_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) { freeLarge(reinterpret_cast<char*>(p), n * sizeof(T)); }
  friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

class LargeBlock {
 public:
  // `size` bytes, or none at all (data() null) when the memory cannot be had.
  explicit LargeBlock(std::size_t size) : data_(allocateLarge(size)), size_(data_ ? size : 0) {}
  ~LargeBlock() { freeLarge(data_, size_); }
  LargeBlock(LargeBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  LargeBlock& operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
      freeLarge(data_, size_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace velto::os
