// The main of every test program. GoogleTest on Windows starts a thread of its own the first
// time a thread uses one of its per-thread values (a SCOPED_TRACE, a failure): made here
// before the first test, and let start, so that no test program, nor the child of a death
// test, can end while that thread is still starting. Threads that the tests leave are waited
// for again at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "testing/process_testing.h"

namespace {

constexpr std::chrono::seconds kStartLimit{20};

void letThreadsStart(const char* when) {
  if (!velto::testing::waitForThreadStarts(kStartLimit)) {
    std::fprintf(stderr, "test program: a thread had not started %s after %lld s\n", when,
                 static_cast<long long>(kStartLimit.count()));
  }
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  // Qt's windows need no display unless the caller names a platform for them (the pass of
  // ./test on a virtual X server with a window manager names xcb). The programs these tests
  // start take it along.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  { SCOPED_TRACE("GoogleTest's own thread started before the first test"); }
  letThreadsStart("before the first test");
  const int result = RUN_ALL_TESTS();
  letThreadsStart("at the end");
  return result;
}
