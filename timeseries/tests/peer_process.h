#ifndef CHRONAK_TESTS_PEER_PROCESS_H
#define CHRONAK_TESTS_PEER_PROCESS_H

#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace chronak_test {

// A child process (fork/exec) driven through its standard input, whose standard output is
// read line by line. `env` adds to or replaces variables of this process's environment.
class Peer {
public:
  Peer(const std::string &program, const std::vector<std::string> &args,
       const std::map<std::string, std::string> &env = {}) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    std::vector<std::string> envStrings;
    for (char **e = environ; *e; ++e) {
      std::string s = *e;
      if (!env.count(s.substr(0, s.find('='))))
        envStrings.push_back(s);
    }
    for (const auto &[k, v] : env)
      envStrings.push_back(k + "=" + v);
    std::vector<char *> envp, argv;
    for (auto &s : envStrings)
      envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    for (auto &s : argStrings)
      argv.push_back(s.data());
    argv.push_back(nullptr);

    pid = fork();
    if (pid < 0)
      throw std::runtime_error("fork failed");
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toChild = in[1];
    fromChild = out[0];
  }

  ~Peer() {
    if (toChild >= 0)
      ::close(toChild);
    if (pid > 0) {
      // Give it a moment to end on its own (end of input), then make sure.
      for (int i = 0; i < 100 && !reaped; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
          reaped = true;
        else
          usleep(20000);
      }
      if (!reaped) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
    ::close(fromChild);
  }
  Peer(const Peer &) = delete;
  Peer &operator=(const Peer &) = delete;

  void send(const std::string &command) {
    std::string line = command + "\n";
    if (::write(toChild, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("write to peer failed");
  }

  // Waits up to `timeoutMs` for a line that contains `text` and consumes it (and the lines
  // before it stay available for later waits). Returns the line, or "" on time-out.
  std::string waitFor(const std::string &text, int timeoutMs = 5000, bool atStart = false) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      for (auto it = lines.begin(); it != lines.end(); ++it)
        if (atStart ? it->rfind(text, 0) == 0 : it->find(text) != std::string::npos) {
          std::string found = *it;
          lines.erase(it);
          return found;
        }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count())))
        return "";
    }
  }

  // Sends a command and waits for its answer ("ok", "opened", ...), a line that begins with
  // `answer`.
  std::string call(const std::string &command, const std::string &answer = "ok", int timeoutMs = 5000) {
    send(command);
    return waitFor(answer, timeoutMs, true);
  }

  // Every line received so far that was not consumed.
  std::string pending() {
    readSome(0);
    std::string all;
    for (const auto &l : lines)
      all += l + "\n";
    return all;
  }

  void signal(int sig) { ::kill(pid, sig); }
  // Kills the process and reaps it, so that it is gone, not a zombie.
  void killAndReap() {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    reaped = true;
  }
  pid_t getPid() const { return pid; }

private:
  bool readSome(int timeoutMs) {
    pollfd p{fromChild, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
      return false;
    char buf[4096];
    ssize_t n = ::read(fromChild, buf, sizeof(buf));
    if (n <= 0)
      return false;
    partial.append(buf, n);
    std::size_t pos;
    while ((pos = partial.find('\n')) != std::string::npos) {
      lines.push_back(partial.substr(0, pos));
      partial.erase(0, pos + 1);
    }
    return true;
  }

  pid_t pid{-1};
  int toChild{-1}, fromChild{-1};
  int status{0};
  bool reaped{false};
  std::string partial;
  std::deque<std::string> lines;
};

// Runs a program to its end and returns its exit status and its standard output and error.
struct RunResult {
  int status;
  std::string output;
};

// Output of standard output and standard error together; stdin is empty.
inline RunResult run(const std::string &program, const std::vector<std::string> &args,
                     const std::map<std::string, std::string> &env = {}) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<std::string> envStrings;
  for (char **e = environ; *e; ++e) {
    std::string s = *e;
    if (!env.count(s.substr(0, s.find('='))))
      envStrings.push_back(s);
  }
  for (const auto &[k, v] : env)
    envStrings.push_back(k + "=" + v);
  std::vector<char *> envp, argv;
  for (auto &s : envStrings)
    envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  for (auto &s : argStrings)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  ::close(out[1]);
  RunResult result{-1, ""};
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof(buf))) > 0)
    result.output.append(buf, n);
  ::close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

} // namespace chronak_test

#endif
