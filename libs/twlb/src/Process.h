// Child processes of the runner: started with an argument list (no shell),
// standard input from /dev/null, standard output and error into a log file,
// in their own process group so that a stopped script takes its children along.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace twlb {

// Full path of an executable: a name with "/" is taken as it is, any other is
// searched along PATH. "" when it is not found or not executable.
std::string findExecutable(const std::string& name);

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False with `error` set when the program could not be started (also when
  // the folder cannot be entered or the program cannot be executed).
  bool start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& folder, const std::string& logFile, std::string& error);
  bool running() const { return pid_ > 0; }
  // True when the process has ended (it is reaped then).
  bool poll();
  // Waits until the end, at most `seconds` (0 or less: no limit); true when it ended.
  bool waitFor(double seconds);
  // Ends the process group at once and reaps the process.
  void kill();

  bool exitedNormally() const { return exited_; }
  int exitCode() const { return exitCode_; }
  int signalNumber() const { return signal_; }

 private:
  void reaped(int status);

  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  int signal_ = 0;
};

// Starts a program that outlives the call and is never waited for (consoles).
bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   std::string& error);

// Seconds from TW_LB_TIMEOUT (decimal, "." as separator); 0 when unset or not
// a positive number, meaning no limit.
double timeLimitSeconds();

}  // namespace twlb
