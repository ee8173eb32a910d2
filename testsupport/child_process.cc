/*
 * Runs a program or a function in a forked child whose input and output are pipes, and gathers
 * what it writes as lines. Both constructors hand their work to start(), which forks; readSome()
 * then cuts the arriving bytes into lines, from which waitFor(), pending() and finish() serve the
 * caller. finish() closes the input, reads to the end of the output and only then reaps, so that a
 * child with much to say cannot block on a full pipe. Once reap() has succeeded, no further wait
 * or signal goes to that process id.
 */
#include "testsupport/child_process.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace jorvak_test {

namespace {

void closeFd(int &fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

} // namespace

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args, const Environment &env,
                           Errors errors) {
  // Everything exec needs is built before the fork: the child only calls async-signal-safe
  // functions.
  std::vector<std::string> envStrings;
  // Inherited variables that env also names are dropped, so each of those appears once, with the
  // value from env: for "PATH=/bin" the name compared is "PATH".
  for (char **e = environ; *e; ++e) {
    std::string s = *e;
    if (!env.count(s.substr(0, s.find('='))))
      envStrings.push_back(s);
  }
  for (const auto &[name, value] : env)
    envStrings.push_back(name + "=" + value);
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char *> envp, argv;
  // The pointers lead into the strings themselves, so both string vectors must be complete by now:
  // growing one could move its strings.
  for (auto &s : envStrings)
    envp.push_back(s.data());
  envp.push_back(nullptr);
  for (auto &s : argStrings)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  start([&] {
    // A name without a slash is looked up in PATH.
    execvpe(program.c_str(), argv.data(), envp.data());
    // Reached only when exec fails; 127 is also the shell's status for a command not found.
    _exit(127);
  }, errors);
}

ChildProcess::ChildProcess(const std::function<int()> &body, Errors errors) {
  start([&] {
    int status = 1;
    try {
      status = body();
    } catch (const std::exception &ex) {
      std::fprintf(stderr, "child process: %s\n", ex.what());
    } catch (...) {
      std::fprintf(stderr, "child process: unknown exception\n");
    }
    // _exit() does not flush stdio, so text the body printed would be lost without these two
    // calls.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
  }, errors);
}

void ChildProcess::start(const std::function<void()> &inChild, Errors errors) {
  int in[2], out[2];
  // Close-on-exec keeps these ends out of programs that other children start; the copies dup2()
  // makes on 0, 1 and 2 do not carry the flag and survive exec.
  if (pipe2(in, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  if (pipe2(out, O_CLOEXEC) != 0) {
    const int err = errno;
    ::close(in[0]);
    ::close(in[1]);
    throw std::system_error(err, std::generic_category(), "pipe");
  }
  // Text still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(stdout);
  std::fflush(stderr);
  child = fork();
  if (child < 0) {
    const int err = errno;
    for (int fd : {in[0], in[1], out[0], out[1]})
      ::close(fd);
    throw std::system_error(err, std::generic_category(), "fork");
  }
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (errors == Errors::merge)
      dup2(out[1], 2);
    // The pipes' own ends go, also where no exec closes them (a function child): a child
    // that kept the writing end of its input would never see the end of its input.
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd > 2)
        ::close(fd);
    inChild();
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  toChild = in[1];
  fromChild = out[0];
}

// Closing the input first lets a child that reads to its end finish by itself. It gets about 2 s
// (100 rounds of 20 ms) before SIGKILL, and its output pipe stays open until it is reaped.
ChildProcess::~ChildProcess() {
  closeInput();
  if (child > 0 && !reaped) {
    // Give it a moment to end on its own (end of input), then make sure.
    for (int i = 0; i < 100 && !reaped; ++i) {
      reap(false);
      if (!reaped)
        usleep(20000);
    }
    if (!reaped)
      killAndReap();
  }
  closeFd(fromChild);
}

void ChildProcess::send(const std::string &line) {
  const std::string text = line + "\n";
  if (::write(toChild, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("Cannot write to the child process");
}

void ChildProcess::closeInput() { closeFd(toChild); }

// True only if bytes arrived, which need not complete a line. False means a timeout, a failure or
// the end of the output, and only outputEnded tells the last apart; a negative timeout waits
// without limit.
bool ChildProcess::readSome(int timeoutMs) {
  if (outputEnded)
    return false;
  pollfd p{fromChild, POLLIN, 0};
  int ready;
  do
    ready = poll(&p, 1, timeoutMs);
  while (ready < 0 && errno == EINTR);
  if (ready <= 0)
    return false;
  char buffer[4096];
  ssize_t n;
  do
    n = ::read(fromChild, buffer, sizeof(buffer));
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    outputEnded = true;
    // A last line without a newline still becomes a line, and the flag lets finish() give the text
    // back without adding one.
    if (!partial.empty()) {
      lines.push_back(partial);
      partial.clear();
      lastLineUnterminated = true;
    }
    return false;
  }
  partial.append(buffer, static_cast<std::size_t>(n));
  std::size_t eol;
  while ((eol = partial.find('\n')) != std::string::npos) {
    lines.push_back(partial.substr(0, eol));
    partial.erase(0, eol + 1);
  }
  return true;
}

// Takes the first matching line out and leaves the others for later calls: from "a", "ready", "b",
// waiting for "ready" leaves "a" and "b". The lines at hand are searched before time and end of
// output are checked, so a timeout of 0 still finds a line already read, and the last line is not
// missed.
std::string ChildProcess::waitFor(const std::string &text, int timeoutMs, bool atStart) {
  const auto matches = [&](const std::string &l) {
    return atStart ? l.rfind(text, 0) == 0 : l.find(text) != std::string::npos;
  };
  std::size_t checked = 0;
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (true) {
    for (; checked < lines.size(); ++checked)
      if (matches(lines[checked])) {
        std::string found = lines[checked];
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(checked));
        return found;
      }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (spent >= timeoutMs || outputEnded)
      return "";
    readSome(static_cast<int>(timeoutMs - spent));
  }
}

// The empty text matches at the start of every line, so this takes the oldest one.
std::string ChildProcess::nextLine(int timeoutMs) { return waitFor("", timeoutMs, true); }

std::string ChildProcess::call(const std::string &command, const std::string &answer, int timeoutMs) {
  send(command);
  return waitFor(answer, timeoutMs, true);
}

// The lines are copied, not taken, so a later waitFor() still finds them.
std::string ChildProcess::pending() {
  while (readSome(0))
    ;
  std::string all;
  for (const auto &l : lines)
    all += l + "\n";
  return all;
}

RunResult ChildProcess::finish() {
  closeInput();
  while (readSome(-1))
    ;
  RunResult result;
  for (const auto &l : lines)
    result.output += l + "\n";
  // Output "a\nb" was joined as "a\nb\n"; the newline that the child never wrote goes again.
  if (lastLineUnterminated && !lines.empty())
    result.output.pop_back();
  lines.clear();
  reap(true);
  result.peakRssKb = peakRssKb;
  result.cpuSeconds = cpuSeconds;
  if (WIFEXITED(waitStatus))
    result.status = WEXITSTATUS(waitStatus);
  else if (WIFSIGNALED(waitStatus))
    result.signal = WTERMSIG(waitStatus);
  return result;
}

void ChildProcess::reap(bool block) {
  if (reaped || child <= 0)
    return;
  pid_t done;
  // wait4() reports the usage of this child, where getrusage() would sum up all children waited
  // for.
  struct rusage usage {};
  do
    done = wait4(child, &waitStatus, block ? 0 : WNOHANG, &usage);
  while (done < 0 && errno == EINTR);
  if (done == child) {
    reaped = true;
    peakRssKb = usage.ru_maxrss;
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
    cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
}

void ChildProcess::signal(int sig) {
  // After reaping, the system may give the id to another process.
  if (!reaped)
    ::kill(child, sig);
}

void ChildProcess::killAndReap() {
  signal(SIGKILL);
  reap(true);
}

RunResult run(const std::string &program, const std::vector<std::string> &args, const Environment &env,
              ChildProcess::Errors errors) {
  ChildProcess child(program, args, env, errors);
  return child.finish();
}

RunResult runWithFileSizeLimit(long long bytes, const std::string &program, const std::vector<std::string> &args) {
  // With -c, the shell takes the next argument as $0 and the rest as $@, so the program and its
  // arguments need no quoting. The ignored XFSZ stays ignored across exec: a write beyond the
  // limit then fails with an error instead of killing the program.
  std::vector<std::string> shellArgs = {"-c", "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(bytes) +
                                                  " -- \"$0\" \"$@\"",
                                        program};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return run("/bin/sh", shellArgs);
}

std::size_t occurrences(const std::string &text, const std::string &part) {
  std::size_t n = 0;
  // Going on one character further counts overlapping matches: "aa" occurs twice in "aaa".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

RunResult runInChild(const std::function<void()> &body) {
  ChildProcess child(
      [&] {
        body();
        return 0;
      },
      ChildProcess::Errors::inherit);
  return child.finish();
}

pid_t deadProcessId() {
  const pid_t child = fork();
  if (child < 0)
    throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0)
    _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its id still exists.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return child;
}

// The child holds the file open, and with lockIt a write lock on all of it, until its input
// closes, so destroying the returned object releases both. If opening or locking fails, it ends
// without printing "locked" and the caller gets an exception.
std::unique_ptr<ChildProcess> holdWriterLock(const std::string &file, bool lockIt) {
  auto holder = std::make_unique<ChildProcess>([file, lockIt] {
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || (lockIt && fcntl(fd, F_OFD_SETLK, &lock) != 0))
      return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
  });
  if (holder->waitFor("locked", 10000) != "locked")
    throw std::runtime_error("No lock could be taken on " + file);
  return holder;
}

std::string thisProgram() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0)
    throw std::runtime_error("Cannot read /proc/self/exe");
  return std::string(path, static_cast<std::size_t>(n));
}

Environment withoutLeakScan() {
  const char *given = std::getenv("ASAN_OPTIONS");
  // The addition goes last because a later option overrides an earlier one: "detect_leaks=1"
  // becomes "detect_leaks=1:detect_leaks=0".
  const std::string options = given && *given ? std::string(given) + ":" : std::string();
  return {{"ASAN_OPTIONS", options + "detect_leaks=0"}};
}

ChildrenWithoutLeakScan::ChildrenWithoutLeakScan() {
  const char *given = std::getenv("ASAN_OPTIONS");
  hadOptions = given != nullptr;
  // Copied before setenv(), which may invalidate the pointer from getenv(). hadOptions separates a
  // variable set to nothing from an unset one, so the destructor can restore either.
  options = given ? given : "";
  setenv("ASAN_OPTIONS", withoutLeakScan().at("ASAN_OPTIONS").c_str(), 1);
}

ChildrenWithoutLeakScan::~ChildrenWithoutLeakScan() {
  if (hadOptions)
    setenv("ASAN_OPTIONS", options.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
}

} // namespace jorvak_test
