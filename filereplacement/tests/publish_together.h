#ifndef JORVAKFILEREPLACEMENT_TESTS_PUBLISH_TOGETHER_H
#define JORVAKFILEREPLACEMENT_TESTS_PUBLISH_TOGETHER_H

// A writer of the suite as the tests of the joint publication play it.

#include <csignal>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "filereplacement/joint_publication.h"
#include "filereplacement/replacement_temporary.h"

namespace jorvak_test {

// How a test's publisher goes about it.
struct PublishingAs {
  // The process is killed (SIGKILL) after that many of its renames.
  std::size_t killedAfter = std::numeric_limits<std::size_t>::max();
  // Given, it then holds the publication's copiesNotice(), and after a refused begin() the
  // file and the reason.
  std::string *notice = nullptr;
};

// Publishes `texts` to `files` together as a writer of the suite does: each new file whole and
// on disk under its temporary, then the publication. Returns 0 when all are published.
inline int publishTogether(const std::vector<std::string> &files, const std::vector<std::string> &texts,
                           const PublishingAs &as = {}) {
  std::vector<JorvakFileReplacement::ReplacementTemporary> temporaries(files.size());
  std::vector<JorvakFileReplacement::Replacement> replacements;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (temporaries[i].create(files[i], 0644) != 0 || temporaries[i].write(texts[i].data(), texts[i].size()) != 0 ||
        temporaries[i].sync() != 0)
      return 1;
    replacements.push_back({files[i], temporaries[i].path()});
  }
  JorvakFileReplacement::JointPublication publication;
  std::string refused;
  if (const int err = publication.begin(replacements, refused)) {
    if (as.notice)
      *as.notice = refused + ": " + std::strerror(err);
    return 2;
  }
  if (as.notice)
    *as.notice = publication.copiesNotice();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i == as.killedAfter)
      ::raise(SIGKILL);
    if (::rename(temporaries[i].path().c_str(), files[i].c_str()) != 0)
      return 3;
    temporaries[i].renamed();
  }
  if (as.killedAfter == files.size())
    ::raise(SIGKILL);
  JorvakFileReplacement::syncFoldersOf(files);
  publication.finish();
  return 0;
}

} // namespace jorvak_test

#endif
