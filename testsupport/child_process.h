#ifndef JORVAK_TESTSUPPORT_CHILD_PROCESS_H
#define JORVAK_TESTSUPPORT_CHILD_PROCESS_H

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <sys/types.h>

namespace jorvak_test {

// Variables added to (or replacing those of) this process's environment for a child.
using Environment = std::map<std::string, std::string>;

// How a child process ended, with everything it wrote.
struct RunResult {
  int status{-1}; // exit status, or -1 when a signal ended it
  int signal{0};  // the signal that ended it, or 0
  std::string output;
  long peakRssKb{0}; // the child's largest resident set, kB
  double cpuSeconds{0}; // the child's processor time, user and system, s
  bool exited() const { return signal == 0 && status >= 0; }
};

// A child process, a program (fork and exec) or a function of this program (fork), whose
// standard input is a pipe from this process and whose standard output (and, unless asked
// otherwise, standard error) is read line by line. Ending the object closes its input,
// lets it end on its own for a moment, then kills and reaps it.
class ChildProcess {
public:
  enum class Errors { merge, inherit }; // standard error into the output, or left as ours
  ChildProcess(const std::string &program, const std::vector<std::string> &args, const Environment &env = {},
               Errors errors = Errors::merge);
  // Runs `body` in a forked copy of this process; its return value is the exit status.
  explicit ChildProcess(const std::function<int()> &body, Errors errors = Errors::inherit);
  ~ChildProcess();
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  // Writes one line to the child's standard input.
  void send(const std::string &line);
  // Closes the child's standard input (it sees the end of its input).
  void closeInput();

  // Waits up to `timeoutMs` for a line that contains `text` (begins with it when `atStart`)
  // and consumes it; the lines before it stay for later waits. "" on time-out or at the end
  // of the output.
  std::string waitFor(const std::string &text, int timeoutMs = 5000, bool atStart = false);
  // The next line not yet consumed, or "" on time-out or at the end of the output.
  std::string nextLine(int timeoutMs = 5000);
  // Sends a command and waits for the line that begins with `answer`.
  std::string call(const std::string &command, const std::string &answer = "ok", int timeoutMs = 5000);
  // Every line received so far and not consumed.
  std::string pending();

  // Closes the input, reads the output to its end and waits for the child's end.
  RunResult finish();
  void signal(int sig);
  // Kills the child and reaps it, so that it is gone, not a zombie.
  void killAndReap();
  pid_t pid() const { return child; }

private:
  void start(const std::function<void()> &inChild, Errors errors);
  bool readSome(int timeoutMs);
  void reap(bool block);

  pid_t child{-1};
  int toChild{-1}, fromChild{-1};
  bool reaped{false}, outputEnded{false}, lastLineUnterminated{false};
  int waitStatus{0};
  long peakRssKb{0};
  double cpuSeconds{0};
  std::string partial;
  std::deque<std::string> lines;
};

// Runs a program (a name without a slash is looked up in PATH) to its end with an empty
// standard input; its output, and its errors unless they are left to ours.
RunResult run(const std::string &program, const std::vector<std::string> &args, const Environment &env = {},
              ChildProcess::Errors errors = ChildProcess::Errors::merge);

// The environment of a child whose final leak scan the sanitizer build cannot make: one run under
// ptrace (strace injecting faults), where the leak checker does not work, and the FMU's creator
// and C host, where its scan stops on a dynamic TLS record it cannot read. Either would end the
// child with an error of its own; every other sanitizer check is kept.
Environment withoutLeakScan();

// For its lifetime, the programs this process starts by other means (the editor's QProcess)
// run with withoutLeakScan()'s options; this process's own scan is unchanged, its options
// having been read at its start.
class ChildrenWithoutLeakScan {
  public:
    ChildrenWithoutLeakScan();
    ~ChildrenWithoutLeakScan();
    ChildrenWithoutLeakScan(const ChildrenWithoutLeakScan &) = delete;
    ChildrenWithoutLeakScan &operator=(const ChildrenWithoutLeakScan &) = delete;

  private:
    bool hadOptions;
    std::string options;
};

// Runs a program as run() does, with a file-size limit of `bytes` and SIGXFSZ ignored: a write
// past the limit fails with "File too large", as one fails on a full disk (no privilege needed).
RunResult runWithFileSizeLimit(long long bytes, const std::string &program, const std::vector<std::string> &args);

// How many times `part` stands in `text` (overlapping ones counted).
std::size_t occurrences(const std::string &text, const std::string &part);

// Runs `body` in a forked copy of this process and returns its standard output; a body that
// returns ends the child with status 0.
RunResult runInChild(const std::function<void()> &body);

// The id of a process that has ended (and been reaped): a writer that is gone.
pid_t deadProcessId();
// A child that holds, until it ends, the lock a replacing writer holds on its temporary
// (filereplacement/replacement_temporary.h) on `file`: a living writer whose pid may deceive.
// With `lock` false it only holds the file open (a writer before its lock).
std::unique_ptr<ChildProcess> holdWriterLock(const std::string &file, bool lock = true);

// The path of this test program (to start it again in another role).
std::string thisProgram();

} // namespace jorvak_test

#endif
