// For tests: another program run to its end, and an open of a file by another process, the
// same way on POSIX systems (fork and exec, process_testing_posix.cc) and on Windows
// (CreateProcess, process_testing_win32.cc); and the wait for the threads of this one to
// start.
// Linked into every test program.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "os/os_file.h"

namespace velto::testing {

// An error as a command-line program words it (os::systemErrorText): the system's message for
// `posixError` on POSIX systems, as strerror gives it in the C locale the tests run in; the
// name and number of `code` on Windows.
inline std::string systemWords(int code, int posixError) {
#ifdef _WIN32
  (void)posixError;
  return os::errorText(code) + " (" + std::to_string(code) + ")";
#else
  (void)code;
  return std::strerror(posixError);
#endif
}

// What a program run by runProgram reads its standard input from.
struct StandardInput {
  std::string file;  // the file it reads; the null device when empty
  // The file's bytes come through a pipe, as from `cat file |`: the program gets them only
  // in order, as fast as it reads them, and cannot tell their size beforehand.
  bool throughPipe = false;
};

// How long a test waits for another program (or process) to end. One still running then is
// ended by force, a line on the standard error names it, and it counts as one that could not
// be run: a test never waits for ever on a program that hangs.
inline constexpr std::chrono::seconds kProgramDeadline{120};
// The deadline in force: kProgramDeadline, shorter only in the test of the deadline itself.
inline std::chrono::milliseconds programDeadline = kProgramDeadline;

// Runs `program` with `args` in `folder`, its standard input from `in`, its output and errors
// into the files named (the null device when empty), and answers its exit code, or -1 when it
// could not be run or had not ended within programDeadline.
int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& folder, const StandardInput& in,
               const std::string& outFile, const std::string& errFile);
// The same with the null device as its standard input.
inline int runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder, const std::string& outFile = {},
                      const std::string& errFile = {}) {
  return runProgram(program, args, folder, StandardInput{}, outFile, errFile);
}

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

// The code another process meets when it opens `name` so; -1 when that process could not be
// run or had not ended within programDeadline.
int openInAnotherProcess(const std::string& name, os::Access access, os::Share share);

// The small drive ("X:") that scripts/wine-session maps to a tmpfs of 64 KB where it may mount
// one, for a real full disk on Windows; empty when there is none (or it is not that small).
std::string smallDrive();

// Waits until every other thread of the process has started, that is has run the start-up
// notifications of the program, for at most `limit`; answers whether they all have. No test
// program may end while a thread of its own is still starting: Wine ends the other threads of a
// process as it exits, and ending one that has not finished starting can bring the whole
// process down (SIGSEGV of the `wine` process) after every test has passed. On POSIX systems a
// thread ends safely at any point: true at once.
bool waitForThreadStarts(std::chrono::milliseconds limit);

}  // namespace velto::testing
