// The checksum of a text kept by place in the export: taken over its bytes while the scan reads
// them, and again over the same stretch of the file when it is read back for the export, so
// that a declaration changed in between is told from one that is as it was read.
//
// It tells changes made by other programs, not by an adversary: the bytes, as 64-bit words,
// are summed twice over (a running sum and the sum of the running sums, as Fletcher's checksum
// does with single bytes), which a change of any byte and a move of bytes alters. It costs
// two additions per eight bytes, and it can be fed in pieces of any size: the scan feeds it
// many lines at a time from its read buffer, the export a buffer of the file at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velto {

class PlaceCheck {
 public:
  // Adds the next n bytes of the text.
  void add(const char* p, std::size_t n) {
    length_ += n;
    if (partBytes_ > 0) {
      const std::size_t take = n < kUnit - partBytes_ ? n : kUnit - partBytes_;
      std::memcpy(part_ + partBytes_, p, take);
      partBytes_ += take;
      p += take;
      n -= take;
      if (partBytes_ < kUnit) return;
      unit(part_);
      partBytes_ = 0;
    }
    // In locals: the bytes are chars, which may alias the sums as far as the compiler knows.
    Sums s = sums_;
    for (; n >= kUnit; p += kUnit, n -= kUnit) s.add(p);
    sums_ = s;
    if (n > 0) {
      std::memcpy(part_, p, n);
      partBytes_ = n;
    }
  }

  // What an entry of the list keeps of the check of the bytes added so far: 24 bits.
  std::uint32_t kept() const { return static_cast<std::uint32_t>(whole() >> 40); }

  // The whole check of the bytes added so far, for a file read twice over (64 bits).
  std::uint64_t whole() const {
    Sums s = sums_;
    if (partBytes_ > 0) {
      char last[kUnit] = {};
      std::memcpy(last, part_, partBytes_);
      s.add(last);
    }
    const std::uint64_t mixed = (s.sum[0] ^ (s.sum[1] * 0xC2B2AE3D27D4EB4Fu) ^
                                 (s.sums[0] * 0x9E3779B97F4A7C15u) ^
                                 (s.sums[1] * 0x165667B19E3779F9u) ^ length_) *
                                0xD6E8FEB86659FD93u;
    return mixed;
  }

 private:
  // The bytes go sixteen at a time, as two words side by side (which the compiler may add as
  // one vector): each piece of the text lands in the same place of a unit however the pieces
  // fall, as the bytes of an unfinished unit are kept until it is whole.
  static constexpr std::size_t kUnit = 16;
  struct Sums {
    std::uint64_t sum[2] = {0, 0};
    std::uint64_t sums[2] = {0, 0};
    void add(const char* p) {
      std::uint64_t w[2];
      std::memcpy(w, p, kUnit);
      sum[0] += w[0];
      sum[1] += w[1];
      sums[0] += sum[0];
      sums[1] += sum[1];
    }
  };
  void unit(const char* p) { sums_.add(p); }

  Sums sums_;
  std::uint64_t length_ = 0;
  char part_[kUnit] = {};  // the bytes of a unit not yet whole
  std::size_t partBytes_ = 0;
};

}  // namespace velto
