// For the test drivers: the deadlines of a dialog a test answers, the same on every window
// system. Each driver looks from a timer of its own toolkit and closes a dialog its own way.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "ui/test_driver.h"

namespace velto::ui::testing {

// `find` looks for the dialog, `act` answers it (false: not ready for it yet, asked again at
// the next look). A dialog that does not come up within kLongestWait, or that is still open
// kLongestWait after its answer, fails the test naming `what`, and is closed, then or
// whenever it comes up.
template <typename Dialog>
class DialogDeadline {
 public:
  using Find = std::function<Dialog()>;
  using Act = std::function<bool(Dialog)>;
  using Clock = std::chrono::steady_clock;

  void start(std::string what, Find find, Act act) {
    what_ = std::move(what);
    find_ = std::move(find);
    act_ = std::move(act);
    acted_ = gaveUp_ = false;
    until_ = Clock::now() + kLongestWait;
  }

  // One look; `close` closes a dialog the way its toolkit does.
  template <typename Close>
  void look(Close close) {
    const Dialog dialog = find_();
    if (gaveUp_) {
      if (dialog) close(dialog);
      return;
    }
    if (!acted_ && dialog && act_(dialog)) {
      acted_ = true;
      until_ = Clock::now() + kLongestWait;
      return;
    }
    if (Clock::now() < until_) return;
    gaveUp_ = true;
    ADD_FAILURE() << what_ << ": " << (acted_ ? "still open " : "did not come up within ")
                  << kLongestWait.count() << " s" << (acted_ ? " after its answer" : "");
    if (dialog) close(dialog);
  }

 private:
  std::string what_;
  Find find_;
  Act act_;
  bool acted_ = false, gaveUp_ = false;
  Clock::time_point until_;
};

}  // namespace velto::ui::testing
