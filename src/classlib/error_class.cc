/*
 * Turns a failure into a message for the user and, when it is fatal, into the end of the process.
 * ThrowFile logs the failure in the bound status, picks a row of the table and fills its
 * placeholders; the text is then shown in boxes, or as one line on stderr once a program name is
 * set. Every fatal path ends in halt, which runs the hooks. Init has to come first for failures to
 * be logged.
 */
#include "classlib/error_class.h"

#include <cstdio>
#include <cstdlib>

#include "ui/message_box.h"
#include "os/os_file.h"

namespace velto {

ErrorClass GlobalErrors;
thread_local ErrorStatusClass GlobalErrorStatus;

namespace {

// `title` and `text` go to the boxes, `line` to stderr; `fatal` decides whether the report
// returns.
struct FileMessageEntry {
  FileMessage id;
  bool fatal;
  std::string_view title;
  std::string_view text;  // %File and %ErrorText are filled in when shown
  std::string_view line;  // the same, as a command-line program says it
};

constexpr FileMessageEntry kFileMessages[] = {
    {FileMessage::kOpenError, true, "File Access Error",
     "File %File could not be opened.  Error: %ErrorText.", "%File: cannot be opened: %ErrorText"},
    {FileMessage::kNotOpened, false, "File Access Error",
     "File %File could not be opened.  Error: %ErrorText.", "%File: cannot be opened: %ErrorText"},
    {FileMessage::kCreateError, true, "File Creation Error", "Error: (%ErrorText) creating %File.",
     "%File: cannot be created: %ErrorText"},
    {FileMessage::kAccessDenied, false, "Access Denied",
     "Could not get write access to %File so trying read-only.",
     "%File: no write access, opened read-only"},
    {FileMessage::kWriteError, false, "File Write Error",
     "File %File could not be written.  Error: %ErrorText.", "%File: cannot be written: %ErrorText"},
    {FileMessage::kReadError, false, "File Read Error",
     "File %File could not be read.  Error: %ErrorText.", "%File: cannot be read: %ErrorText"},
    {FileMessage::kChanged, false, "File Changed",
     "File %File has changed since it was read. Process it again.",
     "%File: has changed since it was read; process it again"},
    {FileMessage::kLeftAsItWas, false, "File Not Replaced",
     "File %File could not be replaced and was left as it was.  Error: %ErrorText.",
     "%File: cannot be replaced, left as it was: %ErrorText"},
};

constexpr std::string_view kEndAdvice = "  Press OK to end this application";

// An id without a row falls back to the first one, the fatal open error, so that row has to stay
// at the top.
const FileMessageEntry& entryFor(FileMessage id) {
  for (const auto& e : kFileMessages) {
    if (e.id == id) return e;
  }
  return kFileMessages[0];
}

// Replaces every placeholder in one pass, so that a file name holding "%ErrorText" stays as it is.
std::string fillIn(std::string_view pattern, std::string_view file, std::string_view errorText) {
  static constexpr std::string_view kFile = "%File";
  static constexpr std::string_view kErrorText = "%ErrorText";
  std::string out;
  // A % that starts neither name is copied like any other character; near the end substr yields a
  // shorter piece, which simply fails to match.
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern.substr(i, kErrorText.size()) == kErrorText) {
      out.append(errorText);
      i += kErrorText.size();
    } else if (pattern.substr(i, kFile.size()) == kFile) {
      out.append(file);
      i += kFile.size();
    } else {
      out.push_back(pattern[i++]);
    }
  }
  return out;
}

}  // namespace

// `status` is kept by address, so it must outlive the reports. Halt hooks and the command-line
// name survive a second Init.
void ErrorClass::Init(ErrorStatusClass& status) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  status_ = &status;
  procedures_.clear();
}

void ErrorClass::SetProcedureName(std::string_view name) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  procedures_.emplace_back(name);
}

void ErrorClass::SetProcedureName() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!procedures_.empty()) procedures_.pop_back();
}

std::string ErrorClass::GetProcedureName() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return procedures_.empty() ? std::string() : procedures_.back();
}

void ErrorClass::ThrowFile(FileMessage id, std::string_view fileName, int errorCode) {
  // GetProcedureName below takes the same lock again, which works only because it is recursive.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (status_) {
    status_->ErrorCode = errorCode;
    status_->FileName.assign(fileName);
    status_->Procedure = GetProcedureName();
  }
  const FileMessageEntry& e = entryFor(id);
  if (!commandLine_.empty()) {
    // A command line says what failed, not what is tried instead: a file that gets no write
    // access is told once, by the write or the open that then fails.
    if (id == FileMessage::kAccessDenied) return;
    tell(fillIn(e.line, fileName, os::systemErrorText(errorCode)));
    if (e.fatal) halt();
    return;
  }
  // Code 112, worded Disk Full, gives "Disk Full (112)".
  const std::string errorText = os::errorText(errorCode) + " (" + std::to_string(errorCode) + ")";
  const std::string text = fillIn(e.text, fileName, errorText);
  if (e.fatal) Fatal(e.title, text);
  Notice(e.title, text);
}

void ErrorClass::tell(std::string_view line) {
  // The view need not end in a null, so its length is passed as the precision.
  std::fprintf(stderr, "%s: %.*s\n", commandLine_.c_str(), static_cast<int>(line.size()),
               line.data());
  std::fflush(stderr);
}

void ErrorClass::Fatal(std::string_view title, std::string_view text) {
  lock_.lock();  // held until the end: nobody reports once the program is going down
  if (!commandLine_.empty()) {
    tell(std::string(title).append(": ").append(text));
    halt();
  }
  std::string shown(text);
  shown.append(kEndAdvice);
  ui::messageBoxes().show(title, shown);
  ui::messageBoxes().show("Halt", title);
  halt();
}

void ErrorClass::halt() {
  lock_.lock();
  // By index: a hook may register another, which then runs too.
  for (std::size_t i = 0; i < haltHooks_.size(); ++i) {
    // Copied before the call: a hook that registers another can make the vector reallocate, which
    // would destroy the function while it runs.
    if (auto hook = haltHooks_[i]) hook();
  }
  // _Exit runs no atexit handlers or static destructors and may leave buffered output unwritten,
  // so both streams are flushed first.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}

void ErrorClass::Notice(std::string_view title, std::string_view text) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!commandLine_.empty()) {
    tell(std::string(title).append(": ").append(text));
    return;
  }
  ui::messageBoxes().show(title, text);
}

// An empty name means boxes: the reports test commandLine_.empty() to choose their form.
void ErrorClass::SetCommandLine(std::string_view program) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  commandLine_.assign(program);
}

void ErrorClass::OnHalt(std::function<void()> hook) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  haltHooks_.push_back(std::move(hook));
}

}  // namespace velto
