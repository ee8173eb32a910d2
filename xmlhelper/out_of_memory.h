#ifndef PLEXARY_OUT_OF_MEMORY_H
#define PLEXARY_OUT_OF_MEMORY_H

// What the suite's programs say when memory runs out, in one form: "Out of memory while
// <stage>: the <holder> held 1.5 GB when a block of 71.1 kB (71088 bytes) more could not be had
// (the machine's memory or the process's limit, ulimit -v, is reached)."

#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include "xmlhelper/export.h"

namespace Plexary {

//! Names what the program does from now on ("initialising the system", "opening p.jvkx") and
//! installs the new_handler that notes the process's size at a failed allocation (the
//! unwinding frees much of it before the message is made). The text is copied (at most
//! 1 kB); safe to call from any thread.
PLEXARYHELPER_EXPORT void setOutOfMemoryStage(const std::string &doing);
//! The stage last set ("starting" before any).
PLEXARYHELPER_EXPORT std::string outOfMemoryStage();
//! A stage for as long as it lives (a file read or written within a longer stage); the stage
//! before comes back at its end, unless an exception ends it: the message of memory run out is
//! made once the unwinding is done, and names this stage.
class PLEXARYHELPER_EXPORT OutOfMemoryStage {
  public:
    explicit OutOfMemoryStage(const std::string &doing)
      : before(outOfMemoryStage()), exceptions(std::uncaught_exceptions()) {
      setOutOfMemoryStage(doing);
    }
    ~OutOfMemoryStage() {
      if (std::uncaught_exceptions() == exceptions)
        setOutOfMemoryStage(before);
    }
    OutOfMemoryStage(const OutOfMemoryStage &) = delete;
    OutOfMemoryStage &operator=(const OutOfMemoryStage &) = delete;

  private:
    const std::string before;
    const int exceptions;
};
//! The message of a program out of memory: the stage, what the process held when the
//! allocation failed and, where the failure said it (talvix::OutOfMemory), the block asked for.
//! `holder` names the process ("run", "editor").
PLEXARYHELPER_EXPORT std::string outOfMemoryMessage(const std::bad_alloc &e, const char *holder);

//! The process's address space in bytes (/proc/self/statm), read without allocating; 0 where
//! it cannot be read.
PLEXARYHELPER_EXPORT double addressSpaceHeld();
//! The bytes the process may still map under its address-space limit (ulimit -v); the largest
//! size_t without a limit.
PLEXARYHELPER_EXPORT std::size_t addressSpaceLeft();

//! What a program that builds in many small steps keeps free of its address-space limit for
//! what it does not control (a GL driver, which crashes where its allocations fail; the threads
//! of the toolkits; the message and the unwinding).
constexpr std::size_t addressSpaceReserve = std::size_t(256) << 20;
//! Throws std::bad_alloc, noted as a failed allocation, when less than addressSpaceReserve is
//! left under the address-space limit. Costs a read of /proc: call it every few hundred steps.
PLEXARYHELPER_EXPORT void keepAddressSpaceReserve();
//! Holds `bytes` of address space (mapped, never touched) that the first allocation failure
//! noted here gives back, so that the message and the program's end find room.
PLEXARYHELPER_EXPORT void holdAddressSpaceForTheEnd(std::size_t bytes);

}

#endif
