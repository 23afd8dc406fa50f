// The test helper of thread_testing.h on POSIX systems: a thread ends safely at any point.
#include "os/thread_testing.h"

namespace velto::testing {

bool waitForThreadStarts(std::chrono::milliseconds) { return true; }

}  // namespace velto::testing
