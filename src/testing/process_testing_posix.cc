// The test helpers of process_testing.h on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "testing/process_testing.h"

namespace velto::testing {


namespace {

// `input` is the read end of a pipe for the standard input, or -1 for `inFile`.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder, const std::string& inFile, int input,
                   const std::string& outFile, const std::string& errFile) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Comes before the files are opened and the program is run, so relative names among them
    // resolve against `folder`. A failure in the child leaves through _exit, which skips the exit
    // handlers and stdio buffers copied from the test program; runProgram then answers 120, 121 or
    // 122 like any exit code.
    if (::chdir(folder.c_str()) != 0) ::_exit(120);
    const auto redirect = [](const std::string& name, int fd, int flags) {
      const int opened = ::open(name.empty() ? "/dev/null" : name.c_str(), flags, 0644);
      if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(121);
      ::close(opened);
    };
    // dup2 leaves close-on-exec off on descriptor 0, so this copy outlives execv, while the pipe's
    // own two ends, made with O_CLOEXEC, do not.
    if (input >= 0) {
      if (::dup2(input, 0) < 0) ::_exit(121);
      ::close(input);
    } else {
      redirect(inFile, 0, O_RDONLY);
    }
    ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever the test program ignores
    redirect(outFile, 1, O_WRONLY | O_CREAT | O_TRUNC);
    redirect(errFile, 2, O_WRONLY | O_CREAT | O_TRUNC);
    // execv takes pointers to writable characters, ended by a null one, so the const strings are
    // copied first. It searches no PATH.
    std::vector<std::string> copy = args;
    std::string name = program;
    std::vector<char*> argv{name.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(name.c_str(), argv.data());
    ::_exit(122);
  }
  return child;
}

// Waits for `child` to end, within programDeadline; past it, ends it by force and says so,
// naming `what`. Whether it ended by itself, with its status in *status.
bool waitWithin(pid_t child, int* status, const std::string& what) {
  // A failed fork gives -1, which waitpid would take to mean any child.
  if (child <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + programDeadline;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    // Answers 0 while the child still runs. Asking before looking at the clock means a child that
    // has just ended still counts, even at the deadline.
    const pid_t got = ::waitpid(child, status, WNOHANG);
    if (got == child) return true;
    if (got < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(pause);
    // The pauses go 1, 2, 4, 8, 16, then 20 ms: short programs are noticed quickly, long ones cost
    // little.
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  ::kill(child, SIGKILL);
  // Collects the killed child, so that no zombie stays behind.
  while (::waitpid(child, status, 0) < 0 && errno == EINTR) {
  }
  std::fprintf(stderr, "%s had not ended after %lld ms: ended by force\n", what.c_str(),
               static_cast<long long>(programDeadline.count()));
  return false;
}

}  // namespace

int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& folder, const StandardInput& in,
               const std::string& outFile, const std::string& errFile) {
  int ends[2] = {-1, -1};
  std::string bytes;
  if (in.throughPipe) {
    // Read here, before the fork, so a relative name resolves against the test program's folder,
    // not `folder`.
    std::ifstream file(in.file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    // A program that stops reading early must not end the test program.
    ::signal(SIGPIPE, SIG_IGN);
  }
  const pid_t child = startProgram(program, args, folder, in.file, ends[0], outFile, errFile);
  std::thread feeder;
  if (in.throughPipe) {
    ::close(ends[0]);
    // A pipe holds only so much: writing a large input from this thread could block before
    // waitWithin starts its deadline. `bytes` is borrowed, so the thread must be joined before
    // this function returns.
    feeder = std::thread([fd = ends[1], &bytes] {
      std::string_view left = bytes;
      while (!left.empty()) {
        const ssize_t n = ::write(fd, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        left.remove_prefix(static_cast<std::size_t>(n));
      }
      ::close(fd);
    });
  }
  int status = 0;
  const bool waited = waitWithin(child, &status, program);
  if (feeder.joinable()) feeder.join();
  // A program ended by a signal has no exit code and gives -1 too.
  if (!waited || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& folder) {
  const pid_t child = startProgram(program, args, folder, {}, -1, {}, {});
  if (child > 0) id_ = child;
}

RunningProgram::~RunningProgram() { kill(); }

bool RunningProgram::ended() {
  // Once collected, the process id may be given to another process, so it is not waited for or
  // signalled again. An id of 0 must not reach kill either, where it means the caller's whole
  // process group.
  if (id_ == 0 || ended_) return true;
  int status = 0;
  if (::waitpid(static_cast<pid_t>(id_), &status, WNOHANG) == static_cast<pid_t>(id_)) ended_ = true;
  return ended_;
}

void RunningProgram::kill() {
  if (ended()) return;
  ::kill(static_cast<pid_t>(id_), SIGKILL);
  int status = 0;
  ::waitpid(static_cast<pid_t>(id_), &status, 0);
  ended_ = true;
}

int openInAnotherProcess(const std::string& name, os::Access access, os::Share share) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::unique_ptr<os::File> file;
    ::_exit(os::openFile(name, access, share, &file));
  }
  int status = 0;
  // The code travels as an exit status, which keeps its low 8 bits: 0 to 255 arrive unchanged.
  if (!waitWithin(child, &status, "the process opening " + name) || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The full disk here is /dev/full.
std::string smallDrive() { return {}; }

bool waitForThreadStarts(std::chrono::milliseconds) { return true; }

}  // namespace velto::testing
