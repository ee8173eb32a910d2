// One party of the cross-process tests of the series file: reads commands from standard
// input, one per line, and answers on standard output, one line per answer or event.
//
//   writer PATH | reader PATH     construct the File (answer "opened" once the role is held)
//   group NAME                    writer: create a group (a path below existing groups)
//   series NAME COLS [C K R]      writer: create a time series of doubles (compression C,
//                                 chunks of K rows, a row cache of R rows)
//   append NAME V...              writer: append one row
//   swmr                          writer: enableSWMR
//   flush                         writer: flushIfRequested
//   request                       reader: requestFlush
//   refresh                       reader: refresh
//   rows NAME                     reader: "rows N" of a time series
//   row NAME I                    reader: "row V..." of row I of a time series
//   env NAME                      "env NAME=VALUE" or "env NAME unset": this process's environment
//   die-holding-mutex N           lock the block's mutex, set activeReaders to N, and die
//   hold-mutex                    lock the block's mutex and keep it ("holding")
//   die-deregistered              give the role back and take this File's entry out of the
//                                 registry, as its closing does before it detaches, and die
//                                 (its count stays)
//   fork-holder                   fork a child that keeps this process's descriptors (and so
//                                 the File's locks) and sleeps: "child PID"
//   pretend-pid N                 write N as this File's pid into its entry (and as the
//                                 writer's pid, when it holds the role): a pid that deceives
//   interruptible                 SIGTERM and SIGINT end the waits for the role, as in a run
//   leave-and-exit                give the blocks of the open File back without closing it,
//                                 as a program that ran out of memory, and end ("left")
//   close                         destroy the File ("closed")
//   exit                          end the process
// Callbacks of a reader answer "event refresh" and "event close-request".
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"

namespace {

std::mutex outMutex;

void say(const std::string &line) {
  std::lock_guard<std::mutex> guard(outMutex);
  std::cout << line << std::endl;
}

} // namespace

int main() {
  std::unique_ptr<H5::File> file;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    try {
      if (cmd == "writer" || cmd == "reader") {
        std::string path;
        in >> path;
        if (cmd == "writer")
          file = std::make_unique<H5::File>(path, H5::File::write);
        else
          file = std::make_unique<H5::File>(
              path, H5::File::read, [] { say("event close-request"); }, [] { say("event refresh"); });
        say("opened");
      } else if (cmd == "group") {
        std::string name;
        in >> name;
        file->createChildObject<H5::Group>(name)();
        say("ok");
      } else if (cmd == "series") {
        std::string name;
        int cols, compression, chunk, cache;
        in >> name >> cols;
        if (in >> compression >> chunk >> cache)
          file->createChildObject<H5::VectorSerie<double>>(name)(cols, compression, chunk, cache);
        else
          file->createChildObject<H5::VectorSerie<double>>(name)(cols);
        say("ok");
      } else if (cmd == "append") {
        std::string name;
        in >> name;
        std::vector<double> row;
        double v;
        while (in >> v)
          row.push_back(v);
        file->openChildObject<H5::VectorSerie<double>>(name)->append(row);
        say("ok");
      } else if (cmd == "swmr") {
        file->enableSWMR();
        say("ok");
      } else if (cmd == "flush") {
        file->flushIfRequested();
        say("ok");
      } else if (cmd == "request") {
        file->requestFlush();
        say("ok");
      } else if (cmd == "refresh") {
        file->refresh();
        say("ok");
      } else if (cmd == "rows") {
        std::string name;
        in >> name;
        say("rows " + std::to_string(file->openChildObject<H5::VectorSerie<double>>(name)->getRows()));
      } else if (cmd == "row") {
        std::string name;
        int row;
        in >> name >> row;
        std::ostringstream values;
        values << "row";
        for (double v : file->openChildObject<H5::VectorSerie<double>>(name)->getRow(row))
          values << ' ' << v;
        say(values.str());
      } else if (cmd == "env") {
        std::string name;
        in >> name;
        const char *value = std::getenv(name.c_str());
        say("env " + name + (value ? "=" + std::string(value) : " unset"));
      } else if (cmd == "die-holding-mutex") {
        std::uint64_t readers;
        in >> readers;
        file->getSharedMemory()->mutex.lock();
        file->getSharedMemory()->activeReaders = readers;
        say("dying");
        kill(getpid(), SIGKILL);
      } else if (cmd == "hold-mutex") {
        file->getSharedMemory()->mutex.lock();
        say("holding");
      } else if (cmd == "die-deregistered") {
        H5::File::SharedMemObject *block = file->getSharedMemory();
        block->mutex.lock();
        if (file->getAccess() == H5::File::read)
          --block->activeReaders;
        else
          block->writerState = H5::File::none;
        for (std::size_t i = 0; i < block->processCount(); ++i)
          if (block->processes[i].UUID == file->getProcessUUID())
            block->removeProcess(i);
        block->mutex.unlock();
        say("dying");
        kill(getpid(), SIGKILL);
      } else if (cmd == "fork-holder") {
        const pid_t child = fork();
        if (child == 0) {
          for (;;)
            pause();
        }
        say("child " + std::to_string(child));
      } else if (cmd == "pretend-pid") {
        std::int32_t pid;
        in >> pid;
        H5::File::SharedMemObject *block = file->getSharedMemory();
        block->mutex.lock();
        block->findProcess(file->getProcessUUID())->pid = pid;
        if (block->writerPid == static_cast<std::int32_t>(getpid()))
          block->writerPid = pid;
        block->mutex.unlock();
        say("ok");
      } else if (cmd == "interruptible") {
        std::signal(SIGTERM, [](int) { H5::File::interruptWaits(); });
        std::signal(SIGINT, [](int) { H5::File::interruptWaits(); });
        say("ok");
      } else if (cmd == "leave-and-exit") {
        H5::File::leaveOpenFilesForExit();
        say("left");
        std::_Exit(0);
      } else if (cmd == "close") {
        file.reset();
        say("closed");
      } else if (cmd == "exit") {
        break;
      } else
        say("unknown command " + cmd);
    } catch (const std::exception &ex) {
      say(std::string("error ") + ex.what());
    }
  }
  file.reset();
  return 0;
}
