/*
 * Records what the program was doing and how much address space it held when memory ran out, and
 * words the error message from that. setOutOfMemoryStage stores the stage and installs the
 * new-handler. A failing operator new, or keepAddressSpaceReserve finding too little left, goes
 * through noteFailure, which measures and then gives back the block mapped by
 * holdAddressSpaceForTheEnd, before bad_alloc is thrown.
 */
#include "xmlhelper/out_of_memory.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include "matrix/memory.h"

using namespace std;

namespace Plexary {

namespace {
mutex stageMutex;
char stage[1024] = "starting";
atomic<double> heldAtFailure{0};
atomic<void *> heldForTheEnd{nullptr};
size_t heldForTheEndBytes = 0;

void noteFailure() {
  // Measured before the unmapping, so the figure includes the held block. The exchange lets only
  // one thread unmap it.
  heldAtFailure = addressSpaceHeld();
  if (void *held = heldForTheEnd.exchange(nullptr))
    munmap(held, heldForTheEndBytes);
}

// Called by operator new where an allocation fails, before it throws.
void recordHeldAndThrow() {
  noteFailure();
  throw bad_alloc();
}
}

void setOutOfMemoryStage(const string &doing) {
  {
    lock_guard<mutex> lock(stageMutex);
    // A longer text is cut to 1023 characters.
    snprintf(stage, sizeof(stage), "%s", doing.c_str());
  }
  set_new_handler(recordHeldAndThrow);
}

string outOfMemoryStage() {
  lock_guard<mutex> lock(stageMutex);
  return stage;
}

string outOfMemoryMessage(const bad_alloc &e, const char *holder) {
  string message = "Out of memory while " + outOfMemoryStage() + ": ";
  if (const double held = heldAtFailure; held > 0) {
    char text[64];
    snprintf(text, sizeof(text), " held %.3g GB when ", held / 1e9);
    message += string("the ") + holder + text;
  }
  if (dynamic_cast<const talvix::OutOfMemory *>(&e))
    message += string(e.what()) + " more could not be had";
  else
    message += "more memory could not be had";
  return message + " (the machine's memory or the process's limit, ulimit -v, is reached).";
}

double addressSpaceHeld() {
  // Plain system calls and a stack buffer, because this runs inside the new-handler, where
  // allocating could fail again.
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  char text[64] = {};
  const ssize_t n = read(fd, text, sizeof(text) - 1);
  close(fd);
  // strtod stops after the first field, the total size in pages: 2560 pages of 4096 bytes give
  // 10485760.
  return n > 0 ? strtod(text, nullptr) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0;
}

void keepAddressSpaceReserve() {
  if (addressSpaceLeft() >= addressSpaceReserve)
    return;
  noteFailure();
  throw bad_alloc();
}

void holdAddressSpaceForTheEnd(size_t bytes) {
  if (heldForTheEnd)
    return;
  // Without access rights or reserved swap the block costs address space but no memory.
  void *held = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (held == MAP_FAILED)
    return;
  // The size is stored before the pointer, so a thread that takes the pointer sees the right size.
  heldForTheEndBytes = bytes;
  heldForTheEnd = held;
}

size_t addressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return numeric_limits<size_t>::max();
  const double held = addressSpaceHeld();
  // Testing first keeps a negative difference from being converted to size_t.
  return held >= static_cast<double>(limit.rlim_cur) ? 0 : static_cast<size_t>(static_cast<double>(limit.rlim_cur) - held);
}

}
