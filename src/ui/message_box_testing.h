// For tests: message boxes that remember what they showed, as "caption|text", and echo it on
// stderr as "[caption|text]" (followed by " over " and the window's title while a window is
// open), where a death test can look for it after the process has gone.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ui/message_box.h"
#include "ui/replaceable.h"
#include "ui/window.h"

namespace velto::testing {

// The boxes of the process for as long as this lives; the ones before are put back after.
class RecordingBoxes : public ui::MessageBoxes {
 public:
  RecordingBoxes() : installed_(*this) {}

  void show(std::string_view caption, std::string_view text) override {
    shown.push_back(std::string(caption) + "|" + std::string(text));
    const ui::Window* window = ui::currentWindow();
    over.push_back(window ? window->definition().title : std::string());
    std::fprintf(stderr, "[%s]%s%s\n", shown.back().c_str(), window ? " over " : "",
                 over.back().c_str());
  }

  // A question is kept and echoed as a message is, as "caption|text" in `asked`, and gets the
  // next of `answers` (No once they run out).
  bool ask(std::string_view caption, std::string_view text) override {
    asked.push_back(std::string(caption) + "|" + std::string(text));
    std::fprintf(stderr, "[?%s]\n", asked.back().c_str());
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.erase(answers.begin());
    return yes;
  }

  std::vector<std::string> shown;
  std::vector<std::string> asked;
  std::vector<bool> answers;
  // For each box, the title of the window it stood over (the one open at that moment); empty
  // when no window was open.
  std::vector<std::string> over;

 private:
  ui::Installed<ui::MessageBoxes, &ui::setMessageBoxes> installed_;
};

}  // namespace velto::testing
