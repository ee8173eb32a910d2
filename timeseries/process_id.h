#ifndef CHRONAK_PROCESS_ID_H
#define CHRONAK_PROCESS_ID_H

#include <sys/types.h>

namespace H5 {
namespace Internal {

// This process's id, kept up to date across fork without a system call at every use: what a
// process opened (a series file, its helper, its threads) belongs to it, not to a forked copy.
pid_t currentProcessId();

} // namespace Internal
} // namespace H5

#endif
