// The test helpers of process_testing.h on Windows.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "testing/process_testing.h"

namespace velto::testing {
namespace {

// One argument as the C library's start-up code of the other program splits it again.
std::string quoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// Waits for `process` to end, within programDeadline; past it, ends it by force and says so,
// naming `what`. Whether it ended by itself.
bool waitWithin(HANDLE process, const std::string& what) {
  const DWORD waited = WaitForSingleObject(process, static_cast<DWORD>(programDeadline.count()));
  if (waited == WAIT_OBJECT_0) return true;
  if (waited != WAIT_TIMEOUT) return false;
  TerminateProcess(process, 137);
  WaitForSingleObject(process, INFINITE);
  std::fprintf(stderr, "%s had not ended after %lld ms: ended by force\n", what.c_str(),
               static_cast<long long>(programDeadline.count()));
  return false;
}

struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  }
};

HANDLE inheritable(const std::string& name, bool write) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  return CreateFileA(name.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program; its process handle, or null. `input` is the read end of a pipe for its
// standard input, or null for `inFile`.
HANDLE startProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& folder, const std::string& inFile,
                    HANDLE input, const std::string& outFile, const std::string& errFile) {
  std::string commandLine = quoteArgument(program);
  for (const std::string& a : args) commandLine += " " + quoteArgument(a);
  Handle in{input ? INVALID_HANDLE_VALUE : inheritable(inFile.empty() ? "NUL" : inFile, false)};
  Handle out{inheritable(outFile.empty() ? "NUL" : outFile, true)};
  Handle err{inheritable(errFile.empty() ? "NUL" : errFile, true)};
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = input ? input : in.h;
  si.hStdOutput = out.h;
  si.hStdError = err.h;
  PROCESS_INFORMATION pi = {};
  const std::string cwd = folder.string();
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      cwd.c_str(), &si, &pi)) {
    return nullptr;
  }
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

}  // namespace

int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& folder, const StandardInput& standardInput,
               const std::string& outFile, const std::string& errFile) {
  Handle readEnd{nullptr};
  Handle writeEnd{nullptr};
  std::string bytes;
  if (standardInput.throughPipe) {
    std::ifstream file(standardInput.file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &sa, 0)) return -1;
    SetHandleInformation(writeEnd.h, HANDLE_FLAG_INHERIT, 0);  // ours alone
  }
  const HANDLE started = startProgram(program, args, folder, standardInput.file, readEnd.h,
                                      outFile, errFile);
  std::thread feeder;
  if (standardInput.throughPipe) {
    CloseHandle(readEnd.h);
    readEnd.h = nullptr;
    // A program that stops reading early breaks the pipe, which ends the feeding.
    feeder = std::thread([h = writeEnd.h, &bytes] {
      std::size_t at = 0;
      while (at < bytes.size()) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 16));
        if (!WriteFile(h, bytes.data() + at, want, &written, nullptr) || written == 0) break;
        at += written;
      }
      CloseHandle(h);
    });
    writeEnd.h = nullptr;
  }
  if (!started) {
    if (feeder.joinable()) feeder.join();
    return -1;
  }
  Handle process{started};
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } join{feeder};
  DWORD code = 0;
  if (!waitWithin(process.h, program) || !GetExitCodeProcess(process.h, &code)) return -1;
  return static_cast<int>(code);
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& folder) {
  id_ = reinterpret_cast<std::intptr_t>(startProgram(program, args, folder, {}, nullptr, {}, {}));
}

RunningProgram::~RunningProgram() {
  kill();
  if (id_) CloseHandle(reinterpret_cast<HANDLE>(id_));
}

bool RunningProgram::ended() {
  if (id_ == 0 || ended_) return true;
  ended_ = WaitForSingleObject(reinterpret_cast<HANDLE>(id_), 0) == WAIT_OBJECT_0;
  return ended_;
}

void RunningProgram::kill() {
  if (ended()) return;
  TerminateProcess(reinterpret_cast<HANDLE>(id_), 137);
  WaitForSingleObject(reinterpret_cast<HANDLE>(id_), INFINITE);
  ended_ = true;
}

namespace {

// The test program itself, run again, does the open when it finds this variable: before
// main, so that no test runs in it.
constexpr char kOpenInChild[] = "VELTO_TEST_OPEN_IN_CHILD";

bool openIfAskedByParent() {
  const char* asked = std::getenv(kOpenInChild);
  if (!asked || !*asked) return false;
  const std::string request = asked;  // access share name
  const auto access = request[0] == 'w' ? os::Access::kReadWrite : os::Access::kReadOnly;
  const auto share = request[1] == 'd' ? os::Share::kDenyWrite : os::Share::kDenyNone;
  std::unique_ptr<os::File> file;
  std::exit(os::openFile(request.substr(3), access, share, &file));
}
const bool kOpenedForParent = openIfAskedByParent();

}  // namespace

int openInAnotherProcess(const std::string& name, os::Access access, os::Share share) {
  char self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) return -1;
  const std::string request = std::string(access == os::Access::kReadWrite ? "w" : "r") +
                              (share == os::Share::kDenyWrite ? "d" : "n") + " " + name;
  SetEnvironmentVariableA(kOpenInChild, request.c_str());
  const int code = runProgram(self, {}, std::filesystem::current_path());
  SetEnvironmentVariableA(kOpenInChild, nullptr);
  return code;
}

std::string smallDrive() {
  ULARGE_INTEGER total;
  if (!GetDiskFreeSpaceExA("X:\\", nullptr, &total, nullptr)) return {};
  return total.QuadPart > 0 && total.QuadPart <= (1u << 20) ? "X:" : "";
}

namespace {

// The threads of the process that have started and not yet ended. A thread has started once it
// has called the program's TLS callbacks with DLL_THREAD_ATTACH: the loader does that in the
// new thread, after the system has readied it, before its own function runs. A fixed table:
// the callback runs under the loader's lock, where allocating is best avoided.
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
