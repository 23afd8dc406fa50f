// For tests: message boxes that remember what they showed, as "caption|text", and echo it on
// stderr, where a death test can look for it after the process has gone.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ui/message_box.h"

namespace velto::testing {

class RecordingBoxes : public ui::MessageBoxes {
 public:
  void show(std::string_view caption, std::string_view text) override {
    shown.push_back(std::string(caption) + "|" + std::string(text));
    std::fprintf(stderr, "[%s]\n", shown.back().c_str());
  }
  std::vector<std::string> shown;
};

}  // namespace velto::testing
