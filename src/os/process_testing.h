// For tests: another program run to its end, and an open of a file by another process, the
// same way on POSIX systems (fork and exec, process_testing_posix.cc) and on Windows
// (CreateProcess, process_testing_win32.cc). Linked into every test program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "os/os_file.h"

namespace velto::testing {

// Runs `program` with `args` in `folder`, its output and errors into the files named (the
// null device when empty), and answers its exit code, or -1 when it could not be run.
int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& folder, const std::string& outFile = {},
               const std::string& errFile = {});

// A program started as runProgram starts it, left running until it ends by itself or
// kill() ends it by force, the way a user's "end task" or a power cut would.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& folder);
  ~RunningProgram();  // ends it by force if it still runs
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  bool started() const { return id_ != 0; }
  // Whether it has ended (by itself or by force).
  bool ended();
  // Ends it at once, whatever it is doing, and waits until it is gone.
  void kill();

 private:
  std::intptr_t id_ = 0;  // the process id (POSIX) or handle (Windows); 0 when none
  bool ended_ = false;
};

// The code another process meets when it opens `name` so.
int openInAnotherProcess(const std::string& name, os::Access access, os::Share share);

// The small drive ("X:") that scripts/wine-session maps to a tmpfs of 64 KB where it may mount
// one, for a real full disk on Windows; empty when there is none (or it is not that small).
std::string smallDrive();

}  // namespace velto::testing
