// For tests: another program run to its end, and an open of a file by another process, the
// same way on POSIX systems (fork and exec, process_testing_posix.cc) and on Windows
// (CreateProcess, process_testing_win32.cc); and the wait for the threads of this one to start.
// Linked into every test program.
#pragma once

#include <chrono>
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

// The code another process meets when it opens `name` so.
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
