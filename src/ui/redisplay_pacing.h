// How often a window paints while its program keeps asking for redisplay (a scan asks after
// every line): what is pending is collected, and painted at most every 40 ms, so that
// painting never dominates the work and the list still visibly grows. Shared by both window
// systems; the painting itself is theirs.
#pragma once

#include <chrono>
#include <cstdint>

namespace velto::ui {

class RedisplayPacing {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kInterval{40};  // 25 paints a second at most
  // The clock is read only every so many requests: reading it costs more than a scanned line.
  static constexpr std::uint32_t kRequestsPerClockRead = 64;

  // Notes that `field` (0: every field) needs painting. True when it is time to paint now.
  bool request(int field);
  // Whether `field` (1-based) is pending.
  bool pending(int field) const;
  bool anyPending() const { return all_ || fields_ != 0; }
  // What was pending has been shown (the controls hold their new values).
  void clear();
  // The window has painted, at `now`: the next paint is due kInterval later.
  void painted(Clock::time_point now = Clock::now()) { last_ = now; }

 private:
  bool all_ = false;
  std::uint64_t fields_ = 0;
  std::uint32_t sinceClock_ = 0;
  Clock::time_point last_{};
};

}  // namespace velto::ui
