#ifndef JORVAK_TESTSUPPORT_FILES_UNDER_H
#define JORVAK_TESTSUPPORT_FILES_UNDER_H

#include <string>
#include <vector>

namespace jorvak_test {

// The regular files below `root` (at any depth), sorted. Tests list the build tree and the
// shipped examples while other tests, side by side, make and remove files there: an entry or a
// folder that goes while it is listed is left out, never a reason to stop (a plain recursive
// directory iterator throws then, and at a test program's static initialization that ends
// the program before its first test).
std::vector<std::string> filesUnder(const std::string &root);

} // namespace jorvak_test

#endif
