// For tests: a file-open dialog that answers from a script and notes what it was asked.
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/file_dialog.h"

namespace velto::testing {

// The file dialog of the process for as long as this lives; the one before is put back after.
// Answers each request with the next of `answers` (empty, or none left: Cancel), and notes
// what it was asked and where the process stood at that moment.
class ScriptedDialog : public ui::FileDialog {
 public:
  ScriptedDialog() : installed_(*this) {}

  std::string openFile(const ui::FileOpenRequest& request) override {
    requests.push_back(request);
    folders.push_back(std::filesystem::current_path());
    if (answers.empty()) return {};
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<std::string> answers;
  std::vector<ui::FileOpenRequest> requests;
  std::vector<std::filesystem::path> folders;

 private:
  ui::Installed<ui::FileDialog, &ui::setFileDialog> installed_;
};

}  // namespace velto::testing
