/*
 * Starts interpreter processes for the runner and tracks them until they end. start forks a child
 * that joins its own process group, enters the folder, reads /dev/null and writes output and error
 * to a log, then execs with arrays prepared before the fork. A close-on-exec pipe carries the
 * child's errno when a step fails, so start returns a readable error instead of a later exit code
 * 127. poll, waitFor and kill reap through waitpid and record the outcome in reaped, which clears
 * pid_ so a process is reaped once. startDetached double-forks consoles, and timeLimitSeconds
 * reads the run limit.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace twlb {

namespace {

// True only for a regular file this process may execute; a directory with execute permission fails
// the S_ISREG test.
bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// argv/envp arrays prepared before fork: the child may only make
// async-signal-safe calls.
struct ExecArrays {
  std::vector<std::string> storage;
  std::vector<char*> argv;
  std::vector<std::string> envStorage;
  std::vector<char*> envp;

  // argv[0] is the program path, and execve is given that same string as the file to run. The
  // data() pointers are taken only after storage is complete, so no later insertion can move them.
  ExecArrays(const std::string& program, const std::vector<std::string>& arguments) {
    storage.push_back(program);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    // The inherited environment is passed through unchanged apart from one possible addition. Any
    // LC_ALL, LC_CTYPE or LANG entry, even an empty one, counts as a locale being set.
    bool hasLocale = false;
    for (char** e = environ; e && *e; ++e) {
      const std::string entry(*e);
      if (entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LC_CTYPE=", 0) == 0 ||
          entry.rfind("LANG=", 0) == 0)
        hasLocale = true;
      envStorage.push_back(entry);
    }
    // Scripts read and write UTF-8; without any locale the interpreters
    // would fall back to ASCII.
    if (!hasLocale) envStorage.push_back("LANG=C.UTF-8");
    for (auto& s : envStorage) envp.push_back(s.data());
    envp.push_back(nullptr);
  }
};

// Sends errno to the parent through the report pipe. errno is copied first so the write call
// itself cannot change the value sent.
void writeErrno(int fd) {
  const int e = errno;
  [[maybe_unused]] ssize_t n = write(fd, &e, sizeof e);
}

// Reads the child's exec report: 0 when exec succeeded (pipe closed on exec).
int readExecReport(int fd) {
  // Blocks until the child writes its errno or the write end closes. A successful execve closes it
  // through O_CLOEXEC, and read then returns 0. Anything short of a full int counts as success.
  int e = 0;
  ssize_t n;
  do {
    n = read(fd, &e, sizeof e);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof e) ? e : 0;
}

}  // namespace

// Follows shell lookup, where an empty PATH entry means the current folder. For example, with PATH
// "/opt/bin::/usr/bin" it tries /opt/bin/name, ./name and /usr/bin/name in order. The condition
// begin <= size also tries "." for a trailing ":".
std::string findExecutable(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
  const char* env = std::getenv("PATH");
  const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find(':', begin);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(begin, end - begin);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    begin = end + 1;
  }
  return {};
}

ChildProcess::~ChildProcess() { kill(); }

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, const std::string& logFile,
                         std::string& error) {
  // A previous child still alive is killed and reaped first, and the outcome fields are reset so
  // an old exit code never carries into this run.
  kill();
  exited_ = false;
  exitCode_ = -1;
  signal_ = 0;
  ExecArrays arrays(program, arguments);
  const std::string devNull = "/dev/null";

  int report[2];
  // The child's copy of the write end closes on a successful exec. That is how the parent tells
  // success from failure without waiting for the program to end.
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("Unable to start ") + program + ": " + std::strerror(errno);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("Unable to start ") + program + ": " + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
    // The child's pid becomes its group id, so kill can signal -pid_ and end whatever the script
    // started as well.
    setpgid(0, 0);
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
      writeErrno(report[1]);
      _exit(127);
    }
    const int in = open(devNull.c_str(), O_RDONLY);
    // O_TRUNC empties the log of an earlier run. The dup2 copies on 1 and 2 do not inherit
    // O_CLOEXEC, so they survive exec while the originals close. Output and error share one
    // descriptor, so they interleave in the order they were written.
    const int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) {
      writeErrno(report[1]);
      _exit(127);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execve(arrays.argv[0], arrays.argv.data(), arrays.envp.data());
    writeErrno(report[1]);
    _exit(127);
  }
  close(report[1]);
  // Only an errno from the child counts as failure. The child has then already exited with 127 and
  // is reaped at once, leaving no zombie.
  const int childErrno = readExecReport(report[0]);
  close(report[0]);
  if (childErrno != 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    error = std::string("Unable to start ") + program;
    // The folder is named only when it cannot be entered, so a chdir failure reads differently
    // from a missing program.
    if (!folder.empty() && access(folder.c_str(), X_OK) != 0) error += " in " + folder;
    error += std::string(": ") + std::strerror(childErrno);
    return false;
  }
  pid_ = pid;
  // The pidfd lets waitFor sleep until the process ends. Where pidfd_open is unavailable this is
  // -1, and waitFor falls back to short sleeps.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return true;
}

// Records either the exit code or the terminating signal. When the status shows neither, the reset
// values (false, -1, 0) stay. The pid and pidfd are forgotten in every case.
void ChildProcess::reaped(int status) {
  if (WIFEXITED(status)) {
    exited_ = true;
    exitCode_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    signal_ = WTERMSIG(status);
  }
  if (pidfd_ >= 0) close(pidfd_);
  pidfd_ = -1;
  pid_ = -1;
}

// Never blocks. It also returns true when there is no child, and after it returns true, running()
// is false.
bool ChildProcess::poll() {
  if (pid_ <= 0) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    reaped(status);
    return true;
  }
  if (r < 0) {
    // Reaped elsewhere (a foreign SIGCHLD handler): ended, outcome unknown.
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = -1;
    pid_ = -1;
    return true;
  }
  return false;
}

// Each round sleeps at most one second, waking early when the pidfd becomes readable at process
// end. For example, with seconds 2.5, it makes waits of up to 1000 ms and returns false once 2.5 s
// have passed with the process still running. Without a pidfd it sleeps 10 ms at a time.
bool ChildProcess::waitFor(double seconds) {
  using clock = std::chrono::steady_clock;
  const bool limited = seconds > 0;
  const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                           std::chrono::duration<double>(limited ? seconds : 0));
  while (!poll()) {
    int ms = -1;
    if (limited) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
      if (left.count() <= 0) return false;
      ms = static_cast<int>(std::min<long long>(left.count(), 1000));
    }
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      ::poll(&p, 1, ms < 0 ? 1000 : ms);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms < 0 ? 10 : std::min(ms, 10)));
    }
  }
  return true;
}

// SIGKILL goes to the group first, then to the process itself in case it left the group; the
// blocking waitpid then reaps it.
void ChildProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  reaped(r == pid_ ? status : 0);
}

// The middle process starts a new session, forks the program and exits at once, so the parent
// reaps it right away. Success means the middle process exited with 0 and no errno came through
// the pipe.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   std::string& error) {
  ExecArrays arrays(program, arguments);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("Unable to start ") + program + ": " + std::strerror(errno);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("Unable to start ") + program + ": " + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
    // The middle process ends at once, so the program is never our zombie.
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 127 : 0);
    // Only standard input is detached; output and error stay those of the calling process.
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    execve(arrays.argv[0], arrays.argv.data(), arrays.envp.data());
    writeErrno(report[1]);
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // This is read after reaping the middle process. It still blocks until the grandchild has exec'd
  // or failed, because the grandchild holds the write end until then.
  const int childErrno = readExecReport(report[0]);
  close(report[0]);
  // A failed second fork shows only as exit code 127 with no errno, so it is reported with the
  // text of ECHILD.
  if (childErrno != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = std::string("Unable to start ") + program + ": " +
            std::strerror(childErrno ? childErrno : ECHILD);
    return false;
  }
  return true;
}

// from_chars parses in the C locale whatever the process locale is, so "." is the separator. For
// example, "2.5" gives 2.5 and "1e3" gives 1000. "2,5" gives 0 because text is left over, and
// zero, negative or NaN values also give 0.
double timeLimitSeconds() {
  const char* env = std::getenv("TW_LB_TIMEOUT");
  if (!env || !*env) return 0;
  double value = 0;
  const char* end = env + std::strlen(env);
  const auto [ptr, ec] = std::from_chars(env, end, value);
  if (ec != std::errc() || ptr != end || !(value > 0)) return 0;
  return value;
}

}  // namespace twlb
