// For test programs: none may end while a thread of its own is still starting up. Wine ends the
// other threads of a process as it exits, and ending one that has not yet finished starting can
// bring the whole process down (SIGSEGV of the `wine` process) after every test has passed.
#pragma once

#include <chrono>

namespace velto::testing {

// Waits until every other thread of the process has started, that is has run the start-up
// notifications of the program, for at most `limit`; answers whether they all have. On POSIX
// systems nothing has to be waited for: true at once.
bool waitForThreadStarts(std::chrono::milliseconds limit);

}  // namespace velto::testing
