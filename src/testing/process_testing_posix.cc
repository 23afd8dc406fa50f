// The test helpers of process_testing.h on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "testing/process_testing.h"

namespace velto::testing {


namespace {

pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder, const std::string& outFile,
                   const std::string& errFile) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(120);
    const auto redirect = [](const std::string& name, int fd, int flags) {
      const int opened = ::open(name.empty() ? "/dev/null" : name.c_str(), flags, 0644);
      if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(121);
      ::close(opened);
    };
    redirect({}, 0, O_RDONLY);
    redirect(outFile, 1, O_WRONLY | O_CREAT | O_TRUNC);
    redirect(errFile, 2, O_WRONLY | O_CREAT | O_TRUNC);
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

}  // namespace

int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& folder, const std::string& outFile,
               const std::string& errFile) {
  const pid_t child = startProgram(program, args, folder, outFile, errFile);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& folder) {
  const pid_t child = startProgram(program, args, folder, {}, {});
  if (child > 0) id_ = child;
}

RunningProgram::~RunningProgram() { kill(); }

bool RunningProgram::ended() {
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
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The full disk here is /dev/full.
std::string smallDrive() { return {}; }

bool waitForThreadStarts(std::chrono::milliseconds) { return true; }

}  // namespace velto::testing
