#ifndef FILEREPLACEMENT_TESTS_PUBLISH_TOGETHER_H
#define FILEREPLACEMENT_TESTS_PUBLISH_TOGETHER_H

// A publisher of the tests, as every writer of the suite publishes.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "filereplacement/joint_publication.h"
#include "filereplacement/replacement_temporary.h"

namespace jorvak_test {

// Publishes `texts` to `files` together: each new file whole and on disk under its temporary,
// then the publication. Returns 0 when all are published; `notice` (if given) then holds the
// publication's copiesNotice(), and after a refused begin() the file and the reason.
inline int publishTogether(const std::vector<std::string> &files, const std::vector<std::string> &texts,
                           std::string *notice = nullptr) {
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
    if (notice)
      *notice = refused + ": " + std::strerror(err);
    return 2;
  }
  if (notice)
    *notice = publication.copiesNotice();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (::rename(temporaries[i].path().c_str(), files[i].c_str()) != 0)
      return 3;
    temporaries[i].renamed();
  }
  JorvakFileReplacement::syncFoldersOf(files);
  publication.finish();
  return 0;
}

} // namespace jorvak_test

#endif
