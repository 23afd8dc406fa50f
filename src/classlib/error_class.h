// The error manager: the one place that tells the user about failures, from a fixed table of
// messages, and that ends the program after a fatal one.
//
// Every operation holds the manager's own (recursive) lock, so a halt hook may report again.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "os/module_tls.h"

namespace velto {

// The messages about files that the table holds.
enum class FileMessage {
  kOpenError,
  kNotOpened,  // as kOpenError, but a notice: the program goes on without the file
  kCreateError,
  kAccessDenied,
  kWriteError,
  kReadError,
  kChanged,  // a file read earlier is not what it was: a notice, and no error text
  // Of two files that change together, the second could not be put in place once the first
  // was: it is left as it was, and no longer goes with the first.
  kLeftAsItWas,
};

// What the last report of a thread was about. Bound to the error manager by Init.
class ErrorStatusClass {
 public:
  int ErrorCode = 0;         // the error code of the failed operation, 0 before any report
  std::string FileName;      // the file it concerned, empty for a message without a file
  std::string Procedure;     // the procedure that was running when it was reported
};

class ErrorClass {
 public:
  // Binds the manager to `status`, where it logs what it reports, and readies it: the message
  // table and an empty stack of procedure names.
  void Init(ErrorStatusClass& status);
  // Pushes the name of the procedure that starts running.
  void SetProcedureName(std::string_view name);
  // Pops it when the procedure ends.
  void SetProcedureName();
  // The running procedure, empty when none.
  std::string GetProcedureName() const;

  // Shows the file message `id` about `fileName` that failed with `errorCode`. A notice
  // returns after OK; a fatal one never returns.
  void ThrowFile(FileMessage id, std::string_view fileName, int errorCode);
  // Shows `text` under `title` with the advice that the program ends, then the "Halt" box,
  // runs the halt hooks and ends the process with exit code 1.
  [[noreturn]] void Fatal(std::string_view title, std::string_view text);
  // Shows `text` under `title`; returns after OK.
  void Notice(std::string_view title, std::string_view text);

  // Run, in order of registration, after a fatal message's boxes and before the process ends.
  void OnHalt(std::function<void()> hook);

  // For a command-line program: from now on every message is one line on stderr,
  // "program: file: what failed: error" for a file, with the error as the system's own tools
  // word it (os::systemErrorText), "program: title: text" otherwise, and a fatal one ends the
  // process (exit code 1, halt hooks run) without the boxes' advice to press OK and without
  // the Halt box. The notice that a file is opened read-only is not told: the write that then
  // fails is.
  void SetCommandLine(std::string_view program);

 private:
  // The command line's one line on stderr.
  void tell(std::string_view line);
  // Runs the halt hooks and ends the process with exit code 1.
  [[noreturn]] void halt();

  mutable std::recursive_mutex lock_;
  ErrorStatusClass* status_ = nullptr;
  std::vector<std::string> procedures_;
  std::vector<std::function<void()>> haltHooks_;
  std::string commandLine_;  // the program's name once SetCommandLine was called
};

// The process's one error manager.
extern ErrorClass GlobalErrors;
// The error status of the thread.
extern thread_local ErrorStatusClass GlobalErrorStatus VELTO_MODULE_TLS;

}  // namespace velto
