#include "testing/process_testing.h"

#include <gtest/gtest.h>

// Only Windows has threads that must not be ended while starting; on POSIX systems the wait
// answers at once, and there is nothing to test.
#ifdef _WIN32
#include <windows.h>

#include <vector>

namespace velto::testing {
namespace {

using std::chrono::milliseconds;

DWORD WINAPI waitForEnd(LPVOID end) {
  WaitForSingleObject(static_cast<HANDLE>(end), INFINITE);
  return 0;
}

// Threads kept from starting, then let start, then ended: the wait holds out for the first,
// answers once they have started, and forgets them once they have ended.
TEST(ThreadStartTest, WaitsForThreadsThatHaveNotStartedOnly) {
  HANDLE end = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(end, nullptr);
  std::vector<HANDLE> threads;
  for (int i = 0; i < 8; ++i) {
    HANDLE t = CreateThread(nullptr, 0, waitForEnd, end, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    threads.push_back(t);
  }
  EXPECT_FALSE(waitForThreadStarts(milliseconds(200)));

  for (HANDLE t : threads) ResumeThread(t);
  EXPECT_TRUE(waitForThreadStarts(milliseconds(20000)));

  SetEvent(end);
  WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
  EXPECT_TRUE(waitForThreadStarts(milliseconds(0)));
  for (HANDLE t : threads) CloseHandle(t);
  CloseHandle(end);
}

}  // namespace
}  // namespace velto::testing
#endif  // _WIN32

#ifndef _WIN32
#include <filesystem>

namespace velto::testing {
namespace {

// A program that does not end is ended by force at the deadline, so that the test running it
// fails instead of waiting for ever; one that ends answers its own code.
TEST(RunProgramTest, AProgramThatHangsIsEndedAtTheDeadline) {
  const auto folder = std::filesystem::temp_directory_path();
  const auto before = programDeadline;
  programDeadline = std::chrono::milliseconds(300);
  const int hung = runProgram("/bin/sh", {"-c", "exec sleep 600"}, folder);
  const int ended = runProgram("/bin/sh", {"-c", "exit 3"}, folder);
  programDeadline = before;
  EXPECT_EQ(hung, -1);
  EXPECT_EQ(ended, 3);
}

}  // namespace
}  // namespace velto::testing
#endif
