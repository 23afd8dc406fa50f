// The test helper of thread_testing.h on Windows. A thread counts as started once it has
// called the program's TLS callbacks with DLL_THREAD_ATTACH: the loader does that in the new
// thread, after the system has readied it, before its own function runs.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

#include "os/thread_testing.h"

namespace velto::testing {
namespace {

// The threads of the process that have started and not yet ended. A fixed table: the callback
// runs under the loader's lock, where allocating is best avoided.
constexpr std::size_t kMostThreads = 256;
SRWLOCK startedLock = SRWLOCK_INIT;
DWORD started[kMostThreads];
std::size_t startedCount = 0;

void noteStarted(DWORD id) {
  AcquireSRWLockExclusive(&startedLock);
  if (startedCount < kMostThreads) started[startedCount++] = id;
  ReleaseSRWLockExclusive(&startedLock);
}

void noteEnded(DWORD id) {
  AcquireSRWLockExclusive(&startedLock);
  DWORD* end = started + startedCount;
  DWORD* at = std::find(started, end, id);
  if (at != end) {
    *at = end[-1];
    --startedCount;
  }
  ReleaseSRWLockExclusive(&startedLock);
}

bool hasStarted(DWORD id) {
  AcquireSRWLockShared(&startedLock);
  const bool found = std::find(started, started + startedCount, id) != started + startedCount;
  ReleaseSRWLockShared(&startedLock);
  return found;
}

void NTAPI noteThread(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) noteStarted(GetCurrentThreadId());
  if (reason == DLL_THREAD_DETACH) noteEnded(GetCurrentThreadId());
}

// The other threads of the process now.
std::vector<DWORD> otherThreads() {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  const DWORD process = GetCurrentProcessId(), self = GetCurrentThreadId();
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self) {
      ids.push_back(entry.th32ThreadID);
    }
  }
  CloseHandle(snapshot);
  return ids;
}

// Threads already there when the program's own code first runs have started before it.
const bool kEarlierThreadsNoted = [] {
  for (DWORD id : otherThreads()) noteStarted(id);
  return true;
}();

}  // namespace

bool waitForThreadStarts(std::chrono::milliseconds limit) {
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(limit.count());
  for (;;) {
    const std::vector<DWORD> ids = otherThreads();
    if (std::all_of(ids.begin(), ids.end(), hasStarted)) return true;
    if (GetTickCount64() >= until) return false;
    Sleep(1);
  }
}

}  // namespace velto::testing

// The loader calls every callback that the C library's start-up code finds between its markers
// in the sections .CRT$XLA and .CRT$XLZ, in the order of the section names.
extern "C" __attribute__((section(".CRT$XLV"), used))
const PIMAGE_TLS_CALLBACK velto_note_thread = velto::testing::noteThread;
