/*
 * Keeps pending fields as bits of one 64-bit word beside an all-fields flag; clearing them leaves
 * the request counter and the last paint time alone.
 */
#include "ui/redisplay_pacing.h"

namespace velto::ui {

bool RedisplayPacing::request(int field) {
  if (field <= 0 || field > 64) {
    // Field 65 has no bit, so it marks every field.
    all_ = true;
  } else {
    fields_ |= std::uint64_t{1} << (field - 1);
  }
  if (++sinceClock_ < kRequestsPerClockRead) return false;
  sinceClock_ = 0;
  return Clock::now() - last_ >= kInterval;
}

bool RedisplayPacing::pending(int field) const {
  if (all_) return true;
  return field >= 1 && field <= 64 && (fields_ & (std::uint64_t{1} << (field - 1)));
}

void RedisplayPacing::clear() {
  all_ = false;
  fields_ = 0;
}

}  // namespace velto::ui
